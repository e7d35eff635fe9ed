/*
 * Adds a scale phase to the panel fade: showing awaits the inherited fade-in loop and then grows
 * the content from 0 to 1, hiding awaits the fade-out loop and then shrinks it. Show and Hide
 * replace the base versions instead of calling them, sharing only the loops, the group helpers and
 * _isVisible. An animated show enables input and reports the popup visible after the grow has
 * ended, while an instant one sets the same end state within the call.
 */
#include "puzzle/ui/BasePopup.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/FieldTable.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RectTransform.h"
#include "puzzle/core/SimpleAnimation.h"

#include <algorithm>

namespace Tessary {

void BasePopup::Fields(engine::FieldTable& t) {
    BasePanel::Fields(t);
    t.Add("rootContent", rootContent);
    t.Add("scaleDuration", scaleDuration);
    t.Add("scaleEase", scaleEase);
}

void BasePopup::OnCreate() {
    BasePanel::OnCreate();
    // The cast gives null when the object's transform is not a RectTransform; the tasks then skip
    // the scale phase and go straight to their end state.
    if (!rootContent)
        rootContent = dynamic_cast<engine::RectTransform*>(GetTransform());
}

void BasePopup::SetContentScale(float scale) {
    if (engine::RectTransform* content = rootContent.Get())
        content->SetLocalScale(engine::Vec3(scale));
}

void BasePopup::Show(bool instant) {
    if (!Group())
        return;
    if (instant) {
        SetGroupState(1.f, true);
        SetContentScale(1.f);
        _isVisible = true;
        OnShown();
        return;
    }
    SetGroupState(0.f, false);
    SetContentScale(0.f);
    StartTask(ShowTask());
}

void BasePopup::Hide() {
    if (!Group())
        return;
    if (engine::FadeGroup* g = Group()) {
        g->SetInteractable(false);
        g->SetBlocksRaycasts(false);
    }
    _isVisible = false;
    StartTask(HideTask());
}

engine::Task BasePopup::ShowTask() {
    // Only what lies outside the content (a backdrop) is seen fading in: the content is still at 0.
    co_await FadeInSteps();
    if (rootContent) {
        float elapsed = 0.f;
        while (elapsed < scaleDuration) {
            elapsed += engine::Time::DeltaTime();
            float t = std::clamp(elapsed / scaleDuration, 0.f, 1.f);
            // The clamp cuts off any part of an ease curve that overshoots, so the content never
            // grows past full size.
            SetContentScale(std::clamp(SimpleAnimation::EvaluateEase(scaleEase, t), 0.f, 1.f));
            co_await engine::NextFrame();
        }
        SetContentScale(1.f);
    }
    SetGroupState(1.f, true);
    _isVisible = true;
    OnShown();
}

engine::Task BasePopup::HideTask() {
    co_await FadeOutSteps();
    if (!rootContent) {
        OnHidden();
        co_return;
    }
    // Back-in with overshoot 1.70158: negative for the first 63 % of the phase, so the content keeps
    // its full size and then drops to nothing.
    float d = scaleDuration * 0.7f;
    float elapsed = 0.f;
    while (elapsed < d) {
        elapsed += engine::Time::DeltaTime();
        float t = std::clamp(elapsed / d, 0.f, 1.f);
        // At t = 0.5, e is about -0.09 and clamps to 0, so the scale stays 1; at t = 0.8, e is
        // about 0.29 and the scale about 0.71.
        float e = t * t * (2.70158f * t - 1.70158f);
        SetContentScale(1.f - std::clamp(e, 0.f, 1.f));
        co_await engine::NextFrame();
    }
    SetContentScale(0.f);
    OnHidden();
}
} // namespace Tessary
