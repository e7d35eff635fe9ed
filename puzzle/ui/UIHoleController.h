// Tessary::UIHoleController — cuts a soft circular hole into a darkened tutorial overlay around a target
// rectangle. Put it on the overlay's Image, whose material is a "Hole" material.
//
// The overlay gets its own copy of the material at creation, so several overlays can share one file.
// Each refresh writes "_HoleCenterNorm" (the target's centre in screen fractions), "_HoleRadiusPx" and
// "_HoleSoftnessPx". An automatic radius (holeRadiusPx 0 or less) is half the larger on-screen side of
// the target, at least 20 pixels.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>

namespace engine {
class Camera;
class Canvas;
class MaterialParams;
class RectTransform;
} // namespace engine

namespace Tessary {

class UIHoleController : public engine::Component {
public:
    static constexpr float MinAutoRadiusPx = 20.f;

    // ---- authored ------------------------------------------------------------------------------------
    engine::Ref<engine::RectTransform> holeTarget; // what the hole surrounds
    float holeRadiusPx = -1.f;                     // 0 or less: automatic
    float holeSoftnessPx = 8.f;                    // width of the soft edge
    bool updateEveryFrame = true;                  // follow the target after each frame's updates

    void Fields(engine::FieldTable& t) override;

    // ---- the hole ------------------------------------------------------------------------------------
    void SetTarget(engine::RectTransform* target); // and refresh
    void RefreshHole();
    const std::shared_ptr<engine::MaterialParams>& Material() const { return _mat; }
    float CurrentRadiusPx() const; // the radius the last refresh wrote, 0 before any

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnLateUpdate() override;

private:
    const engine::Camera* CanvasCamera() const; // none for a screen overlay

    std::shared_ptr<engine::MaterialParams> _mat;
    engine::Ref<engine::Canvas> _canvas;
};

} // namespace Tessary
