// engine::GlTextDrawer — interface text as quads cut from glyph atlases, one atlas per font.
//
// Glyphs sit exactly where TextLabel::Layout() puts them; the atlas only supplies their pictures,
// rasterised at the size they cover on the framebuffer. A label's quads are kept, in its local space,
// until its Version(), its size on screen or the atlas changes, so unchanged text costs no layout and no
// rasterising: each frame only places the kept quads with the label's current matrix and colour.
#pragma once

#include "engine/backend/sdl/GlPrimitives.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class FontLibrary;
class TextLabel;
struct InterfaceDrawItem;

class GlTextDrawer {
public:
    // `atlasSize`: the side of each font's glyph atlas, at most what the GL allows.
    explicit GlTextDrawer(std::shared_ptr<FontLibrary> fonts, int atlasSize = 2048);
    ~GlTextDrawer();
    GlTextDrawer(const GlTextDrawer&) = delete;
    GlTextDrawer& operator=(const GlTextDrawer&) = delete;

    // Adds a text item to the batch: the outline colour first (around the glyphs, at the label's
    // outline offset), then the text. `pixelsPerUnit`: framebuffer pixels per unit of the label's space.
    // No GL: new glyphs wait in their atlas for Upload().
    void Draw(const InterfaceDrawItem& item, float pixelsPerUnit, QuadBatch& batch);
    void Upload();           // sends new glyphs to the atlas textures (GL), before the batch is submitted
    bool HasPending() const; // glyphs waiting for Upload
    // Once a frame: forgets labels that were not drawn for a while.
    void EndFrame();

    // The whole pixel size glyphs are rasterised at for text of `fontSize` units at `pixelsPerUnit`.
    static int PixelSizeFor(float fontSize, float pixelsPerUnit);

    // ---- counters ------------------------------------------------------------------------------------
    std::size_t Rasterised() const;                  // glyphs rasterised, every atlas, since creation
    std::size_t Rebuilt() const { return _rebuilt; } // labels turned into quads since creation
    std::size_t CachedLabels() const { return _labels.size(); }

private:
    struct LocalQuad {
        Vec2 min, max;     // the label's local space
        Vec2 uvMin, uvMax; // uvMin at the quad's top left
    };
    struct Cached {
        std::uint64_t version = 0;
        std::uint64_t metrics = 0; // FontMetrics::ProviderVersion() the layout was made with
        int pixelSize = 0;
        const GlyphAtlas* atlas = nullptr;
        std::uint64_t atlasGeneration = 0;
        std::vector<LocalQuad> quads;
        std::uint64_t lastFrame = 0;
    };
    GlyphAtlas* AtlasFor(const std::string& fontPath);
    void Build(const TextLabel& label, int pixelSize, float pixelsPerUnit, GlyphAtlas& atlas, Cached& out);

    std::shared_ptr<FontLibrary> _fonts;
    int _atlasSize = 2048;
    std::map<std::string, std::unique_ptr<GlyphAtlas>, std::less<>> _atlases;
    std::unordered_map<std::uint64_t, Cached> _labels; // by the label's object id
    std::uint64_t _frame = 0;
    std::size_t _rebuilt = 0;
};

} // namespace engine
