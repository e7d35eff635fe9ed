// The level's markers, each reacting to what touches it:
//   SavePoint   the player walks in: its respawn position (MonkeyMove::rePos) becomes this spot; the
//               optional `reachedMark` shows from then on
//   Target      the player touches it: `Win` is shown
//   New_EndPos  the player touches it: every object of `objs` is shown
//   CHECKPOINT  an object tagged "checkp" walks in: `check1` and `CHECK2` hide, `moveback` shows for 1 s
// Target and New_EndPos count a collision and a trigger entry alike, and show what they show in the update
// of that frame (contacts arrive in the middle of a physics step).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class SceneObject;
}

namespace runner {

class SavePoint : public engine::Component {
public:
    engine::Ref<engine::SceneObject> reachedMark; // shown once the player has been here (optional)

    void Fields(engine::FieldTable& t) override;

protected:
    void OnTriggerEnter(engine::Component* otherCollider) override;
};

class Target : public engine::Component {
public:
    engine::Ref<engine::SceneObject> Win;

    void Fields(engine::FieldTable& t) override;

protected:
    void OnContactBegin(const engine::Contact& contact) override;
    void OnTriggerEnter(engine::Component* otherCollider) override;
    void OnUpdate() override;

private:
    bool _reached = false;
};

class New_EndPos : public engine::Component {
public:
    std::vector<engine::Ref<engine::SceneObject>> objs;

    void Fields(engine::FieldTable& t) override;

protected:
    void OnContactBegin(const engine::Contact& contact) override;
    void OnTriggerEnter(engine::Component* otherCollider) override;
    void OnUpdate() override;

private:
    bool _reached = false;
};

class CHECKPOINT : public engine::Component {
public:
    static constexpr float MovebackSeconds = 1;

    engine::Ref<engine::SceneObject> check1;
    engine::Ref<engine::SceneObject> CHECK2;
    engine::Ref<engine::SceneObject> moveback;

    void Fields(engine::FieldTable& t) override;

protected:
    void OnTriggerEnter(engine::Component* otherCollider) override;

private:
    engine::Task HideMoveback();
    engine::TaskHandle _hide;
};

} // namespace runner
