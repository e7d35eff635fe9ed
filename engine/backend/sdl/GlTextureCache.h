// engine::TextureCache — the GL textures engine textures are drawn from.
//
// Two ways to draw a picture:
//   Place()  for the 2D batch. Small filtered pictures share atlas pages, so a frame of many different
//            pictures (a board of blocks and tiles, an interface of icons) samples one texture and goes
//            out in one or two draw calls, and the fragment shader never chooses between textures (a
//            software rasteriser, and many phone GPUs, pay for every branch on every pixel). Each picture
//            sits in its page inside a one-texel frame copied from its own edge, so bilinear sampling up
//            to its edge reads exactly what a texture of its own clamped at the edge would; the drawer
//            clamps the picture's coordinates to 0..1 and maps them into the page with Placement::rect.
//            Larger or unfiltered pictures get a texture of their own. Every page keeps a block of plain
//            white, so untextured quads join the page's run. Place() makes no GL call: new or changed
//            pixels wait for Upload().
//   Get()    for meshes (and for the pictures Place() gave a texture of their own): a texture of its own,
//            clamped at the edge.
//
// Pixels are decoded when first uploaded (pictures from files decode lazily, see engine::Texture); the
// pictures one Upload() sends are decoded side by side, then premultiplied by alpha, so filtering at a
// transparent edge blends towards transparent, not black. With a ready-picture folder (SetReadyFolder)
// pictures from files are kept there in that form and read back on later runs instead of decoded. Entries
// follow their texture's life: a texture that is gone frees its place (or GL texture) at the next Collect(),
// and a new texture at a recycled address is never mistaken for it.
#pragma once

#include "engine/backend/sdl/ReadyPictureCache.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Texture;

class TextureCache {
public:
    static constexpr int PageSide = 2048;     // an atlas page's side (less when the GL allows less)
    static constexpr int PackedSideMax = 256; // pictures up to this size on both sides share pages
    static constexpr int MaxPages = 4;        // then further pictures get textures of their own
    static constexpr int WhiteBlock = 4;      // the plain white block at each page's top left, texels

    // Where a picture is drawn from.
    struct Placement {
        int page = -1;         // an atlas page, or -1: the picture's own texture (Get)
        Vec4 rect{0, 0, 1, 1}; // the picture within that texture: u0, v0 (its top row), width, height
        bool opaque = false;   // every texel has alpha 1
    };

    explicit TextureCache(int pageSide = PageSide);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // ---- the 2D batch (no GL) ------------------------------------------------------------------------
    // Where `texture` is drawn from; queues its pixels for the next Upload() when they are new or its
    // `version` changed. Null (and a picture without pixels) draws plain white from page 0.
    Placement Place(const std::shared_ptr<Texture>& texture);

    // ---- GL ------------------------------------------------------------------------------------------
    void SetReadyFolder(const std::filesystem::path& folder); // see above; empty: decode every time
    void Upload();                  // makes new pages and sends every queued picture
    bool HasPending() const;        // pictures (or pages) waiting for Upload
    unsigned PageTexture(int page); // an atlas page's GL texture (made by Upload)
    // How much taller the page is than its GL texture: a page's texture holds only the rows its pictures
    // have reached so far (grown, its content copied, when they reach further), so a placement's v
    // coordinates are scaled by this when drawn from it. 1 for a full page (and before Upload).
    float PageRowScale(int page) const;
    // The rows a texture of `side` x `side` texels keeps while what is placed in it reaches `needed` rows:
    // powers of two from a quarter of the side (at most 256), so it regrows seldom and v scales exactly.
    static int RowsToHold(int needed, int side);
    // Copies the top `rows` rows, `width` texels wide, of texture `from` into the texture bound to
    // GL_TEXTURE_2D (which grows from it), leaving the framebuffer bindings as they were.
    static void CopyTopRows(unsigned from, int width, int rows);
    unsigned Get(const std::shared_ptr<Texture>& texture); // a texture of its own; White() for null
    unsigned White();                                      // a 1x1 white texture
    void Collect();                                        // frees what textures that no longer exist held

    // ---- counters ------------------------------------------------------------------------------------
    std::size_t Uploads() const { return _uploads; } // pictures sent since creation
    std::size_t Size() const { return _packed.size() + _own.size(); }
    std::size_t Pages() const { return _pages.size(); }

private:
    struct Page {
        unsigned id = 0;
        int rows = 0; // of the page, the GL texture's (from the top)
        int shelfX = WhiteBlock, shelfY = 0, shelfHeight = WhiteBlock; // the white block comes first
        std::size_t live = 0; // pictures placed in it that still exist
    };
    struct Packed {
        std::weak_ptr<const Texture> texture;
        std::uint64_t version = 0;                         // what the page holds; 0: nothing yet
        int page = 0, x = 0, y = 0, width = 0, height = 0; // x, y: the frame's top left texel
        bool queued = false;
    };
    struct Own {
        std::weak_ptr<const Texture> texture;
        unsigned id = 0;
        std::uint64_t version = 0;
        bool smooth = true;
        bool queued = false;
    };
    // One picture on its way to the GL: pixels ready to send (premultiplied; framed for a page), read
    // back from the ready pictures, worked out here, or (opaque, unframed) the picture's own.
    struct Job {
        std::shared_ptr<const Texture> texture;
        Packed* packed = nullptr;
        Own* own = nullptr;
        ReadyPixels ready;
        std::vector<std::uint8_t> pixels;
        const std::uint8_t* Data() const;
    };
    bool Reserve(int width, int height, int& page, int& x, int& y);
    bool Unmade(const Page& page) const; // no GL texture yet, or one too short for what is placed in it
    void MakePageTexture(Page& page);    // or grows it to the rows it needs, keeping what it holds
    Placement OwnPlacement(const std::shared_ptr<Texture>& texture);
    Vec4 RectOf(const Packed& p) const;
    Vec4 WhiteRect() const;
    bool LoadReady(Job& job) const; // maps the job's ready picture when there is one
    void Prepare(Job& job) const;   // a ready picture missed: decodes, and keeps the result there
    static void Decode(Job& job);
    void Send(Job& job);

    int _pageSide = PageSide;
    std::vector<Page> _pages;
    std::unordered_map<const Texture*, Packed> _packed;
    std::unordered_map<const Texture*, Own> _own;
    std::vector<std::weak_ptr<const Texture>> _queue; // placed since the last Upload, new or changed
    unsigned _white = 0;
    std::size_t _uploads = 0;
    std::unique_ptr<ReadyPictureCache> _ready;
};

} // namespace engine
