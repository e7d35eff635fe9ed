/*
 * Supplies the easing formulas and builds the ready-made tweens on the task templates of the
 * header. A tween starter wraps its target in a small write function, passes it with the values to
 * TweenTask or DelayedTweenTask, and hands the task to the owner through Start. The write
 * functions for transforms and fade groups hold a Ref and answer false once the target is gone,
 * which ends the task early. Easing results may leave the range 0 to 1 here; TweenTask clamps
 * them.
 */
#include "puzzle/core/SimpleAnimation.h"

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/ui/FadeGroup.h"

namespace Tessary {

using engine::Ref;
using engine::Transform;
using engine::Vec3;

// Expects t from 0 to 1 and does not clamp it. Halfway, at t = 0.5, OutQuad gives 0.75, InQuad
// 0.25 and OutCubic 0.875.
float SimpleAnimation::EvaluateEase(SimpleEase ease, float t) {
    switch (ease) {
    case SimpleEase::OutQuad:
        return 1.f - (1.f - t) * (1.f - t);
    case SimpleEase::InQuad:
        return t * t;
    case SimpleEase::OutCubic: {
        float u = 1.f - t;
        return 1.f - u * u * u;
    }
    case SimpleEase::OutBounce:
        return BounceOut(t);
    case SimpleEase::InBack:
        return BackIn(t);
    case SimpleEase::OutBack:
        return BackOut(t);
    case SimpleEase::Linear:
        break;
    }
    return t;
}

// Four parabolas of the same steepness joined end to end, each with its own centre and floor. For
// t = 0.6 the second applies: u is about 0.0545, so the result is about 0.0225 + 0.75 = 0.7725.
float SimpleAnimation::BounceOut(float t) {
    constexpr float k = 7.5625f;
    if (t < 0.36363637f)
        return k * t * t;
    if (t < 0.72727275f) {
        float u = t - 0.54545456f;
        return k * u * u + 0.75f;
    }
    // This one boundary is compared in double precision, as the curve was first written.
    if (static_cast<double>(t) < 0.9090909090909091) {
        float u = t - 0.8181818f;
        return k * u * u + 0.9375f;
    }
    float u = t - 0.95454544f;
    return k * u * u + 0.984375f;
}

// Below zero until t is about 0.63; t = 0.5 gives about -0.088. Under TweenTask's clamp the target
// therefore rests at its from value for that first part of the duration.
float SimpleAnimation::BackIn(float t) {
    return t * t * (2.70158f * t - 1.70158f);
}

// The mirror of BackIn, 1 - BackIn(1 - t). It passes 1 at about t = 0.37, so a clamped tween
// already stands at its end value from there on.
float SimpleAnimation::BackOut(float t) {
    float u = t - 1.f;
    return u * u * (2.70158f * u + 1.70158f) + 1.f;
}

namespace {

// The parameters are taken by value because a coroutine keeps its own copies across the wait; a
// reference could outlive the caller's argument.
engine::Task DelayedCallTask(float delay, SimpleAnimation::Action callback) {
    co_await engine::Delay(delay);
    if (callback)
        callback();
}

// The Ref is looked up again on each write, since the transform can be destroyed between two
// frames of the tween.
std::function<bool(const Vec3&)> LocalPositionWriter(Transform* target) {
    return [ref = Ref<Transform>(target)](const Vec3& v) {
        Transform* t = ref.Get();
        if (!t)
            return false;
        t->SetLocalPosition(v);
        return true;
    };
}

std::function<bool(const Vec3&)> LocalScaleWriter(Transform* target) {
    return [ref = Ref<Transform>(target)](const Vec3& v) {
        Transform* t = ref.Get();
        if (!t)
            return false;
        t->SetLocalScale(v);
        return true;
    };
}

engine::TaskHandle Start(engine::Component* owner, engine::Task task) {
    // Without an owner there is nothing to run the task on, so the caller gets a default handle.
    if (!owner)
        return {};
    return owner->StartTask(std::move(task));
}

} // namespace

engine::TaskHandle SimpleAnimation::DelayedCall(engine::Component* owner, float delay, Action callback) {
    return Start(owner, DelayedCallTask(delay, std::move(callback)));
}

engine::TaskHandle SimpleAnimation::MoveToLocalPosition(engine::Component* owner, Transform* target,
                                                        Vec3 fromPos, Vec3 toPos, float duration,
                                                        SimpleEase ease, Action onComplete) {
    return Start(owner, TweenTask<Vec3>(fromPos, toPos, duration, ease, LocalPositionWriter(target),
                                        std::move(onComplete)));
}

engine::TaskHandle SimpleAnimation::ScaleTransform(engine::Component* owner, Transform* target,
                                                   Vec3 fromScale, Vec3 toScale, float duration,
                                                   SimpleEase ease, Action onComplete) {
    return Start(owner, TweenTask<Vec3>(fromScale, toScale, duration, ease, LocalScaleWriter(target),
                                        std::move(onComplete)));
}

engine::TaskHandle SimpleAnimation::FadeCanvasGroup(engine::Component* owner, engine::FadeGroup* group,
                                                    float fromAlpha, float toAlpha, float duration,
                                                    Action onComplete) {
    auto write = [ref = Ref<engine::FadeGroup>(group)](const float& alpha) {
        engine::FadeGroup* g = ref.Get();
        if (!g)
            return false;
        g->SetAlpha(alpha);
        return true;
    };
    // Linear is e = p: a fade takes no ease.
    return Start(owner, TweenTask<float>(fromAlpha, toAlpha, duration, SimpleEase::Linear, write,
                                         std::move(onComplete)));
}

engine::TaskHandle SimpleAnimation::AnimateValue(engine::Component* owner, float fromValue, float toValue,
                                                 float duration, std::function<void(float)> onUpdate,
                                                 SimpleEase ease, Action onComplete) {
    // There is no target to lose, so this answers true each time. Successive steps can report the
    // same rounded number: going from 0 to 3 over many frames repeats each value.
    auto write = [onUpdate = std::move(onUpdate)](const float& v) {
        if (onUpdate)
            onUpdate(static_cast<float>(engine::RoundHalfEven(v)));
        return true;
    };
    return Start(owner, TweenTask<float>(fromValue, toValue, duration, ease, write, std::move(onComplete)));
}

engine::TaskHandle SimpleAnimation::DelayedMoveToLocalPosition(engine::Component* owner, Transform* target,
                                                               Vec3 toPos, float duration, SimpleEase ease,
                                                               float delay, Action onComplete) {
    // Called by DelayedTweenTask after the wait, not here. An empty answer means the target went
    // away in the meantime, and the task then ends without onComplete.
    auto read = [ref = Ref<Transform>(target)]() -> std::optional<Vec3> {
        if (Transform* t = ref.Get())
            return t->LocalPosition();
        return std::nullopt;
    };
    return Start(owner, DelayedTweenTask<Vec3>(delay, read, toPos, duration, ease,
                                               LocalPositionWriter(target), std::move(onComplete)));
}

engine::TaskHandle SimpleAnimation::DelayedScaleTransform(engine::Component* owner, Transform* target,
                                                          Vec3 toScale, float duration, SimpleEase ease,
                                                          float delay, Action onComplete) {
    auto read = [ref = Ref<Transform>(target)]() -> std::optional<Vec3> {
        if (Transform* t = ref.Get())
            return t->LocalScale();
        return std::nullopt;
    };
    return Start(owner, DelayedTweenTask<Vec3>(delay, read, toScale, duration, ease, LocalScaleWriter(target),
                                               std::move(onComplete)));
}

} // namespace Tessary
