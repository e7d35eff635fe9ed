#include "engine/backend/sdl/GlPrimitives.h"

#include "engine/core/Log.h"
#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>

namespace engine {

// ---- programs ----------------------------------------------------------------------------------------

GlProgram::~GlProgram() {
    if (_id)
        glDeleteProgram(_id);
}

namespace {
unsigned Compile(GLenum type, const char* source, std::string& error) {
    unsigned shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    int ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string("shader does not compile: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
} // namespace

bool GlProgram::Build(const char* vertex, const char* fragment, std::string& error) {
    unsigned vs = Compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs)
        return false;
    unsigned fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    _id = glCreateProgram();
    glAttachShader(_id, vs);
    glAttachShader(_id, fs);
    glLinkProgram(_id);
    glDeleteShader(vs);
    glDeleteShader(fs);
    int ok = 0;
    glGetProgramiv(_id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetProgramInfoLog(_id, sizeof log, nullptr, log);
        error = std::string("shader program does not link: ") + log;
        return false;
    }
    return true;
}

void GlProgram::Use() const {
    glUseProgram(_id);
}

int GlProgram::Uniform(const char* name) const {
    auto it = _uniforms.find(name);
    if (it != _uniforms.end())
        return it->second;
    int loc = glGetUniformLocation(_id, name);
    _uniforms.emplace(name, loc);
    return loc;
}

// ---- textures ------------------------------------------------------------------------------------------

TextureCache::~TextureCache() {
    for (auto& [_, e] : _entries)
        glDeleteTextures(1, &e.id);
    if (_white)
        glDeleteTextures(1, &_white);
}

unsigned TextureCache::White() {
    if (!_white) {
        std::uint8_t px[4] = {255, 255, 255, 255};
        glGenTextures(1, &_white);
        glBindTexture(GL_TEXTURE_2D, _white);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    return _white;
}

unsigned TextureCache::Get(const Texture& texture) {
    if (texture.pixels.empty() || texture.width <= 0 || texture.height <= 0)
        return 0;
    Entry& e = _entries[&texture];
    if (e.id && e.version == texture.version)
        return e.id;
    if (!e.id)
        glGenTextures(1, &e.id);
    glBindTexture(GL_TEXTURE_2D, e.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width, texture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture.pixels.data());
    GLint filter = texture.smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    e.version = texture.version;
    ++_uploads;
    return e.id;
}

// ---- quads ---------------------------------------------------------------------------------------------

namespace {

const char* QuadVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = uViewProjection * vec4(aPos, 1.0);
    vUv = aUv;
    vColor = aColor;
})";

const char* QuadFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
})";

// A darkened overlay with a soft circular hole (the tutorial's spotlight).
const char* HoleFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec2 uHoleCenterPx;
uniform float uRadiusPx;
uniform float uSoftnessPx;
out vec4 fragColor;
void main() {
    vec4 base = texture(uTexture, vUv) * vColor;
    float d = distance(gl_FragCoord.xy, uHoleCenterPx);
    float open = 1.0 - smoothstep(uRadiusPx, uRadiusPx + max(uSoftnessPx, 0.001), d);
    fragColor = vec4(base.rgb, base.a * (1.0 - open));
})";

constexpr std::size_t MaxQuads = 8192;

} // namespace

bool QuadBatch::Init(std::string& error) {
    if (!_normal.Build(QuadVertexShader, QuadFragmentShader, error) ||
        !_hole.Build(QuadVertexShader, HoleFragmentShader, error))
        return false;
    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    glGenBuffers(1, &_ibo);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(MaxQuads * 4 * sizeof(QuadVertex)), nullptr,
                 GL_DYNAMIC_DRAW);
    std::vector<std::uint32_t> indices;
    indices.reserve(MaxQuads * 6);
    for (std::uint32_t q = 0; q < MaxQuads; ++q)
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            indices.push_back(q * 4 + i);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(5 * sizeof(float)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glBindVertexArray(0);
    _vertices.reserve(MaxQuads * 4);
    return true;
}

void QuadBatch::Begin(const Mat4& viewProjection, Vec2 framebufferSize) {
    Flush();
    _viewProjection = viewProjection;
    _framebuffer = framebufferSize;
    _drawCalls = 0;
    _quads = 0;
}

void QuadBatch::Add(unsigned texture, const QuadVertex (&corners)[4], Material material,
                    const HoleParams& hole) {
    bool sameHole = material != Material::Hole ||
                    (hole.centerNorm == _holeParams.centerNorm && hole.radiusPx == _holeParams.radiusPx &&
                     hole.softnessPx == _holeParams.softnessPx);
    if (!_vertices.empty() &&
        (texture != _texture || material != _material || !sameHole || _vertices.size() + 4 > MaxQuads * 4))
        Flush();
    _texture = texture;
    _material = material;
    _holeParams = hole;
    _vertices.insert(_vertices.end(), std::begin(corners), std::end(corners));
    ++_quads;
}

