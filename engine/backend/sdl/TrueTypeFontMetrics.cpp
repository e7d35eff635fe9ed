#include "engine/backend/sdl/TrueTypeFontMetrics.h"

#include "engine/backend/sdl/TrueTypeFont.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The whole pixel size a canvas size is measured at, and the factor back to the exact size.
struct Measured {
    int pixels = 1;
    float scale = 0;
};

Measured MeasureAt(float fontSize) {
    if (!(fontSize > 0))
        return {1, 0}; // a size of 0 (or NaN) takes no room
    int pixels = std::clamp(static_cast<int>(std::lround(fontSize)), TrueTypeFont::MinPixelSize,
                            TrueTypeFont::MaxPixelSize);
    return {pixels, fontSize / static_cast<float>(pixels)};
}

} // namespace

float TrueTypeFontMetrics::Advance(char32_t codepoint, float fontSize) const {
    if (codepoint == U'\u200B' || codepoint == U'\uFEFF')
        return 0;
    Measured m = MeasureAt(fontSize);
    return static_cast<float>(_font->Advance(codepoint, m.pixels)) * m.scale;
}

float TrueTypeFontMetrics::Ascent(float fontSize) const {
    Measured m = MeasureAt(fontSize);
    return static_cast<float>(_font->Ascent(m.pixels)) * m.scale;
}

float TrueTypeFontMetrics::Descent(float fontSize) const {
    Measured m = MeasureAt(fontSize);
    return static_cast<float>(_font->Descent(m.pixels)) * m.scale;
}

float TrueTypeFontMetrics::LineHeight(float fontSize) const {
    Measured m = MeasureAt(fontSize);
    return static_cast<float>(_font->LineSkip(m.pixels)) * m.scale;
}

} // namespace engine
