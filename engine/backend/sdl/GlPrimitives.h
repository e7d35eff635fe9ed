// OpenGL building blocks of the desktop back-end: shader programs, a batched quad drawer and a glyph
// atlas (the textures of pictures are in GlTextureCache.h). Only the SDL back-end includes this header.
//
// Colours travel premultiplied by alpha from upload to blending (pictures are premultiplied when they
// are uploaded), so linear filtering never darkens the edge of a transparent picture.
#pragma once

#include "engine/backend/sdl/GlTextureCache.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Texture;
class TrueTypeFont;

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    bool Build(const char* vertex, const char* fragment, std::string& error);
    void Use() const;
    int Uniform(const char* name) const; // -1 when the program has no such uniform
    unsigned Id() const { return _id; }

private:
    unsigned _id = 0;
    mutable std::unordered_map<std::string, int> _uniforms;
};

// A 64-bit digest of what a frame draws, so that a frame like the last one need not be drawn again.
// Values are added by their bytes: add fields one by one, never a struct with padding.
class FrameDigest {
public:
    void Add(const void* data, std::size_t bytes);
    template <class T> void Add(const T& value) { Add(&value, sizeof value); }
    std::uint64_t Value() const { return _h; }

private:
    std::uint64_t _h = 0x9E3779B97F4A7C15ull;
};

struct QuadVertex {
    float x, y, z;
    float u, v; // over the picture: (0, 0) is its first (top) row
    float r, g, b, a;
};

// The tutorial's spotlight: a darkened quad with a soft circular hole.
struct HoleParams {
    Vec2 centerNorm{0.5f, 0.5f}; // 0..1 of the screen, origin bottom left
    float radiusPx = 0;          // screen (logical) pixels
    float softnessPx = 0;
    friend bool operator==(const HoleParams&, const HoleParams&) = default;
};

class GlyphAtlas;

// Collects textured, tinted quads for a frame and draws them in as few calls as it can. Every call
// samples one texture with the plainest shader there is (a texture read times the colour, or the read
// alone when every corner of the call is white at full alpha): pictures that
// share an atlas page (see TextureCache) go out together however their drawing order interleaves them,
// and a call ends where the texture, the material or the blending changes. The order of the quads is
// always kept. Quads of opaque pictures at full alpha are drawn without blending (no framebuffer read; a
// software rasteriser also drops what such a quad covers).
//
// An opaque, untinted picture of its own drawn texel for pixel (unscaled, unrotated, on whole pixels: a
// full-screen background at its own size) is sampled nearest instead of filtered: every pixel centre sits
// on a texel centre there, so filtering would give the same colours, and a software rasteriser reads
// one texel a pixel instead of four.
//
// Callers give coordinates over the picture (0..1); the batch maps them into the atlas page when the quad
// is done (at the next Add or Flush). A quad that reaches outside its picture (coordinates beyond 0..1,
// which clamp at the edge) would sample the page's neighbours, so it is drawn from the picture's own
// texture instead.
//
// Building the frame never touches GL: quads name the page, picture or glyph atlas they sample, which
// becomes a GL texture only when the calls are submitted. So the engine's own work of a frame can be told
// apart from the time the GL takes to draw it, and that part works (and is tested) without a context.
class QuadBatch {
public:
    enum class Material { Normal, Hole };
    static constexpr std::size_t MaxQuads = 8192;    // per draw call
    static constexpr std::size_t InitialQuads = 512; // room made at first; it doubles as frames need more

    explicit QuadBatch(TextureCache& textures) : _textures(textures) {}
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    bool Init(std::string& error); // the GL half (programs and buffers); needs the GL context

    // ---- building a frame (no GL) --------------------------------------------------------------------
    void Reset(); // forgets the last frame's quads and calls, keeping the storage
    // Starts a pass: ends the call being built, then draws with this projection. `screenPixels` is the
    // framebuffer's size in pixels and `pixelScale` framebuffer pixels per logical screen pixel, so the
    // hole keeps its place and size when the window is scaled.
    void Begin(const Mat4& viewProjection, Vec2 screenPixels, float pixelScale = 1);
    // Room for one quad's four corners, in order around it (either winding), for the caller to fill in.
    // Valid until the next Add. A null picture draws plain white.
    // `opaqueTint`: every corner's colour will have alpha 1, so an opaque picture needs no blending.
    QuadVertex* Add(const std::shared_ptr<Texture>& picture, Material material = Material::Normal,
                    const HoleParams& hole = HoleParams(), bool opaqueTint = false);
    QuadVertex* Add(const GlyphAtlas& atlas);
    void Add(const std::shared_ptr<Texture>& picture, const QuadVertex (&corners)[4],
             Material material = Material::Normal, const HoleParams& hole = HoleParams());
    void Flush();                                           // ends the call being built
    std::size_t CallCount() const { return _calls.size(); } // calls built so far, the open one not counted