void QuadBatch::Flush() {
    if (_vertices.empty())
        return;
    const GlProgram& program = _material == Material::Hole ? _hole : _normal;
    program.Use();
    glUniformMatrix4fv(program.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(_viewProjection));
    glUniform1i(program.Uniform("uTexture"), 0);
    if (_material == Material::Hole) {
        glUniform2f(program.Uniform("uHoleCenterPx"), _holeParams.centerNorm.x * _framebuffer.x,
                    _holeParams.centerNorm.y * _framebuffer.y);
        glUniform1f(program.Uniform("uRadiusPx"), _holeParams.radiusPx);
        glUniform1f(program.Uniform("uSoftnessPx"), _holeParams.softnessPx);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _texture);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(_vertices.size() * sizeof(QuadVertex)),
                    _vertices.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(_vertices.size() / 4 * 6), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    ++_drawCalls;
    _vertices.clear();
}

// ---- glyphs --------------------------------------------------------------------------------------------

std::vector<std::uint32_t> DecodeUtf8(const std::string& text) {
    std::vector<std::uint32_t> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        unsigned char c = s[i];
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + static_cast<std::size_t>(len) > n) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        std::uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = s[i + static_cast<std::size_t>(k)];
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

GlyphAtlas::~GlyphAtlas() {
    for (auto& [_, f] : _fonts)
        TTF_CloseFont(f);
    if (_texture)
        glDeleteTextures(1, &_texture);
    if (TTF_WasInit())
        TTF_Quit();
}

bool GlyphAtlas::Open(const std::string& fontFile, std::string& error) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        error = std::string("the font system cannot start: ") + TTF_GetError();
        return false;
    }
    _file = fontFile;
    glGenTextures(1, &_texture);
    glBindTexture(GL_TEXTURE_2D, _texture);
    std::vector<std::uint8_t> clear(static_cast<std::size_t>(_size) * static_cast<std::size_t>(_size) * 4, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _size, _size, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // A solid white corner, so boxes and plain quads can share the atlas.
    std::uint8_t white[16];
    std::fill(std::begin(white), std::end(white), 255);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, white);
    _shelfX = 4;
    if (!FontFor(32)) {
        error = "the font " + fontFile + " cannot be opened: " + TTF_GetError();
        return false;
    }
    return true;
}

TTF_Font* GlyphAtlas::FontFor(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 4, 256);
    auto it = _fonts.find(pixelSize);
    if (it != _fonts.end())
        return it->second;
    TTF_Font* f = _file.empty() ? nullptr : TTF_OpenFont(_file.c_str(), pixelSize);
    _fonts[pixelSize] = f;
    return f;
}

int GlyphAtlas::LineHeight(int pixelSize) {
    TTF_Font* f = FontFor(pixelSize);
    return f ? TTF_FontLineSkip(f) : pixelSize;
}

int GlyphAtlas::Ascent(int pixelSize) {
    TTF_Font* f = FontFor(pixelSize);
    return f ? TTF_FontAscent(f) : pixelSize * 4 / 5;
}

bool GlyphAtlas::Place(int w, int h, int& x, int& y) {
    if (w > _size || h > _size)
        return false;
    if (_shelfX + w > _size) {
        _shelfX = 0;
        _shelfY += _shelfHeight + 1;
        _shelfHeight = 0;
    }
    if (_shelfY + h > _size)
        return false; // full: the caller draws a box
    x = _shelfX;
    y = _shelfY;
    _shelfX += w + 1;
    _shelfHeight = std::max(_shelfHeight, h);
    return true;
}

const GlyphAtlas::Glyph& GlyphAtlas::Get(std::uint32_t codePoint, int pixelSize) {
    auto key = std::make_pair(codePoint, pixelSize);
    auto it = _glyphs.find(key);
    if (it != _glyphs.end())
        return it->second;
    Glyph g;
    TTF_Font* f = FontFor(pixelSize);
    g.advance = pixelSize / 2;
    if (!f || !TTF_GlyphIsProvided32(f, codePoint)) {
        g.missing = codePoint != ' ' && codePoint != '\n';
        g.advance = codePoint == ' ' ? pixelSize / 3 : pixelSize * 3 / 5;
        g.u0 = g.v0 = 0;
        g.u1 = g.v1 = 1.f / static_cast<float>(_size);
        return _glyphs.emplace(key, g).first->second;
    }
    int minx, maxx, miny, maxy, advance;
    if (TTF_GlyphMetrics32(f, codePoint, &minx, &maxx, &miny, &maxy, &advance) == 0)
        g.advance = advance;
    SDL_Surface* s = TTF_RenderGlyph32_Blended(f, codePoint, SDL_Color{255, 255, 255, 255});
    if (s) {
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(s);
        int x = 0, y = 0;
        if (rgba && Place(rgba->w, rgba->h, x, y)) {
            glBindTexture(GL_TEXTURE_2D, _texture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
            glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, rgba->w, rgba->h, GL_RGBA, GL_UNSIGNED_BYTE,
                            rgba->pixels);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            g.width = rgba->w;
            g.height = rgba->h;
            float inv = 1.f / static_cast<float>(_size);
            g.u0 = static_cast<float>(x) * inv;
            g.v0 = static_cast<float>(y) * inv;
            g.u1 = static_cast<float>(x + rgba->w) * inv;
            g.v1 = static_cast<float>(y + rgba->h) * inv;
            ++_rasterised;
        } else {
            g.missing = true;
        }
        if (rgba)
            SDL_FreeSurface(rgba);
    }
    return _glyphs.emplace(key, g).first->second;
}

} // namespace engine
