// The real font behind desktop text: metrics for layout, glyph bitmaps for the atlas, and what happens
// when a font is missing or broken. No window needed.
#include "support/TestApp.h"

#include "engine/backend/sdl/FontLibrary.h"
#include "engine/backend/sdl/TrueTypeFont.h"
#include "engine/data/Resources.h"
#include "engine/ui/FixedAdvanceFontMetrics.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

using namespace engine;
using testing_support::TestApp;

namespace {

constexpr char32_t Invader = U'\U0001F47E'; // not in the shipped font

struct FontFixture : ::testing::Test {
    TestApp app;
    std::shared_ptr<FontLibrary> library = std::make_shared<FontLibrary>();
    std::shared_ptr<TrueTypeFont> font;
    void SetUp() override {
        font = library->Get(""); // the default font
        ASSERT_TRUE(font) << "the shipped font is missing: build the project so it is copied";
    }
    void TearDown() override { FontMetrics::SetProvider(nullptr); }
};

TEST_F(FontFixture, MetricsAreTheFontsOwn) {
    // Chinese characters take a full em; Latin letters differ from each other.
    EXPECT_NEAR(font->Advance(U'你', 40), 40, 1);
    EXPECT_LT(font->Advance(U'i', 40), font->Advance(U'W', 40));
    EXPECT_GT(font->Ascent(40), 0);
    EXPECT_GT(font->Descent(40), 0);
    EXPECT_GE(font->LineSkip(40), font->Ascent(40) + font->Descent(40) - 1);
    // Sizes are clamped rather than refused.
    EXPECT_EQ(font->Advance(U'W', 0), font->Advance(U'W', TrueTypeFont::MinPixelSize));
    EXPECT_EQ(font->Ascent(100000), font->Ascent(TrueTypeFont::MaxPixelSize));
}

TEST_F(FontFixture, MissingCharactersMeasureLikeTheApproximationAndDoNotRasterise) {
    EXPECT_FALSE(font->HasGlyph(Invader));
    EXPECT_EQ(font->Advance(Invader, 40), 22); // 0.55 em
    TrueTypeFont::Bitmap bitmap;
    EXPECT_FALSE(font->Rasterise(Invader, 40, bitmap));
    EXPECT_TRUE(bitmap.alpha.empty());
}

TEST_F(FontFixture, GlyphBitmapsSitOnTheBaseline) {
    struct Case {
        char32_t c;
        bool belowBaseline;
    } cases[] = {{U'A', false}, {U'g', true}, {U'你', true}, {U'.', false}};
    for (auto [c, below] : cases) {
        TrueTypeFont::Bitmap b;
        ASSERT_TRUE(font->Rasterise(c, 40, b)) << static_cast<int>(c);
        ASSERT_GT(b.width, 0);
        ASSERT_EQ(b.alpha.size(), static_cast<std::size_t>(b.width * b.height));
        EXPECT_GT(b.top, 0) << static_cast<int>(c);
        EXPECT_LE(b.top, font->Ascent(40) + 2);
        EXPECT_EQ(b.top - b.height < 0, below) << static_cast<int>(c);
        EXPECT_GE(b.left, -3);
        EXPECT_LE(b.left + b.width, font->Advance(c, 40) + 3);
        // Cropped to the ink: the first and last rows and columns have some.
        auto ink = [&](int x, int y) { return b.alpha[static_cast<std::size_t>(y * b.width + x)] > 0; };
        bool top = false, bottom = false, left = false, right = false;
        for (int x = 0; x < b.width; ++x) {
            top |= ink(x, 0);
            bottom |= ink(x, b.height - 1);
        }
        for (int y = 0; y < b.height; ++y) {
            left |= ink(0, y);
            right |= ink(b.width - 1, y);
        }
        EXPECT_TRUE(top && bottom && left && right) << static_cast<int>(c);
    }
    TrueTypeFont::Bitmap space;
    EXPECT_TRUE(font->Rasterise(U' ', 40, space));
    EXPECT_EQ(space.width, 0);
}

TEST_F(FontFixture, LayoutUsesTheRealMetricsOnceProvided) {
    RectF wide{0, 0, 10000, 100};
    TextSettings s;
    s.fontSize = 40;
    auto width = [&](std::string_view text) {
        return TextLayout::Build(text, wide, s, *FontMetrics::For(TextLabel::DefaultFont)).width;
    };
    // The approximation gives every Latin letter the same width.
    EXPECT_FLOAT_EQ(width("iiiii"), width("WWWWW"));
    FontMetrics::SetProvider(library->Provider());
    EXPECT_LT(width("iiiii"), width("WWWWW"));
    EXPECT_NEAR(width("iiiii"), 5.f * static_cast<float>(font->Advance(U'i', 40)), 0.01f);
    // Sizes between whole pixels scale the nearest whole size.
    auto metrics = FontMetrics::For(TextLabel::DefaultFont);
    EXPECT_NEAR(metrics->Advance(U'W', 20.4f), static_cast<float>(font->Advance(U'W', 20)) * 20.4f / 20.f,
                0.01f);
    EXPECT_EQ(metrics->Advance(U'W', 0), 0);
    // The provider holds the library weakly: without it, layout falls back to the approximation.
    library.reset();
    font.reset();
    EXPECT_EQ(FontMetrics::For(TextLabel::DefaultFont), FixedAdvanceFontMetrics::Shared());
}

TEST_F(FontFixture, AMissingOrBrokenFontIsReportedOnceAndFallsBackToBoxes) {
    std::filesystem::path root = app.DataDir() / "fonts-root";
    std::filesystem::create_directories(root / "Fonts");
    std::ofstream(root / "Fonts" / "Broken.ttf") << "this is not a font";
    Resources::AddRoot(root);

    EXPECT_FALSE(library->Get("Fonts/Nowhere"));
    EXPECT_FALSE(library->Get("Fonts/Nowhere"));
    EXPECT_EQ(app.Log().Count("The font \"Fonts/Nowhere\" is missing (no .ttc, .ttf or .otf file under the "
                              "resources). Its text is drawn as boxes."),
              1);
    EXPECT_FALSE(library->Get("Fonts/Broken"));
    EXPECT_TRUE(app.Log().ContainsSubstring("The font \"Fonts/Broken\" ("));
    EXPECT_TRUE(app.Log().ContainsSubstring("cannot be opened"));

    FontMetrics::SetProvider(library->Provider());
    EXPECT_EQ(FontMetrics::For("Fonts/Nowhere"), FixedAdvanceFontMetrics::Shared());
    EXPECT_NE(FontMetrics::For(TextLabel::DefaultFont), FixedAdvanceFontMetrics::Shared());
}

// A font with a cache file answers the same from the file as from SDL_ttf; a file that is stale (the
// font changed since) or damaged is not read, and nothing it holds reaches the answers.
TEST_F(FontFixture, ACacheFileGivesBackTheSameMetricsAndGlyphsAndABadOneIsIgnored) {
    namespace fs = std::filesystem;
    const fs::path copy = app.DataDir() / "font.ttc", cache = app.DataDir() / "cache" / "font.glyphs";
    fs::copy_file(font->File(), copy);
    struct Answers {
        int advance, ascent, descent, lineSkip, width, height, left, top;
        std::vector<std::uint8_t> alpha;
        bool operator==(const Answers&) const = default;
    };
    auto ask = [&](bool withCache) {
        std::string error;
        auto f = TrueTypeFont::Open(copy, error, withCache ? cache : fs::path());
        EXPECT_TRUE(f) << error;
        TrueTypeFont::Bitmap b;
        EXPECT_TRUE(f->Rasterise(U'字', 37, b));
        return Answers{f->Advance(U'字', 37),
                       f->Ascent(37),
                       f->Descent(37),
                       f->LineSkip(37),
                       b.width,
                       b.height,
                       b.left,
                       b.top,
                       b.alpha};
    };
    const Answers plain = ask(false);
    EXPECT_EQ(ask(true), plain); // works them out and writes the file
    ASSERT_TRUE(fs::exists(cache));
    EXPECT_EQ(ask(true), plain); // read back
    const auto written = fs::file_size(cache);

    // Stale: the font looks changed. Damaged: cut short, or grown by a byte.
    const std::function<void()> spoil[] = {
        [&] { fs::last_write_time(copy, fs::last_write_time(copy) + std::chrono::seconds(5)); },
        [&] { fs::resize_file(cache, written - 3); },
        [&] { std::ofstream(cache, std::ios::binary | std::ios::app) << 'x'; },
    };
    for (const auto& s : spoil) {
        ASSERT_EQ(ask(true), plain); // leaves a good file
        s();
        EXPECT_EQ(ask(true), plain);
    }
}

// While its cache answers, a font neither reads nor opens its file: spoiling the file's bytes (same size
// and change time) changes no answer. The first question the cache lacks opens it; a spoilt file is then
// reported once, and what the cache lacks measures and draws as a missing glyph.
TEST_F(FontFixture, ACachedFontOpensItsFileOnlyAtTheFirstQuestionTheCacheLacks) {
    namespace fs = std::filesystem;
    const fs::path copy = app.DataDir() / "font.ttc", cache = app.DataDir() / "font.glyphs";
    fs::copy_file(font->File(), copy);
    std::string error;
    int advance = 0;
    std::vector<std::uint8_t> alpha;
    {
        auto f = TrueTypeFont::Open(copy, error, cache);
        ASSERT_TRUE(f && f->Opened()) << error; // nothing cached yet
        TrueTypeFont::Bitmap b;
        ASSERT_TRUE(f->Rasterise(U'字', 30, b));
        advance = f->Advance(U'字', 30);
        alpha = b.alpha;
        EXPECT_FALSE(f->HasGlyph(Invader));
    }
    auto cached = TrueTypeFont::Open(copy, error, cache);
    ASSERT_TRUE(cached) << error;
    EXPECT_FALSE(cached->Opened());
    EXPECT_EQ(cached->Advance(U'字', 30), advance);
    EXPECT_FALSE(cached->Opened());
    EXPECT_TRUE(cached->HasGlyph(U'W')); // a miss opens the file
    EXPECT_TRUE(cached->Opened());
    {
        auto kept = fs::last_write_time(copy);
        std::ofstream(copy, std::ios::binary | std::ios::in) << std::string(4096, '\0');
        fs::last_write_time(copy, kept);
    }
    auto spoilt = TrueTypeFont::Open(copy, error, cache);
    ASSERT_TRUE(spoilt) << error;
    TrueTypeFont::Bitmap b;
    EXPECT_TRUE(spoilt->Rasterise(U'字', 30, b));
    EXPECT_EQ(b.alpha, alpha);
    EXPECT_EQ(spoilt->Advance(U'字', 30), advance);
    EXPECT_FALSE(spoilt->HasGlyph(Invader));
    EXPECT_GT(spoilt->Ascent(30), 0);
    EXPECT_FALSE(spoilt->Opened());
    EXPECT_FALSE(spoilt->HasGlyph(U'W'));
    EXPECT_EQ(spoilt->Advance(U'W', 40), 22); // the missing glyph's box
    TrueTypeFont::Bitmap none;
    EXPECT_FALSE(spoilt->Rasterise(U'W', 40, none));
    const auto lines = app.Log().Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& line) {
                                return line.find("The font file " + copy.string() + " cannot be opened") !=
                                       std::string::npos;
                            }),
              1);
}

