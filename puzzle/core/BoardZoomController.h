// Tessary::BoardZoomController — zoom and pan for large boards (18 or more rows or columns).
//
// Two-finger pinches and the mouse wheel zoom the board's zoom root; one finger or a dragged mouse pans
// it while zoomed. The board asks IsZoomMode() (then a press waits for its release, so a pan is not
// taken as a tap) and calls NotifyBoardRefit() after every screen fit, which makes the fitted scale the
// new zoom factor 1. On a level below the size threshold the input is ignored and the zoom is reset on
// the first frame. The pan offset is kept within maxPanLocal x zoom factor of the designer's position.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
class Transform;
} // namespace engine

namespace Tessary {

class BoardManager;

class BoardZoomController : public engine::Component {
public:
    // ---- authored ------------------------------------------------------------------------------------
    engine::Ref<BoardManager> boardManager;           // unset: found at creation
    engine::Ref<engine::Transform> boardRootOverride; // zoomed instead of the board's zoom root
    engine::Ref<engine::Camera> zoomCamera;           // unset: the main camera
    float minZoomMul = 0.5f;
    float maxZoomMul = 4.f;
    float scrollSensitivity = 0.08f; // zoom change per wheel unit
    engine::Vec2 maxPanLocal{5, 8};  // pan limit at zoom factor 1, in the target's parent's units
    float zoomModeThreshold = 0.01f;

    void Fields(engine::FieldTable& t) override;

    // ---- state ---------------------------------------------------------------------------------------
    bool IsZoomMode() const; // the zoom factor differs from 1 by more than the threshold
    float ZoomMultiplier() const { return _zoomMul; }
    const engine::Vec3& PanOffsetLocal() const { return _panOffsetLocal; }
    engine::Transform* Target() const { return _target.Get(); }

    // ---- zoom and pan --------------------------------------------------------------------------------
    void SetZoomMultiplier(float zoomMul);  // clamped to minZoomMul..maxZoomMul, then applied
    void ApplyZoomMultiplier(float factor); // multiplies the zoom factor; factors of 0 or less are ignored
    // Pans by a screen movement in pixels; needs an orthographic camera and a target with a parent.
    void ApplyPanScreenDelta(const engine::Vec2& screenDelta, const engine::Camera* camera);
    // The target's current scale becomes zoom factor 1; zoom and pan are reset.
    void CaptureBaseScale();
    void ApplyBoardTransform(); // writes scale and position of the target from zoom factor and pan

    // For every active controller of `board`: the fitted scale becomes zoom factor 1.
    static void NotifyBoardRefit(BoardManager* board);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;

private:
    engine::Transform* ResolveTarget();
    void ResetToUnzoomed(); // undoes a zoom still applied, then CaptureBaseScale
    void TakeDesignerOrigin();
    void ClampPan();
    engine::Camera* ActiveCamera();
    bool IsGameHalted() const; // paused or level complete
    static bool IsAnyWandActive();
    void HandlePinch();
    void HandlePan(engine::Camera* camera);

    bool _lastZoomEnabled = true;
    engine::Ref<engine::Transform> _target;
    float _baseUniformScale = 1.f;
    float _zoomMul = 1.f;
    float _lastPinchDistance = 0.f;
    bool _pinchTracking = false;
    engine::Vec3 _designerOriginLocalPosition{0, 0, 0};
    bool _hasDesignerOrigin = false;
    engine::Vec3 _panOffsetLocal{0, 0, 0};
    engine::Vec3 _panMousePrevScreen{0, 0, 0};
    int _activePanFingerId = -1;
};

} // namespace Tessary
