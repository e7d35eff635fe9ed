/*
 * Drives two independent countdowns. EndTime counts frame time in OnUpdate, stops the game through
 * the time scale when it runs out, and resumes after a video callback has refilled it.
 * Mod1LimitedTime counts whole seconds in a task and then reveals an object. EndTime decides in
 * OnCreate whether it runs; when it does not, its updates do nothing.
 */
#include "runner/flow/Timers.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Prefs.h"
#include "engine/tasks/Task.h"
#include "engine/ui/TextLabel.h"
#include "shell/Constant.h"

#include <algorithm>
#include <string>

namespace runner {

// ---- EndTime ---------------------------------------------------------------------------------------------

void EndTime::Fields(engine::FieldTable& t) {
    t.Add("maxTime", maxTime);
    t.Add("time", time);
    t.Add("time_text", time_text);
    t.Add("timeOverUi", timeOverUi);
    t.Add("isNeedTimer", isNeedTimer);
}

void EndTime::OnCreate() {
    RegisterMessage("Ad_AddTime", [this] { Ad_AddTime(); });
    // Read once here, so changing "LevelType" later does not start or stop this clock.
    _active = engine::Prefs::GetInt("LevelType", 0) == 1 || isNeedTimer;
    if (!_active)
        return;
    if (engine::TextLabel* label = time_text.Get())
        if (engine::SceneObject* parent = label->Owner()->Parent())
            parent->SetActive(true);
    // Overrides the value `time` had from its field: with the defaults a run starts at 60 and not
    // at 30.
    time = maxTime;
    ShowTime();
}

// The seconds are cut at 0 and truncated: 59.9 shows as 59, 0.4 as 0 although the run goes on, and
// an overshoot of -0.01 as 0 too.
void EndTime::ShowTime() {
    if (engine::TextLabel* label = time_text.Get())
        label->SetText(std::to_string(static_cast<int>(std::max(time, 0.f))) + "秒");
}

void EndTime::OnUpdate() {
    if (!_active)
        return;
    // The frame that brings `time` to 0 or below still ends here after showing it; the game stops
    // in the next update.
    if (time > 0) {
        time -= engine::Time::DeltaTime();
        ShowTime();
        return;
    }
    // The flag limits the log to one line for each time-out. The stop and the panel below are
    // applied again in each update while time is out.
    if (!_reported) {
        _reported = true;
        engine::Log::Info("时间到，游戏暂停");
    }
    engine::Time::SetTimeScale(0);
    if (engine::SceneObject* panel = timeOverUi.Get())
        panel->SetActive(true);
}

void EndTime::Ad_AddTime() {
    shell::Constant* bridge = shell::Constant::instance.Get();
    if (!bridge)
        return;
    engine::Ref<EndTime> self(this);
    // If the level is gone when the video ends, nothing is refilled and the time scale stays
    // untouched.
    bridge->openVideo([self] {
        EndTime* e = self.Get();
        if (!e)
            return;
        // Adds to what is left, which may be slightly negative: -0.02 + 60 gives 59.98. `time` has
        // to be above 0 before the game resumes, or the next update would stop it again.
        e->time += e->maxTime;
        e->_reported = false;
        e->ShowTime();
        if (engine::SceneObject* panel = e->timeOverUi.Get())
            panel->SetActive(false);
        engine::Time::SetTimeScale(1);
    });
}

// ---- Mod1LimitedTime -------------------------------------------------------------------------------------

void Mod1LimitedTime::Fields(engine::FieldTable& t) {
    t.Add("nextScene_obj", nextScene_obj);
    t.Add("time_text", time_text);
    t.Add("levelTime", levelTime);
}

void Mod1LimitedTime::ShowTime() {
    if (engine::TextLabel* label = time_text.Get())
        label->SetText(std::to_string(levelTime));
}

void Mod1LimitedTime::OnCreate() {
    if (engine::SceneObject* next = nextScene_obj.Get())
        next->SetActive(false);
    // The display may sit in a hidden part of the interface (the level's clock).
    if (engine::TextLabel* label = time_text.Get()) {
        label->Owner()->SetActive(true);
        if (engine::SceneObject* parent = label->Owner()->Parent())
            parent->SetActive(true);
    }
    ShowTime();
    StartTask(CountDown());
}

engine::Task Mod1LimitedTime::CountDown() {
    while (true) {
        // The wait comes before the decrement, so a `levelTime` of 30 takes 30 waits. A start
        // value of 0 or less still waits once and then reveals the object.
        co_await engine::Delay(1);
        --levelTime;
        ShowTime();
        if (levelTime <= 0) {
            if (engine::SceneObject* next = nextScene_obj.Get())
                next->SetActive(true);
            co_return;
        }
    }
}

} // namespace runner