    // ---- drawing (GL) --------------------------------------------------------------------------------
    // Draws calls [first, end) of what was built (after Flush). Uploads the frame's vertices first if
    // they have not been yet; pictures must have been sent with TextureCache::Upload().
    void Submit(std::size_t first, std::size_t end);
    // Untinted calls draw with the texture read alone from the next Submit on (until then, times white).
    void AllowPlainProgram();

    // ---- counters ------------------------------------------------------------------------------------
    void ResetStats() { _drawCalls = 0; }
    std::size_t DrawCalls() const { return _drawCalls; } // submitted since ResetStats
    std::size_t QuadCount() const { return _quads; }     // built since Reset
    std::size_t BlendedCalls() const;                    // of the calls built, those drawn with blending
    void Digest(FrameDigest& digest) const;              // what the built calls would draw (after Flush)
    void Digest(FrameDigest& digest, std::size_t first,
                std::size_t end) const;                            // what calls [first, end) would
    std::size_t QuadsIn(std::size_t first, std::size_t end) const; // quads of calls [first, end)
    // Whether the call's first quad is drawn unblended (opaque) over the whole framebuffer of its pass.
    bool StartsOpaqueOverAll(std::size_t call) const;
    const QuadVertex* Vertices() const { return _vertices.data(); } // the built quads' corners, in order
    // Whether this quad, through `viewProjection` onto a framebuffer of `framebuffer` pixels, puts texel
    // centres of a `width` x `height` picture exactly on pixel centres, one for one, untinted.
    static bool CopiesTexelForPixel(const QuadVertex* corners, const Mat4& viewProjection, Vec2 framebuffer,
                                    int width, int height);

private:
    struct Source { // what a call samples: exactly one of these
        int page = -1;
        std::shared_ptr<Texture> picture; // a texture of its own
        const GlyphAtlas* atlas = nullptr;
        bool operator==(const Source& o) const {
            return page == o.page && picture == o.picture && atlas == o.atlas;
        }
    };
    struct Pass {
        Mat4 viewProjection{1.0f};
        Vec2 framebuffer{1, 1};
        float pixelScale = 1;
    };
    struct Call {
        std::size_t firstVertex = 0, vertexCount = 0;
        std::size_t pass = 0;
        Source source;
        Material material = Material::Normal;
        HoleParams hole;
        bool blended = true;
        bool tinted = true; // a corner is not white at full alpha
    };
    static void AddDrawn(FrameDigest& digest, const Call& call); // what a call draws, but its place
    QuadVertex* Place(Source source, const Vec4& rect, Material material, const HoleParams& hole,
                      bool blended);
    void MapLastQuad(); // into the atlas page: the last quad's coordinates, now that the caller set them

    TextureCache& _textures;
    bool HoleReady();  // builds the hole's program the first time
    bool PlainReady(); // builds the untinted program the first time, once allowed
    static void SetSamplerUniforms(const GlProgram& program);
    unsigned NearestSampler();        // made the first time
    GlProgram _normal, _plain, _hole; // texture times colour, texture alone (untinted calls), spotlight
    int _holeState = 0;               // 0: not built yet, 1: built, -1: cannot be built
    int _plainState = 0;              // 0: not allowed yet, 1: to build, 2: built, -1: cannot be built
    unsigned _nearest = 0;            // a sampler object: nearest, clamped at the edge
    unsigned _vao = 0, _vbo = 0, _ibo = 0;
    // The frame being built. The vertex store only grows (doubling from InitialQuads): the first
    // `_vertexCount` are this frame's, so adding a quad never clears memory that is about to be written
    // anyway once the store is as big as the frames need.
    std::vector<QuadVertex> _vertices;
    std::size_t _vertexCount = 0;
    std::vector<Pass> _passes;
    std::vector<Call> _calls;
    bool _uploaded = false;
    // The call being built.
    std::size_t _openFirstVertex = 0;
    Source _source;
    Material _material = Material::Normal;
    HoleParams _holeParams;
    bool _blended = true;
    // The last quad, until it is mapped: where its picture lies in the page (none: nothing to map).
    std::shared_ptr<Texture> _lastPicture;
    Vec4 _lastRect{0, 0, 1, 1};
    bool _lastMapped = true;
    std::size_t _drawCalls = 0, _quads = 0;
};

