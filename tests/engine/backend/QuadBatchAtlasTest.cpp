// The CPU half of desktop drawing, no window needed: where pictures are placed in the shared atlas pages,
// and how the quad batch turns a frame's quads into draw calls (one per texture run, opaque runs apart)
// with coordinates mapped into the page.
#include "engine/backend/sdl/GlPrimitives.h"
#include "engine/backend/sdl/GlTextureCache.h"
#include "engine/render/Texture.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace engine;

namespace {

std::shared_ptr<Texture> AtlasPicture(int w, int h, float alpha = 0.5f) {
    return Texture::Create(w, h, Color{1, 1, 1, alpha});
}

// A page's texels a placement covers: [x0, x1) x [y0, y1).
struct Texels {
    int x0, y0, x1, y1;
};
Texels Covered(const TextureCache::Placement& p, int side) {
    auto at = [side](float v) { return static_cast<int>(v * static_cast<float>(side) + 0.5f); };
    return {at(p.rect.x), at(p.rect.y), at(p.rect.x + p.rect.z), at(p.rect.y + p.rect.w)};
}

void Corners(QuadVertex* v, Vec2 uv0, Vec2 uv1, float alpha = 1) {
    const Vec2 uv[4] = {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}};
    for (int i = 0; i < 4; ++i)
        v[i] = {static_cast<float>(i), 0, 0, uv[i].x, uv[i].y, 1, 1, 1, alpha};
}

} // namespace

TEST(TextureAtlas, SmallPicturesShareAPageWithoutOverlapOthersGetTheirOwn) {
    constexpr int Side = 64;
    TextureCache cache(Side);
    std::vector<std::shared_ptr<Texture>> pictures;
    std::vector<Texels> placed;
    for (int i = 0; i < 6; ++i) {
        pictures.push_back(AtlasPicture(12, 9));
        TextureCache::Placement p = cache.Place(pictures.back());
        ASSERT_EQ(p.page, 0) << i;
        placed.push_back(Covered(p, Side));
    }
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Texels& a = placed[i];
        EXPECT_EQ(a.x1 - a.x0, 12);
        EXPECT_EQ(a.y1 - a.y0, 9);
        // Inside the page with room for the one-texel frame, clear of the white block.
        EXPECT_GE(a.x0, 1);
        EXPECT_GE(a.y0, 1);
        EXPECT_LE(a.x1, Side - 1);
        EXPECT_LE(a.y1, Side - 1);
        EXPECT_FALSE(a.x0 < TextureCache::WhiteBlock && a.y0 < TextureCache::WhiteBlock);
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const Texels& b = placed[j];
            // Frames included, no two pictures touch.
            const bool apart =
                a.x1 + 1 <= b.x0 - 1 || b.x1 + 1 <= a.x0 - 1 || a.y1 + 1 <= b.y0 - 1 || b.y1 + 1 <= a.y0 - 1;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
    // Placing again finds the same place.
    EXPECT_EQ(cache.Place(pictures[2]).rect, cache.Place(pictures[2]).rect);

    // Too large, or unfiltered: a texture of its own, whole.
    auto large = AtlasPicture(TextureCache::PackedSideMax + 1, 4);
    auto crisp = AtlasPicture(8, 8);
    crisp->smooth = false;
    for (const auto& t : {large, crisp}) {
        TextureCache::Placement p = cache.Place(t);
        EXPECT_EQ(p.page, -1);
        EXPECT_EQ(p.rect, Vec4(0, 0, 1, 1));
    }
    // Plain white: page 0's white block, no extent.
    TextureCache::Placement white = cache.Place(nullptr);
    EXPECT_EQ(white.page, 0);
    EXPECT_EQ(white.rect.z, 0);
    EXPECT_LT(white.rect.x * Side, TextureCache::WhiteBlock);
}

TEST(TextureAtlas, FullPagesOpenNewOnesUpToTheLimitThenPicturesGetTheirOwn) {
    constexpr int Side = 64; // one 30x30 picture (framed: 32) per shelf pair: a few per page
    TextureCache cache(Side);
    std::vector<std::shared_ptr<Texture>> keep;
    int lastPage = 0;
    bool sawOwn = false;
    for (int i = 0; i < 40 && !sawOwn; ++i) {
        keep.push_back(AtlasPicture(28, 28));
        TextureCache::Placement p = cache.Place(keep.back());
        if (p.page < 0) {
            sawOwn = true;
            EXPECT_EQ(lastPage, TextureCache::MaxPages - 1);
        } else {
            EXPECT_GE(p.page, lastPage); // pages fill in order
            lastPage = p.page;
        }
    }
    EXPECT_TRUE(sawOwn);
    EXPECT_EQ(cache.Pages(), static_cast<std::size_t>(TextureCache::MaxPages));
}

