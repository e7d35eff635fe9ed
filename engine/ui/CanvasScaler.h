// engine::CanvasScaler — how many screen pixels one canvas unit is, on a screen-space root canvas.
//
// ScaleWithScreenSize: the scale that makes `referenceResolution` fill the screen, matched to the
// width (matchWidthOrHeight 0), the height (1) or in between on a logarithmic scale, so a screen
// twice as wide and half as high keeps the scale 1 at a match of 0.5. ConstantPixelSize: `scaleFactor`.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/FieldTable.h"

namespace engine {

enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

template <> struct EnumNames<ScaleMode> {
    static const std::vector<std::pair<ScaleMode, const char*>>& Get() {
        static const std::vector<std::pair<ScaleMode, const char*>> names = {
            {ScaleMode::ConstantPixelSize, "ConstantPixelSize"},
            {ScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"}};
        return names;
    }
};

class CanvasScaler : public Component {
public:
    // ---- authored ("uiScaleMode", "referenceResolution", "matchWidthOrHeight", "scaleFactor",
    //      "referencePixelsPerUnit", "dynamicPixelsPerUnit") -----------------------------------------
    ScaleMode UiScaleMode() const { return _uiScaleMode; }
    void SetUiScaleMode(ScaleMode mode) { _uiScaleMode = mode; }
    const Vec2& ReferenceResolution() const { return _referenceResolution; }
    void SetReferenceResolution(const Vec2& resolution) { _referenceResolution = resolution; }
    float MatchWidthOrHeight() const { return _matchWidthOrHeight; }
    void SetMatchWidthOrHeight(float match);                     // clamped to 0..1
    void SetScaleFactor(float factor) { _scaleFactor = factor; } // ConstantPixelSize
    float ReferencePixelsPerUnit() const {
        return _referencePixelsPerUnit;
    } // sprite pixels per canvas unit x100
    float DynamicPixelsPerUnit() const {
        return _dynamicPixelsPerUnit;
    } // world canvases: text sharpness hint

    void Fields(FieldTable& t) override;

    // ---- computed ----------------------------------------------------------------------------------------
    float ScaleFactor() const; // for the current Screen::Width/Height; always above 0
    static float ComputeScaleFactor(Vec2 screen, Vec2 reference, float match);

private:
    ScaleMode _uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 _referenceResolution{800, 600};
    float _matchWidthOrHeight = 0;
    float _scaleFactor = 1;
    float _referencePixelsPerUnit = 100;
    float _dynamicPixelsPerUnit = 1;
};

} // namespace engine
