// Pictures read from PNG files: the size (and whether the picture is opaque) comes from the header at
// once, the pixels only when asked for, in every PNG form the art may come in; damaged files are refused
// or read as the placeholder, never as garbage.
#include "support/TestApp.h"

#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

using namespace engine;
using testing_support::TestApp;

namespace {

namespace fs = std::filesystem;

fs::path Fixture(const std::string& name) {
    return fs::path(TESSARY_TESTS_DIR) / "fixtures" / "pictures" / name;
}

using Rgba = std::array<int, 4>;

Rgba At(const Texture& t, int x, int y) {
    const auto& p = t.Pixels();
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(t.width) + static_cast<std::size_t>(x)) * 4;
    return {p[i], p[i + 1], p[i + 2], p[i + 3]};
}

struct PngCase {
    const char* file;
    int width, height;
    bool opaque;
    std::vector<Rgba> firstRow; // decoded as 8-bit RGBA
};

class PngForms : public ::testing::TestWithParam<PngCase> {};

} // namespace

TEST_P(PngForms, SizeFromTheHeaderPixelsWhenAsked) {
    const PngCase& c = GetParam();
    auto t = Texture::LoadPng(Fixture(c.file));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, c.width);
    EXPECT_EQ(t->height, c.height);
    EXPECT_EQ(t->opaque, c.opaque);
    EXPECT_FALSE(t->PixelsDecoded()); // nothing decoded for a run that never draws
    ASSERT_EQ(t->Pixels().size(), static_cast<std::size_t>(c.width * c.height * 4));
    EXPECT_TRUE(t->PixelsDecoded());
    for (int x = 0; x < static_cast<int>(c.firstRow.size()); ++x)
        EXPECT_EQ(At(*t, x, 0), c.firstRow[static_cast<std::size_t>(x)]) << c.file << " x=" << x;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PngForms,
    ::testing::Values(PngCase{"rgb.png", 3, 2, true, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}}},
                      PngCase{"rgba.png", 2, 1, false, {{255, 255, 255, 0}, {200, 100, 50, 128}}},
                      // a palette whose first colour is transparent
                      PngCase{"palette_transparent.png", 2, 1, false, {{255, 0, 0, 0}, {0, 0, 255, 255}}},
                      // 16-bit grey keeps its high byte
                      PngCase{"grey16.png", 2, 1, true, {{128, 128, 128, 255}, {255, 255, 255, 255}}}),
    [](const ::testing::TestParamInfo<PngCase>& info) {
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

TEST(TexturePng, UnreadableFilesAreRefusedAndDamagedDataReadsAsThePlaceholder) {
    TestApp app;
    EXPECT_FALSE(Texture::LoadPng(Fixture("not_a_picture.png")));
    EXPECT_FALSE(Texture::LoadPng(Fixture("no_such_picture.png")));

    // The header is whole, the data is cut short: the size is known, the pixels are the magenta
    // placeholder, and the log says which file.
    auto t = Texture::LoadPng(Fixture("truncated.png"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, 4);
    EXPECT_EQ(t->height, 4);
    EXPECT_EQ(At(*t, 3, 3), (Rgba{255, 0, 255, 255}));
    EXPECT_TRUE(app.Log().ContainsSubstring("truncated.png cannot be read; it shows as the placeholder."));
}

TEST(TexturePng, SavedPicturesReadBackTheSameAndEditsClearOpaque) {
    TestApp app;
    auto t = Texture::Create(3, 2, Color{0.2f, 0.4f, 0.6f, 1});
    EXPECT_TRUE(t->opaque);
    t->SetPixel(1, 1, Color{1, 0, 0, 0.5f});
    EXPECT_FALSE(t->opaque);
    const fs::path file = app.DataDir() / "saved.png";
    ASSERT_TRUE(t->SavePng(file));
    auto back = Texture::LoadPng(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Pixels(), t->Pixels());
    EXPECT_FALSE(back->opaque); // saved with its alpha channel
}
