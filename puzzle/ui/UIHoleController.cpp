/*
 * Turns a target rectangle into shader values for the hole. Creation prepares the material and
 * finds the canvas; enabling, SetTarget and the optional late update then all end in RefreshHole,
 * which projects world points to screen pixels through the canvas camera and writes them to the
 * material. Without a material or a target it writes nothing, so the last hole stays as it was.
 */
#include "puzzle/ui/UIHoleController.h"

#include "engine/data/FieldTable.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/MaterialParams.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Tessary {

void UIHoleController::Fields(engine::FieldTable& t) {
    t.Add("holeTarget", holeTarget);
    t.Add("holeRadiusPx", holeRadiusPx);
    t.Add("holeSoftnessPx", holeSoftnessPx);
    t.Add("updateEveryFrame", updateEveryFrame);
}

void UIHoleController::OnCreate() {
    engine::Image* image = GetComponent<engine::Image>();
    if (image && image->Material()) {
        // Step pictures may name the same material file; each overlay needs its own hole.
        _mat = image->Material()->Clone();
        image->SetMaterial(_mat);
    }
    if (image)
        _canvas = image->GetCanvas();
    // Without an Image canvas the rectangle's own is asked, since CanvasCamera needs a canvas to
    // supply the camera for the projection.
    if (!_canvas)
        if (auto* rect = dynamic_cast<engine::RectTransform*>(GetTransform()))
            _canvas = rect->GetCanvas();
}

void UIHoleController::OnEnable() {
    RefreshHole();
}

void UIHoleController::OnLateUpdate() {
    if (updateEveryFrame)
        RefreshHole();
}

void UIHoleController::SetTarget(engine::RectTransform* target) {
    holeTarget = target;
    RefreshHole();
}

const engine::Camera* UIHoleController::CanvasCamera() const {
    engine::Canvas* canvas = _canvas.Get();
    return canvas ? canvas->EventCamera() : nullptr;
}

float UIHoleController::CurrentRadiusPx() const {
    // Read back from the material rather than from holeRadiusPx, so an automatic radius is
    // reported as its computed pixels and not as -1.
    return _mat ? _mat->GetFloat("_HoleRadiusPx", 0.f) : 0.f;
}

void UIHoleController::RefreshHole() {
    // Picks up a material that the image received after creation.
    if (!_mat)
        if (engine::Image* image = GetComponent<engine::Image>())
            _mat = image->Material();
    engine::RectTransform* target = holeTarget.Get();
    if (!_mat || !target)
        return;

    const engine::Camera* camera = CanvasCamera();
    // At least 1, so a screen reporting zero size cannot cause a division by zero below. A centre
    // at x 540 on a 1080 wide screen becomes 0.5.
    float screenW = static_cast<float>(std::max(1, engine::Screen::Width()));
    float screenH = static_cast<float>(std::max(1, engine::Screen::Height()));
    engine::Vec2 center = engine::RectTransform::WorldToScreenPoint(camera, target->Position());
    _mat->SetVector("_HoleCenterNorm", engine::Vec4(center.x / screenW, center.y / screenH, 0.f, 0.f));

    float radius = holeRadiusPx;
    if (radius <= 0.f) {
        // Corners 0 and 2 are used as a diagonal. Projected to (100, 200) and (180, 230) they give
        // sides of 80 and 30, hence a radius of 40; a 24 by 10 target would give 12 and is raised
        // to 20.
        std::array<engine::Vec3, 4> corners = target->GetWorldCorners();
        engine::Vec2 a = engine::RectTransform::WorldToScreenPoint(camera, corners[0]);
        engine::Vec2 b = engine::RectTransform::WorldToScreenPoint(camera, corners[2]);
        radius = std::max(0.5f * std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y)), MinAutoRadiusPx);
    }
    _mat->SetFloat("_HoleRadiusPx", radius);
    _mat->SetFloat("_HoleSoftnessPx", holeSoftnessPx);
}
} // namespace Tessary
