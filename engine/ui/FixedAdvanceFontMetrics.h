// engine::FixedAdvanceFontMetrics — font metrics without a font: Chinese, Japanese and Korean characters
// (and full-width forms) advance by the font size, everything else by 0.55 of it; lines are 1.2 font
// sizes high (ascent 1.0, descent 0.2). The headless stand-in for real glyph metrics.
#pragma once

#include "engine/ui/FontMetrics.h"

namespace engine {

class FixedAdvanceFontMetrics : public FontMetrics {
public:
    static constexpr float WideAdvance = 1.0f;    // x font size
    static constexpr float NarrowAdvance = 0.55f; // x font size

    float Advance(char32_t codepoint, float fontSize) const override;
    float Ascent(float fontSize) const override { return fontSize; }
    float Descent(float fontSize) const override { return fontSize * 0.2f; }

    static const std::shared_ptr<FixedAdvanceFontMetrics>& Shared();
};

} // namespace engine
