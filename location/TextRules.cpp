/*
 * Walks UTF-8 text one character at a time, to look for Chinese characters or to cut the text at a
 * character count. Both functions step by the length the decoder reports, which is at least 1 even
 * for bad bytes, so their loops end on any input.
 */
#include "location/TextRules.h"

#include <cstdint>

namespace location {

namespace {

// Decodes the character at `i`; on a malformed sequence returns false and leaves `length` at 1.
bool Decode(std::string_view text, std::size_t i, char32_t& code, std::size_t& length) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    length = 1;
    std::uint8_t lead = byte(i);
    if (lead < 0x80) {
        code = lead;
        return true;
    }
    std::size_t need;
    // Smallest code that needs this many bytes. A longer form of a smaller code is refused: C0 80
    // decodes to 0, below 0x80.
    char32_t min;
    if ((lead & 0xE0) == 0xC0) {
        need = 2, code = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        need = 3, code = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        need = 4, code = lead & 0x07, min = 0x10000;
    } else {
        return false;
    }
    if (i + need > text.size())
        return false;
    for (std::size_t k = 1; k < need; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return false;
        // Six bits per continuation byte: E4 B8 AD gives 4, then 0x138, then 0x4E2D.
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return false;
    length = need;
    return true;
}

} // namespace

bool HasChineseCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t c;
        std::size_t length;
        if (Decode(text, i, c, length) &&
            ((c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)))
            return true;
        i += length;
    }
    return false;
}

std::string CutWithEllipsis(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < count && i < text.size(); ++n) {
        char32_t c;
        std::size_t length;
        // The result is ignored on purpose: a malformed byte still counts as one character.
        Decode(text, i, c, length);
        i += length;
    }
    if (i >= text.size())
        return std::string(text);
    return std::string(text.substr(0, i)) + "...";
}

} // namespace location
