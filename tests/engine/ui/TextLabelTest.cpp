/*
 * Checks line breaking, overflow, alignment, best fit and UTF-8 decoding by calling TextLayout
 * directly, then checks the TextLabel component inside a TestApp scene. The direct tests pass
 * FixedAdvanceFontMetrics, whose constant widths allow exact expected numbers. The label tests
 * load one shared scene, fetch the label by its path, and compare its layout, version counter and
 * font fallback after setter calls.
 */
#include "support/TestApp.h"

#include "engine/ui/FadeGroup.h"
#include "engine/ui/FixedAdvanceFontMetrics.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/TextLayout.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::TestApp;

namespace {

std::vector<std::string> LineTexts(const TextLayoutResult& r) {
    std::vector<std::string> out;
    for (auto& line : r.lines)
        out.push_back(line.text);
    return out;
}

// The rectangle starts at the origin, so only its size matters here. Tests that check positions
// call Build themselves with an offset rectangle.
TextLayoutResult Lay(std::string_view text, float width, float height, TextSettings s = {}) {
    return TextLayout::Build(text, {0, 0, width, height}, s, FixedAdvanceFontMetrics());
}

// One wrapping example; the name is printed when it fails. In the English case "hello world" needs
// 11 x 11 = 121, over the 100 allowed, so "hello" stands alone, while "world foo" needs 99 and
// fits. In the punctuation case four characters fill the 80 exactly, so the fourth moves down to
// keep the comma off the line start.
struct WrapCase {
    const char* name;
    const char* text;
    float width;
    std::vector<std::string> lines;
};

// Font size 20: a Chinese character is 20 wide, any other 11.
const WrapCase WrapCases[] = {
    {"Chinese breaks between any two characters", "一二三四五六七八九十", 100, {"一二三四五", "六七八九十"}},
    {"English breaks after spaces", "hello world foo", 100, {"hello", "world foo"}},
    {"a word wider than the line breaks between letters", "abcdefghijkl", 100, {"abcdefghi", "jkl"}},
    {"mixed text breaks around Chinese characters", "我爱C++编程", 60, {"我爱", "C++编", "程"}},
    {"closing punctuation never starts a line", "一二三四，五", 80, {"一二三", "四，五"}},
    {"an opening bracket stays with what follows", "一二三「四」", 80, {"一二三", "「四」"}},
    {"line breaks are kept", "ab\n\ncd", 100, {"ab", "", "cd"}},
    {"spaces at a break are dropped", "aaaa    bbbb", 50, {"aaaa", "bbbb"}},
    {"text that fits stays one line", "一二三", 60, {"一二三"}},
};

} // namespace

TEST(TextLayoutWrap, ChineseAndEnglishBreakWhereTheyShould) {
    TextSettings s;
    s.fontSize = 20;
    // The height passed below is 10, less than one line, so vertical overflow must be on or lines
    // would be cut and the wrapping could not be compared.
    s.verticalOverflow = VerticalWrapMode::Overflow;
    for (const auto& c : WrapCases)
        EXPECT_EQ(LineTexts(Lay(c.text, c.width, 10, s)), c.lines) << c.name;
}

// The settings object is changed step by step, so each check depends on the modes set above it.
TEST(TextLayoutWrap, OverflowTruncationAndAlignment) {
    TextSettings s;
    s.fontSize = 20; // lines 24 high
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    EXPECT_EQ(LineTexts(Lay("一二三四五六七八九十", 100, 100, s)),
              (std::vector<std::string>{"一二三四五六七八九十"}));

    s.horizontalOverflow = HorizontalWrapMode::Wrap;
    // Thirteen characters wrap as 5, 5 and 3. Three lines need 72 and two need 48, so 50 holds
    // two; totalLines still counts the dropped one.
    auto truncated = Lay("一二三四五六七八九十一二三", 100, 50, s); // three lines, two fit
    EXPECT_EQ(truncated.lines.size(), 2u);
    EXPECT_EQ(truncated.totalLines, 3);
    EXPECT_TRUE(truncated.truncated);
    s.verticalOverflow = VerticalWrapMode::Overflow;
    EXPECT_EQ(Lay("一二三四五六七八九十一二三", 100, 50, s).lines.size(), 3u);

    // Centred both ways in (-50, -25, 100, 50): the line "一二" is 40 wide and 24 high.
    s.alignment = TextAnchor::MiddleCenter;
    auto centred = TextLayout::Build("一二", {-50, -25, 100, 50}, s, FixedAdvanceFontMetrics());
    ASSERT_EQ(centred.lines.size(), 1u);
    // Left edge -50 plus half the spare width, (100 - 40) / 2 = 30.
    EXPECT_FLOAT_EQ(centred.lines[0].baseline.x, -20);
    // Y grows upwards: the top edge is 25, less half the spare height, (50 - 24) / 2 = 13.
    EXPECT_FLOAT_EQ(centred.lines[0].top, 12);
    EXPECT_FLOAT_EQ(centred.lines[0].baseline.y, -8); // ascent 20 below the top
    s.alignment = TextAnchor::LowerRight;
    auto corner = TextLayout::Build("一二", {-50, -25, 100, 50}, s, FixedAdvanceFontMetrics());
    // The right edge 50 minus the width 40; the top is the bottom edge -25 plus the line height
    // 24.
    EXPECT_FLOAT_EQ(corner.lines[0].baseline.x, 10);
    EXPECT_FLOAT_EQ(corner.lines[0].top, -1);
    ASSERT_EQ(corner.lines[0].glyphs.size(), 2u);
    // Glyph x counts from the start of the line, not from the rectangle: the second glyph is at
    // 20, not 30.
    EXPECT_FLOAT_EQ(corner.lines[0].glyphs[1].x, 20);
}

