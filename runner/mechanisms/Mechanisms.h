// The runner's moving mechanisms. Platforms that carry the player make it a child while it stands on
// them and give it back to the scene root when it leaves; the time-freeze item slows all of them.
//
//   JiGuan_FuDong     stepping stones that ripple up and down like a wave
//   JiGuan_PingYi     a shuttle between its start and a marker, 5 units per second
//   JiGuan_Qiu        a ball that rolls to a marker, vanishes and starts again 1 to 5 s later
//   JiGuan_XuanZhuan  a spinner turning by `dir` degrees every frame
//   Oscillator        swings about an axis, sine-shaped
//   ZhaunPan_SetPlayer  carries the player while it touches the turntable
//   PropMechanism     a turning platform: spins the player in its centre, carries it elsewhere
//   MobileMechanism   sliding, rising, tilting, scrolling, hidden-block and shaking platforms
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldTable.h"
#include "runner/player/FreezableMechanism.h"

#include <cstdint>
#include <vector>

namespace engine {
class SceneObject;
class Body;
class Collider;
} // namespace engine

namespace runner {

class MonkeyMove;

// Makes `player` a child of `platform` (world placement kept) and back to the scene root.
void CarryPlayer(engine::SceneObject* player, engine::SceneObject* platform);
void ReleasePlayer(engine::SceneObject* player, engine::SceneObject* platform); // only if still its child

// ---- the small mechanisms ---------------------------------------------------------------------------------

class JiGuan : public engine::Component, public FreezableMechanism {
public:
    float magnification = 1;
    void Fields(engine::FieldTable& t) override;

    Kind FreezeKind() const override { return Kind::Trap; }
    void SlowDown(float) override { magnification = 0.5f; }
    void RestoreSpeed() override { magnification = 1; }
};

class JiGuan_FuDong : public JiGuan {
public:
    float amplitude = 1;
    float speed = 1;
    float elapsedTime = 0;
    std::vector<engine::Ref<engine::SceneObject>> moveObjs_tra;
    void Fields(engine::FieldTable& t) override;

protected:
    void OnUpdate() override;
};

class JiGuan_PingYi : public JiGuan {
public:
    static constexpr float Speed = 5;
    engine::Ref<engine::SceneObject> pos2;
    engine::Vec3 pos1{0, 0, 0};
    bool toPos2 = true;
    void Fields(engine::FieldTable& t) override;

protected:
    void OnStart() override;
    void OnUpdate() override;
};

class JiGuan_Qiu : public JiGuan {
public:
    engine::Ref<engine::Body> rb_Qiu;
    engine::Ref<engine::SceneObject> endPos;
    float moveSpeed = 5;
    float arriveDistance = 0.5f;
    engine::Vec3 startPos{0, 0, 0};
    float nextMoveTime = 0;
    bool isMoving = false;
    void Fields(engine::FieldTable& t) override;

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnPhysicsStep() override;

private:
    engine::SceneObject* Ball() const;
};

class JiGuan_XuanZhuan : public JiGuan {
public:
    engine::Vec3 dir{0, 0, 0};
    void Fields(engine::FieldTable& t) override;

protected:
    void OnUpdate() override;
};

// ---- stand-alone mechanisms -------------------------------------------------------------------------------

class Oscillator : public engine::Component {
public:
    engine::Vec3 rotationAxis{0, 1, 0};
    float angleRange = 45;
    float frequency = 1;
    engine::Quat startRotation{1, 0, 0, 0};
    void Fields(engine::FieldTable& t) override;

protected:
    void OnStart() override;
    void OnUpdate() override;
};

class ZhaunPan_SetPlayer : public engine::Component {
protected:
    void OnContactBegin(const engine::Contact& contact) override;
    void OnContactEnd(const engine::Contact& contact) override;
};

class PropMechanism : public engine::Component, public FreezableMechanism {
public:
    engine::Ref<engine::SceneObject> player;
    engine::Ref<engine::Collider> centerPoint;
    bool isPlayerOnTop = false;
    bool isPlayerInCenter = false;
    float rotateSpeed = 30;
    float defaultRotateSpeed = 0;
    void Fields(engine::FieldTable& t) override;

    void AddBuff(float buffPower);
    void RemoveBuff();
    Kind FreezeKind() const override { return Kind::Speeds; }
    void SlowDown(float power) override { AddBuff(power); }
    void RestoreSpeed() override { RemoveBuff(); }

protected:
    void OnUpdate() override;
    void OnContactBegin(const engine::Contact& contact) override;
    void OnContactEnd(const engine::Contact& contact) override;

private:
    bool _buffed = false;
};

enum class MobileMechanismType : std::int32_t {
    OneWay = 0,
    RotateUpDown = 1,
    MoveUpAndDown = 2,
    ScrollMode = 3,
    HiddenMechanism = 4,
    DoubleWay = 5,
    ShakingMechanism = 6,
    PointMechanism = 7,
};

class MobileMechanism : public engine::Component, public FreezableMechanism {
public:
    engine::Vec3 moveDirection{0, 0, 0};
    float moveSpeed = 0;
    float MoveDistance = 0;
    float defSpped = 0;
    MobileMechanismType mobileMechanismType = MobileMechanismType::OneWay;
    engine::Vec3 startPosition{0, 0, 0};
    engine::Vec3 initTargetPosition{0, 0, 0};
    std::vector<engine::Ref<engine::SceneObject>> HiddenBlock;
    float currentAngle = 0;
    float rotateSpeed = 0;
    float defRotateSpeed = 0;
    engine::Ref<engine::SceneObject> player;
    float StartShakingAngleX = 0;
    bool StartIsShaking = false;
    bool isShaking = false;
    bool isScrolling = false;
    bool isTouchPlayer = false;
    void Fields(engine::FieldTable& t) override;

    void AddBuff(float buffSpeed);
    void RemoveBuff();
    Kind FreezeKind() const override { return Kind::Speeds; }
    void SlowDown(float power) override { AddBuff(power); }
    void RestoreSpeed() override { RemoveBuff(); }

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnContactBegin(const engine::Contact& contact) override;
    void OnContactEnd(const engine::Contact& contact) override;

private:
    void ShuttleAlongOwnAxes(const engine::Vec3& towardsFar, const engine::Vec3& towardsStart);
    engine::Task Reveal();
    engine::Task FirstShake();
    engine::Task SecondShake();
    void Tilt(float x, float z);
    bool _buffed = false;
};

} // namespace runner

template <> struct engine::EnumNames<runner::MobileMechanismType> {
    static const std::vector<std::pair<runner::MobileMechanismType, const char*>>& Get() {
        using T = runner::MobileMechanismType;
        static const std::vector<std::pair<T, const char*>> names{{T::OneWay, "OneWay"},
                                                                  {T::RotateUpDown, "RotateUpDown"},
                                                                  {T::MoveUpAndDown, "MoveUpAndDown"},
                                                                  {T::ScrollMode, "ScrollMode"},
                                                                  {T::HiddenMechanism, "HiddenMechanism"},
                                                                  {T::DoubleWay, "DoubleWay"},
                                                                  {T::ShakingMechanism, "ShakingMechanism"},
                                                                  {T::PointMechanism, "PointMechanism"}};
        return names;
    }
};
