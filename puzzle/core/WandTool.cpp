/*
 * Carries the wand along with the pointer and, on release, hands its collider to the board and
 * deactivates the wand's object. BeginDrag records where the wand was grabbed; from then on both
 * the pointer events and the frame update feed MoveTo. Either path can reach EndDrag, and
 * _isDragging keeps one release from being handled twice.
 */
#include "puzzle/core/WandTool.h"
#include "engine/core/Singleton.h"
#include "puzzle/core/TutorialGate.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/input/Input.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/render/Camera.h"
#include "puzzle/core/BoardManager.h"

namespace Tessary {

void WandTool::Fields(engine::FieldTable& t) {
    t.Add("boardManager", boardManager);
    t.Add("mainCamera", mainCamera);
    t.Add("wandCollider", wandCollider);
}

void WandTool::OnCreate() {
    if (!wandCollider)
        wandCollider = GetComponent<engine::Collider2D>();
    if (!mainCamera)
        mainCamera = engine::Camera::Main();
    if (!boardManager)
        boardManager = engine::FindObjectOfType<BoardManager>(true);
    _zDepth = GetTransform()->Position().z;
}

engine::Camera* WandTool::FindCamera() {
    if (!mainCamera)
        mainCamera = engine::Camera::Main();
    return mainCamera.Get();
}

void WandTool::BeginDrag(const engine::Vec3& worldPoint) {
    if (!FindCamera())
        return;
    engine::Vec3 position = GetTransform()->Position();
    // Keeps the grabbed point under the pointer: a press at x 5 on a wand at x 3 stores 2, so a
    // pointer at x 9 puts the wand at x 7.
    _dragOffset = engine::Vec3(worldPoint.x, worldPoint.y, 0.f) - position;
    _dragOffset.z = _zDepth - position.z;
    _isDragging = true;
}

void WandTool::MoveTo(const engine::Vec3& pointerWorld) {
    engine::Vec3 target = pointerWorld - _dragOffset;
    // Works out to the z the wand had at the press, whatever z the pointer's world point carries.
    target.z = _zDepth - _dragOffset.z;
    GetTransform()->SetPosition(target);
}

void WandTool::OnUpdate() {
    if (!_isDragging)
        return;
    // Checked before moving, so the board gets the area where the wand was last placed.
    if (engine::Input::GetMouseButtonUp(0)) {
        EndDrag();
        return;
    }
    engine::Camera* camera = FindCamera();
    if (!camera)
        return;
    MoveTo(camera->ScreenToWorldPoint(engine::Vec3(engine::Input::PointerPosition(), 0.f)));
}

void WandTool::OnPointerDown(const engine::PointerEvent& e) {
    if (_isDragging)
        return;
    // The board refuses wand drags during the tutorial; a press straight on the wand must too.
    if (TutorialGate* tutorial = engine::Provided<TutorialGate>::Get();
        tutorial && tutorial->IsTutorialActive())
        return;
    BeginDrag(e.worldPosition);
}

void WandTool::OnPointerDrag(const engine::PointerEvent& e) {
    if (_isDragging && FindCamera())
        MoveTo(e.worldPosition);
}

void WandTool::OnPointerUp(const engine::PointerEvent&) {
    // Whichever of this and the frame routine sees the release first ends the drag.
    if (_isDragging)
        EndDrag();
}

void WandTool::EndDrag() {
    // Cleared before the board is called, so a release seen later finds no drag to end.
    _isDragging = false;
    BoardManager* board = boardManager.Get();
    engine::Collider2D* collider = wandCollider.Get();
    if (board && collider)
        board->MakeCollapseInArea(collider);
    Owner()->SetActive(false);
}
} // namespace Tessary
