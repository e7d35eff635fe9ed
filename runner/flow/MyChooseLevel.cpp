/*
 * Runs a level menu whose lock list is held in memory and mirrored in Prefs. Enabling the menu
 * reloads the list and then sets the lock icons. Choosing an open level stores the choice and
 * loads the next scene; a locked one goes through the bridge's video first, whose callback removes
 * the lock, saves the list and enters. Levels arrive counted from 0, while the list holds button
 * numbers counted from 1.
 */
#include "runner/flow/MyChooseLevel.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Prefs.h"
#include "runner/flow/FlowScenes.h"
#include "shell/Constant.h"

#include <algorithm>
#include <string>

namespace runner {

namespace {
constexpr const char* CountKey = "select_one";
// The index is appended to the count's own key, so entry 0 is stored as "select_one0".
std::string EntryKey(int i) {
    return CountKey + std::to_string(i);
}
void ChangeState() {
    if (shell::Constant* bridge = shell::Constant::instance.Get())
        bridge->changeState(0);
}
} // namespace

void MyChooseLevel::Fields(engine::FieldTable&) {}

void MyChooseLevel::OnCreate() {
    // The level may arrive as an int or a float. A float is truncated, so 3.0 selects 3, and a
    // payload of another type is ignored.
    RegisterMessage("selectLevel", [this](const engine::MessageArg& arg) {
        if (const int* temp = std::get_if<int>(&arg))
            selectLevel(*temp);
        else if (const float* number = std::get_if<float>(&arg))
            selectLevel(static_cast<int>(*number));
    });
    RegisterMessage("selectRun", [this] { selectRun(); });
    RegisterMessage("selectExplore", [this] { selectExplore(); });
}

void MyChooseLevel::OnEnable() {
    LoadList();
    ShowLocks();
}

void MyChooseLevel::LoadList() {
    // The list is static and outlives the menu object, so without this each enabling would append
    // the entries again.
    locked_Buttom.clear();
    int count = engine::Prefs::GetInt(CountKey, -1);
    // A stored count of 0 differs from -1: it means that all levels are unlocked, and the loop
    // below then reads nothing instead of restoring the defaults.
    if (count == -1) {
        locked_Buttom = {2, 3, 4, 5, 6, 7, 8, 9, 10};
        engine::Prefs::SetInt(CountKey, static_cast<int>(locked_Buttom.size()));
        for (std::size_t i = 0; i < locked_Buttom.size(); ++i)
            engine::Prefs::SetInt(EntryKey(static_cast<int>(i)), locked_Buttom[i]);
        engine::Log::Info("进入1");
    } else {
        for (int i = 0; i < count; ++i)
            locked_Buttom.push_back(engine::Prefs::GetInt(EntryKey(i), 0));
        engine::Log::Info("进入2");
    }
    engine::Log::Info("读取数据");
}

void MyChooseLevel::SaveList(int removed) {
    int count = static_cast<int>(locked_Buttom.size());
    engine::Prefs::SetInt(CountKey, count);
    // Entries are rewritten from 0 because a removal shifts the later ones down: taking 3 out of
    // {2, 3, 4} stores count 2 and the entries 2 and 4.
    for (int i = 0; i < count; ++i)
        engine::Prefs::SetInt(EntryKey(i), locked_Buttom[static_cast<std::size_t>(i)]);
    // Entries past the new end are left as they are: the count says how many are read.
    engine::Log::Info(engine::Format("temp:{0}\n select_one:{1}", removed, count));
    engine::Log::Info("保存数据");
}

bool MyChooseLevel::IsLocked(int number) {
    return std::find(locked_Buttom.begin(), locked_Buttom.end(), number) != locked_Buttom.end();
}

void MyChooseLevel::ShowLocks() const {
    int number = 1;
    for (engine::SceneObject* button : Owner()->Children()) {
        if (engine::Transform* lock = button->GetTransform()->GetChild(0))
            lock->Owner()->SetActive(IsLocked(number));
        // Counts buttons without a lock too, so that the ones after them keep their numbers.
        ++number;
    }
}

void MyChooseLevel::selectLevel(int temp) {
    if (!IsLocked(temp + 1)) {
        ChangeState();
        EnterLevel(temp);
        return;
    }
    shell::Constant* bridge = shell::Constant::instance.Get();
    if (!bridge)
        return;
    // The menu may be gone when the video ends, so the callback holds a Ref. Just the icon refresh
    // needs the object; the list and the calls that save and enter are static.
    engine::Ref<MyChooseLevel> self(this);
    bridge->openVideo([self, temp] {
        std::erase(locked_Buttom, temp + 1);
        SaveList(temp + 1);
        if (MyChooseLevel* chooser = self.Get())
            chooser->ShowLocks();
        EnterLevel(temp);
    });
}

void MyChooseLevel::selectRun() {
    EnterMode(2);
}

void MyChooseLevel::selectExplore() {
    EnterMode(3);
}

void MyChooseLevel::EnterLevel(int temp) {
    // The choice is handed over through the store, so it is written before the scene load is
    // requested.
    engine::Prefs::SetInt("SelectedLevel", temp);
    engine::Prefs::SetInt("Scene", 1);
    LoadSceneResumed("Splash");
}

// Leaves "SelectedLevel" as it was, unlike EnterLevel.
void MyChooseLevel::EnterMode(int scene) {
    ChangeState();
    engine::Prefs::SetInt("Scene", scene);
    LoadSceneResumed("Splash");
}

} // namespace runner
