// runner::CS — a level's exit portal (a trigger). Entered by the player it leads on:
//   random mode ("LevelType" 1): to an unlocked level other than the one just played, drawn uniformly;
//     with none to draw it says so and takes the ordinary way below;
//   otherwise to level `sceneIndex`: levels up to 8 are unlocked on the way, a locked level from 9 on
//     asks for a rewarded video whose reward unlocks and opens it.
// The video badge `Ad_nextLevel` shows exactly while the next level still needs that video. A level past
// the last one (or one not in the game yet) leads back to the hub. Every load is logged as
// "传送门跳转：" + the scene's name.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine {
class SceneObject;
}

namespace runner {

class CS : public engine::Component {
public:
    static constexpr int FreeLevels = 8; // levels up to this one open without a video

    int sceneIndex = 2;                            // the level this portal leads to
    engine::Ref<engine::SceneObject> Ad_nextLevel; // the video badge

    void Fields(engine::FieldTable& t) override;

    // The player walked in: go on as the mode says.
    void Enter();
    // Random mode's next level after the level before `sceneIndex`: uniform over the unlocked levels
    // 1..18 in the game, without that one; 0 when there is none.
    static int DrawRandomLevel(int sceneIndex);
    bool NeedsVideo() const; // level `sceneIndex` is in the game, 9 or more and still locked

protected:
    void OnCreate() override;
    void OnTriggerEnter(engine::Component* otherCollider) override;
    void OnTriggerExit(engine::Component* otherCollider) override;

private:
    void EnterNext();
    static void Go(const std::string& scene);

    bool _inside = false; // a second entry counts only after the player has left
};

} // namespace runner