// At size 21 five characters would need 105, so only four fit on a line and ten characters take
// three lines.
TEST(TextLayoutWrap, BestFitTakesTheLargestSizeThatFits) {
    TextSettings s;
    s.bestFit = true;
    s.minSize = 5;
    s.maxSize = 40;
    // 100 x 60: at 20 the ten characters make two lines (48 high); at 21 three lines do not fit.
    EXPECT_FLOAT_EQ(Lay("一二三四五六七八九十", 100, 60, s).fontSize, 20);
    // Nothing fits: the smallest size is used.
    EXPECT_FLOAT_EQ(Lay("一二三四五六七八九十", 10, 1, s).fontSize, 5);
}

TEST(TextLayoutWrap, MalformedUtf8BecomesReplacementCharacters) {
    // The literal is split because a hex escape would otherwise swallow the following "b". Every
    // byte of the cut-off sequence E4 B8 and of the invalid pair C0 AF gives its own replacement
    // character; the last four bytes are one valid character.
    std::u32string decoded = TextLayout::DecodeUtf8("a\xE4\xB8"
                                                    "b\xC0\xAF\xF0\x9F\x98\x80");
    EXPECT_EQ(decoded,
              (std::u32string{U'a', U'\uFFFD', U'\uFFFD', U'b', U'\uFFFD', U'\uFFFD', U'\U0001F600'}));
    EXPECT_EQ(TextLayout::EncodeUtf8(TextLayout::DecodeUtf8("中文 text")), "中文 text");
}

namespace {
const char* LabelScene =
    R"({"objects": [{"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}, {"type": "FadeGroup"}],
  "children": [{"name": "Label", "rect": {"sizeDelta": [100, 60]},
    "components": [{"type": "TextLabel", "text": "一二三四五六七八九十", "fontSize": 20,
                    "alignment": "UpperLeft", "outline": true, "outlineOffset": [3, 3]}]}]}]})";
}

TEST(TextLabel, LaysOutThroughTheHeadlessMetrics) {
    TestApp app;
    app.LoadScene("S", LabelScene);
    auto* label = app.Find("Canvas/Label")->GetComponent<TextLabel>();
    EXPECT_EQ(LineTexts(label->Layout()), (std::vector<std::string>{"一二三四五", "六七八九十"}));
    EXPECT_EQ(label->ResolvedFont(), TextLabel::DefaultFont);
    EXPECT_TRUE(label->Outline());
    EXPECT_EQ(label->OutlineOffset(), Vec2(3, 3));
    // Preferred width is the unwrapped text, 10 x 20; preferred height is the two lines it wraps
    // to at the current width, 2 x 24.
    EXPECT_FLOAT_EQ(label->PreferredWidth(), 200);
    EXPECT_FLOAT_EQ(label->PreferredHeight(), 48);
}

TEST(TextLabel, VersionMovesOnlyWhenTheRasterWouldChange) {
    TestApp app;
    app.LoadScene("S", LabelScene);
    auto* label = app.Find("Canvas/Label")->GetComponent<TextLabel>();
    auto* rect = dynamic_cast<RectTransform*>(label->GetTransform());
    // Taken before the calls that must not count, as the baseline for the comparison after them.
    std::uint64_t v = label->Version();

    // Unchanged values, frames, layout queries, moving the rectangle and fading: no new version.
    label->SetText("一二三四五六七八九十");
    label->SetColor(label->GetColor());
    label->SetFontSize(20);
    label->Layout();
    app.Step(3);
    rect->SetAnchoredPosition({40, 40});
    app.Find("Canvas")->GetComponent<FadeGroup>()->SetAlpha(0.3f);
    EXPECT_EQ(label->Version(), v);

    // Each real change is one new version.
    const std::function<void()> changes[] = {
        [&] { label->SetText("你好"); },        [&] { label->SetColor({1, 0, 0, 1}); },
        [&] { label->SetFontSize(30); },        [&] { label->SetAlignment(TextAnchor::MiddleCenter); },
        [&] { rect->SetSizeDelta({120, 60}); },
    };
    // The changes run in order on the same label, and v moves up after each, so every change must
    // raise the version by itself. The second read shows that asking for the version does not
    // advance it.
    for (auto& change : changes) {
        change();
        EXPECT_GT(label->Version(), v);
        v = label->Version();
        EXPECT_EQ(label->Version(), v);
    }
    // Two characters at size 30 need 60, which fits the new width of 120 on one line.
    EXPECT_EQ(LineTexts(label->Layout()), (std::vector<std::string>{"你好"}));
}

TEST(TextLabel, AMissingFontIsNamedAndTheDefaultStandsIn) {
    TestApp app;
    app.LoadScene("S", LabelScene);
    auto* label = app.Find("Canvas/Label")->GetComponent<TextLabel>();
    label->SetFont("Fonts/NoSuchFont");
    // The message is expected straight after SetFont, with no frame or layout call between.
    EXPECT_TRUE(app.Log().Contains(
        "TextLabel Canvas/Label: the font \"Fonts/NoSuchFont\" does not exist; the default font is used."));
    EXPECT_EQ(label->ResolvedFont(), TextLabel::DefaultFont);
    // Font() keeps the requested name even though ResolvedFont() reports the default.
    EXPECT_EQ(label->Font(), "Fonts/NoSuchFont");
    EXPECT_FALSE(label->Layout().lines.empty());
}
