// runner::ChoiceLevel — one entry of the hub's level list. Its level number is its place among its
// siblings + 1; a locked entry shows its video button (level 1 is always open). Selecting an entry
// names "RunningScene" + N as the scene to start; an entry whose scene is not in the game yet shows its
// "Soon" child and cannot be selected.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>
#include <string>

namespace engine {
class Image;
class SceneObject;
class Sprite;
class TextLabel;
} // namespace engine

namespace runner {

class ChoiceLevel : public engine::Component {
public:
    engine::Ref<engine::SceneObject> adBtn; // the video button of a locked level
    int levelIndex = 1;
    engine::Ref<engine::Image> levelImg;
    engine::Ref<engine::TextLabel> levelNameText;
    std::string levelName;
    std::shared_ptr<engine::Sprite> levelSprite;

    void Fields(engine::FieldTable& t) override;

    void ChoiceTheLevel();
    void Ad_UnclockLevel();
    std::string SceneName() const { return "RunningScene" + std::to_string(levelIndex); }
    bool Available() const; // its scene is in the game

protected:
    void OnCreate() override;
};

} // namespace runner
