/*
 * Darkens the canvas with a generated texture that has a round hole over one screen point, and
 * sets a finger and a text box beside it. ShowTip runs the steps in a fixed order: the mask first,
 * since it works out the hole's radius, then the finger on the rim, then the box beyond the
 * finger, and last the button's listener. Positions are worked out in the root canvas's local
 * space and turned into world positions at the end. Whether the raw image is enabled is the single
 * record that a tip is showing, and Hide resets it.
 */
#include "runner/tips/TipMask.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/Template.h"
#include "engine/platform/Platform.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace runner {

namespace {

constexpr float BoxMargin = 16; // canvas units kept between the text box and the canvas edge

// Null for a missing object or one without an interface transform; the callers then skip that part
// of the tip.
engine::RectTransform* RectOf(engine::SceneObject* o) {
    return o ? dynamic_cast<engine::RectTransform*>(o->GetTransform()) : nullptr;
}

// A hole of radius 100 puts the fingertip 85 units from its centre.
constexpr float FingerOnRim = 0.85f; // share of the hole's radius between the centre and the fingertip

// The direction from the control to its text box.
engine::Vec2 FingerSide(FingerPlace place) {
    switch (place) {
    case FingerPlace::Left:
        return {-1, 0};
    case FingerPlace::Right:
        return {1, 0};
    case FingerPlace::Top:
        return {0, 1};
    case FingerPlace::Bottom:
        break;
    }
    return {0, -1};
}

// The finger points at the control from the side its text box is on.
float FingerTurn(FingerPlace place) {
    // The angles suit a picture that points up when unturned. For Bottom the finger comes from
    // below and needs no turn; for Right it is turned 90 degrees to point left, and for Top 180
    // degrees to point down.
    switch (place) {
    case FingerPlace::Left:
        return -90;
    case FingerPlace::Right:
        return 90;
    case FingerPlace::Top:
        return 180;
    case FingerPlace::Bottom:
        break;
    }
    return 0;
}

} // namespace

void TipMask::Fields(engine::FieldTable& t) {
    t.Add("raw", raw);
    t.Add("canvas", canvas);
    t.Add("canvasScaler", canvasScaler);
    t.Add("btn", btn);
    t.Add("finger", finger);
    t.Add("tipUI", tipUI);
    t.Add("text", text);
}

// An existing mask is preferred, so repeated calls share one. The result is null, after an error
// is logged, when the template cannot be loaded or holds no mask, so callers must check it.
TipMask* TipMask::FindOrCreate() {
    if (TipMask* found = engine::FindObjectOfType<TipMask>(true))
        return found;
    auto blueprint = engine::Template::LoadResource(Template);
    engine::SceneObject* made = blueprint ? engine::Instantiate(blueprint) : nullptr;
    TipMask* mask = made ? made->GetComponentInChildren<TipMask>(true) : nullptr;
    if (!mask)
        engine::Log::Error(std::string("未能创建新手提示遮罩: ") + Template);
    return mask;
}

void TipMask::OnEnable() {
    if (!raw)
        raw = GetComponent<engine::RawImage>();
    // The root canvas is taken, not the nearest one, and it has to be settled before the scaler,
    // which is read from the canvas's own object.
    if (!canvas) {
        engine::Canvas* parent = Owner()->GetComponentInParent<engine::Canvas>();
        canvas = parent ? parent->RootCanvas() : nullptr;
    }
    if (!canvas)
        engine::Log::Error("TipMask 不在任何Canvas下，无法显示新手提示: " + Owner()->Path());
    if (canvas && !canvasScaler)
        canvasScaler = canvas->Owner()->GetComponent<engine::CanvasScaler>();
    if (canvas && !canvasScaler)
        engine::Log::Warning("TipMask 未找到CanvasScaler，使用屏幕分辨率作为参考分辨率");
    // Enabling ends hidden, so parts authored as visible do not show before the first tip.
    Hide();
}

