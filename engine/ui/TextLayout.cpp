/*
 * Turns UTF-8 text into positioned lines of glyphs inside a rectangle whose y axis points up.
 * Build decodes the bytes to code points, settles the font size (by trial layouts when best fit is
 * on), breaks the text, drops lines that do not fit and places the rest by alignment. Arrange lays
 * the text out for one size, so the best-fit search and the final pass judge it by the same rules.
 * Widths come from AdvanceOf throughout, which keeps breaking, fitting and glyph positions in
 * agreement. Nothing is kept between calls.
 */
#include "engine/ui/TextLayout.h"

#include "engine/ui/FontMetrics.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float Slack = 1e-3f; // a line exactly as wide as the rectangle fits

bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\u3000' || c == U'\u00A0';
}

float AdvanceOf(char32_t c, float fontSize, const FontMetrics& m) {
    // A tab is as wide as four spaces wherever it stands; there are no tab stops.
    if (c == U'\t')
        return 4 * m.Advance(U' ', fontSize);
    return m.Advance(c, fontSize);
}

// May a line end before text[j] (j > 0)?
bool CanBreakBefore(std::u32string_view text, std::size_t j) {
    // The order of the tests matters. A zero-width space or a space allows a break even next to
    // punctuation; only then does punctuation forbid one, and only then do wide characters allow
    // one. In "你好，a" a break may fall before 好 and before a, but not before the comma. Two Latin
    // letters give no break.
    char32_t prev = text[j - 1], c = text[j];
    if (c == U'\u200B' || prev == U'\u200B')
        return true;
    if (IsSpace(c))
        return true;
    if (IsSpace(prev))
        return true;
    if (TextLayout::IsClosingPunctuation(c) || TextLayout::IsOpeningPunctuation(prev))
        return false;
    return TextLayout::IsWide(c) || TextLayout::IsWide(prev);
}

