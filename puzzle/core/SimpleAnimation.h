// Tessary::SimpleAnimation — the easing curves, the tween step rule and the ready-made puzzle tweens.
//
// Every motion of the puzzle is a frame task on an owner component: it stops, without its completion
// action, when the owner is disabled or destroyed. The toolkit keeps no state of its own.
//
// The tween step rule (TweenTask): the first step runs inside the starting call, then one per frame:
//   1. elapsed >= duration: write `to` exactly, run the completion action, end;
//   2. elapsed += scaled frame delta;  3. p = clamp01(elapsed / duration);
//   4. e = clamp01(EvaluateEase(ease, p));  5. write from + (to - from) * e;  6. next frame.
// So a duration of 0 or less finishes synchronously, and the overshoot of OutBack/OutBounce (and the
// early dip of InBack) is cut off by the second clamp.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/tasks/Task.h"
#include "puzzle/core/SimpleEase.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace engine {
class Component;
class Transform;
class FadeGroup;
} // namespace engine

namespace Tessary {

class SimpleAnimation {
public:
    using Action = std::function<void()>;

    // ---- easing (pure, 32-bit floats) ------------------------------------------------------------------
    static float EvaluateEase(SimpleEase ease, float t); // Linear (and unknown eases) give t
    static float BounceOut(float t);
    static float BackIn(float t);
    static float BackOut(float t);

    // ---- ready-made tasks (each returns the handle of the started task) ---------------------------------
    // Runs `callback` once, `delay` seconds of game time later (0 or less: on the next frame).
    static engine::TaskHandle DelayedCall(engine::Component* owner, float delay, Action callback);
    static engine::TaskHandle MoveToLocalPosition(engine::Component* owner, engine::Transform* target,
                                                  engine::Vec3 fromPos, engine::Vec3 toPos, float duration,
                                                  SimpleEase ease, Action onComplete = {});
    static engine::TaskHandle ScaleTransform(engine::Component* owner, engine::Transform* target,
                                             engine::Vec3 fromScale, engine::Vec3 toScale, float duration,
                                             SimpleEase ease, Action onComplete = {});
    // Linear: a fade takes no ease.
    static engine::TaskHandle FadeCanvasGroup(engine::Component* owner, engine::FadeGroup* group,
                                              float fromAlpha, float toAlpha, float duration,
                                              Action onComplete = {});
    // Reports the tweened number rounded half to even (2.5 -> 2) each step; the last report is `toValue`.
    static engine::TaskHandle AnimateValue(engine::Component* owner, float fromValue, float toValue,
                                           float duration, std::function<void(float)> onUpdate,
                                           SimpleEase ease, Action onComplete = {});

    // ---- the delayed tween (board and tray flights) ---------------------------------------------------
    // Waits `delay` seconds (when above 0), then reads the target's current value as the from value, so
    // a delayed move starts from wherever the target stands at that moment.
    static engine::TaskHandle DelayedMoveToLocalPosition(engine::Component* owner, engine::Transform* target,
                                                         engine::Vec3 toPos, float duration, SimpleEase ease,
                                                         float delay, Action onComplete = {});
    static engine::TaskHandle DelayedScaleTransform(engine::Component* owner, engine::Transform* target,
                                                    engine::Vec3 toScale, float duration, SimpleEase ease,
                                                    float delay, Action onComplete = {});

    // ---- the step rule, for components that write their own tweens --------------------------------------
    // `write` returns false when its target is gone: the task then ends without `onComplete`.
    template <class T>
    static engine::Task TweenTask(T from, T to, float duration, SimpleEase ease,
                                  std::function<bool(const T&)> write, Action onComplete);
    // `read` gives the from value after the delay, or none when the target is gone.
    template <class T>
    static engine::Task DelayedTweenTask(float delay, std::function<std::optional<T>()> read, T to,
                                         float duration, SimpleEase ease, std::function<bool(const T&)> write,
                                         Action onComplete);
};

// ---- templates ------------------------------------------------------------------------------------------

template <class T>
engine::Task SimpleAnimation::TweenTask(T from, T to, float duration, SimpleEase ease,
                                        std::function<bool(const T&)> write, Action onComplete) {
    float elapsed = 0.f;
    while (true) {
        if (!(elapsed < duration)) {
            if (write && !write(to))
                co_return;
            if (onComplete)
                onComplete();
            co_return;
        }
        elapsed += engine::Time::DeltaTime();
        float p = std::clamp(elapsed / duration, 0.f, 1.f);
        float e = std::clamp(EvaluateEase(ease, p), 0.f, 1.f);
        if (write && !write(from + (to - from) * e))
            co_return;
        co_await engine::NextFrame();
    }
}

template <class T>
engine::Task SimpleAnimation::DelayedTweenTask(float delay, std::function<std::optional<T>()> read, T to,
                                               float duration, SimpleEase ease,
                                               std::function<bool(const T&)> write, Action onComplete) {
    if (delay > 0.f)
        co_await engine::Delay(delay);
    std::optional<T> from = read ? read() : std::nullopt;
    if (!from)
        co_return;
    co_await TweenTask<T>(*from, to, duration, ease, std::move(write), std::move(onComplete));
}

} // namespace Tessary
