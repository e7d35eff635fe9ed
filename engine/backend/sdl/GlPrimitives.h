// OpenGL building blocks of the desktop back-end: shader programs, texture uploads, a batched quad
// drawer and a glyph atlas. Only the SDL back-end includes this header.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Texture;

class GlProgram {
public:
    ~GlProgram();
    bool Build(const char* vertex, const char* fragment, std::string& error);
    void Use() const;
    int Uniform(const char* name) const;
    unsigned Id() const { return _id; }

private:
    unsigned _id = 0;
    mutable std::unordered_map<std::string, int> _uniforms;
};

// GL textures for engine textures, re-uploaded when the texture's version changes.
class TextureCache {
public:
    ~TextureCache();
    unsigned Get(const Texture& texture); // 0 for an empty texture
    unsigned White();                     // a 1x1 white texture
    std::size_t Uploads() const { return _uploads; }

private:
    struct Entry {
        unsigned id = 0;
        std::uint64_t version = 0;
    };
    std::unordered_map<const Texture*, Entry> _entries;
    unsigned _white = 0;
    std::size_t _uploads = 0;
};

struct QuadVertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
};

// The tutorial's spotlight: a darkened quad with a soft circular hole.
struct HoleParams {
    Vec2 centerNorm{0.5f, 0.5f}; // 0..1 of the screen, origin bottom left
    float radiusPx = 0;
    float softnessPx = 0;
};

// Collects textured, tinted quads and draws runs that share a texture and material in one call.
class QuadBatch {
public:
    enum class Material { Normal, Hole };

    bool Init(std::string& error);
    void Begin(const Mat4& viewProjection, Vec2 framebufferSize);
    void Add(unsigned texture, const QuadVertex (&corners)[4], Material material = Material::Normal,
             const HoleParams& hole = HoleParams());
    void Flush();
    std::size_t DrawCalls() const { return _drawCalls; }
    std::size_t QuadCount() const { return _quads; }

private:
    GlProgram _normal, _hole;
    unsigned _vao = 0, _vbo = 0, _ibo = 0;
    std::vector<QuadVertex> _vertices;
    unsigned _texture = 0;
    Material _material = Material::Normal;
    HoleParams _holeParams;
    Mat4 _viewProjection{1.0f};
    Vec2 _framebuffer{1, 1};
    std::size_t _drawCalls = 0, _quads = 0;
};

// Glyphs rasterised once per (code point, pixel size) into one atlas texture.
class GlyphAtlas {
public:
    struct Glyph {
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0; // atlas coordinates
        int width = 0, height = 0;            // pixels
        int advance = 0;
        bool missing = false; // the font lacks it: drawn as a box
    };
    ~GlyphAtlas();
    bool Open(const std::string& fontFile, std::string& error);
    const Glyph& Get(std::uint32_t codePoint, int pixelSize);
    int LineHeight(int pixelSize);
    int Ascent(int pixelSize);
    unsigned TextureId() const { return _texture; }
    std::size_t Rasterised() const { return _rasterised; }

private:
    TTF_Font* FontFor(int pixelSize);
    bool Place(int w, int h, int& x, int& y);
    std::string _file;
    std::map<int, TTF_Font*> _fonts;
    std::map<std::pair<std::uint32_t, int>, Glyph> _glyphs;
    unsigned _texture = 0;
    int _size = 2048;
    int _shelfX = 0, _shelfY = 0, _shelfHeight = 0;
    std::size_t _rasterised = 0;
};

std::vector<std::uint32_t> DecodeUtf8(const std::string& text); // invalid bytes become U+FFFD

} // namespace engine
