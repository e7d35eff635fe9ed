/*
 * Scatters coins once at creation and moves an object round a loop of waypoints frame by frame.
 * The two components share no state. Coins19Level does its work in OnCreate, while CubeMove keeps
 * just the index of its current target between updates and reads positions afresh, so the targets
 * may move too.
 */
#include "runner/flow/LevelObjects.h"

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Template.h"

#include <algorithm>

namespace runner {

// ---- Coins19Level ----------------------------------------------------------------------------------------

void Coins19Level::Fields(engine::FieldTable& t) {
    t.Add("pos1", pos1);
    t.Add("pos2", pos2);
    t.Add("coinPre", coinPre);
}

void Coins19Level::OnCreate() {
    if (!coinPre) {
        engine::Log::Error("Coins19Level：没有金币模板 coinPre，不生成金币");
        return;
    }
    engine::SceneObject* a = pos1.Get();
    engine::SceneObject* b = pos2.Get();
    // A missing corner is replaced by this object's own position; with both missing the box
    // shrinks to that one point.
    engine::Vec3 p1 = a ? a->GetTransform()->Position() : GetTransform()->Position();
    engine::Vec3 p2 = b ? b->GetTransform()->Position() : GetTransform()->Position();
    // The corners may be given in any order: x values 5 and -3 yield lo.x = -3 and hi.x = 5.
    engine::Vec3 lo = glm::min(p1, p2), hi = glm::max(p1, p2);
    for (int i = 0; i < CoinCount; ++i) {
        engine::Vec3 at{engine::Random::Range(lo.x, hi.x), engine::Random::Range(lo.y, hi.y),
                        engine::Random::Range(lo.z, hi.z)};
        engine::Instantiate(coinPre, at, engine::Quat(1, 0, 0, 0));
    }
}

// ---- CubeMove --------------------------------------------------------------------------------------------

void CubeMove::Fields(engine::FieldTable& t) {
    t.Add("targets", targets);
    t.Add("moveSpeed", moveSpeed);
}

void CubeMove::OnUpdate() {
    if (targets.empty())
        return;
    // Keeps the index valid if `targets` has shrunk since the last update. The modulo relies on
    // the empty check above.
    _current %= targets.size();
    engine::Transform* self = GetTransform();
    engine::SceneObject* target = targets[_current].Get();
    if (target && glm::distance(self->Position(), target->GetTransform()->Position()) < ArriveDistance) {
        _current = (_current + 1) % targets.size();
        target = targets[_current].Get();
    }
    if (!target)
        return;
    engine::Vec3 from = self->Position(), to = target->GetTransform()->Position();
    float step = moveSpeed * engine::Time::DeltaTime();
    float left = glm::distance(from, to);
    // The step is capped at the distance left, so a long frame cannot overshoot. At speed 1 a 0.5
    // s frame gives step 0.5: with 0.3 left it lands on the target, with 2 left it covers a
    // quarter of the way.
    self->SetPosition(left <= step ? to : from + (to - from) / left * step);
}

} // namespace runner
