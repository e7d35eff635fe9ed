// Pictures kept ready for the GL between runs: an entry reads back only for the same unchanged file,
// size and frame; anything else (a changed source, a damaged entry, pictures edited in memory) is a miss.
#include "engine/backend/sdl/ReadyPictureCache.h"
#include "engine/render/Texture.h"

#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct ReadyPictureCacheTest : testing::Test {
    testing_support::TestApp app; // for its scratch folder
    fs::path png = app.DataDir() / "picture.png";
    ReadyPictureCache cache{app.DataDir() / "ready"};
    std::vector<std::uint8_t> ready = std::vector<std::uint8_t>(5 * 4 * 4, 7); // 3 x 2, framed by 1

    void SetUp() override { ASSERT_TRUE(Texture::Create(3, 2, Color{1, 0, 0, 0.5f})->SavePng(png)); }
    fs::path OnlyEntry() const { return fs::directory_iterator(app.DataDir() / "ready")->path(); }
};

TEST_F(ReadyPictureCacheTest, AnEntryReadsBackForTheSameFileAndFrameOnly) {
    auto picture = Texture::LoadPng(png);
    ASSERT_TRUE(picture && ReadyPictureCache::Eligible(*picture));
    ReadyPixels out;
    EXPECT_FALSE(cache.Load(*picture, 1, out)); // nothing stored yet
    cache.Store(*picture, 1, ready.data(), ready.size());
    ASSERT_TRUE(cache.Load(*Texture::LoadPng(png), 1, out));
    EXPECT_EQ(std::vector<std::uint8_t>(out.Data(), out.Data() + out.Size()), ready);
    // The pixels stay readable while held, even once the entry is replaced (a rename, as every write).
    cache.Store(*picture, 1, std::vector<std::uint8_t>(ready.size(), 9).data(), ready.size());
    EXPECT_EQ(std::vector<std::uint8_t>(out.Data(), out.Data() + out.Size()), ready);
    ReadyPixels moved = std::move(out);
    EXPECT_TRUE(out.Empty());
    ASSERT_EQ(moved.Size(), ready.size());
    EXPECT_EQ(moved.Data()[0], 7);
    EXPECT_FALSE(picture->PixelsDecoded()); // the file was never decoded
    EXPECT_FALSE(cache.Load(*picture, 0, out)) << "another frame";
    cache.Store(*picture, 0, ready.data(), ready.size()); // the wrong size for no frame: not kept
    EXPECT_FALSE(cache.Load(*picture, 0, out));

    // A folder that is off keeps and reads nothing.
    ReadyPictureCache off;
    off.Store(*picture, 1, ready.data(), ready.size());
    EXPECT_FALSE(off.Load(*picture, 1, out));
}

TEST_F(ReadyPictureCacheTest, AChangedSourceADamagedEntryOrAnEditedPictureMisses) {
    cache.Store(*Texture::LoadPng(png), 1, ready.data(), ready.size());
    const fs::path entry = OnlyEntry();
    const std::vector<std::uint8_t> whole = [&] {
        std::ifstream in(entry, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"source rewritten", // later, as a clock with coarse ticks may not tell two quick writes apart
         [&] {
             const auto before = fs::last_write_time(png);
             ASSERT_TRUE(Texture::Create(3, 2, Color::White())->SavePng(png));
             fs::last_write_time(png, before + std::chrono::seconds(2));
         }},
        {"entry cut short", [&] { fs::resize_file(entry, whole.size() - 1); }},
        {"entry grown", [&] { std::ofstream(entry, std::ios::binary | std::ios::app) << 'x'; }},
        {"entry overwritten", [&] { std::ofstream(entry, std::ios::binary) << "not an entry"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Texture::Create(3, 2, Color{1, 0, 0, 0.5f})->SavePng(png));
        cache.Store(*Texture::LoadPng(png), 1, ready.data(), ready.size());
        c.spoil();
        ReadyPixels out;
        EXPECT_FALSE(cache.Load(*Texture::LoadPng(png), 1, out));
    }
    // Pictures whose pixels may differ from the file's do not go through the cache at all.
    auto decoded = Texture::LoadPng(png);
    decoded->Pixels();
    auto edited = Texture::LoadPng(png);
    edited->Apply();
    EXPECT_FALSE(ReadyPictureCache::Eligible(*decoded));
    EXPECT_FALSE(ReadyPictureCache::Eligible(*edited));
    EXPECT_FALSE(ReadyPictureCache::Eligible(*Texture::Create(3, 2)));
}

} // namespace
