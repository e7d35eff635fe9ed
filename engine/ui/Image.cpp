/*
 * Turns a sprite and a rectangle into textured quads. PopulateQuads takes the area from DrawnRect,
 * maps the sprite's pixels to texture coordinates, and emits one quad, one cut quad for a fill, or
 * up to nine for a bordered sliced sprite. UnitsPerSpritePixel is the scale that native size and
 * slice borders share.
 */
#include "engine/ui/Image.h"

#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/PlaceholderResource.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {
Image::Image() = default;
Image::~Image() = default;

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
    _sprite = std::move(sprite);
    // The old path no longer names the sprite that is set.
    _spritePath.clear();
}

bool Image::LoadSprite(std::string_view path) {
    _spritePath = std::string(path);
    _sprite = LoadOrPlaceholder<Sprite>(_spritePath, this, "sprite");
    // A placeholder stays assigned as the sprite but counts as a failed load.
    return _sprite && _sprite != Sprite::Placeholder();
}

void Image::SetFillAmount(float amount) {
    _fillAmount = std::clamp(amount, 0.f, 1.f);
}

void Image::Fields(FieldTable& t) {
    Graphic::Fields(t);
    PlaceholderResource<Sprite> sprite{&_sprite, &_spritePath, this, "sprite"};
    t.Add("sprite", sprite);
    t.Add("imageType", _type); // "type" names the component in a scene file
    t.Add("fillAmount", _fillAmount);
    t.Add("fillOrigin", _fillOrigin);
    t.Add("preserveAspect", _preserveAspect);
    t.Add("fillCenter", _fillCenter);
    // Reading fills the field directly, so the range 0..1 is enforced afterwards.
    if (t.GetMode() == FieldTable::Mode::Read)
        SetFillAmount(_fillAmount);
}

float Image::UnitsPerSpritePixel() const {
    float reference = 100;
    if (Canvas* canvas = GetCanvas())
        if (auto* scaler = canvas->RootCanvas()->GetComponent<CanvasScaler>())
            reference = scaler->ReferencePixelsPerUnit();
    // A missing sprite or a density of zero or less counts as 100, which keeps the division valid.
    // With a reference of 100, a sprite at 50 pixels per unit gives 2, so 64 pixels become 128
    // units.
    float ppu = _sprite && _sprite->pixelsPerUnit > 0 ? _sprite->pixelsPerUnit : 100;
    return reference / ppu;
}

Vec2 Image::NativeSize() const {
    if (!_sprite)
        return {0, 0};
    return Vec2(_sprite->rect.width, _sprite->rect.height) * UnitsPerSpritePixel();
}

void Image::SetNativeSize() {
    // Without a sprite the rectangle keeps its size instead of collapsing to the zero that
    // NativeSize returns.
    if (RectTransform* rt = GetRectTransform(); rt && _sprite)
        rt->SetSizeDelta(NativeSize());
}

std::shared_ptr<Texture> Image::MainTexture() const {
    return _sprite ? _sprite->texture : nullptr;
}

RectF Image::DrawnRect() const {
    RectTransform* rt = GetRectTransform();
    if (!rt)
        return {};
    RectF r = rt->Rect();
    // The size checks protect the two divisions below. Sliced images ignore preserveAspect and
    // fill the whole rectangle.
    if (!_preserveAspect || !_sprite || _type == ImageType::Sliced || _sprite->rect.height <= 0 ||
        r.height <= 0 || r.width <= 0)
        return r;
    // Shrink along one axis, keeping the pivot where it is.
    float spriteRatio = _sprite->rect.width / _sprite->rect.height;
    float rectRatio = r.width / r.height;
    Vec2 pivot = rt->Pivot();
    if (spriteRatio > rectRatio) {
        // A 2:1 sprite in a 100 x 100 rectangle becomes 50 high; with pivot 0.5 the bottom edge
        // moves up by 25, half the height given up.
        float h = r.width / spriteRatio;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    } else {
        float w = r.height * spriteRatio;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    }
    return r;
}