std::u32string_view TrimTrailingSpaces(std::u32string_view s) {
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

// ---- characters ------------------------------------------------------------------------------------------

std::u32string TextLayout::DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the number of continuation bytes: 0xE4 >> 4 is 0xE,
        // so two follow. A stray continuation byte matches no pattern and gives -1.
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte; each continuation byte then adds six. E4 BD A0
        // goes 0x4, 0x13D, 0x4F60.
        char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char next = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((next >> 6) != 0x2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static const char32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        // Only one byte is skipped on failure, so the bytes after a bad lead are examined again:
        // E4 B8 followed by "a" gives U+FFFD twice and then "a".
        if (!ok || cp < minimum[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string TextLayout::EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        // Surrogates and values past U+10FFFF have no UTF-8 form, so they are replaced and the
        // output stays well-formed.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = U'\uFFFD';
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

bool TextLayout::IsWide(char32_t c) {
    // Used for line breaking only; the width of a glyph comes from the font metrics. Both ends of
    // each range are included.
    return (c >= 0x1100 && c <= 0x115F) || // Hangul leading consonants
           (c >= 0x2E80 && c <= 0x303E) || // radicals, CJK symbols and punctuation
           (c >= 0x3041 && c <= 0x33FF) || // kana, bopomofo, compatibility
           (c >= 0x3400 && c <= 0x4DBF) || // ideographs, extension A
           (c >= 0x4E00 && c <= 0x9FFF) || // ideographs
           (c >= 0xA000 && c <= 0xA4CF) || // Yi
           (c >= 0xAC00 && c <= 0xD7A3) || // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) || // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) || // compatibility forms
           (c >= 0xFF00 && c <= 0xFF60) || // full-width forms
           (c >= 0xFFE0 && c <= 0xFFE6) || // full-width signs
           (c >= 0x20000 && c <= 0x3FFFD); // ideographs, supplementary planes
}

bool TextLayout::IsClosingPunctuation(char32_t c) {
    static constexpr std::u32string_view set =
        U"，。、；：！？）」』】》〉〕｝］…—～·%’”,.;:!?)]}\u3001\u3002\uFF0C\uFF0E\uFF1A\uFF1B\uFF01\uFF1F";
    // A character listed twice in the set does no harm, since only its presence is asked for.
    return set.find(c) != std::u32string_view::npos;
}

bool TextLayout::IsOpeningPunctuation(char32_t c) {
    static constexpr std::u32string_view set = U"（「『【《〈〔｛［‘“([{";
    return set.find(c) != std::u32string_view::npos;
}

// ---- measuring and breaking ----------------------------------------------------------------------------

float TextLayout::MeasureWidth(std::u32string_view text, float fontSize, const FontMetrics& metrics) {
    float w = 0;
    for (char32_t c : text)
        w += AdvanceOf(c, fontSize, metrics);
    return w;
}

std::vector<std::u32string> TextLayout::BreakLines(std::u32string_view text, float maxWidth, float fontSize,
                                                   const FontMetrics& metrics) {
    std::vector<std::u32string> lines;
    std::size_t paragraphStart = 0;
    // One pass per paragraph. Empty text gives one empty line, and "a\n" gives "a" and an empty
    // line, so the result always has at least one line.
    while (true) {
        std::size_t newline = text.find(U'\n', paragraphStart);
        std::u32string_view paragraph =
            text.substr(paragraphStart, newline == std::u32string_view::npos ? std::u32string_view::npos
                                                                             : newline - paragraphStart);
        if (maxWidth < 0) {
            lines.emplace_back(paragraph);
        } else {
            std::size_t i = 0;
            // Tested at the end so that an empty paragraph still yields its empty line.
            do {
                const std::size_t start = i;
                std::size_t j = start, lastBreak = 0;
                float width = 0;
                bool overflow = false;
                // Takes characters until one no longer fits. The first character of a line is
                // accepted whatever its width, so each round advances even when maxWidth is 0. The
                // break test runs before the width test, so the character that overflows can
                // itself begin the next line.
                while (j < paragraph.size()) {
                    if (j > start && CanBreakBefore(paragraph, j))
                        lastBreak = j;
                    float advance = AdvanceOf(paragraph[j], fontSize, metrics);
                    // A space never forces a break: it may hang past the edge and is dropped there.
                    if (j > start && width + advance > maxWidth + Slack && !IsSpace(paragraph[j])) {
                        overflow = true;
                        break;
                    }
                    width += advance;
                    ++j;
                }
                // The rest of the paragraph fits. Its trailing spaces stay in the line; Arrange
                // and Build trim them when they measure and place it.
                if (!overflow) {
                    lines.emplace_back(paragraph.substr(start));
                    break;
                }
                // Goes back to the last allowed break, or cuts at the overflowing character when
                // the line has none. With every character 1 wide and maxWidth 4, "ab cd" overflows
                // at d with lastBreak 3, giving "ab" and then "cd".
                std::size_t end = lastBreak > start ? lastBreak : j;
                lines.emplace_back(TrimTrailingSpaces(paragraph.substr(start, end - start)));
                i = end;
                // Spaces at the break belong to neither line. If only spaces remain, the loop ends
                // without adding an empty line.
                while (i < paragraph.size() && IsSpace(paragraph[i]))
                    ++i;
            } while (i < paragraph.size());
        }
        if (newline == std::u32string_view::npos)
            break;
        paragraphStart = newline + 1;
    }
    return lines;
}

namespace {

// The outcome of laying the text out at one font size: its lines, their spacing, and whether all
// of them stay within the rectangle.
struct Fit {
    std::vector<std::u32string> lines;
    float lineHeight = 0;
    bool fits = true;
};

Fit Arrange(std::u32string_view text, const RectF& rect, const TextSettings& s, float fontSize,
            const FontMetrics& m) {
    Fit f;
    // A negative rectangle width is clamped to 0 because BreakLines reads a negative maxWidth as
    // no wrapping.
    float maxWidth = s.horizontalOverflow == HorizontalWrapMode::Wrap ? std::max(0.f, rect.width) : -1;
    f.lines = TextLayout::BreakLines(text, maxWidth, fontSize, m);
    f.lineHeight = m.LineHeight(fontSize) * s.lineSpacing;
    float height = f.lineHeight * static_cast<float>(f.lines.size());
    f.fits = height <= rect.height + Slack;
    // Needed even with wrapping, since a single character can be wider than the rectangle. Without
    // wrapping, this is what makes best fit shrink long lines.
    for (auto& line : f.lines)
        if (TextLayout::MeasureWidth(TrimTrailingSpaces(line), fontSize, m) > rect.width + Slack)
            f.fits = false;
    return f;
}

} // namespace

TextLayoutResult TextLayout::Build(std::string_view utf8, const RectF& rect, const TextSettings& s,
                                   const FontMetrics& m) {
    std::u32string text = DecodeUtf8(utf8);
    // "\r\n" thus breaks just as "\n" does.
    std::erase(text, U'\r');

    float fontSize = std::max(0.f, s.fontSize);
    Fit fit;
    if (s.bestFit) {
        // Keeps the search range at 1 or above and never empty. If no size fits, best stays at the
        // lower limit.
        int low = std::max(1, std::min(s.minSize, s.maxSize)), high = std::max(low, s.maxSize);
        int best = low;
        // Binary search, which relies on text that fits at one size also fitting at smaller ones.
        // With limits 10 and 40 it tries 25 first, then 33 if that fits or 17 if not.
        while (low <= high) {
            int mid = low + (high - low) / 2;
            if (Arrange(text, rect, s, static_cast<float>(mid), m).fits) {
                best = mid;
                low = mid + 1;
            } else {
                high = mid - 1;
            }
        }
        fontSize = static_cast<float>(best);
    }
    // Laid out again because the last size tried need not be the best one.
    fit = Arrange(text, rect, s, fontSize, m);

    TextLayoutResult out;
    out.fontSize = fontSize;
    out.lineHeight = fit.lineHeight;
    out.totalLines = static_cast<int>(fit.lines.size());
    out.height = fit.lineHeight * static_cast<float>(fit.lines.size());

    std::size_t shown = fit.lines.size();
    // The line height must be above zero as it is the divisor below. A rectangle 50 high with
    // lines of 16 keeps three; one lower than a single line keeps none.
    if (s.verticalOverflow == VerticalWrapMode::Truncate && fit.lineHeight > 0) {
        auto fitting =
            static_cast<std::size_t>(std::max(0.f, std::floor((rect.height + Slack) / fit.lineHeight)));
        shown = std::min(shown, fitting);
    }
    out.truncated = shown < fit.lines.size();

    // Relies on the numbering of TextAnchor: MiddleRight is 5, so column 2 and row 1.
    const int column = static_cast<int>(s.alignment) % 3; // left, centre, right
    const int row = static_cast<int>(s.alignment) / 3;    // upper, middle, lower
    // Only the shown lines are aligned, while out.height covers the dropped ones too. Two lines of
    // 20 centred on y = 0 have their tops at 20 and 0.
    const float blockHeight = fit.lineHeight * static_cast<float>(shown);
    float top = row == 0   ? rect.YMax()
                : row == 1 ? rect.Center().y + blockHeight * 0.5f
                           : rect.YMin() + blockHeight;
    // Not scaled by lineSpacing, so extra spacing opens below the baseline rather than above it.
    const float ascent = m.Ascent(fontSize);
    for (std::size_t i = 0; i < shown; ++i) {
        LaidOutLine line;
        // Trimmed before placing, so that trailing spaces do not shift centred or right-aligned
        // lines.
        std::u32string_view chars = TrimTrailingSpaces(fit.lines[i]);
        float x = 0;
        for (char32_t c : chars) {
            float advance = AdvanceOf(c, fontSize, m);
            line.glyphs.push_back({c, x, advance});
            x += advance;
        }
        line.text = EncodeUtf8(chars);
        line.width = x;
        float left = column == 0   ? rect.XMin()
                     : column == 1 ? rect.XMin() + (rect.width - x) * 0.5f
                                   : rect.XMax() - x;
        line.top = top - fit.lineHeight * static_cast<float>(i);
        line.baseline = {left, line.top - ascent};
        out.width = std::max(out.width, x);
        out.lines.push_back(std::move(line));
    }
    return out;
}

} // namespace engine
