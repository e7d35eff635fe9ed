// engine::Image — a sprite (or a plain colour) drawn in an interface rectangle.
//
//   Simple   the sprite stretched over the rectangle (or fitted, with preserveAspect)
//   Sliced   nine-slice: the sprite's borders keep their size, the middle stretches
//   Filled   a horizontal share `fillAmount` (0..1) of the Simple picture, from the left or the right
// Without a sprite the rectangle is drawn in the colour. A sprite path that does not exist shows the
// placeholder sprite and logs a warning naming it.
#pragma once

#include "engine/data/FieldTable.h"
#include "engine/ui/Graphic.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Sprite;

enum class ImageType { Simple = 0, Sliced = 1, Filled = 3 };
enum class FillOrigin { Left = 0, Right = 1 };

template <> struct EnumNames<ImageType> {
    static const std::vector<std::pair<ImageType, const char*>>& Get() {
        static const std::vector<std::pair<ImageType, const char*>> names = {
            {ImageType::Simple, "Simple"}, {ImageType::Sliced, "Sliced"}, {ImageType::Filled, "Filled"}};
        return names;
    }
};
template <> struct EnumNames<FillOrigin> {
    static const std::vector<std::pair<FillOrigin, const char*>>& Get() {
        static const std::vector<std::pair<FillOrigin, const char*>> names = {{FillOrigin::Left, "Left"},
                                                                              {FillOrigin::Right, "Right"}};
        return names;
    }
};

class Image : public Graphic {
public:
    Image();
    ~Image() override;

    // ---- authored ("sprite", "imageType", "fillAmount", "fillOrigin", "preserveAspect", "fillCenter" and
    //      the Graphic's "color", "raycastTarget", "material") ----------------------------------------
    const std::shared_ptr<Sprite>& GetSprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite); // null: a plain colour rectangle
    // By resource path; a missing one logs a warning and shows the placeholder. Returns whether it exists.
    bool LoadSprite(std::string_view path);
    ImageType Type() const { return _type; }
    void SetType(ImageType type) { _type = type; }
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount); // clamped to 0..1
    FillOrigin GetFillOrigin() const { return _fillOrigin; }
    void SetFillOrigin(FillOrigin origin) { _fillOrigin = origin; }
    bool PreserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool on) { _preserveAspect = on; }
    bool FillCenter() const { return _fillCenter; } // Sliced: draw the middle
    void SetFillCenter(bool on) { _fillCenter = on; }

    void Fields(FieldTable& t) override;

    // ---- size --------------------------------------------------------------------------------------------
    // The sprite's size in canvas units (its pixels at the canvas's reference pixels per unit).
    Vec2 NativeSize() const;
    void SetNativeSize(); // the rectangle's sizeDelta becomes NativeSize()

    // ---- drawing -----------------------------------------------------------------------------------------
    void PopulateQuads(std::vector<InterfaceQuad>& out) const override;
    std::shared_ptr<Texture> MainTexture() const override;
    RectF DrawnRect() const; // the rectangle after preserveAspect, before filling

private:
    float UnitsPerSpritePixel() const;

    std::shared_ptr<Sprite> _sprite;
    std::string _spritePath; // as authored, kept for copies even when a placeholder stands in
    ImageType _type = ImageType::Simple;
    float _fillAmount = 1;
    FillOrigin _fillOrigin = FillOrigin::Left;
    bool _preserveAspect = false;
    bool _fillCenter = true;
};

} // namespace engine