void Image::PopulateQuads(std::vector<InterfaceQuad>& out) const {
    if (!GetRectTransform())
        return;
    RectF r = DrawnRect();
    if (r.width <= 0 || r.height <= 0)
        return;
    // Without a usable texture the quad spans the full 0..1 range.
    Vec2 uvMin(0, 0), uvMax(1, 1);
    Vec2 texSize(1, 1);
    if (_sprite && _sprite->texture && _sprite->texture->width > 0 && _sprite->texture->height > 0) {
        texSize = {static_cast<float>(_sprite->texture->width), static_cast<float>(_sprite->texture->height)};
        // Pixels to texture coordinates: a sprite at x 64, 64 wide, in a texture 256 wide covers
        // 0.25 to 0.5.
        uvMin = Vec2(_sprite->rect.x, _sprite->rect.y) / texSize;
        uvMax = Vec2(_sprite->rect.x + _sprite->rect.width, _sprite->rect.y + _sprite->rect.height) / texSize;
    }

    if (_type == ImageType::Filled) {
        if (_fillAmount <= 0)
            return;
        InterfaceQuad q{r.Min(), r.Max(), uvMin, uvMax};
        float f = _fillAmount;
        if (_fillOrigin == FillOrigin::Left) {
            // Position and texture coordinate are cut by the same share, so the picture is
            // uncovered rather than squeezed. At 0.25 a rectangle 200 wide shows its left 50 units
            // with the left quarter of the sprite.
            q.max.x = r.x + r.width * f;
            q.uvMax.x = uvMin.x + (uvMax.x - uvMin.x) * f;
        } else {
            // The right edge stays fixed here and the left one moves.
            q.min.x = r.XMax() - r.width * f;
            q.uvMin.x = uvMax.x - (uvMax.x - uvMin.x) * f;
        }
        out.push_back(q);
        return;
    }

    const bool hasBorder = _sprite && (_sprite->border.x > 0 || _sprite->border.y > 0 ||
                                       _sprite->border.z > 0 || _sprite->border.w > 0);
    // A sliced image without borders has nothing to keep unstretched and is drawn as one quad.
    if (_type != ImageType::Sliced || !hasBorder) {
        out.push_back({r.Min(), r.Max(), uvMin, uvMax});
        return;
    }

    // Nine-slice. Borders are sprite pixels (left, bottom, right, top); in a rectangle too small for
    // them they shrink in proportion, as the middle cannot go below nothing.
    const Vec4& b = _sprite->border;
    float k = UnitsPerSpritePixel();
    float left = b.x * k, bottom = b.y * k, right = b.z * k, top = b.w * k;
    // Borders of 30 and 30 in a width of 40 are scaled by 40 / 60 to 20 each, which leaves the
    // middle column no width. Each axis shrinks on its own, so corners can change their
    // proportions.
    if (left + right > r.width && left + right > 0) {
        float s = r.width / (left + right);
        left *= s;
        right *= s;
    }
    if (bottom + top > r.height && bottom + top > 0) {
        float s = r.height / (bottom + top);
        bottom *= s;
        top *= s;
    }
    const float xs[4] = {r.XMin(), r.XMin() + left, r.XMax() - right, r.XMax()};
    const float ys[4] = {r.YMin(), r.YMin() + bottom, r.YMax() - top, r.YMax()};
    // Uses the border in sprite pixels, not the scaled or shrunken one, so a squeezed corner still
    // shows its whole part of the texture.
    const float us[4] = {uvMin.x, uvMin.x + b.x / texSize.x, uvMax.x - b.z / texSize.x, uvMax.x};
    const float vs[4] = {uvMin.y, uvMin.y + b.y / texSize.y, uvMax.y - b.w / texSize.y, uvMax.y};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // Leaves out the middle cell, so only the frame is drawn.
            if (row == 1 && col == 1 && !_fillCenter)
                continue;
            // A side without a border, or a middle squeezed to nothing, makes an empty cell that
            // needs no quad.
            if (xs[col + 1] - xs[col] <= 0 || ys[row + 1] - ys[row] <= 0)
                continue;
            out.push_back({{xs[col], ys[row]},
                           {xs[col + 1], ys[row + 1]},
                           {us[col], vs[row]},
                           {us[col + 1], vs[row + 1]}});
        }
}

} // namespace engine
