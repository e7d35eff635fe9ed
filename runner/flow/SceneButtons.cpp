/*
 * Answers menu messages: one component grants coins after a video, the other loads scenes. Both
 * register their handlers in OnCreate. The coin total is kept in Prefs and not in a member, so the
 * label is rebuilt from the stored value at creation and after a grant.
 */
#include "runner/flow/SceneButtons.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Prefs.h"
#include "engine/data/SceneCatalog.h"
#include "engine/data/SceneManager.h"
#include "engine/ui/TextLabel.h"
#include "runner/flow/FlowScenes.h"
#include "shell/Constant.h"

#include <algorithm>
#include <string>

namespace runner {

// ---- GetFreeMoney ----------------------------------------------------------------------------------------

void GetFreeMoney::Fields(engine::FieldTable& t) {
    t.Add("coinText", coinText);
}

void GetFreeMoney::OnCreate() {
    RegisterMessage("AddMoney", [this] { AddMoney(); });
    ShowCoins();
}

void GetFreeMoney::ShowCoins() const {
    if (engine::TextLabel* label = coinText.Get())
        label->SetText(std::to_string(engine::Prefs::GetInt("TotalCoinsEarned", 0)));
}

void GetFreeMoney::AddMoney() {
    shell::Constant* bridge = shell::Constant::instance.Get();
    if (!bridge)
        return;
    // The clamp keeps the later sum inside an int: at most 999999999 + 1000 = 1000000999. A
    // negative stored total counts as 0.
    int before = std::clamp(engine::Prefs::GetInt("TotalCoinsEarned", 0), 0, MaxCoins);
    engine::Ref<GetFreeMoney> self(this);
    // The grant is stored even if this object is gone by the time the video ends; just the label
    // refresh needs it.
    bridge->openVideo([self, before] {
        engine::Prefs::SetInt("TotalCoinsEarned", before + Gift);
        if (GetFreeMoney* g = self.Get())
            g->ShowCoins();
    });
}

// ---- Q1 --------------------------------------------------------------------------------------------------

void Q1::OnCreate() {
    RegisterMessage("Next", [this] { Next(); });
    RegisterMessage("Next1", [this] { Next1(); });
}

void Q1::Next() {
    LoadSceneResumed("RunningScene");
}

void Q1::Next1() {
    // Checked before anything changes, so a scene list that is too short leaves the current scene
    // and its time scale alone.
    if (!engine::SceneCatalog::NameAt(FirstLevelPosition)) {
        engine::Log::Warning("场景列表里没有第5个场景");
        return;
    }
    // Game time may be stopped when the button is pressed, as EndTime does at a time-out, so
    // normal speed is restored before the load.
    engine::Time::SetTimeScale(1);
    engine::SceneManager::RequestSceneLoad(FirstLevelPosition);
}

} // namespace runner
