#include "puzzle/ui/HandClickAnimation.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/FieldTable.h"
#include "puzzle/core/SimpleAnimation.h"

#include <algorithm>

namespace Tessary {

void HandClickAnimation::Fields(engine::FieldTable& t) {
    t.Add("handIcon", handIcon);
    t.Add("pressScale", pressScale);
    t.Add("pressDuration", pressDuration);
    t.Add("releaseDuration", releaseDuration);
    t.Add("pressEase", pressEase);
    t.Add("releaseEase", releaseEase);
    t.Add("playOnEnable", playOnEnable);
    t.Add("intervalBetweenClicks", intervalBetweenClicks);
}

void HandClickAnimation::OnCreate() {
    if (!handIcon)
        handIcon = Owner()->FindChild("handIcon");
    if (engine::SceneObject* icon = handIcon.Get())
        _baseLocalScale = icon->GetTransform()->LocalScale();
}

void HandClickAnimation::OnEnable() {
    if (playOnEnable && handIcon)
        StartLoop();
}

void HandClickAnimation::OnDisable() {
    StopLoop();
    SetIconScale(_baseLocalScale);
}

void HandClickAnimation::SetIconScale(const engine::Vec3& scale) {
    if (engine::SceneObject* icon = handIcon.Get())
        icon->GetTransform()->SetLocalScale(scale);
}

void HandClickAnimation::PlayClick() {
    StopTask(_clickHandle);
    if (!IsActiveAndEnabled())
        return;
    _clickHandle = StartTask(ClickTask());
}

void HandClickAnimation::StartLoop() {
    if (!handIcon)
        return;
    StopLoop();
    PlayClick();
    if (IsActiveAndEnabled())
        _loopHandle = StartTask(LoopTask());
}

void HandClickAnimation::StopLoop() {
    StopTask(_loopHandle);
    StopTask(_clickHandle);
}

void HandClickAnimation::KillClickOnly() {
    StopTask(_clickHandle);
}

engine::Task HandClickAnimation::ClickTask() {
    const engine::Vec3 rest = _baseLocalScale;
    const engine::Vec3 pressed = rest * pressScale;

    float elapsed = 0.f;
    while (elapsed < pressDuration) {
        elapsed += engine::Time::DeltaTime();
        float t = std::clamp(elapsed / pressDuration, 0.f, 1.f);
        float k = std::clamp(SimpleAnimation::EvaluateEase(pressEase, t), 0.f, 1.f);
        SetIconScale(rest + (pressed - rest) * k);
        co_await engine::NextFrame();
    }
    SetIconScale(pressed);

    elapsed = 0.f;
    while (elapsed < releaseDuration) {
        elapsed += engine::Time::DeltaTime();
        float t = std::clamp(elapsed / releaseDuration, 0.f, 1.f);
        // Clamped, so the back curve's overshoot never grows the hand past its rest size.
        float k = std::clamp(SimpleAnimation::EvaluateEase(releaseEase, t), 0.f, 1.f);
        SetIconScale(pressed + (rest - pressed) * k);
        co_await engine::NextFrame();
    }
    SetIconScale(rest);
}

engine::Task HandClickAnimation::LoopTask() {
    while (true) {
        co_await engine::Delay(intervalBetweenClicks);
        PlayClick();
    }
}

ENGINE_COMPONENT(HandClickAnimation)

} // namespace Tessary
