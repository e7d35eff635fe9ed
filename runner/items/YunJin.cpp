/*
 * Flies its own camera from where it was placed to the main camera's position, then gives the view
 * back and destroys its owner. The main camera and the canvas are off during the flight. A task
 * records the target one frame after creation, and the update step waits for its flag before
 * moving.
 */
#include "runner/items/YunJin.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/render/Camera.h"
#include "runner/player/GameCanvas.h"

#include <algorithm>

namespace runner {

void YunJin::Fields(engine::FieldTable& t) {
    t.Add("cam", cam);
    t.Add("c", c);
    t.Add("c1", c1);
    t.Add("timer", timer);
}

void YunJin::OnCreate() {
    // Objects later in the scene are not active yet while it is being created, so look at every one.
    for (engine::SceneObject* o : engine::World::Get().AllObjects(true))
        if (o->Name() == GameCanvas::ObjectName) {
            can = o;
            break;
        }
    startPos = GetTransform()->Position();
    _startRotation = GetTransform()->Rotation();
    if (!cam)
        cam = engine::Camera::Main();
    if (!c1)
        c1 = GetComponent<engine::Camera>();
    if (engine::Camera* main = cam.Get())
        main->SetEnabled(false);
    if (engine::Camera* own = c1.Get())
        own->SetEnabled(true);
    if (engine::SceneObject* canvas = can.Get())
        canvas->SetActive(false);
    if (c.Empty())
        c = engine::Curve::EaseInOut(0, 0, 1, 1);
    StartTask(RecordTarget());
}

engine::Task YunJin::RecordTarget() {
    // The wait lets the main camera reach its place, for example through a late update, before its
    // position is read.
    co_await engine::NextFrame();
    if (engine::Camera* main = cam.Get())
        targetPos = main->GetTransform()->Position();
    // Set even without a main camera, since the update step would otherwise wait forever and the
    // canvas would stay off.
    hasRecordedTarget = true;
    engine::Log::Info(
        engine::Format("YunJin: 记录相机目标位置 {0}",
                       engine::Format("({0:F2}, {1:F2}, {2:F2})", targetPos.x, targetPos.y, targetPos.z)));
}

void YunJin::OnUpdate() {
    if (!hasRecordedTarget)
        return;
    // Searched again in each update until found; until then the rotation blends towards the main
    // camera's.
    if (!_player)
        _player = engine::World::Get().FindWithTag("Player");
    progress += engine::Time::DeltaTime();
    // With a timer of 3, 1.5 seconds give a share of 0.5. A timer of 0 or less counts as finished
    // at once.
    float share = timer > 0 ? progress / timer : 1.f;
    float t = std::clamp(c.Evaluate(share), 0.f, 1.f);
    engine::Transform* own = GetTransform();
    own->SetPosition(startPos + (targetPos - startPos) * t);
    // The flight keeps the player in view; it ends where the main camera looks from.
    if (engine::SceneObject* player = _player.Get())
        own->LookAt(player->GetTransform()->Position() + engine::Vec3(0, 1.5f, 0));
    else if (engine::Camera* main = cam.Get())
        own->SetRotation(glm::slerp(_startRotation, main->GetTransform()->Rotation(), t));
    // Tests the share before the curve, so the curve shapes the movement but not its length.
    if (share < 1)
        return;
    if (engine::Camera* ownCamera = c1.Get())
        ownCamera->SetEnabled(false);
    if (engine::Camera* main = cam.Get())
        main->SetEnabled(true);
    if (engine::SceneObject* canvas = can.Get())
        canvas->SetActive(true);
    engine::Destroy(Owner());
}

} // namespace runner
