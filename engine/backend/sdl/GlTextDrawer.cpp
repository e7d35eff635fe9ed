/*
 * Interface labels become textured quads in a QuadBatch in two stages. Draw finds the atlas of the
 * label's font, has Build make local-space quads when the kept ones no longer match, then
 * transforms the kept quads by the item's matrix for the outline and the text. Glyph pictures
 * gathered meanwhile wait in the atlases, so Upload has to run between the Draw calls and the
 * submission of the batch. EndFrame advances the frame number that Draw stamps on kept labels, and
 * that number decides when they are dropped.
 */
#include "engine/backend/sdl/GlTextDrawer.h"

#include "engine/backend/sdl/FontLibrary.h"
#include "engine/core/Log.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/InterfaceDrawList.h"
#include "engine/ui/TextLabel.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// EndFrame checks this every 60th frame, so a label stays somewhat longer: one last drawn at frame
// 10 survives the sweep at 300 and goes at 360.
constexpr std::uint64_t ForgetAfterFrames = 300;
constexpr int NullFontAtlasSize = 64; // only the white block is ever used

// The slot fills the high half and the generation the low half: slot 3, generation 2 gives
// 0x300000002. Two labels that share a slot but differ in generation therefore get separate
// entries.
std::uint64_t KeyOf(const TextLabel& label) {
    ObjectId id = label.Id();
    return (static_cast<std::uint64_t>(id.slot) << 32) | id.generation;
}

// Spaces, including the no-break, ideographic and zero-width ones, are skipped before the atlas is
// asked, so they can't turn into hollow boxes. Their gap remains, because each glyph's position
// comes from the layout.
bool DrawsNothing(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\u3000' || c == U'\u00A0' || c == U'\u200B' || c == U'\uFEFF';
}

} // namespace

GlTextDrawer::GlTextDrawer(std::shared_ptr<FontLibrary> fonts, int atlasSize)
    : _fonts(std::move(fonts)), _atlasSize(atlasSize) {}
GlTextDrawer::~GlTextDrawer() = default;

int GlTextDrawer::PixelSizeFor(float fontSize, float pixelsPerUnit) {
    float raw = fontSize * pixelsPerUnit;
    // Written as a negation so that NaN ends here too, besides zero and negative sizes.
    if (!(raw > 0))
        return 1;
    long size = std::lround(raw);
    // Big text in steps of 4 pixels: a scaling animation then rasterises a few sizes, not one a frame.
    if (size > 64)
        size = (size + 2) / 4 * 4;
    // A size of 70 has become 72 by now and 69 has become 68, while 64 and below keep single-pixel
    // steps. The lower bound catches a raw 0.3, which rounds to 0.
    return static_cast<int>(std::clamp(size, 1L, 512L));
}

// An atlas is made at the first request for a path and kept, also when no font was found, so a
// failed lookup isn't repeated per label. The unique_ptr keeps its address fixed while the map
// grows, which the pointer comparison in Draw relies on.
GlyphAtlas* GlTextDrawer::AtlasFor(const std::string& fontPath) {
    auto it = _atlases.find(fontPath);
    if (it != _atlases.end())
        return it->second.get();
    auto font = _fonts ? _fonts->Get(fontPath) : nullptr;
    auto atlas = std::make_unique<GlyphAtlas>(font, font ? _atlasSize : NullFontAtlasSize);
    return _atlases.emplace(fontPath, std::move(atlas)).first->second.get();
}

void GlTextDrawer::Build(const TextLabel& label, int pixelSize, float pixelsPerUnit, GlyphAtlas& atlas,
                         Cached& out) {
    const TextLayoutResult& layout = label.Layout();
    const float fontSize = layout.fontSize;
    // Text of 24 units rasterised at 36 pixels gives k = 0.667, so a glyph 18 pixels wide covers
    // 12 units.
    const float k = fontSize / static_cast<float>(pixelSize); // label units per glyph pixel
    const Vec2 white = atlas.WhiteUv();
    // Line thickness of the hollow box, at least one framebuffer pixel: 10 units at 1 pixel per
    // unit gives max(0.7, 1) = 1.
    const float stroke = std::max(fontSize * 0.07f, pixelsPerUnit > 0 ? 1.f / pixelsPerUnit : 0.f);
    out.quads.clear();
    for (const LaidOutLine& line : layout.lines) {
        for (const LaidOutGlyph& g : line.glyphs) {
            if (DrawsNothing(g.codepoint) || g.advance <= 0)
                continue;
            const float pen = line.baseline.x + g.x, base = line.baseline.y;
            GlyphAtlas::Glyph glyph = atlas.Get(g.codepoint, pixelSize);
            if (glyph.blank)
                continue;
            if (glyph.missing) {
                // A hollow box where the character would be.
                float x0 = pen + g.advance * 0.12f, x1 = pen + g.advance * 0.88f;
                float y0 = base, y1 = base + fontSize * 0.72f;
                // Limited to half the box, so opposite sides can't overlap in a narrow one.
                float t = std::min({stroke, (x1 - x0) * 0.5f, (y1 - y0) * 0.5f});
                // Bottom and top run the full width and the sides fill the height between them. No
                // corner is covered twice, which would show in a translucent colour.
                for (auto [lo, hi] :
                     {std::pair{Vec2(x0, y0), Vec2(x1, y0 + t)}, std::pair{Vec2(x0, y1 - t), Vec2(x1, y1)},
                      std::pair{Vec2(x0, y0 + t), Vec2(x0 + t, y1 - t)},
                      std::pair{Vec2(x1 - t, y0 + t), Vec2(x1, y1 - t)}})
                    out.quads.push_back({lo, hi, white, white});
                continue;
            }
            // The glyph's top counts upwards from the baseline: with top 10, height 14 and k 0.5
            // the quad reaches from base - 2 to base + 5.
            Vec2 lo{pen + static_cast<float>(glyph.left) * k,
                    base + static_cast<float>(glyph.top - glyph.height) * k};
            Vec2 hi{lo.x + static_cast<float>(glyph.width) * k, base + static_cast<float>(glyph.top) * k};
            out.quads.push_back({lo, hi, {glyph.u0, glyph.v0}, {glyph.u1, glyph.v1}});
        }
    }
    out.version = label.Version();
    out.metrics = FontMetrics::ProviderVersion();
    out.pixelSize = pixelSize;
    out.atlas = &atlas;
    out.atlasGeneration = atlas.Generation();
    ++_rebuilt;
}

