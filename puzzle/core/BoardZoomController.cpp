#include "puzzle/core/BoardZoomController.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/render/Camera.h"
#include "puzzle/core/BoardManager.h"

#include <algorithm>
#include <cmath>

namespace Tessary {

void BoardZoomController::Fields(engine::FieldTable& t) {
    t.Add("boardManager", boardManager);
    t.Add("boardRootOverride", boardRootOverride);
    t.Add("zoomCamera", zoomCamera);
    t.Add("minZoomMul", minZoomMul);
    t.Add("maxZoomMul", maxZoomMul);
    t.Add("scrollSensitivity", scrollSensitivity);
    t.Add("maxPanLocal", maxPanLocal);
    t.Add("zoomModeThreshold", zoomModeThreshold);
}

void BoardZoomController::OnCreate() {
    if (!boardManager)
        boardManager = engine::FindObjectOfType<BoardManager>();
    if (!zoomCamera)
        zoomCamera = engine::Camera::Main();
}

void BoardZoomController::OnEnable() {
    TakeBaseScale();
}

engine::Transform* BoardZoomController::Target() const {
    if (engine::Transform* overridden = boardRootOverride.Get())
        return overridden;
    BoardManager* board = boardManager.Get();
    return board ? board->BoardZoomRoot() : nullptr;
}

bool BoardZoomController::IsZoomMode() const {
    return zoomModeThreshold < std::fabs(_zoomMul - 1.f);
}

void BoardZoomController::SetZoomMultiplier(float zoomMul) {
    _zoomMul = std::clamp(zoomMul, minZoomMul, maxZoomMul);
    if (engine::Transform* target = Target())
        target->SetLocalScale(engine::Vec3(_baseUniformScale * _zoomMul));
}

void BoardZoomController::TakeBaseScale() {
    engine::Transform* target = Target();
    _baseUniformScale = target ? target->LocalScale().x : 1.f;
    _zoomMul = 1.f;
}

void BoardZoomController::NotifyBoardRefit(BoardManager* board) {
    if (!board)
        return;
    for (BoardZoomController* controller : engine::FindObjectsOfType<BoardZoomController>())
        if (controller->IsActiveAndEnabled() && controller->boardManager.Get() == board)
            controller->TakeBaseScale();
}

ENGINE_COMPONENT(BoardZoomController)

} // namespace Tessary
