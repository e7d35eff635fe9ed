// runner::Hint — a trail of arrows on the ground from the player to a target (the level's exit), shown
// until the player first reaches the target; then "Hinted" is 0 for good. It sits on the player.
//
// Each frame: n = ceil(distance / arrowSpacing) arrows (at least 1, at most MaxArrows), evenly from
// the player to the target (one arrow halfway when n is 1), half a unit above the line, each lying
// flat with its picture's top towards the target. They live on a world canvas "HintCanvas" made at
// creation and destroyed with this component.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>
#include <vector>

namespace engine {
class Canvas;
class SceneObject;
class Sprite;
} // namespace engine

namespace runner {

class Hint : public engine::Component {
public:
    static constexpr const char* Key = "Hinted"; // 1 (default): arrows wanted
    static constexpr int MaxArrows = 256;        // a far target must not cost thousands of objects

    std::shared_ptr<engine::Sprite> arrow;
    engine::Ref<engine::SceneObject> target;
    engine::Ref<engine::Canvas> worldCanvas;
    std::vector<engine::Ref<engine::SceneObject>> arrowList;
    float arrowSpacing = 1;

    void Fields(engine::FieldTable& t) override;

    static bool hint();
    static void hint(bool on);
    int ShownArrows() const; // active arrows

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Component* otherCollider) override;

private:
    void UpdateArrows();
    void HideArrows();
    engine::SceneObject* MakeArrow(int index);
};

} // namespace runner