// A cache file keeps the glyphs its last run asked for and only a bounded amount besides: it is read
// whole at every start, so it must not grow with every text size ever shown.
TEST_F(FontFixture, ACacheKeepsItsLastRunsGlyphsAndABoundedRestBesides) {
    namespace fs = std::filesystem;
    const fs::path copy = app.DataDir() / "font.ttc", cache = app.DataDir() / "font.glyphs";
    fs::copy_file(font->File(), copy);
    std::string error;
    TrueTypeFont::Bitmap b;
    {
        auto f = TrueTypeFont::Open(copy, error, cache);
        ASSERT_TRUE(f) << error;
        for (int size = 200; size <= 504; size += 8) // several megabytes of coverage
            ASSERT_TRUE(f->Rasterise(U'字', size, b));
    }
    ASSERT_GT(fs::file_size(cache), std::uintmax_t{3} << 20);
    std::vector<std::uint8_t> big;
    {
        auto f = TrueTypeFont::Open(copy, error, cache);
        ASSERT_TRUE(f) << error;
        ASSERT_TRUE(f->Rasterise(U'字', 504, b)); // the one this run uses
        big = b.alpha;
        EXPECT_FALSE(f->Opened());
    }
    EXPECT_LE(fs::file_size(cache), (std::uintmax_t{512} << 10) + big.size() + 65536);
    auto f = TrueTypeFont::Open(copy, error, cache);
    ASSERT_TRUE(f) << error;
    ASSERT_TRUE(f->Rasterise(U'字', 504, b));
    EXPECT_EQ(b.alpha, big);
    EXPECT_FALSE(f->Opened()); // still answered by the cache
}

TEST(TrueTypeFontOpen, RefusesWhatIsNotAFont) {
    TestApp app;
    std::string error;
    EXPECT_FALSE(TrueTypeFont::Open(app.DataDir() / "none.ttf", error));
    EXPECT_EQ(error, "the file cannot be read");
    std::ofstream(app.DataDir() / "empty.ttf").flush();
    EXPECT_FALSE(TrueTypeFont::Open(app.DataDir() / "empty.ttf", error));
    EXPECT_EQ(error, "the file is empty");
}

} // namespace
