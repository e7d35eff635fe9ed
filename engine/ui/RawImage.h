// engine::RawImage — a texture drawn in an interface rectangle, e.g. pixels made at run time.
//
// After editing the texture's pixels call Texture::Apply(), so the back-end uploads them again.
// `uvRect` picks the part of the texture shown (x, y, width, height in 0..1, origin bottom left).
#pragma once

#include "engine/ui/Graphic.h"

#include <memory>
#include <string>

namespace engine {

class RawImage : public Graphic {
public:
    RawImage();
    ~RawImage() override;

    // ---- authored ("texture", "uvRect" [x, y, w, h] and the Graphic's fields) ------------------------
    const std::shared_ptr<Texture>& GetTexture() const { return _texture; }
    void SetTexture(std::shared_ptr<Texture> texture); // null: a plain colour rectangle
    const RectF& UvRect() const { return _uvRect; }
    void SetUvRect(const RectF& uv) { _uvRect = uv; }

    void Fields(FieldTable& t) override;

    // ---- drawing -----------------------------------------------------------------------------------------
    void PopulateQuads(std::vector<InterfaceQuad>& out) const override;
    std::shared_ptr<Texture> MainTexture() const override { return _texture; }

private:
    std::shared_ptr<Texture> _texture;
    std::string _texturePath;
    RectF _uvRect{0, 0, 1, 1};
};

} // namespace engine
