/*
 * Estimates advances from the kind of character and the font size alone, and offers one shared
 * instance for it.
 */
#include "engine/ui/FixedAdvanceFontMetrics.h"

#include "engine/ui/TextLayout.h"

namespace engine {

float FixedAdvanceFontMetrics::Advance(char32_t codepoint, float fontSize) const {
    if (codepoint == U'\u200B' || codepoint == U'\uFEFF')
        return 0; // zero-width space and byte order mark
    // At font size 20 a wide character advances 20 and a narrow one 11.
    return fontSize * (TextLayout::IsWide(codepoint) ? WideAdvance : NarrowAdvance);
}

const std::shared_ptr<FixedAdvanceFontMetrics>& FixedAdvanceFontMetrics::Shared() {
    static const std::shared_ptr<FixedAdvanceFontMetrics> shared =
        std::make_shared<FixedAdvanceFontMetrics>();
    return shared;
}

} // namespace engine
