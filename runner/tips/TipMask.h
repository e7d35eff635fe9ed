// runner::TipMask — the darkened screen of a spotlight tip: a full-screen raw image whose run-time
// texture is black at alpha 178 except a clear circle over the control the tip is about, a pointing
// finger at the control and a text box beside the finger. A tap anywhere (the mask's own button)
// dismisses it and runs the caller's callback.
//
// Order of ShowTip: the dismiss button forgets its run-time listeners, the hole is cut, the finger
// goes to the hole's rim pointing at the control, the text is set, the box is placed beside the finger by
// `place` (and kept on the canvas), and only then is the callback wired, so a tap can never reach a
// half-built tip. The mask must sit under a canvas; without one it logs an error once and never shows.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldTable.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Button;
class Canvas;
class CanvasScaler;
class RawImage;
class SceneObject;
class TextLabel;
class Texture;
} // namespace engine

namespace runner {

// Where the text box sits relative to the finger.
enum class FingerPlace { Left = 0, Right = 1, Top = 2, Bottom = 3 };

class TipMask : public engine::Component {
public:
    static constexpr int DarkAlpha = 178;
    static constexpr const char* Template = "Runner/Tips/TipMask";

    // The scene's mask (hidden ones too), made from `Template` when the scene has none yet.
    static TipMask* FindOrCreate();

    // ---- authored (unset ones: `raw` is this object's raw image, `canvas` and `canvasScaler` the
    //      root canvas above) ------------------------------------------------------------------------
    engine::Ref<engine::RawImage> raw;
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::CanvasScaler> canvasScaler;
    engine::Ref<engine::Button> btn;         // full-screen: dismisses the tip
    engine::Ref<engine::SceneObject> finger; // the pointing finger (pointing up when not turned)
    engine::Ref<engine::SceneObject> tipUI;  // the text box
    engine::Ref<engine::TextLabel> text;     // the text box's text

    void Fields(engine::FieldTable& t) override;

    // ---- tips -------------------------------------------------------------------------------------
    // screenPos in screen pixels (origin bottom left); radius in reference-resolution units.
    void ShowTip(engine::Vec2 screenPos, float radius, const std::string& tip, FingerPlace place,
                 std::function<void()> callback);
    void Hide();
    bool IsShowing() const; // whether the mask image is enabled

    // ---- what tests and drawers may read ------------------------------------------------------------
    // The texture is `pixelData`: one RGBA colour per pixel, rows from the top (as textures keep them).
    const std::shared_ptr<engine::Texture>& MaskTexture() const { return _maskTexture; }
    int AlphaAt(int x, int y) const; // texture pixels, y from the bottom; -1 outside or before any tip
    engine::Vec2 HoleCenter() const { return _holeCenter; } // texture pixels, y from the bottom
    int HoleRadius() const { return _holeRadius; }          // texture pixels

protected:
    void OnEnable() override;

private:
    void SetMask(engine::Vec2 screenPos, float radius);
    void PlaceFinger(engine::Vec2 canvasPoint, FingerPlace place);
    void PlaceBox(engine::Vec2 canvasPoint, FingerPlace place);

    std::shared_ptr<engine::Texture> _maskTexture;
    engine::Vec2 _holeCenter{0, 0};
    int _holeRadius = 0;
};

} // namespace runner

namespace engine {
template <> struct EnumNames<runner::FingerPlace> {
    static const std::vector<std::pair<runner::FingerPlace, const char*>>& Get() {
        static const std::vector<std::pair<runner::FingerPlace, const char*>> names = {
            {runner::FingerPlace::Left, "Left"},
            {runner::FingerPlace::Right, "Right"},
            {runner::FingerPlace::Top, "Top"},
            {runner::FingerPlace::Bottom, "Bottom"}};
        return names;
    }
};
} // namespace engine
