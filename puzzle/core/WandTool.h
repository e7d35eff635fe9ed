// Tessary::WandTool — the Magic booster's wand: shown by the board, dragged with the pointer, and on
// release it asks the board to swap the misplaced blocks under it into place, then hides.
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
    engine::Ref<BoardManager> boardManager;
    engine::Ref<engine::Camera> mainCamera;        // unset: the main camera
    engine::Ref<engine::Collider2D> wandCollider;  // unset: the wand's own

    void Fields(engine::FieldTable& t) override;

    void BeginDrag(const engine::Vec3& worldPoint); // the board's press on the wand
    bool IsDragging() const { return _isDragging; }

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    engine::Camera* FindCamera();
    void EndDrag();

    bool _isDragging = false;
    engine::Vec3 _dragOffset{0, 0, 0};
    float _zDepth = 0.f;
};

} // namespace Tessary
