// engine::TrueTypeFontMetrics — FontMetrics measured from a real font, so interface text lays out
// exactly where the desktop back-end draws its glyphs.
//
// Font sizes are canvas units; SDL_ttf measures whole pixel sizes, so a size is measured at the nearest
// whole size and scaled to the exact one.
#pragma once

#include "engine/ui/FontMetrics.h"

#include <memory>

namespace engine {

class TrueTypeFont;

class TrueTypeFontMetrics : public FontMetrics {
public:
    explicit TrueTypeFontMetrics(std::shared_ptr<TrueTypeFont> font) : _font(std::move(font)) {}

    float Advance(char32_t codepoint, float fontSize) const override;
    float Ascent(float fontSize) const override;
    float Descent(float fontSize) const override;
    float LineHeight(float fontSize) const override; // the font's own line skip

    const std::shared_ptr<TrueTypeFont>& Font() const { return _font; }

private:
    std::shared_ptr<TrueTypeFont> _font;
};

} // namespace engine
