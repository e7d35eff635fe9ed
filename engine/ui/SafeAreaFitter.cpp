/*
 * Maps the device's safe area to the anchors of its own rectangle, polling each update and
 * applying only when the area or the screen size differs from the values last seen.
 */
#include "engine/ui/SafeAreaFitter.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {
bool SafeAreaFitter::Changed() const {
    Screen::Rect a = Screen::SafeArea();
    return Screen::Width() != _lastWidth || Screen::Height() != _lastHeight || a.x != _lastArea.x ||
           a.y != _lastArea.y || a.width != _lastArea.width || a.height != _lastArea.height;
}

void SafeAreaFitter::Apply() {
    auto* rt = dynamic_cast<RectTransform*>(GetTransform());
    const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    Screen::Rect area = Screen::SafeArea();
    // Remembered before the early return, so an unusable screen size is not tried again until
    // something changes.
    _lastArea = area;
    _lastWidth = Screen::Width();
    _lastHeight = Screen::Height();
    if (!rt || w <= 0 || h <= 0)
        return;
    // A safe area reported partly off the screen is cut to the screen.
    float x0 = std::clamp(area.x, 0.f, w), y0 = std::clamp(area.y, 0.f, h);
    // The lower bound x0 keeps the maximum from falling below the minimum.
    float x1 = std::clamp(area.x + area.width, x0, w), y1 = std::clamp(area.y + area.height, y0, h);
    // On a screen 2000 high, an area from 100 to 1900 gives vertical anchors 0.05 and 0.95.
    rt->SetAnchors({x0 / w, y0 / h}, {x1 / w, y1 / h});
}

void SafeAreaFitter::OnCreate() {
    Apply();
}

void SafeAreaFitter::OnEnable() {
    if (Changed())
        Apply();
}

void SafeAreaFitter::OnUpdate() {
    if (Changed())
        Apply();
}

} // namespace engine
