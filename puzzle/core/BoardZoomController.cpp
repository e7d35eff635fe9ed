/*
 * Zooms and pans the board in response to the scroll wheel, a pinch or a drag. Gestures change
 * only a zoom factor and a local pan offset; ApplyBoardTransform combines these with a captured
 * base scale and origin and writes the result to the target transform. The base must be captured
 * while no zoom is applied, so enabling resets first, and a refit of the board triggers a new
 * capture. Each frame handles zoom before pan, so whether a drag may pan is judged by the newest
 * factor.
 */
#include "puzzle/core/BoardZoomController.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "puzzle/core/BoardManager.h"
#include "puzzle/core/GameManager.h"
#include "puzzle/core/WandTool.h"

#include <algorithm>
#include <cmath>

namespace Tessary {

using engine::Vec2;
using engine::Vec3;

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

// ---- life-cycle ------------------------------------------------------------------------------------------

void BoardZoomController::OnCreate() {
    // A board already assigned is kept. The reference has to be settled before OnEnable, which may
    // reach the zoom target through it.
    if (!boardManager)
        boardManager = engine::FindObjectOfType<BoardManager>();
}

void BoardZoomController::OnEnable() {
    // The target comes first, because the reset can undo a leftover zoom only on a target it
    // already has.
    ResolveTarget();
    ResetToUnzoomed();
}

void BoardZoomController::OnUpdate() {
    // While the game is halted the board keeps the zoom and pan it had; nothing is reset.
    if (!_target || IsGameHalted())
        return;

    BoardManager* board = boardManager.Get();
    if (board && !board->IsBoardZoomEnabledForCurrentLevel()) {
        // The first frame of a small level undoes whatever zoom and pan the last big one left.
        if (_lastZoomEnabled)
            ResetToUnzoomed();
        _lastZoomEnabled = false;
        return;
    }
    _lastZoomEnabled = true;

    // Scrolling multiplies the factor: with a sensitivity of 0.1, one step up gives 1.1 and one
    // step down 0.9. Tiny deltas are ignored as noise.
    float scroll = engine::Input::MouseScrollDelta().y;
    if (std::fabs(scroll) > 0.001f)
        ApplyZoomMultiplier(1.f + scroll * scrollSensitivity);

    HandlePinch();

    engine::Camera* camera = ActiveCamera();
    // Panning is off while a wand is out, so dragging it does not move the board too. Forgetting
    // the finger means a touch already down cannot resume panning later; it must begin again.
    if (camera && IsZoomMode() && !IsAnyWandActive())
        HandlePan(camera);
    else
        _activePanFingerId = -1;

    ApplyBoardTransform();
}

// ---- input -----------------------------------------------------------------------------------------------

void BoardZoomController::HandlePinch() {
    // Each frame applies the ratio to the previous distance, not to the starting one: 200 to 220
    // pixels gives 1.1, and 220 then becomes the new reference. Any other number of touches ends
    // the pinch.
    if (engine::Input::TouchCount() != 2) {
        _pinchTracking = false;
        return;
    }
    engine::Touch a = engine::Input::GetTouch(0);
    engine::Touch b = engine::Input::GetTouch(1);
    float distance = std::max(glm::distance(a.position, b.position), 1.f);
    // A new finger only sets the reference distance. Comparing it with the distance of an earlier
    // pair would make the zoom jump.
    if (a.phase == engine::TouchPhase::Began || b.phase == engine::TouchPhase::Began) {
        _lastPinchDistance = distance;
        _pinchTracking = true;
        return;
    }
    auto live = [](const engine::Touch& t) {
        return t.phase == engine::TouchPhase::Moved || t.phase == engine::TouchPhase::Stationary;
    };
    if (_pinchTracking && (live(a) || live(b))) {
        ApplyZoomMultiplier(distance / std::max(_lastPinchDistance, 1.f));
        _lastPinchDistance = distance;
    }
}

// With no touches the mouse pans; with one touch, only the finger whose start was seen here does.
void BoardZoomController::HandlePan(engine::Camera* camera) {
    int touches = engine::Input::TouchCount();
    if (touches == 0) {
        Vec3 pointer(engine::Input::PointerPosition(), 0.f);
        // The press only stores the position, so the first drag step is measured from there and
        // not from where an earlier drag ended.
        if (engine::Input::GetMouseButtonDown(0)) {
            _panMousePrevScreen = pointer;
        } else if (engine::Input::GetMouseButton(0)) {
            Vec3 delta = pointer - _panMousePrevScreen;
            _panMousePrevScreen = pointer;
            ApplyPanScreenDelta(Vec2(delta.x, delta.y), camera);
        }
        return;
    }
    if (touches > 1) {
        // A pinch; the finger left over from it pans only after it is lifted and put down again.
        _activePanFingerId = -1;
        return;
    }
    engine::Touch touch = engine::Input::GetTouch(0);
    switch (touch.phase) {
    case engine::TouchPhase::Began:
        _activePanFingerId = touch.fingerId;
        break;
    // The finger id must match the one stored at Began, so a finger put down before panning was
    // allowed moves nothing.
    case engine::TouchPhase::Moved:
        if (touch.fingerId == _activePanFingerId)
            ApplyPanScreenDelta(touch.deltaPosition, camera);
        break;
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Canceled:
        if (touch.fingerId == _activePanFingerId)
            _activePanFingerId = -1;
        break;
    case engine::TouchPhase::Stationary:
        break;
    }
}

// ---- zoom and pan ----------------------------------------------------------------------------------------

bool BoardZoomController::IsZoomMode() const {
    // Zooming out counts as well: with a threshold of 0.05, factors 1.06 and 0.9 are zoom mode,
    // while 1.04 is not.
    return zoomModeThreshold < std::fabs(_zoomMul - 1.f);
}

void BoardZoomController::SetZoomMultiplier(float zoomMul) {
    _zoomMul = std::clamp(zoomMul, minZoomMul, maxZoomMul);
    ApplyBoardTransform();
}

void BoardZoomController::ApplyZoomMultiplier(float factor) {
    // A factor of zero or less, which a hard scroll down can produce, is ignored instead of
    // driving the zoom to its minimum.
    if (factor <= 0.f || !_target)
        return;
    _zoomMul = std::clamp(_zoomMul * factor, minZoomMul, maxZoomMul);
    ApplyBoardTransform();
}

// Turns a drag in pixels into a shift of the board. It needs an orthographic camera, where a pixel
// covers the same world distance at any depth.
void BoardZoomController::ApplyPanScreenDelta(const Vec2& screenDelta, const engine::Camera* camera) {
    engine::Transform* target = _target.Get();
    if (!target || !target->Parent() || !camera || !camera->orthographic)
        return;
    float screenW = static_cast<float>(std::max(1, engine::Screen::Width()));
    float screenH = static_cast<float>(std::max(1, engine::Screen::Height()));
    // orthographicSize is half the view height. At size 5 on a 1080 x 1920 screen, h = 10 and w =
    // 5.625, so a drag of 192 pixels upwards is 1 world unit.
    float h = 2.f * camera->orthographicSize;
    float w = h * screenW / screenH;
    Vec3 worldDelta(w * screenDelta.x / screenW, h * screenDelta.y / screenH, 0.f);
    // The offset is added to the target's local position, which is measured in the parent's space,
    // so the drag is turned into that space.
    Vec3 local = target->Parent()->InverseTransformDirection(worldDelta);
    _panOffsetLocal.x += local.x;
    _panOffsetLocal.y += local.y;
    ClampPan();
}

void BoardZoomController::ClampPan() {
    // The limit grows with the zoom: 2 at factor 1.5 allows 3 either way. fabs keeps the lower
    // bound from exceeding the upper one, which clamp requires.
    float limitX = std::fabs(maxPanLocal.x * _zoomMul);
    float limitY = std::fabs(maxPanLocal.y * _zoomMul);
    _panOffsetLocal = Vec3(std::clamp(_panOffsetLocal.x, -limitX, limitX),
                           std::clamp(_panOffsetLocal.y, -limitY, limitY), 0.f);
}

void BoardZoomController::ResetToUnzoomed() {
    // Taking the base scale from a zoomed target would keep the zoom on screen while the factor reads
    // 1, so a zoom still applied is undone first. After a refit there is none left to undo.
    if (_target && (_zoomMul != 1.f || _panOffsetLocal != Vec3(0.f))) {
        _zoomMul = 1.f;
        _panOffsetLocal = Vec3(0.f);
        ApplyBoardTransform();
    }
    CaptureBaseScale();
}

// Takes the target's present scale as factor 1, so no zoom may still be applied when this runs.
// Only x is read, as the scale is treated as uniform, and the floor keeps the base above zero.
void BoardZoomController::CaptureBaseScale() {
    engine::Transform* target = ResolveTarget();
    if (!target)
        return;
    TakeDesignerOrigin();
    _panOffsetLocal = Vec3(0.f);
    target->SetLocalPosition(_designerOriginLocalPosition);
    _zoomMul = 1.f;
    _baseUniformScale = std::max(target->LocalScale().x, 0.0001f);
    ApplyBoardTransform();
}

void BoardZoomController::ApplyBoardTransform() {
    engine::Transform* target = _target.Get();
    if (!target)
        return;
    TakeDesignerOrigin();
    // Below the threshold the pan is dropped, which puts the board back on its origin. Within zoom
    // mode the limit is applied again, since zooming out shrinks it.
    if (IsZoomMode())
        ClampPan();
    else
        _panOffsetLocal = Vec3(0.f);
    // Runs every frame: a write of the same values would still mark the board's whole subtree moved,
    // and every tile's and block's world placement would then be worked out again for drawing.
    const Vec3 scale(_baseUniformScale * _zoomMul);
    if (target->LocalScale() != scale)
        target->SetLocalScale(scale);
    const Vec3 position = _designerOriginLocalPosition + _panOffsetLocal;
    if (target->LocalPosition() != position)
        target->SetLocalPosition(position);
}

// To be called once the board has its new fitted scale, which then becomes the base. Disabled
// controllers are passed over; they capture theirs in OnEnable.
void BoardZoomController::NotifyBoardRefit(BoardManager* board) {
    if (!board)
        return;
    for (BoardZoomController* controller : engine::FindObjectsOfType<BoardZoomController>())
        if (controller->IsActiveAndEnabled() && controller->boardManager.Get() == board)
            controller->CaptureBaseScale();
}

// ---- lookups ---------------------------------------------------------------------------------------------

engine::Transform* BoardZoomController::ResolveTarget() {
    // An explicit override wins over the board's own zoom root, and with neither the target is
    // cleared, which stops OnUpdate early.
    if (engine::Transform* overridden = boardRootOverride.Get())
        _target = overridden;
    else if (BoardManager* board = boardManager.Get())
        _target = board->BoardZoomRoot();
    else
        _target = nullptr;
    return _target.Get();
}

// Taken once and then kept, so a position read later, while the board is panned, cannot become the
// origin.
void BoardZoomController::TakeDesignerOrigin() {
    if (_hasDesignerOrigin || !_target)
        return;
    _designerOriginLocalPosition = _target->LocalPosition();
    _hasDesignerOrigin = true;
}

engine::Camera* BoardZoomController::ActiveCamera() {
    if (!zoomCamera)
        zoomCamera = engine::Camera::Main();
    return zoomCamera.Get();
}

// The board's own manager is the fallback when there is no global instance. With neither, the game
// counts as running and zoom stays available.
bool BoardZoomController::IsGameHalted() const {
    GameManager* gm = GameManager::Instance();
    if (!gm)
        if (BoardManager* board = boardManager.Get())
            gm = board->gameManager.Get();
    if (!gm)
        return false;
    GameManager::State state = gm->CurrentState();
    return state == GameManager::State::PAUSE || state == GameManager::State::LEVEL_COMPLETE;
}

bool BoardZoomController::IsAnyWandActive() {
    // The wand is hidden between uses, so inactive ones are looked at too.
    for (WandTool* wand : engine::FindObjectsOfType<WandTool>(true))
        if (wand->Owner()->ActiveInHierarchy())
            return true;
    return false;
}
} // namespace Tessary
