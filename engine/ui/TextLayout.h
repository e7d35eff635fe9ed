// engine::TextLayout — breaking UTF-8 text into lines and placing them in a rectangle.
//
// Lines break at "\n"; with wrapping also where a line would grow wider than the rectangle: after a
// space, or between two characters when either is Chinese, Japanese or Korean (never before closing
// punctuation such as "，。！？" nor after opening brackets); a word wider than the whole line breaks
// between letters. Spaces where a line breaks are dropped. With vertical truncation only whole lines
// that fit are kept. Best fit takes the largest whole font size between the limits at which the text
// fits (the smallest limit when none does).
#pragma once

#include "engine/core/Math.h"
#include "engine/data/FieldTable.h"
#include "engine/ui/RectF.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FontMetrics;

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

struct TextSettings {
    float fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1; // x the font's line height
    bool bestFit = false;
    int minSize = 10, maxSize = 40;
};

struct LaidOutGlyph {
    char32_t codepoint = 0;
    float x = 0; // from the line's left end
    float advance = 0;
};

struct LaidOutLine {
    std::string text; // UTF-8
    std::vector<LaidOutGlyph> glyphs;
    float width = 0;
    Vec2 baseline{0, 0}; // left end of the baseline, in the rectangle's local space
    float top = 0;       // top of the line box
};

struct TextLayoutResult {
    float fontSize = 0;             // after best fit
    float lineHeight = 0;           // line to line, spacing included
    std::vector<LaidOutLine> lines; // the lines shown
    int totalLines = 0;             // before truncation
    bool truncated = false;         // lines were dropped
    float width = 0;                // the widest shown line
    float height = 0;               // all lines (before truncation)
};

class TextLayout {
public:
    static TextLayoutResult Build(std::string_view utf8, const RectF& rect, const TextSettings& settings,
                                  const FontMetrics& metrics);
    // Line breaking alone; maxWidth < 0 means no wrapping.
    static std::vector<std::u32string> BreakLines(std::u32string_view text, float maxWidth, float fontSize,
                                                  const FontMetrics& metrics);
    static float MeasureWidth(std::u32string_view text, float fontSize, const FontMetrics& metrics);

    // ---- characters ---------------------------------------------------------------------------------
    static std::u32string DecodeUtf8(std::string_view utf8); // malformed bytes become U+FFFD
    static std::string EncodeUtf8(std::u32string_view text);
    static bool IsWide(char32_t c); // Chinese, Japanese, Korean and full-width forms
    static bool IsClosingPunctuation(char32_t c);
    static bool IsOpeningPunctuation(char32_t c);
};

template <> struct EnumNames<TextAnchor> {
    static const std::vector<std::pair<TextAnchor, const char*>>& Get() {
        static const std::vector<std::pair<TextAnchor, const char*>> names = {
            {TextAnchor::UpperLeft, "UpperLeft"},       {TextAnchor::UpperCenter, "UpperCenter"},
            {TextAnchor::UpperRight, "UpperRight"},     {TextAnchor::MiddleLeft, "MiddleLeft"},
            {TextAnchor::MiddleCenter, "MiddleCenter"}, {TextAnchor::MiddleRight, "MiddleRight"},
            {TextAnchor::LowerLeft, "LowerLeft"},       {TextAnchor::LowerCenter, "LowerCenter"},
            {TextAnchor::LowerRight, "LowerRight"}};
        return names;
    }
};
template <> struct EnumNames<HorizontalWrapMode> {
    static const std::vector<std::pair<HorizontalWrapMode, const char*>>& Get() {
        static const std::vector<std::pair<HorizontalWrapMode, const char*>> names = {
            {HorizontalWrapMode::Wrap, "Wrap"}, {HorizontalWrapMode::Overflow, "Overflow"}};
        return names;
    }
};
template <> struct EnumNames<VerticalWrapMode> {
    static const std::vector<std::pair<VerticalWrapMode, const char*>>& Get() {
        static const std::vector<std::pair<VerticalWrapMode, const char*>> names = {
            {VerticalWrapMode::Truncate, "Truncate"}, {VerticalWrapMode::Overflow, "Overflow"}};
        return names;
    }
};

} // namespace engine
