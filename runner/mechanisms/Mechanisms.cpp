/*
 * Drives level obstacles frame by frame and keeps a tagged player riding on those that can carry
 * it. OnStart records rest positions or rotations, and later updates measure turning points and
 * swings against them, so it has to run first. Contact callbacks mostly set references and flags
 * that OnUpdate then acts on, while CarryPlayer and ReleasePlayer do the parenting for several
 * classes. Slowing reaches the motion by two routes: the JiGuan classes multiply by magnification,
 * whereas PropMechanism and MobileMechanism scale their speed fields and remember the originals.
 */
#include "runner/mechanisms/Mechanisms.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics3d/Body.h"
#include "engine/physics3d/Collider.h"
#include "engine/physics3d/Contact.h"
#include "engine/render/Camera.h"
#include "engine/ui/ScreenJoystick.h"
#include "runner/player/MonkeyMove.h"

#include <cmath>
#include <numbers>

namespace runner {

using engine::Vec3;

// Reparents only when the parent differs, so PropMechanism can call this on every frame the player
// rides it. Passing true keeps the world placement, so the player does not jump when attached. A
// null on either side makes the call do nothing, which lets contact handlers pass Other()
// unchecked.
void CarryPlayer(engine::SceneObject* player, engine::SceneObject* platform) {
    if (!player || !platform)
        return;
    engine::Transform* t = player->GetTransform();
    if (t->Parent() != platform->GetTransform())
        t->SetParent(platform->GetTransform(), true);
}

// The parent test protects a newer carrier: if the player steps from platform A to B and B's
// contact begins first, A's later end finds B as the parent and leaves it alone.
void ReleasePlayer(engine::SceneObject* player, engine::SceneObject* platform) {
    if (!player || !platform)
        return;
    engine::Transform* t = player->GetTransform();
    if (t->Parent() == platform->GetTransform())
        t->SetParent(nullptr, true);
}

namespace {

// Moves `current` straight towards `target` by at most `step`, landing on it when closer.
Vec3 StepTowards(const Vec3& current, const Vec3& target, float step) {
    // With 10 units left and a step of 0.5 the result lies 0.5 further on; with 0.3 left it is the
    // target itself, so a positive step cannot overshoot.
    Vec3 d = target - current;
    float len = glm::length(d);
    // The zero test keeps the division below from running on a zero length even when step is
    // negative.
    if (len <= step || len == 0.f)
        return target;
    return current + d / len * step;
}

// Gives the compass direction of the rotated +Z axis in degrees, from -180 to 180: facing +Z is 0
// and facing +X is 90. Pitch and roll are dropped, so callers can rebuild an upright rotation from
// the result.
float Heading(const engine::Quat& q) {
    Vec3 f = q * Vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}

} // namespace

// ---- JiGuan -----------------------------------------------------------------------------------------------

void JiGuan::Fields(engine::FieldTable& t) {
    t.Add("magnification", magnification);
}

void JiGuan_FuDong::Fields(engine::FieldTable& t) {
    JiGuan::Fields(t);
    t.Add("amplitude", amplitude);
    t.Add("speed", speed);
    t.Add("elapsedTime", elapsedTime);
    t.Add("moveObjs_tra", moveObjs_tra);
}

void JiGuan_FuDong::OnUpdate() {
    // The phase is accumulated rather than computed from the clock, so a change of magnification
    // alters the pace without making the stones jump.
    elapsedTime += engine::Time::DeltaTime() * speed * magnification;
    Vec3 centre = GetTransform()->Position();
    for (auto& ref : moveObjs_tra) {
        engine::SceneObject* o = ref.Get();
        if (!o)
            continue;
        Vec3 p = o->GetTransform()->Position();
        // Only the horizontal distance shifts the phase, so stones equally far from this object
        // rise together and crests lie 2π units apart. As elapsedTime grows, the crests travel
        // inwards.
        float d = glm::length(engine::Vec2(p.x - centre.x, p.z - centre.z));
        // The height is set outright around this object's own, discarding the stone's. With
        // amplitude 1, a stone at distance 0 stands one unit above the centre when elapsedTime is
        // π/2.
        o->GetTransform()->SetPosition({p.x, centre.y + amplitude * std::sin(d + elapsedTime), p.z});
    }
}

void JiGuan_PingYi::Fields(engine::FieldTable& t) {
    JiGuan::Fields(t);
    t.Add("pos2", pos2);
    t.Add("toPos2", toPos2);
}

void JiGuan_PingYi::OnStart() {
    pos1 = GetTransform()->Position();
}

void JiGuan_PingYi::OnUpdate() {
    engine::SceneObject* far = pos2.Get();
    if (!far)
        return;
    // The marker is read afresh each frame, so it may move, while pos1 stays where OnStart found
    // it.
    Vec3 farPos = far->GetTransform()->Position();
    Vec3 here = StepTowards(GetTransform()->Position(), toPos2 ? farPos : pos1,
                            Speed * engine::Time::DeltaTime() * magnification);
    GetTransform()->SetPosition(here);
    // StepTowards lands exactly on its goal, so these tests are sure to see an arrival. The flag
    // changes after the move, so the way back begins on the next frame.
    if (glm::distance(here, farPos) < 0.1f)
        toPos2 = false;
    if (glm::distance(here, pos1) < 0.1f)
        toPos2 = true;
}

void JiGuan_Qiu::Fields(engine::FieldTable& t) {
    JiGuan::Fields(t);
    t.Add("rb_Qiu", rb_Qiu);
    t.Add("endPos", endPos);
    t.Add("moveSpeed", moveSpeed);
    t.Add("arriveDistance", arriveDistance);
}

engine::SceneObject* JiGuan_Qiu::Ball() const {
    engine::Body* body = rb_Qiu.Get();
    return body ? body->Owner() : nullptr;
}

void JiGuan_Qiu::OnStart() {
    startPos = GetTransform()->Position();
    // With no body assigned, the one on this object becomes the ball.
    if (!rb_Qiu)
        rb_Qiu = GetComponent<engine::Body>();
    if (engine::Body* body = rb_Qiu.Get()) {
        body->SetVelocity({0, 0, 0});
        body->isKinematic = false;
    }
    // Holds a moment on the Elapsed clock, not a countdown, so nothing has to be decremented while
    // the ball waits.
    nextMoveTime = static_cast<float>(engine::Time::Elapsed()) + engine::Random::Range(1.f, 5.f);
}

void JiGuan_Qiu::OnUpdate() {
    engine::Body* body = rb_Qiu.Get();
    if (!body)
        return;
    if (!isMoving && engine::Time::Elapsed() >= nextMoveTime) {
        // The ball was switched off on arrival, so it is switched on before being put back. It
        // restarts from this object's starting position, not from where the ball itself first
        // stood.
        if (engine::SceneObject* ball = Ball())
            ball->SetActive(true);
        body->SetPosition(startPos);
        body->SetVelocity({0, 0, 0});
        isMoving = true;
    }
    if (isMoving && endPos &&
        glm::distance(body->Position(), endPos->GetTransform()->Position()) < arriveDistance) {
        body->SetVelocity({0, 0, 0});
        isMoving = false;
        nextMoveTime = static_cast<float>(engine::Time::Elapsed()) + engine::Random::Range(1.f, 5.f);
        // Only a ball on another object is hidden. When the body belongs to this object it stays
        // active through the wait, because the restart comes from this component's own OnUpdate.
        if (engine::SceneObject* ball = Ball(); ball && ball != Owner())
            ball->SetActive(false);
    }
}

void JiGuan_Qiu::OnPhysicsStep() {
    engine::Body* body = rb_Qiu.Get();
    if (!isMoving || !body || !endPos || !body->IsActiveAndEnabled())
        return;
    // The direction runs from this object, not from the ball. With a separate ball and both ends
    // at rest it is therefore constant; with the body on this object it is aimed anew each step.
    Vec3 d = endPos->GetTransform()->Position() - GetTransform()->Position();
    float len = glm::length(d);
    Vec3 dir = len < 0.00001f ? Vec3(0) : d / len;
    // Replaces the whole velocity, including any vertical part gained since the last step. A
    // moveSpeed of 5 becomes 2.5 while magnification is 0.5.
    body->SetVelocity(dir * moveSpeed * magnification);
}

void JiGuan_XuanZhuan::Fields(engine::FieldTable& t) {
    JiGuan::Fields(t);
    t.Add("dir", dir);
}

void JiGuan_XuanZhuan::OnUpdate() {
    // The turn is per frame and not scaled by time: a y of 2 makes 120 degrees a second at 60
    // frames a second, or 60 when slowed.
    GetTransform()->Rotate(dir * magnification, engine::Space::Self);
}

// ---- Oscillator -------------------------------------------------------------------------------------------

void Oscillator::Fields(engine::FieldTable& t) {
    t.Add("rotationAxis", rotationAxis);
    t.Add("angleRange", angleRange);
    t.Add("frequency", frequency);
}

void Oscillator::OnStart() {
    startRotation = GetTransform()->LocalRotation();
}

void Oscillator::OnUpdate() {
    // Reads the shared clock, so oscillators of equal frequency swing in step. With angleRange 45
    // and frequency 1 the angle is 45 at 0.25 s, 0 at 0.5 s and -45 at 0.75 s.
    float angle =
        angleRange * static_cast<float>(std::sin(2 * std::numbers::pi * frequency * engine::Time::Elapsed()));
    // A zero axis cannot be normalized, so up takes its place.
    Vec3 axis = glm::length(rotationAxis) > 0.00001f ? glm::normalize(rotationAxis) : Vec3(0, 1, 0);
    // Built from the rest rotation each time, so rounding errors do not pile up. Multiplying on
    // the right makes the axis one of the object's own resting axes.
    GetTransform()->SetLocalRotation(startRotation * glm::angleAxis(glm::radians(angle), axis));
}

// ---- ZhaunPan_SetPlayer -----------------------------------------------------------------------------------

void ZhaunPan_SetPlayer::OnContactBegin(const engine::Contact& contact) {
    // No update is needed here: as a child, the player follows the turntable's transform.
    if (contact.CompareTag("Player"))
        CarryPlayer(contact.Other(), Owner());
}

void ZhaunPan_SetPlayer::OnContactEnd(const engine::Contact& contact) {
    if (contact.CompareTag("Player"))
        ReleasePlayer(contact.Other(), Owner());
}

// ---- PropMechanism ----------------------------------------------------------------------------------------

void PropMechanism::Fields(engine::FieldTable& t) {
    t.Add("player", player);
    t.Add("centerPoint", centerPoint);
    t.Add("isPlayerOnTop", isPlayerOnTop);
    t.Add("isPlayerInCenter", isPlayerInCenter);
    t.Add("rotateSpeed", rotateSpeed);
    t.Add("defaultRotateSpeed", defaultRotateSpeed);
}

void PropMechanism::AddBuff(float buffPower) {
    if (!_buffed)
        defaultRotateSpeed = rotateSpeed;
    _buffed = true;
    rotateSpeed = defaultRotateSpeed * buffPower;
}

void PropMechanism::RemoveBuff() {
    if (!_buffed)
        return; // never slowed: nothing remembered to restore
    rotateSpeed = defaultRotateSpeed;
    _buffed = false;
}

void PropMechanism::OnUpdate() {
    float step = rotateSpeed * engine::Time::DeltaTime();
    engine::Transform* self = GetTransform();
    // Pitch and roll are rewritten as zero every frame, so the platform stays level.
    self->SetEulerAngles({0, Heading(self->Rotation()) + step, 0});
    engine::SceneObject* p = player.Get();
    if (!isPlayerOnTop || !p)
        return;
    engine::Transform* pt = p->GetTransform();
    // Recomputed each frame the player is on top; with no centre collider it stays false and the
    // player is treated as standing on the rim.
    isPlayerInCenter = false;
    if (engine::Collider* centre = centerPoint.Get())
        isPlayerInCenter = centre->WorldBounds().Contains(pt->Position());
    if (isPlayerInCenter) {
        pt->SetEulerAngles({0, Heading(pt->Rotation()) + step, 0});
        return;
    }
    // Attaching waits until here, rather than happening on contact, because it depends on where
    // the player stands.
    CarryPlayer(p, Owner());
    MonkeyMove* mover = p->GetComponent<MonkeyMove>();
    // A moving player, or one with health below 1, keeps its rotation. Below this point the player
    // stands still, and its facing is set from camera and stick so that the platform's turn does
    // not swing it round.
    if (!mover || mover->currentHealth < 1 || mover->isMove)
        return;
    // The player's own camera comes first, then the main camera; with neither, the heading stays
    // 0.
    float camHeading = 0;
    if (engine::SceneObject* cam = mover->cam.Get())
        camHeading = Heading(cam->GetTransform()->Rotation());
    else if (engine::Camera* main = engine::Camera::Main())
        camHeading = Heading(main->GetTransform()->Rotation());
    engine::Vec2 stick{0, 0};
    if (engine::ScreenJoystick* joystick = mover->dir.Get())
        stick = joystick->Direction();
    pt->SetEulerAngles(
        {0, mover->angle1 + (camHeading - MonkeyMove::GetAngleFromYAxis(stick.x, stick.y)), 0});
}

void PropMechanism::OnContactBegin(const engine::Contact& contact) {
    if (!contact.CompareTag("Player"))
        return;
    player = contact.Other();
    isPlayerOnTop = true;
}

void PropMechanism::OnContactEnd(const engine::Contact& contact) {
    if (!contact.CompareTag("Player"))
        return;
    // The stored player covers a contact that no longer names its other side, so the release has
    // to come before the reference is cleared.
    ReleasePlayer(contact.Other() ? contact.Other() : player.Get(), Owner());
    player = nullptr;
    isPlayerOnTop = false;
}

// ---- MobileMechanism --------------------------------------------------------------------------------------

void MobileMechanism::Fields(engine::FieldTable& t) {
    t.Add("moveDirection", moveDirection);
    t.Add("moveSpeed", moveSpeed);
    t.Add("MoveDistance", MoveDistance);
    t.Add("defSpped", defSpped);
    t.Add("mobileMechanismType", mobileMechanismType);
    t.Add("HiddenBlock", HiddenBlock);
    t.Add("currentAngle", currentAngle);
    t.Add("rotateSpeed", rotateSpeed);
    t.Add("defRotateSpeed", defRotateSpeed);
    t.Add("StartShakingAngleX", StartShakingAngleX);
    t.Add("StartIsShaking", StartIsShaking);
    t.Add("isShaking", isShaking);
    t.Add("isScrolling", isScrolling);
    t.Add("isTouchPlayer", isTouchPlayer);
}

// Both speeds are remembered once and scaled from those values, so a second call replaces the
// first factor instead of multiplying it.
void MobileMechanism::AddBuff(float buffSpeed) {
    if (!_buffed) {
        defSpped = moveSpeed;
        defRotateSpeed = rotateSpeed;
    }
    _buffed = true;
    moveSpeed = defSpped * buffSpeed;
    rotateSpeed = defRotateSpeed * buffSpeed;
}

void MobileMechanism::RemoveBuff() {
    if (!_buffed)
        return; // never slowed: nothing remembered to restore
    moveSpeed = defSpped;
    rotateSpeed = defRotateSpeed;
    _buffed = false;
}

void MobileMechanism::OnStart() {
    // The far end has to be fixed now, because shuttling later overwrites moveDirection. A
    // MoveDistance of 4 with moveDirection.x of -1 puts it 4 units towards -X. Types that do not
    // shuttle keep a zero target.
    startPosition = GetTransform()->Position();
    initTargetPosition = Vec3(0);
    switch (mobileMechanismType) {
    case MobileMechanismType::OneWay:
        initTargetPosition = startPosition + Vec3(MoveDistance * moveDirection.x, 0, 0);
        break;
    case MobileMechanismType::MoveUpAndDown:
        initTargetPosition = startPosition + Vec3(0, MoveDistance * moveDirection.y, 0);
        break;
    case MobileMechanismType::DoubleWay:
        initTargetPosition = startPosition + Vec3(0, 0, MoveDistance * moveDirection.z);
        break;
    default:
        break;
    }
    for (auto& block : HiddenBlock)
        if (engine::SceneObject* o = block.Get())
            o->SetActive(false);
}

// Turns round near either end and otherwise keeps the last direction. The ends are measured in
// world space but the motion follows the platform's own axes, so its orientation has to lead from
// one end to the other. A frame must also land within 0.1 of an end for the turn to happen, which
// requires steps under 0.2 units.
void MobileMechanism::ShuttleAlongOwnAxes(const Vec3& towardsFar, const Vec3& towardsStart) {
    Vec3 here = GetTransform()->Position();
    if (glm::distance(here, startPosition) <= 0.1f)
        moveDirection = towardsFar;
    else if (glm::distance(here, initTargetPosition) <= 0.1f)
        moveDirection = towardsStart;
    GetTransform()->Translate(moveDirection * moveSpeed * engine::Time::DeltaTime(), engine::Space::Self);
}

void MobileMechanism::OnUpdate() {
    float dt = engine::Time::DeltaTime();
    switch (mobileMechanismType) {
    case MobileMechanismType::OneWay:
        ShuttleAlongOwnAxes({-1, 0, 0}, {1, 0, 0});
        break;
    case MobileMechanismType::MoveUpAndDown:
        ShuttleAlongOwnAxes({0, 1, 0}, {0, -1, 0});
        break;
    case MobileMechanismType::RotateUpDown:
        // Only the sign of moveDirection.x counts, and zero turns the negative way.
        currentAngle += (moveDirection.x > 0 ? 1.f : -1.f) * rotateSpeed * dt;
        GetTransform()->SetEulerAngles({currentAngle, -60, 90});
        break;
    case MobileMechanismType::ScrollMode:
        if (isScrolling)
            GetTransform()->Rotate({0, moveSpeed * dt * 60, 0}, engine::Space::Self);
        break;
    case MobileMechanismType::DoubleWay: {
        // Only z decides the turning points, so a sideways or vertical offset from the track does
        // not prevent them.
        float z = GetTransform()->Position().z;
        if (std::abs(z - initTargetPosition.z) <= 0.1f)
            moveDirection = {0, 0, 1};
        else if (std::abs(z - startPosition.z) <= 0.1f)
            moveDirection = {0, 0, -1};
        GetTransform()->Translate(moveDirection * moveSpeed * dt, engine::Space::Self);
        break;
    }
    case MobileMechanismType::ShakingMechanism:
        if (StartIsShaking)
            StartTask(isShaking ? SecondShake() : FirstShake());
        break;
    case MobileMechanismType::HiddenMechanism:
    case MobileMechanismType::PointMechanism:
        break;
    }
}

void MobileMechanism::OnContactBegin(const engine::Contact& contact) {
    engine::Log::Info("检测到碰撞");
    if (mobileMechanismType == MobileMechanismType::HiddenMechanism)
        engine::Log::Info("检测到隐藏碰撞");
    if (!contact.CompareTag("Player"))
        return;
    switch (mobileMechanismType) {
    case MobileMechanismType::HiddenMechanism:
        StartTask(Reveal());
        break;
    case MobileMechanismType::OneWay:
    case MobileMechanismType::MoveUpAndDown:
    case MobileMechanismType::DoubleWay:
        // Kept for OnContactEnd, in case the ending contact has no other object to give.
        player = contact.Other();
        CarryPlayer(contact.Other(), Owner());
        break;
    case MobileMechanismType::ShakingMechanism:
        // Leaving does not clear this flag, so one touch is enough to set the shaking off.
        StartIsShaking = true;
        break;
    default:
        break;
    }
}

void MobileMechanism::OnContactEnd(const engine::Contact& contact) {
    if (!contact.CompareTag("Player"))
        return;
    if (mobileMechanismType == MobileMechanismType::OneWay ||
        mobileMechanismType == MobileMechanismType::MoveUpAndDown ||
        mobileMechanismType == MobileMechanismType::DoubleWay)
        ReleasePlayer(contact.Other() ? contact.Other() : player.Get(), Owner());
}

// Shows the blocks in list order, one second apart: three hidden blocks appear after 1, 2 and 3
// seconds. Empty entries and blocks already shown cost no wait.
engine::Task MobileMechanism::Reveal() {
    for (std::size_t i = 0; i < HiddenBlock.size(); ++i) {
        engine::SceneObject* o = HiddenBlock[i].Get();
        if (!o || o->ActiveSelf())
            continue;
        co_await engine::Delay(1);
        // Looked up again because the block may have been destroyed during the delay.
        if (engine::SceneObject* again = HiddenBlock[i].Get())
            again->SetActive(true);
    }
}

void MobileMechanism::Tilt(float x, float z) {
    GetTransform()->SetEulerAngles({x, 0, z});
}

// Rocks about x to one side, level, the other side and level, with StartShakingAngleX as the
// middle. With a swing of 5 and a middle of 0 the angles are 5, 0, -5, 0.
engine::Task MobileMechanism::FirstShake() {
    float swing = MoveDistance * moveDirection.x;
    Tilt(StartShakingAngleX + swing, 0);
    co_await engine::Delay(0.1);
    Tilt(StartShakingAngleX, 0);
    co_await engine::Delay(0.1);
    Tilt(StartShakingAngleX - swing, 0);
    co_await engine::Delay(0.1);
    Tilt(StartShakingAngleX, 0);
    co_await engine::Delay(0.6);
    // Set only after the full 0.9 seconds; from then on OnUpdate chooses SecondShake.
    isShaking = true;
}

// Rocks about z this time, taking its swing from moveDirection.z, and removes the whole platform
// 0.6 seconds after starting.
engine::Task MobileMechanism::SecondShake() {
    float swing = MoveDistance * moveDirection.z;
    Tilt(StartShakingAngleX, swing);
    co_await engine::Delay(0.1);
    Tilt(StartShakingAngleX, 0);
    co_await engine::Delay(0.1);
    Tilt(StartShakingAngleX, -swing);
    co_await engine::Delay(0.1);
    Tilt(StartShakingAngleX, 0);
    co_await engine::Delay(0.3);
    engine::Destroy(Owner());
}

} // namespace runner