TEST(QuadBatchRuns, InterleavedAtlasPicturesGoOutInOneCallOpaqueAndOwnTexturesApart) {
    TextureCache cache(256);
    QuadBatch batch(cache);
    batch.Reset();
    auto a = AtlasPicture(16, 16), b = AtlasPicture(16, 16);
    auto opaque = AtlasPicture(16, 16, 1);
    auto own = AtlasPicture(TextureCache::PackedSideMax + 8, 8);
    // a b a b (one run from the page), white (same page), opaque at full alpha (no blending), own, a.
    for (const auto& t : {a, b, a, b})
        Corners(batch.Add(t), {0, 0}, {1, 1});
    Corners(batch.Add(nullptr), {0, 0}, {1, 1});
    Corners(batch.Add(opaque, QuadBatch::Material::Normal, HoleParams(), true), {0, 0}, {1, 1});
    Corners(batch.Add(own), {0, 0}, {1, 1});
    Corners(batch.Add(a), {0, 0}, {1, 1});
    batch.Flush();
    EXPECT_EQ(batch.CallCount(), 4u);
    EXPECT_EQ(batch.BlendedCalls(), 3u);
    EXPECT_EQ(batch.QuadCount(), 8u);

    // The same picture at partial alpha is blended, and stays in the page's run.
    batch.Reset();
    Corners(batch.Add(a), {0, 0}, {1, 1});
    Corners(batch.Add(opaque, QuadBatch::Material::Normal, HoleParams(), false), {0, 0}, {1, 1});
    batch.Flush();
    EXPECT_EQ(batch.CallCount(), 1u);
    EXPECT_EQ(batch.BlendedCalls(), 1u);
}

TEST(QuadBatchRuns, CoordinatesAreMappedIntoThePageAndOnesPastTheEdgeUseTheOwnTexture) {
    TextureCache cache(256);
    QuadBatch batch(cache);
    batch.Reset();
    auto a = AtlasPicture(16, 16);
    const Vec4 rect = cache.Place(a).rect;
    Corners(batch.Add(a), {0.25f, 0}, {1, 0.5f});
    // Tiled past the edge (clamps there): drawn from its own texture, in a call of its own.
    Corners(batch.Add(a), {0, 0}, {2, 1});
    Corners(batch.Add(a), {0, 0}, {1, 1});
    batch.Flush();
    const QuadVertex* v = batch.Vertices();
    EXPECT_FLOAT_EQ(v[0].u, rect.x + 0.25f * rect.z);
    EXPECT_FLOAT_EQ(v[0].v, rect.y);
    EXPECT_FLOAT_EQ(v[2].u, rect.x + rect.z);
    EXPECT_FLOAT_EQ(v[2].v, rect.y + 0.5f * rect.w);
    EXPECT_FLOAT_EQ(v[6].u, 2); // left as given
    EXPECT_EQ(batch.CallCount(), 3u);
}

TEST(QuadBatchRuns, TheDigestChangesWithWhatIsDrawnAndOnlyWithIt) {
    TextureCache cache(256);
    QuadBatch batch(cache);
    auto a = AtlasPicture(16, 16);
    auto digest = [&](float x) {
        batch.Reset();
        QuadVertex* v = batch.Add(a);
        Corners(v, {0, 0}, {1, 1});
        v[0].x = x;
        batch.Flush();
        FrameDigest d;
        batch.Digest(d);
        return d.Value();
    };
    EXPECT_EQ(digest(0), digest(0));
    EXPECT_NE(digest(0), digest(0.5f));
    // New pixels of a picture are the texture cache's to report (a re-upload waits for the frame).
    a->Apply();
    cache.Place(a);
    EXPECT_TRUE(cache.HasPending());
}

// Only a quad that puts the picture's texels one for one on whole pixels, untinted, may be sampled
// nearest instead of filtered (the colours are then the same).
TEST(QuadBatchRuns, OnlyAQuadDrawnTexelForPixelCountsAsOne) {
    // Pixels of an 8 x 6 framebuffer, origin at the bottom left, as a 2D camera's projection gives them.
    const Mat4 toClip = glm::ortho(0.f, 8.f, 0.f, 6.f, -1.f, 1.f);
    const Vec2 framebuffer(8, 6);
    struct Case {
        const char* what;
        float x0, y0, x1, y1; // the quad's corners in pixels
        bool mirrored, rotated;
        float alpha;
        int width, height; // the picture's
        bool expected;
    } cases[] = {
        {"the whole framebuffer at the picture's size", 0, 0, 8, 6, false, false, 1, 8, 6, true},
        {"mirrored, still one for one", 0, 0, 8, 6, true, false, 1, 8, 6, true},
        {"smaller, on whole pixels", 2, 1, 6, 4, false, false, 1, 4, 3, true},
        {"half a pixel off", 0.5f, 0, 8.5f, 6, false, false, 1, 8, 6, false},
        {"scaled", 0, 0, 8, 6, false, false, 1, 4, 3, false},
        {"rotated a quarter turn", 0, 0, 6, 6, false, true, 1, 6, 6, false},
        {"tinted", 0, 0, 8, 6, false, false, 0.5f, 8, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}}; // bottom left, bottom right, top right, top left
        if (c.mirrored)
            for (Vec2& t : uv)
                t.x = 1 - t.x;
        if (c.rotated) {
            const Vec2 first = uv[0];
            for (int i = 0; i < 3; ++i)
                uv[i] = uv[i + 1];
            uv[3] = first;
        }
        const Vec2 at[4] = {{c.x0, c.y0}, {c.x1, c.y0}, {c.x1, c.y1}, {c.x0, c.y1}};
        QuadVertex v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = {at[i].x, at[i].y, 0, uv[i].x, uv[i].y, 1, 1, 1, c.alpha};
        EXPECT_EQ(QuadBatch::CopiesTexelForPixel(v, toClip, framebuffer, c.width, c.height), c.expected);
    }
}
