// The level's end panels and its opening bar.
//
// Replay — the panel after a death (the player's popup and deadly water lead here). Game time stands
// still while it shows. `PlayAgain` reloads the level, `RecoverPlay` asks for a rewarded video whose
// reward puts the player back at its revive anchor (MonkeyMove::CollisionPos, or its respawn position
// when it never stood on a "Missile") with full health when it had none, and hides the panel;
// `MainMenu` logs "返回MainMenu" and goes to the hub.
//
// Die — the buttons of the time-over and win panels: `RePlay` reloads the level, `Back` goes to the hub.
//
// New_Loading2 — the level's opening bar: when enabled it fills `image` over `maxNum` seconds of game
// time and then hides its object.
//
// LevelPanels — on the level's panel canvas: a death of the player opens `deathPanel` (with all three
// ways on) instead of the player's own popup, in the update of the frame it happens in.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
class SceneObject;
} // namespace engine

namespace runner {

class MonkeyMove;

class Replay : public engine::Component {
public:
    void PlayAgain();
    void RecoverPlay();
    void MainMenu();
    // Where RecoverPlay puts `player`.
    static engine::Vec3 ReviveAnchor(const MonkeyMove& player);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
};

class Die : public engine::Component {
public:
    void RePlay();
    void Back();

protected:
    void OnCreate() override;
};

class New_Loading2 : public engine::Component {
public:
    engine::Ref<engine::Image> image; // the fill; unset: the first filled image on this object or below
    float i = 0;                      // seconds run
    bool loadingOver = true;
    float maxNum = 40; // seconds to fill

    void Fields(engine::FieldTable& t) override;

protected:
    void OnEnable() override;
    void OnUpdate() override;
};

class LevelPanels : public engine::Component {
public:
    engine::Ref<engine::SceneObject> deathPanel;

    void Fields(engine::FieldTable& t) override;

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void Claim();

    engine::Ref<MonkeyMove> _player;
    engine::Ref<engine::SceneObject> _signal; // what the player shows at its death
};

} // namespace runner
