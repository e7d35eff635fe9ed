/*
 * Decides where a level's exit leads and asks for the load. A trigger entry latches _inside and
 * calls Enter, which draws a random unlocked level or falls through to EnterNext; loads go out
 * through Go, on the video path only once the callback runs. Unlocks live in the preferences under
 * UnlockKey, where EnterNext writes them and NeedsVideo and DrawRandomLevel read them.
 */
#include "runner/flow/CS.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Prefs.h"
#include "runner/flow/FlowScenes.h"
#include "shell/Constant.h"

#include <vector>

namespace runner {

void CS::Fields(engine::FieldTable& t) {
    t.Add("sceneIndex", sceneIndex);
    t.Add("Ad_nextLevel", Ad_nextLevel);
}

bool CS::NeedsVideo() const {
    return sceneIndex > FreeLevels && engine::Prefs::GetInt(UnlockKey(sceneIndex), 0) == 0 &&
           SceneInGame(LevelSceneName(sceneIndex));
}

void CS::OnCreate() {
    if (engine::SceneObject* badge = Ad_nextLevel.Get())
        badge->SetActive(NeedsVideo());
    RegisterMessage("Enter", [this] { Enter(); });
}

void CS::OnTriggerEnter(engine::Component* other) {
    if (_inside || !other || !IsPlayerObject(other->Owner()))
        return;
    _inside = true;
    Enter();
}

void CS::OnTriggerExit(engine::Component* other) {
    // Arms the portal again, so a player who got no further can step out and back in to retry.
    if (other && IsPlayerObject(other->Owner()))
        _inside = false;
}

// For sceneIndex 5 the level just played is 4, so 4 is left out. If no other level is unlocked the
// result is 0, which Enter takes as nothing drawn.
int CS::DrawRandomLevel(int sceneIndex) {
    // The same outcome as drawing 1..18 until a fitting level comes up, without the chance of drawing
    // forever when none fits.
    std::vector<int> eligible;
    for (int level = 1; level <= RunnerLevelCount; ++level)
        if (level != sceneIndex - 1 && engine::Prefs::GetInt(UnlockKey(level), 0) != 0 &&
            SceneInGame(LevelSceneName(level)))
            eligible.push_back(level);
    if (eligible.empty())
        return 0;
    // Relies on Range leaving out its upper bound: three candidates need an index from 0 to 2.
    return eligible[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(eligible.size())))];
}

void CS::Enter() {
    if (engine::Prefs::GetInt("LevelType", 0) == 1) {
        if (int level = DrawRandomLevel(sceneIndex)) {
            Go(LevelSceneName(level));
            return;
        }
        engine::Log::Warning(engine::Format("随机模式没有可去的已解锁关卡，改去第{0}关", sceneIndex));
    }
    EnterNext();
}

void CS::EnterNext() {
    std::string scene = LevelSceneName(sceneIndex);
    // Comes first, so a level that is not in the game is never marked as unlocked.
    if (!SceneInGame(scene)) {
        engine::Log::Info("没有下一关了：" + scene + "，返回主页");
        Go(HubSceneName);
        return;
    }
    if (sceneIndex <= FreeLevels) {
        // Stored on the way in, which also makes the level eligible for random mode later.
        engine::Prefs::SetInt(UnlockKey(sceneIndex), 1);
        Go(scene);
        return;
    }
    if (!NeedsVideo()) {
        Go(scene);
        return;
    }
    shell::Constant* bridge = shell::Constant::instance.Get();
    if (!bridge) {
        engine::Log::Warning("没有宿主桥，无法看视频解锁：" + scene);
        return;
    }
    // Copied so that the callback does not need this portal, which may be gone when the reward
    // arrives; Go is static and needs no instance either.
    int level = sceneIndex;
    bridge->openVideo([level] {
        engine::Prefs::SetInt(UnlockKey(level), 1);
        Go(LevelSceneName(level));
    });
}

void CS::Go(const std::string& scene) {
    engine::Log::Info("传送门跳转：" + scene);
    LoadSceneResumed(scene);
}

} // namespace runner
