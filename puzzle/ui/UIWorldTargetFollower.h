// Tessary::UIWorldTargetFollower — keeps an interface rectangle over a scene object of the world, such
// as a board tile or a tray slot, and sized like a box around it.
//
// The tutorial's step pictures use it for the rectangles their holes and hands surround: the board is
// fitted to each screen, so a fixed placement would miss it on other screen shapes. The object is
// looked up by its scene path (the board makes its tiles at run time) and again whenever it is gone.
// Without it the rectangle keeps its authored placement.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine {
class Camera;
class RectTransform;
class SceneObject;
} // namespace engine

namespace Tessary {

class UIWorldTargetFollower : public engine::Component {
public:
    // ---- authored ------------------------------------------------------------------------------------
    std::string targetPath;                  // "Board/BoardRoot/TileRoot/Tile_0_1"
    engine::Vec3 localOffset{0, 0, 0};       // the box centre, in the object's local units
    engine::Vec2 targetSize{0, 0};           // the box, in the object's local units; 0: keep the size
    engine::Ref<engine::Camera> worldCamera; // unset: the main camera

    void Fields(engine::FieldTable& t) override;

    // Places the rectangle now; false when the object, a camera or the parent rectangle is missing.
    bool Follow();
    engine::SceneObject* Target(); // the followed object, looked up when needed

protected:
    void OnEnable() override;
    void OnLateUpdate() override;

private:
    engine::Ref<engine::SceneObject> _target;
};

} // namespace Tessary
