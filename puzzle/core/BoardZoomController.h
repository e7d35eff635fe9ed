// Tessary::BoardZoomController — zoom and pan for large boards (18 or more rows or columns).
//
// The board asks it whether it is zoomed (then a press waits for its release, so a pan is not taken
// as a tap) and tells it after every screen fit, which resets the zoom to the fitted scale. Pinch,
// wheel and pan input belong to the zoom work; this holds the zoom factor they drive.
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
    engine::Ref<BoardManager> boardManager;        // unset: found at creation
    engine::Ref<engine::Transform> boardRootOverride; // zoomed instead of the board's zoom root
    engine::Ref<engine::Camera> zoomCamera;
    float minZoomMul = 0.5f;
    float maxZoomMul = 4.f;
    float scrollSensitivity = 0.08f;
    engine::Vec2 maxPanLocal{5, 8};
    float zoomModeThreshold = 0.01f;

    void Fields(engine::FieldTable& t) override;

    bool IsZoomMode() const; // the zoom factor differs from 1 by more than the threshold
    float ZoomMultiplier() const { return _zoomMul; }
    void SetZoomMultiplier(float zoomMul); // clamped to minZoomMul..maxZoomMul

    // For every active controller of `board`: the fitted scale becomes zoom factor 1.
    static void NotifyBoardRefit(BoardManager* board);

protected:
    void OnCreate() override;
    void OnEnable() override;

private:
    void TakeBaseScale();
    engine::Transform* Target() const;

    float _baseUniformScale = 1.f;
    float _zoomMul = 1.f;
};

} // namespace Tessary