// Glyphs of one font rasterised once per (code point, pixel size) into one atlas texture. When the
// atlas is full it starts over empty and its Generation() changes, so cached text is built again.
// Rasterising is CPU work of the frame being built; the glyphs reach the GL texture at Upload().
class GlyphAtlas {
public:
    struct Glyph {
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0; // atlas coordinates, v0 at the top row
        int width = 0, height = 0;            // pixels, padding included
        int left = 0, top = 0;                // from the pen and up from the baseline, padding included
        bool missing = false;                 // the font lacks it: the drawer draws a box
        bool blank = false;                   // nothing to draw (a space)
    };

    // `font` may be null: every character is missing. `size` is the atlas's side in pixels (at most
    // what the GL allows, which the caller has asked).
    explicit GlyphAtlas(std::shared_ptr<TrueTypeFont> font, int size = 2048);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // By value: starting over (when full) forgets every glyph handed out before.
    Glyph Get(char32_t codePoint, int pixelSize);
    Vec2 WhiteUv() const; // a texel of solid white, for boxes and plain quads drawn with the atlas
    bool HasPending() const { return (_clearPending && !_failed) || !_pending.empty(); } // glyphs for Upload
    const std::shared_ptr<TrueTypeFont>& Font() const { return _font; }

    // ---- GL ------------------------------------------------------------------------------------------
    // Makes the texture the first time, then sends what changed since the last call. False only the
    // first time the texture cannot be made (for the caller to report); its text then draws nothing.
    bool Upload(std::string& error);
    unsigned TextureId() const { return _texture; } // 0 before the first Upload
    // How much taller the atlas is than its texture, which holds only the rows its glyphs reach (grown,
    // its content copied, when they reach further): glyph v coordinates are scaled by this when drawn.
    float RowScale() const;

    std::size_t Rasterised() const { return _rasterised; } // glyphs rasterised since creation
    std::uint64_t Generation() const { return _generation; }

private:
    struct Pending { // a rasterised glyph waiting for Upload
        int x, y, w, h;
        std::size_t offset; // into _pendingPixels
    };
    bool Place(int w, int h, int& x, int& y);
    void StartOver();

    std::shared_ptr<TrueTypeFont> _font;
    std::unordered_map<std::uint64_t, Glyph> _glyphs; // (pixel size << 32 | code point)
    unsigned _texture = 0;
    int _rows = 0; // of the atlas, the texture's (from the top)
    int _size = 2048;
    int _shelfX = 0, _shelfY = 0, _shelfHeight = 0;
    std::size_t _rasterised = 0;
    std::uint64_t _generation = 1;
    bool _clearPending = true; // the texture is to be emptied (made, or started over) at Upload
    bool _failed = false;      // the texture could not be made
    std::vector<Pending> _pending;
    std::vector<std::uint8_t> _pendingPixels;
};

// An off-screen framebuffer of one colour buffer, with a depth (and stencil) buffer or without:
//  - with depth, for the part of a frame that needs it when the window was made without one. A window
//    without depth lets a software rasteriser draw flat frames on its fast paths: only a frame with
//    meshes pays for a depth buffer, and one copy of its colour into the window;
//  - without, for a layer of the frame kept from one frame to the next (see GlRenderer::SubmitFrame).
class OffscreenTarget {
public:
    explicit OffscreenTarget(bool depth) : _withDepth(depth) {}
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // Binds the target, made (or remade) at this size first. False if the GL cannot make it (the window's
    // framebuffer is bound then).
    bool Bind(int width, int height);
    // Copies the colour into `framebuffer` (of the same size) and binds that.
    void CopyTo(unsigned framebuffer) const;
    unsigned Framebuffer() const { return _framebuffer; }

private:
    void Release();
    bool _withDepth;
    unsigned _framebuffer = 0, _color = 0, _depth = 0;
    int _width = 0, _height = 0;
    bool _complete = false;
};

} // namespace engine