void GlTextDrawer::Draw(const InterfaceDrawItem& item, float pixelsPerUnit, QuadBatch& batch) {
    if (!item.text)
        return;
    const TextLabel& label = *item.text;
    const TextLayoutResult& layout = label.Layout();
    if (layout.lines.empty())
        return;
    GlyphAtlas* atlas = AtlasFor(label.ResolvedFont());
    if (!atlas)
        return;
    const int pixelSize = PixelSizeFor(layout.fontSize, pixelsPerUnit);
    // A label seen for the first time gets an empty entry whose null atlas matches no real one, so
    // the test below leads to Build.
    Cached& cached = _labels[KeyOf(label)];
    if (cached.version != label.Version() || cached.metrics != FontMetrics::ProviderVersion() ||
        cached.pixelSize != pixelSize || cached.atlas != atlas ||
        cached.atlasGeneration != atlas->Generation()) {
        Build(label, pixelSize, pixelsPerUnit, *atlas, cached);
        if (cached.atlasGeneration != atlas->Generation()) // the atlas started over halfway through
            Build(label, pixelSize, pixelsPerUnit, *atlas, cached);
    }
    // Stamped before the empty check, so a label made of spaces alone keeps its entry too and
    // isn't rebuilt.
    cached.lastFrame = _frame;
    if (cached.quads.empty())
        return;

    const Mat4& m = item.localToWorld;
    // Local text is flat (z = 0), so the matrix's third column isn't needed: translation plus the
    // x and y axes place a corner.
    const Vec3 origin(m[3]), axisX(m[0]), axisY(m[1]);
    auto emit = [&](Vec2 offset, const Color& c) {
        for (const LocalQuad& q : cached.quads) {
            Vec2 lo = q.min + offset, hi = q.max + offset;
            auto at = [&](float x, float y) { return origin + axisX * x + axisY * y; };
            Vec3 bl = at(lo.x, lo.y), br = at(hi.x, lo.y), tr = at(hi.x, hi.y), tl = at(lo.x, hi.y);
            QuadVertex* v = batch.Add(*atlas);
            v[0] = {bl.x, bl.y, bl.z, q.uvMin.x, q.uvMax.y, c.r, c.g, c.b, c.a};
            v[1] = {br.x, br.y, br.z, q.uvMax.x, q.uvMax.y, c.r, c.g, c.b, c.a};
            v[2] = {tr.x, tr.y, tr.z, q.uvMax.x, q.uvMin.y, c.r, c.g, c.b, c.a};
            v[3] = {tl.x, tl.y, tl.z, q.uvMin.x, q.uvMin.y, c.r, c.g, c.b, c.a};
        }
    };
    if (label.Outline() && item.outlineColor.a > 0) {
        // The outline colour around the glyphs: the offset mirrored into all four diagonals, under the text.
        Vec2 d = glm::abs(label.OutlineOffset());
        // Four extra copies of the label: ten glyphs with an outline cost 50 quads instead of 10.
        for (Vec2 sign : {Vec2(1, 1), Vec2(-1, 1), Vec2(1, -1), Vec2(-1, -1)})
            emit(d * sign, item.outlineColor);
    }
    emit({0, 0}, item.color);
}

bool GlTextDrawer::HasPending() const {
    for (const auto& [path, atlas] : _atlases)
        if (atlas && atlas->HasPending())
            return true;
    return false;
}

void GlTextDrawer::Upload() {
    for (auto& [path, atlas] : _atlases) {
        std::string error;
        // A failing atlas is logged and the loop goes on, so the other fonts still get their
        // glyphs.
        if (atlas && !atlas->Upload(error))
            Log::Error("Text in the font \"" + path + "\" cannot be drawn: " + error + ".");
    }
}

void GlTextDrawer::EndFrame() {
    ++_frame;
    if (_frame % 60 != 0)
        return;
    for (auto it = _labels.begin(); it != _labels.end();) {
        if (it->second.lastFrame + ForgetAfterFrames < _frame)
            it = _labels.erase(it);
        else
            ++it;
    }
}

std::size_t GlTextDrawer::Rasterised() const {
    std::size_t total = 0;
    for (auto& [_, atlas] : _atlases)
        if (atlas)
            total += atlas->Rasterised();
    return total;
}

} // namespace engine
