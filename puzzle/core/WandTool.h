// Tessary::WandTool — the Magic booster's wand: shown by the board, dragged with the pointer, and on
// release it asks the board to swap the misplaced blocks under its collider into place, then hides.
//
// A drag starts from the board's press on the wand (BeginDrag) or from a press on the wand's own
// collider, and never while the tutorial is active. The wand is not moved back after a use: the next
// time it is shown it stands where it was dropped.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
class Collider2D;
} // namespace engine

namespace Tessary {

class BoardManager;

class WandTool : public engine::Component {
public:
    // ---- authored ------------------------------------------------------------------------------------
    engine::Ref<BoardManager> boardManager;       // unset: the scene's board
    engine::Ref<engine::Camera> mainCamera;       // unset: the main camera
    engine::Ref<engine::Collider2D> wandCollider; // unset: the wand's own; also the area it works on

    void Fields(engine::FieldTable& t) override;

    // ---- dragging ------------------------------------------------------------------------------------
    void BeginDrag(const engine::Vec3& worldPoint); // the board's press on the wand (z is not used)
    bool IsDragging() const { return _isDragging; }

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnPointerDown(const engine::PointerEvent& e) override;
    void OnPointerDrag(const engine::PointerEvent& e) override;
    void OnPointerUp(const engine::PointerEvent& e) override;

private:
    engine::Camera* FindCamera();
    void MoveTo(const engine::Vec3& pointerWorld);
    void EndDrag();

    bool _isDragging = false;
    engine::Vec3 _dragOffset{0, 0, 0}; // pointer minus wand at the press; z: resting depth minus wand z
    float _zDepth = 0.f;               // the wand's world z at creation
};

} // namespace Tessary