void TipMask::ShowTip(engine::Vec2 screenPos, float radius, const std::string& tip, FingerPlace place,
                      std::function<void()> callback) {
    engine::Canvas* root = canvas.Get();
    engine::RectTransform* canvasRect = root ? root->GetRectTransform() : nullptr;
    // Without a canvas or an image nothing is shown, and the callback is dropped without being
    // called.
    if (!canvasRect || !raw)
        return;
    // The previous tip's listener goes without being run; otherwise one tap would finish both
    // tips.
    if (engine::Button* button = btn.Get())
        button->onClick.RemoveAllListeners();
    SetMask(screenPos, radius);
    // A screen point that cannot be mapped falls back to the canvas's local origin, as it does in
    // SetMask, so hole and finger stay together.
    engine::Vec2 point = canvasRect->ScreenPointToLocalPoint(screenPos).value_or(engine::Vec2{0, 0});
    // The fingertip rests on the rim of the hole, on the text box's side, so it points at the control
    // without covering it; the box keeps its distance from the finger.
    point += FingerSide(place) * (static_cast<float>(_holeRadius) * FingerOnRim);
    PlaceFinger(point, place);
    if (engine::TextLabel* label = text.Get())
        label->SetText(tip);
    PlaceBox(point, place);
    // A tap only runs the callback. Nothing here hides the mask, so the callback has to call Hide
    // itself.
    if (engine::Button* button = btn.Get())
        button->onClick.AddListener([cb = std::move(callback)] {
            if (cb)
                cb();
        });
}

// Only the visible parts are switched off. The texture stays for reuse, and the button keeps its
// listener until the next ShowTip.
void TipMask::Hide() {
    if (engine::RawImage* image = raw.Get())
        image->SetEnabled(false);
    if (engine::SceneObject* f = finger.Get())
        f->SetActive(false);
    if (engine::SceneObject* box = tipUI.Get())
        box->SetActive(false);
}

bool TipMask::IsShowing() const {
    engine::RawImage* image = raw.Get();
    return image && image->IsEnabled();
}

// Here y counts from the bottom, while rows are stored from the top: with height 100, y = 0 reads
// row 99. Each pixel takes four bytes, alpha last. The result is -1 without a texture or outside
// it.
int TipMask::AlphaAt(int x, int y) const {
    if (!_maskTexture || x < 0 || y < 0 || x >= _maskTexture->width || y >= _maskTexture->height)
        return -1;
    const auto& pixels = _maskTexture->Pixels();
    std::size_t row = static_cast<std::size_t>(_maskTexture->height - 1 - y);
    return pixels[(row * static_cast<std::size_t>(_maskTexture->width) + static_cast<std::size_t>(x)) * 4 +
                  3];
}

void TipMask::SetMask(engine::Vec2 screenPos, float radius) {
    engine::RawImage* image = raw.Get();
    engine::RectTransform* canvasRect = canvas->GetRectTransform();
    image->SetEnabled(true);

    engine::Vec2 reference = canvasScaler ? canvasScaler->ReferenceResolution()
                                          : engine::Vec2{static_cast<float>(engine::Screen::Width()),
                                                         static_cast<float>(engine::Screen::Height())};
    engine::RectF area = canvasRect->Rect();
    // One texel per canvas unit, rounded up, and at least 1 so that a collapsed canvas still gives
    // a valid texture.
    int width = std::max(1, static_cast<int>(std::ceil(area.width)));
    int height = std::max(1, static_cast<int>(std::ceil(area.height)));
    // The texture is kept between tips and made anew only when the canvas changes size.
    if (!_maskTexture || _maskTexture->width != width || _maskTexture->height != height) {
        _maskTexture = engine::Texture::Create(width, height, engine::Color::Clear(), "TipMask");
        _maskTexture->smooth = true;
    }
    float scale = 1;
    // The smaller ratio wins, so the hole does not outgrow the tighter side: a 1440 x 1080 canvas
    // against 1920 x 1080 gives 0.75, and a radius of 100 becomes 75. A reference without a
    // positive size leaves the scale at 1.
    if (reference.x > 0 && reference.y > 0)
        scale = std::min(area.width / reference.x, area.height / reference.y);

    engine::Vec2 local = canvasRect->ScreenPointToLocalPoint(screenPos).value_or(engine::Vec2{0, 0});
    // Subtracting the area's corner moves the origin to the bottom left: on a canvas 1920 wide
    // with its pivot in the middle, area.x is -960, so a local x of 200 becomes column 1160.
    const int cx = engine::RoundHalfEvenToInt(local.x - area.x);
    const int cy = engine::RoundHalfEvenToInt(local.y - area.y);
    const int r = static_cast<int>(std::ceil(scale * radius));
    _holeCenter = {static_cast<float>(cx), static_cast<float>(cy)};
    _holeRadius = r;

    // Dark everywhere first (row by row copies), then clear the pixels closer than r to the centre:
    // only the rows and columns the circle can reach are visited.
    std::vector<std::uint8_t>& pixels = _maskTexture->MutablePixels();
    const std::uint8_t dark[4] = {0, 0, 0, static_cast<std::uint8_t>(DarkAlpha)};
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    for (int x = 0; x < width; ++x)
        std::memcpy(&pixels[static_cast<std::size_t>(x) * 4], dark, 4);
    for (int y = 1; y < height; ++y)
        std::memcpy(&pixels[static_cast<std::size_t>(y) * rowBytes], pixels.data(), rowBytes);
    // Squares are compared in long long, because an int square overflows once r passes 46340.
    const long long r2 = static_cast<long long>(r) * r;
    // The bounds are cut to the texture, so a hole partly outside is clipped and one wholly
    // outside clears nothing. The strict comparison below also means a radius of 0 leaves no hole.
    for (int y = std::max(0, cy - r); y <= std::min(height - 1, cy + r); ++y) {
        const std::size_t row = static_cast<std::size_t>(height - 1 - y) * rowBytes;
        for (int x = std::max(0, cx - r); x <= std::min(width - 1, cx + r); ++x) {
            const long long dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy < r2)
                std::memset(&pixels[row + static_cast<std::size_t>(x) * 4], 0, 4);
        }
    }
    // The cleared pixels need blending, so the texture must not count as opaque. Apply has to
    // follow the last pixel write.
    _maskTexture->opaque = false;
    _maskTexture->Apply();
    image->SetTexture(_maskTexture);
}

