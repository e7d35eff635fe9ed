// OpenGL building blocks of the desktop back-end: shader programs, texture uploads, a batched quad
// drawer and a glyph atlas. Only the SDL back-end includes this header.
//
// Colours travel premultiplied by alpha from upload to blending (pictures are premultiplied when they
// are uploaded), so linear filtering never darkens the edge of a transparent picture.
#pragma once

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

// GL textures for engine textures, uploaded on first use and again when the texture's `version` (or
// its filtering) changes. Entries follow their texture's life: a texture that is gone frees its GL
// texture at the next Collect(), and a new texture at a recycled address is never mistaken for it.
class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The GL texture to draw `texture` with: White() for null and for an empty or malformed texture.
    unsigned Get(const std::shared_ptr<Texture>& texture);
    unsigned White(); // a 1x1 white texture
    void Collect();   // frees the GL textures of engine textures that no longer exist

    std::size_t Uploads() const { return _uploads; } // since creation
    std::size_t Size() const { return _entries.size(); }

private:
    struct Entry {
        std::weak_ptr<const Texture> texture;
        unsigned id = 0;
        std::uint64_t version = 0;
        bool smooth = true;
    };
    std::unordered_map<const Texture*, Entry> _entries;
    unsigned _white = 0;
    std::size_t _uploads = 0;
    std::vector<std::uint8_t> _scratch;
};

struct QuadVertex {
    float x, y, z;
    float u, v; // (0, 0) is the texture's first (top) row
    float r, g, b, a;
    float slot = 0; // set by QuadBatch: which of the draw call's textures to sample
};

// The tutorial's spotlight: a darkened quad with a soft circular hole.
struct HoleParams {
    Vec2 centerNorm{0.5f, 0.5f}; // 0..1 of the screen, origin bottom left
    float radiusPx = 0;          // screen (logical) pixels
    float softnessPx = 0;
    friend bool operator==(const HoleParams&, const HoleParams&) = default;
};

// Collects textured, tinted quads and draws them in as few calls as it can: one call takes quads of up to
// MaxTextures different textures (each vertex names its texture unit), so sprites of many pictures in
// an interleaved drawing order still go out together. A new material, or a texture past the limit, starts
// the next call; the order of the quads is always kept.
class QuadBatch {
public:
    enum class Material { Normal, Hole };
    static constexpr std::size_t MaxQuads = 8192; // per draw call
    static constexpr int MaxTextures = 32;        // per draw call, fewer when the GL has fewer units

    QuadBatch() = default;
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    bool Init(std::string& error);
    // Starts a pass: flushes what is pending, then draws with this projection. `screenPixels` is the
    // framebuffer's size in pixels and `pixelScale` framebuffer pixels per logical screen pixel, so the
    // hole keeps its place and size when the window is scaled.
    void Begin(const Mat4& viewProjection, Vec2 screenPixels, float pixelScale = 1);
    // Corners in order around the quad (either winding); their `slot` is filled in here.
    void Add(unsigned texture, const QuadVertex (&corners)[4], Material material = Material::Normal,
             const HoleParams& hole = HoleParams());
    void Flush();

    // ---- counters (since ResetStats) ---------------------------------------------------------------
    void ResetStats() { _drawCalls = _quads = 0; }
    std::size_t DrawCalls() const { return _drawCalls; }
    std::size_t QuadCount() const { return _quads; }

private:
    GlProgram _normal, _hole;
    unsigned _vao = 0, _vbo = 0, _ibo = 0;
    std::vector<QuadVertex> _vertices;
    unsigned _textures[MaxTextures] = {};
    int _textureCount = 0, _textureLimit = 1;
    Material _material = Material::Normal;
    HoleParams _holeParams;
    Mat4 _viewProjection{1.0f};
    Vec2 _framebuffer{1, 1};
    float _pixelScale = 1;
    std::size_t _drawCalls = 0, _quads = 0;
};

// Glyphs of one font rasterised once per (code point, pixel size) into one atlas texture. When the
// atlas is full it starts over empty and its Generation() changes, so cached text is built again.
class GlyphAtlas {
public:
    struct Glyph {
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0; // atlas coordinates, v0 at the top row
        int width = 0, height = 0;            // pixels, padding included
        int left = 0, top = 0;                // from the pen and up from the baseline, padding included
        bool missing = false;                 // the font lacks it: the drawer draws a box
        bool blank = false;                   // nothing to draw (a space)
    };

    // `font` may be null: every character is missing. `size` is the atlas's side in pixels.
    explicit GlyphAtlas(std::shared_ptr<TrueTypeFont> font, int size = 2048);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    bool Init(std::string& error); // makes the texture (needs the GL context)
    // By value: starting over (when full) forgets every glyph handed out before.
    Glyph Get(char32_t codePoint, int pixelSize);
    unsigned TextureId() const { return _texture; }
    Vec2 WhiteUv() const; // a texel of solid white, for boxes and plain quads drawn with the atlas
    const std::shared_ptr<TrueTypeFont>& Font() const { return _font; }

    std::size_t Rasterised() const { return _rasterised; } // glyphs rasterised since creation
    std::uint64_t Generation() const { return _generation; }

private:
    bool Place(int w, int h, int& x, int& y);
    void StartOver();

    std::shared_ptr<TrueTypeFont> _font;
    std::unordered_map<std::uint64_t, Glyph> _glyphs; // (pixel size << 32 | code point)
    unsigned _texture = 0;
    int _size = 2048;
    int _shelfX = 0, _shelfY = 0, _shelfHeight = 0;
    std::size_t _rasterised = 0;
    std::uint64_t _generation = 1;
    std::vector<std::uint8_t> _scratch;
};

} // namespace engine
