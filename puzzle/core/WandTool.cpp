#include "puzzle/core/WandTool.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"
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
    _dragOffset = worldPoint - position;
    _dragOffset.z = _zDepth - position.z;
    _isDragging = true;
}

void WandTool::OnUpdate() {
    if (!_isDragging)
        return;
    if (engine::Input::GetMouseButtonUp(0)) {
        EndDrag();
        return;
    }
    engine::Camera* camera = FindCamera();
    if (!camera)
        return;
    engine::Vec2 screen = engine::Input::PointerPosition();
    engine::Vec3 world = camera->ScreenToWorldPoint(engine::Vec3(screen, 0));
    engine::Vec3 target = world - _dragOffset;
    target.z = _zDepth - _dragOffset.z;
    GetTransform()->SetPosition(target);
}

void WandTool::EndDrag() {
    _isDragging = false;
    BoardManager* board = boardManager.Get();
    engine::Collider2D* collider = wandCollider.Get();
    if (board && collider)
        board->MakeCollapseInArea(collider);
    Owner()->SetActive(false);
}

ENGINE_COMPONENT(WandTool)

} // namespace Tessary
