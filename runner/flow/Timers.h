// The level's clocks.
//
// EndTime — the countdown of a timed level (and of every level in random mode, "LevelType" 1). It shows
// the parent of `time_text` and counts `maxTime` down in game time, showing the whole seconds left
// followed by "秒". At zero it stops game time (time scale 0) and keeps `timeOverUi` shown until
// `Ad_AddTime`'s video gives `maxTime` more seconds, hides the panel and lets game time run again.
//
// Mod1LimitedTime — a level that opens its way on after a while: `nextScene_obj` stays hidden while
// `levelTime` counts down by one each second in `time_text` (shown with its parent, so the level's clock
// "LevelUi/Clock/Time" serves), and shows when it reaches 0.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
class TextLabel;
} // namespace engine

namespace runner {

class EndTime : public engine::Component {
public:
    float maxTime = 60; // seconds of a run, and what one video adds
    float time = 30;    // seconds left
    engine::Ref<engine::TextLabel> time_text;
    engine::Ref<engine::SceneObject> timeOverUi;
    bool isNeedTimer = false; // timed outside random mode too

    void Fields(engine::FieldTable& t) override;

    void Ad_AddTime(); // the time-over panel's video button
    bool Running() const { return _active; }
    bool TimedOut() const { return _active && time <= 0; }

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    void ShowTime();

    bool _active = false;
    bool _reported = false; // the time-out was logged
};

class Mod1LimitedTime : public engine::Component {
public:
    engine::Ref<engine::SceneObject> nextScene_obj;
    engine::Ref<engine::TextLabel> time_text;
    int levelTime = 30; // seconds

    void Fields(engine::FieldTable& t) override;

protected:
    void OnCreate() override;

private:
    engine::Task CountDown();
    void ShowTime();
};

} // namespace runner
