/*
 * Fades a panel's interface subtree by writing the alpha of one FadeGroup from coroutine tasks,
 * with input off from the start of either fade until a show has ended. Show and Hide here first
 * stop the task held in _fadeHandle and then store the new one, so a show and a hide of this class
 * don't fight over alpha. The Steps coroutines contain just the alpha loop, while the Task
 * wrappers add the end state and the hook, so a derived class can await the same loops and finish
 * differently.
 */
#include "puzzle/ui/BasePanel.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/FieldTable.h"
#include "engine/ui/FadeGroup.h"

#include <algorithm>

namespace Tessary {

void BasePanel::Fields(engine::FieldTable& t) {
    t.Add("fadeGroup", fadeGroup);
    t.Add("fadeDuration", fadeDuration);
}

void BasePanel::OnCreate() {
    if (fadeGroup)
        return;
    engine::FadeGroup* own = Owner()->GetComponent<engine::FadeGroup>();
    fadeGroup = own ? own : Owner()->AddComponent<engine::FadeGroup>();
}

void BasePanel::OnDestroy() {
    // The fade coroutine uses this panel's fields, so it must not resume once the panel is gone.
    CancelFade();
}

engine::FadeGroup* BasePanel::Group() const {
    return fadeGroup.Get();
}

void BasePanel::SetGroupState(float alpha, bool takesInput) {
    engine::FadeGroup* g = Group();
    if (!g)
        return;
    g->SetAlpha(alpha);
    g->SetInteractable(takesInput);
    g->SetBlocksRaycasts(takesInput);
}

void BasePanel::CancelFade() {
    if (_fadeHandle)
        _fadeHandle.Stop();
    _fadeHandle = {};
}

void BasePanel::Show(bool instant) {
    if (!Group())
        return;
    CancelFade();
    if (instant) {
        SetGroupState(1.f, true);
        _isVisible = true;
        OnShown();
        return;
    }
    SetGroupState(0.f, false);
    _fadeHandle = StartTask(FadeInTask());
}

void BasePanel::Hide() {
    if (!Group())
        return;
    CancelFade();
    if (engine::FadeGroup* g = Group()) {
        g->SetInteractable(false);
        g->SetBlocksRaycasts(false);
    }
    _isVisible = false;
    _fadeHandle = StartTask(FadeOutTask());
}

engine::Task BasePanel::FadeInSteps() {
    float elapsed = 0.f;
    // With fadeDuration 0.25 and frames of 0.1 s, alpha goes 0.4, 0.8, 1. A duration of 0 or less
    // skips the loop, so the division never sees zero, and the write after the loop sets the end
    // value.
    while (elapsed < fadeDuration) {
        elapsed += engine::Time::DeltaTime();
        if (engine::FadeGroup* g = Group())
            g->SetAlpha(std::clamp(elapsed / fadeDuration, 0.f, 1.f));
        co_await engine::NextFrame();
    }
    if (engine::FadeGroup* g = Group())
        g->SetAlpha(1.f);
}

engine::Task BasePanel::FadeOutSteps() {
    // Always from full opacity: a hidden panel that is hidden again shows for an instant.
    float elapsed = 0.f;
    while (elapsed < fadeDuration) {
        elapsed += engine::Time::DeltaTime();
        // The group is fetched again after each suspension because it may have gone away between
        // frames.
        if (engine::FadeGroup* g = Group())
            g->SetAlpha(1.f - std::clamp(elapsed / fadeDuration, 0.f, 1.f));
        co_await engine::NextFrame();
    }
    if (engine::FadeGroup* g = Group())
        g->SetAlpha(0.f);
}

engine::Task BasePanel::FadeInTask() {
    co_await FadeInSteps();
    SetGroupState(1.f, true);
    _isVisible = true;
    OnShown();
}

engine::Task BasePanel::FadeOutTask() {
    co_await FadeOutSteps();
    OnHidden();
}
} // namespace Tessary
