/*
 * Computes how many screen pixels one canvas unit covers, either as a fixed factor or from the
 * screen size against a reference resolution. Canvas reads the result through ScaleFactor() and
 * divides by it, so unusable input yields 1.
 */
#include "engine/ui/CanvasScaler.h"

#include "engine/platform/Platform.h"

#include <algorithm>
#include <cmath>

namespace engine {
void CanvasScaler::SetMatchWidthOrHeight(float match) {
    _matchWidthOrHeight = std::clamp(match, 0.f, 1.f);
}

void CanvasScaler::Fields(FieldTable& t) {
    t.Add("uiScaleMode", _uiScaleMode);
    t.Add("referenceResolution", _referenceResolution);
    t.Add("matchWidthOrHeight", _matchWidthOrHeight);
    t.Add("scaleFactor", _scaleFactor);
    t.Add("referencePixelsPerUnit", _referencePixelsPerUnit);
    t.Add("dynamicPixelsPerUnit", _dynamicPixelsPerUnit);
    // Reading fills the member directly, so the value goes through the setter afterwards to be
    // clamped.
    if (t.GetMode() == FieldTable::Mode::Read)
        SetMatchWidthOrHeight(_matchWidthOrHeight);
}

float CanvasScaler::ComputeScaleFactor(Vec2 screen, Vec2 reference, float match) {
    // A degenerate screen or reference would give 0, infinity or NaN and collapse the whole layout.
    if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0)
        return 1;
    match = std::clamp(match, 0.f, 1.f);
    // Blending logarithms treats doubling and halving as equal steps. For 1600 by 600 against 800
    // by 600, the logs are 1 and 0; a match of 0.5 gives 2^0.5, about 1.41.
    float logWidth = std::log2(screen.x / reference.x);
    float logHeight = std::log2(screen.y / reference.y);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

float CanvasScaler::ScaleFactor() const {
    // Zero, negative, infinite and NaN factors all become 1; NaN already fails the first
    // comparison.
    if (_uiScaleMode == ScaleMode::ConstantPixelSize)
        return _scaleFactor > 0 && std::isfinite(_scaleFactor) ? _scaleFactor : 1;
    return ComputeScaleFactor({static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())},
                              _referenceResolution, _matchWidthOrHeight);
}

} // namespace engine
