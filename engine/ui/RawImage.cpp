/*
 * Shows one texture, or the chosen part of it, as a single quad filling the element's rectangle;
 * an element without a positive width and height emits none.
 */
#include "engine/ui/RawImage.h"

#include "engine/render/Texture.h"
#include "engine/ui/PlaceholderResource.h"
#include "engine/ui/RectTransform.h"

namespace engine {
RawImage::RawImage() = default;
RawImage::~RawImage() = default;

void RawImage::SetTexture(std::shared_ptr<Texture> texture) {
    _texture = std::move(texture);
    // The stored path belongs to the previous texture, so it goes with it.
    _texturePath.clear();
}

void RawImage::Fields(FieldTable& t) {
    Graphic::Fields(t);
    PlaceholderResource<Texture> texture{&_texture, &_texturePath, this, "texture"};
    t.Add("texture", texture);
    // The table handles the rectangle as a Vec4, so reading has to copy it back.
    Vec4 uv(_uvRect.x, _uvRect.y, _uvRect.width, _uvRect.height);
    t.Add("uvRect", uv);
    if (t.GetMode() == FieldTable::Mode::Read)
        _uvRect = {uv.x, uv.y, uv.z, uv.w};
}

void RawImage::PopulateQuads(std::vector<InterfaceQuad>& out) const {
    RectTransform* rt = GetRectTransform();
    if (!rt)
        return;
    RectF r = rt->Rect();
    if (r.width <= 0 || r.height <= 0)
        return;
    out.push_back({r.Min(), r.Max(), _uvRect.Min(), _uvRect.Max()});
}

} // namespace engine
