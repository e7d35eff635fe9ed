/*
 * Animates the hand with two cooperating tasks: the loop task only keeps time and calls PlayClick,
 * which starts a separate click task that tweens the icon's scale down and back. Each task has its
 * own handle, so a press can be cancelled without ending the loop. Every tween works from the rest
 * scale read at creation, so cancelled presses never add up to a drift.
 */
#include "puzzle/ui/HandClickAnimation.h"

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
    // Stop first, then reset: a press still running would write its own scale over the rest scale
    // on the next frame.
    StopLoop();
    SetIconScale(_baseLocalScale);
}

void HandClickAnimation::SetIconScale(const engine::Vec3& scale) {
    if (engine::SceneObject* icon = handIcon.Get())
        icon->GetTransform()->SetLocalScale(scale);
}

void HandClickAnimation::PlayClick() {
    // Two click tasks would fight over the same scale, so the old one ends first, even when the
    // component is inactive and no new one starts.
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
    // Starts from the stored rest scale, not the present one, so a press that interrupts another
    // jumps back to rest first.
    const engine::Vec3 rest = _baseLocalScale;
    const engine::Vec3 pressed = rest * pressScale;
    co_await ScaleTask(rest, pressed, pressDuration, pressEase);
    co_await ScaleTask(pressed, rest, releaseDuration, releaseEase);
}

engine::Task HandClickAnimation::ScaleTask(engine::Vec3 from, engine::Vec3 to, float duration,
                                           SimpleEase ease) {
    float elapsed = 0.f;
    // A duration of 0 skips the loop, and with it the division, and goes straight to the end
    // scale. Halfway through a linear press from 1 to 0.88, k is 0.5 and the scale 0.94.
    while (elapsed < duration) {
        elapsed += engine::Time::DeltaTime();
        float t = std::clamp(elapsed / duration, 0.f, 1.f);
        // Clamped, so the back curve's overshoot never grows the hand past its rest size.
        float k = std::clamp(SimpleAnimation::EvaluateEase(ease, t), 0.f, 1.f);
        SetIconScale(from + (to - from) * k);
        co_await engine::NextFrame();
    }
    SetIconScale(to);
}

engine::Task HandClickAnimation::LoopTask() {
    while (true) {
        // PlayClick does not wait for the press, so the interval runs from press to press: at 1.2
        // s, with 0.08 + 0.14 s of movement, the hand rests for about 0.98 s.
        co_await engine::Delay(intervalBetweenClicks);
        PlayClick();
    }
}
} // namespace Tessary