void TipMask::PlaceFinger(engine::Vec2 point, FingerPlace place) {
    engine::SceneObject* f = finger.Get();
    engine::RectTransform* rect = RectOf(f);
    if (!rect)
        return;
    f->SetActive(true);
    engine::RectTransform* canvasRect = canvas->GetRectTransform();
    // Setting the world position makes the result independent of the finger's parent and anchors.
    rect->SetPosition(canvasRect->TransformPoint({point.x, point.y, 0}));
    rect->SetLocalRotation(engine::EulerToQuat({0, 0, FingerTurn(place)}));
}

void TipMask::PlaceBox(engine::Vec2 point, FingerPlace place) {
    engine::SceneObject* box = tipUI.Get();
    engine::RectTransform* rect = RectOf(box);
    if (!rect)
        return;
    box->SetActive(true);
    // Without a finger the box keeps just the fixed gap.
    engine::Vec2 fingerSize{0, 0};
    if (engine::RectTransform* f = RectOf(finger.Get()))
        fingerSize = f->Size();
    const engine::Vec2 boxSize = rect->Size();
    engine::Vec2 at = point;
    switch (place) {
    case FingerPlace::Left:
        at.x -= fingerSize.x + boxSize.x * 0.5f + 100;
        break;
    case FingerPlace::Right:
        // With a finger 120 wide and a box 600 wide, the box's centre lies 120 + 300 + 100 = 520
        // units right of the fingertip.
        at.x += fingerSize.x + boxSize.x * 0.5f + 100;
        break;
    case FingerPlace::Top:
        at.y += fingerSize.y + boxSize.y * 0.5f + 50;
        break;
    case FingerPlace::Bottom:
        at.y -= fingerSize.y + boxSize.y * 0.5f + 50;
        break;
    }
    // A control near an edge must not push its explanation off the screen.
    engine::RectTransform* canvasRect = canvas->GetRectTransform();
    const engine::RectF area = canvasRect->Rect();
    const engine::Vec2 half = boxSize * 0.5f + engine::Vec2{BoxMargin, BoxMargin};
    // On a canvas from -960 to 960, a box 600 wide has half.x = 316, so its centre stays within
    // ±644 and 700 becomes 644. A box too wide for the canvas is left where it is, since
    // std::clamp needs its lower bound not above the upper.
    if (area.width > 2 * half.x)
        at.x = std::clamp(at.x, area.x + half.x, area.XMax() - half.x);
    if (area.height > 2 * half.y)
        at.y = std::clamp(at.y, area.y + half.y, area.YMax() - half.y);
    // The box's centre goes there whatever its pivot.
    const engine::RectF own = rect->Rect();
    // The rectangle is measured from the pivot. With the pivot on the left edge of a 600 wide box,
    // own.x is 0 and the offset is -300, which puts the pivot 300 units left of the wanted centre.
    const engine::Vec2 pivotOffset{-(own.x + own.width * 0.5f), -(own.y + own.height * 0.5f)};
    rect->SetPosition(canvasRect->TransformPoint({at.x + pivotOffset.x, at.y + pivotOffset.y, 0}));
}

} // namespace runner
