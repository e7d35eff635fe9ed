#include "engine/backend/sdl/GlPrimitives.h"

#include "engine/backend/sdl/TrueTypeFont.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"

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
        char log[1024] = {};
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
    if (_id)
        glDeleteProgram(_id);
    _uniforms.clear();
    _id = glCreateProgram();
    glAttachShader(_id, vs);
    glAttachShader(_id, fs);
    glLinkProgram(_id);
    glDeleteShader(vs);
    glDeleteShader(fs);
    int ok = 0;
    glGetProgramiv(_id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(_id, sizeof log, nullptr, log);
        error = std::string("shader program does not link: ") + log;
        glDeleteProgram(_id);
        _id = 0;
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
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    return _white;
}

unsigned TextureCache::Get(const std::shared_ptr<Texture>& texture) {
    if (!texture)
        return White();
    const Texture& t = *texture;
    auto it = _entries.find(&t);
    // A live weak reference at this address can only be this very texture.
    if (it != _entries.end() && !it->second.texture.expired() && it->second.version == t.version &&
        it->second.smooth == t.smooth)
        return it->second.id;

    const std::size_t needed =
        static_cast<std::size_t>(std::max(t.width, 0)) * static_cast<std::size_t>(std::max(t.height, 0)) * 4;
    if (t.width <= 0 || t.height <= 0 || t.pixels.size() < needed)
        return White(); // nothing (or not enough) to upload; never read past the pixels
    Entry& e = it != _entries.end() ? it->second : _entries[&t];
    if (e.texture.expired() || !e.id) {
        if (e.id)
            glDeleteTextures(1, &e.id); // a texture that died left its GL texture to this address
        glGenTextures(1, &e.id);
        e.texture = texture;
    }
    // Premultiplied, so filtering at transparent edges blends towards transparent, not black.
    _scratch.resize(needed);
    const std::uint8_t* src = t.pixels.data();
    std::uint8_t* dst = _scratch.data();
    for (std::size_t i = 0; i < needed; i += 4) {
        unsigned a = src[i + 3];
        dst[i] = static_cast<std::uint8_t>((src[i] * a + 127) / 255);
        dst[i + 1] = static_cast<std::uint8_t>((src[i + 1] * a + 127) / 255);
        dst[i + 2] = static_cast<std::uint8_t>((src[i + 2] * a + 127) / 255);
        dst[i + 3] = static_cast<std::uint8_t>(a);
    }
    glBindTexture(GL_TEXTURE_2D, e.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 _scratch.data());
    GLint filter = t.smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    e.version = t.version;
    e.smooth = t.smooth;
    ++_uploads;
    if (_scratch.capacity() > (8u << 20))
        std::vector<std::uint8_t>().swap(_scratch); // do not keep a full-screen picture's worth around
    return e.id;
}

void TextureCache::Collect() {
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (it->second.texture.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- quads ---------------------------------------------------------------------------------------------

namespace {

const char* QuadVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aSlot;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
flat out int vSlot;
void main() {
    gl_Position = uViewProjection * vec4(aPos, 1.0);
    vUv = aUv;
    vColor = vec4(aColor.rgb * aColor.a, aColor.a);
    vSlot = int(aSlot + 0.5);
})";

// GLSL 3.30 indexes sampler arrays only with constants, so the texture is picked by a switch.
std::string SamplerFunction(int textures) {
    std::string f = "uniform sampler2D uTextures[" + std::to_string(textures) +
                    "];\n"
                    "vec4 Sample(int slot, vec2 uv) {\n    switch (slot) {\n";
    for (int i = 1; i < textures; ++i)
        f +=
            "    case " + std::to_string(i) + ": return texture(uTextures[" + std::to_string(i) + "], uv);\n";
    f += "    default: return texture(uTextures[0], uv);\n    }\n}\n";
    return f;
}

const char* QuadFragmentBody = R"(
in vec2 vUv;
in vec4 vColor;
flat in int vSlot;
out vec4 fragColor;
void main() {
    fragColor = Sample(vSlot, vUv) * vColor;
})";

// A darkened overlay with a soft circular hole (the tutorial's spotlight).
const char* HoleFragmentBody = R"(
in vec2 vUv;
in vec4 vColor;
flat in int vSlot;
uniform vec2 uHoleCenterPx;
uniform float uRadiusPx;
uniform float uSoftnessPx;
out vec4 fragColor;
void main() {
    vec4 base = Sample(vSlot, vUv) * vColor;
    float d = distance(gl_FragCoord.xy, uHoleCenterPx);
    float open = 1.0 - smoothstep(uRadiusPx, uRadiusPx + max(uSoftnessPx, 0.001), d);
    fragColor = base * (1.0 - open);
})";

} // namespace

QuadBatch::~QuadBatch() {
    if (_ibo)
        glDeleteBuffers(1, &_ibo);
    if (_vbo)
        glDeleteBuffers(1, &_vbo);
    if (_vao)
        glDeleteVertexArrays(1, &_vao);
}

bool QuadBatch::Init(std::string& error) {
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    _textureLimit = std::clamp(static_cast<int>(units), 1, MaxTextures);
    const std::string header = "#version 330 core\n" + SamplerFunction(_textureLimit);
    const std::string normal = header + QuadFragmentBody, hole = header + HoleFragmentBody;
    if (!_normal.Build(QuadVertexShader, normal.c_str(), error) ||
        !_hole.Build(QuadVertexShader, hole.c_str(), error))
        return false;
    std::vector<GLint> units0(static_cast<std::size_t>(_textureLimit));
    for (int i = 0; i < _textureLimit; ++i)
        units0[static_cast<std::size_t>(i)] = i;
    for (const GlProgram* p : {&_normal, &_hole}) {
        p->Use();
        glUniform1iv(p->Uniform("uTextures"), _textureLimit, units0.data());
    }
    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    glGenBuffers(1, &_ibo);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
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
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(9 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glEnableVertexAttribArray(3);
    glBindVertexArray(0);
    _vertices.resize(MaxQuads * 4);
    Reset();
    return true;
}

void QuadBatch::Reset() {
    _vertexCount = 0;
    _quads = 0;
    _passes.clear();
    _calls.clear();
    _callSources.clear();
    _uploaded = false;
    _openFirstVertex = 0;
    for (int i = 0; i < _openCount; ++i)
        _open[i] = Source();
    _openCount = 0;
    _lastKey = nullptr;
    _lastSlot = -1;
    _passes.push_back(Pass());
}

void QuadBatch::Begin(const Mat4& viewProjection, Vec2 screenPixels, float pixelScale) {
    Flush();
    _passes.push_back({viewProjection, screenPixels, pixelScale});
}

int QuadBatch::SlotFor(const void* key, const std::shared_ptr<Texture>* picture, const GlyphAtlas* atlas) {
    if (_lastSlot >= 0 && key == _lastKey)
        return _lastSlot;
    int slot = -1;
    for (int i = 0; i < _openCount; ++i)
        if (_open[i].key == key) {
            slot = i;
            break;
        }
    if (slot < 0) {
        if (_openCount == _textureLimit)
            Flush();
        slot = _openCount++;
        _open[slot].key = key;
        _open[slot].picture = picture ? *picture : nullptr;
        _open[slot].atlas = atlas;
    }
    _lastKey = key;
    _lastSlot = slot;
    return slot;
}

QuadVertex* QuadBatch::Place(const void* key, const std::shared_ptr<Texture>* picture,
                             const GlyphAtlas* atlas, Material material, const HoleParams& hole) {
    if (_passes.empty())
        Reset();
    const std::size_t open = _vertexCount - _openFirstVertex;
    if (open > 0 && (material != _material || (material == Material::Hole && !(hole == _holeParams)) ||
                     open + 4 > MaxQuads * 4))
        Flush();
    _material = material;
    if (material == Material::Hole)
        _holeParams = hole;
    const float slot = static_cast<float>(SlotFor(key, picture, atlas));
    const std::size_t at = _vertexCount;
    if (at + 4 > _vertices.size())
        _vertices.resize(std::max<std::size_t>(_vertices.size() * 2, MaxQuads * 4));
    _vertexCount += 4;
    QuadVertex* corners = &_vertices[at];
    for (int i = 0; i < 4; ++i)
        corners[i].slot = slot;
    ++_quads;
    return corners;
}

QuadVertex* QuadBatch::Add(const std::shared_ptr<Texture>& picture, Material material,
                           const HoleParams& hole) {
    return Place(picture.get(), &picture, nullptr, material, hole);
}

QuadVertex* QuadBatch::Add(const GlyphAtlas& atlas) {
    return Place(&atlas, nullptr, &atlas, Material::Normal, HoleParams());
}

void QuadBatch::Add(const std::shared_ptr<Texture>& picture, const QuadVertex (&corners)[4],
                    Material material, const HoleParams& hole) {
    QuadVertex* out = Add(picture, material, hole);
    for (int i = 0; i < 4; ++i) {
        const float slot = out[i].slot;
        out[i] = corners[i];
        out[i].slot = slot;
    }
}

void QuadBatch::Flush() {
    if (_passes.empty())
        Reset();
    if (_vertexCount > _openFirstVertex) {
        Call call;
        call.firstVertex = _openFirstVertex;
        call.vertexCount = _vertexCount - _openFirstVertex;
        call.firstSource = _callSources.size();
        call.sourceCount = static_cast<std::size_t>(_openCount);
        call.pass = _passes.size() - 1;
        call.material = _material;
        call.hole = _holeParams;
        for (int i = 0; i < _openCount; ++i)
            _callSources.push_back(std::move(_open[i]));
        _calls.push_back(call);
    }
    for (int i = 0; i < _openCount; ++i)
        _open[i] = Source();
    _openCount = 0;
    _openFirstVertex = _vertexCount;
    _lastKey = nullptr;
    _lastSlot = -1;
}

void QuadBatch::Submit(std::size_t first, std::size_t end, TextureCache& textures) {
    end = std::min(end, _calls.size());
    if (first >= end)
        return;
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    if (!_uploaded) {
        // One fresh store a frame, of just the size needed, so the driver never waits for the last
        // frame's draws to finish with the old one; each call then draws its range of it.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertexCount * sizeof(QuadVertex)),
                     _vertices.data(), GL_STREAM_DRAW);
        _uploaded = true;
    }
    const GlProgram* current = nullptr;
    std::size_t currentPass = SIZE_MAX;
    for (std::size_t c = first; c < end; ++c) {
        const Call& call = _calls[c];
        const Pass& pass = _passes[call.pass];
        const GlProgram& program = call.material == Material::Hole ? _hole : _normal;
        if (&program != current || call.pass != currentPass) {
            program.Use();
            glUniformMatrix4fv(program.Uniform("uViewProjection"), 1, GL_FALSE,
                               glm::value_ptr(pass.viewProjection));
            current = &program;
            currentPass = call.pass;
        }
        if (call.material == Material::Hole) {
            glUniform2f(program.Uniform("uHoleCenterPx"), call.hole.centerNorm.x * pass.framebuffer.x,
                        call.hole.centerNorm.y * pass.framebuffer.y);
            glUniform1f(program.Uniform("uRadiusPx"), call.hole.radiusPx * pass.pixelScale);
            glUniform1f(program.Uniform("uSoftnessPx"), call.hole.softnessPx * pass.pixelScale);
        }
        for (std::size_t i = 0; i < call.sourceCount; ++i) {
            const Source& source = _callSources[call.firstSource + i];
            unsigned id = source.atlas ? source.atlas->TextureId() : textures.Get(source.picture);
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
            glBindTexture(GL_TEXTURE_2D, id);
        }
        glActiveTexture(GL_TEXTURE0);
        glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(call.vertexCount / 4 * 6),
                                 GL_UNSIGNED_INT, nullptr, static_cast<GLint>(call.firstVertex));
        ++_drawCalls;
    }
    glBindVertexArray(0);
}

// ---- glyphs --------------------------------------------------------------------------------------------

namespace {
constexpr int WhiteBlock = 2; // the atlas's solid white corner, in pixels
constexpr int Padding = 1;    // clear pixels around each glyph, so filtering never reaches a neighbour
} // namespace

GlyphAtlas::GlyphAtlas(std::shared_ptr<TrueTypeFont> font, int size)
    : _font(std::move(font)), _size(std::max(size, 64)) {
    StartOver();
}

GlyphAtlas::~GlyphAtlas() {
    if (_texture)
        glDeleteTextures(1, &_texture);
}

bool GlyphAtlas::Upload(std::string& error) {
    if (!_texture && !_failed) {
        glGenTextures(1, &_texture);
        if (!_texture) {
            _failed = true;
            _pending.clear();
            _pendingPixels.clear();
            error = "the glyph atlas texture cannot be made";
            return false;
        }
        glBindTexture(GL_TEXTURE_2D, _texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        _clearPending = true;
    }
    if (_failed) {
        _pending.clear(); // nowhere to send them
        _pendingPixels.clear();
        return true;
    }
    if (!_clearPending && _pending.empty())
        return true;
    glBindTexture(GL_TEXTURE_2D, _texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (_clearPending) {
        std::vector<std::uint8_t> clear(static_cast<std::size_t>(_size) * static_cast<std::size_t>(_size) * 4,
                                        0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _size, _size, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear.data());
        std::uint8_t white[WhiteBlock * WhiteBlock * 4];
        std::fill(std::begin(white), std::end(white), 255);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, WhiteBlock, WhiteBlock, GL_RGBA, GL_UNSIGNED_BYTE, white);
        _clearPending = false;
    }
    for (const Pending& p : _pending)
        glTexSubImage2D(GL_TEXTURE_2D, 0, p.x, p.y, p.w, p.h, GL_RGBA, GL_UNSIGNED_BYTE,
                        _pendingPixels.data() + p.offset);
    _pending.clear();
    _pendingPixels.clear();
    return true;
}

void GlyphAtlas::StartOver() {
    // Emptied at the next Upload; glyphs waiting for it are gone with the rest.
    _clearPending = true;
    _pending.clear();
    _pendingPixels.clear();
    _glyphs.clear();
    _shelfX = WhiteBlock + Padding;
    _shelfY = 0;
    _shelfHeight = WhiteBlock;
    ++_generation;
}

Vec2 GlyphAtlas::WhiteUv() const {
    // The centre of the white block: every filtered sample there is white.
    float at = static_cast<float>(WhiteBlock) * 0.5f / static_cast<float>(_size);
    return {at, at};
}

bool GlyphAtlas::Place(int w, int h, int& x, int& y) {
    if (w > _size || h > _size)
        return false;
    if (_shelfX + w > _size) {
        _shelfX = 0;
        _shelfY += _shelfHeight;
        _shelfHeight = 0;
    }
    if (_shelfY + h > _size)
        return false;
    x = _shelfX;
    y = _shelfY;
    _shelfX += w;
    _shelfHeight = std::max(_shelfHeight, h);
    return true;
}

GlyphAtlas::Glyph GlyphAtlas::Get(char32_t codePoint, int pixelSize) {
    pixelSize = std::clamp(pixelSize, TrueTypeFont::MinPixelSize, TrueTypeFont::MaxPixelSize);
    const std::uint64_t key =
        (static_cast<std::uint64_t>(pixelSize) << 32) | static_cast<std::uint64_t>(codePoint);
    if (auto it = _glyphs.find(key); it != _glyphs.end())
        return it->second;

    Glyph g;
    TrueTypeFont::Bitmap bitmap;
    if (!_font || !_font->Rasterise(codePoint, pixelSize, bitmap)) {
        g.missing = true;
        return _glyphs.emplace(key, g).first->second;
    }
    if (bitmap.width == 0 || bitmap.height == 0) {
        g.blank = true;
        return _glyphs.emplace(key, g).first->second;
    }
    const int w = bitmap.width + 2 * Padding, h = bitmap.height + 2 * Padding;
    int x = 0, y = 0;
    if (!Place(w, h, x, y)) {
        if (w > _size || h > _size) {
            g.missing = true; // can never fit; a box says something is there
            return _glyphs.emplace(key, g).first->second;
        }
        // Full: start over. Text drawn from the old contents notices the new generation.
        Log::Info("The glyph atlas is full; it starts over.");
        StartOver();
        if (!Place(w, h, x, y)) {
            g.missing = true;
            return _glyphs.emplace(key, g).first->second;
        }
    }
    // White, premultiplied: every channel is the coverage.
    const std::size_t offset = _pendingPixels.size();
    _pendingPixels.resize(offset + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    std::uint8_t* pixels = _pendingPixels.data() + offset;
    for (int row = 0; row < bitmap.height; ++row)
        for (int col = 0; col < bitmap.width; ++col) {
            std::uint8_t a =
                bitmap.alpha[static_cast<std::size_t>(row) * static_cast<std::size_t>(bitmap.width) +
                             static_cast<std::size_t>(col)];
            std::size_t at = (static_cast<std::size_t>(row + Padding) * static_cast<std::size_t>(w) +
                              static_cast<std::size_t>(col + Padding)) *
                             4;
            std::fill_n(&pixels[at], 4, a);
        }
    _pending.push_back({x, y, w, h, offset});
    const float inv = 1.f / static_cast<float>(_size);
    g.width = w;
    g.height = h;
    g.left = bitmap.left - Padding;
    g.top = bitmap.top + Padding;
    g.u0 = static_cast<float>(x) * inv;
    g.v0 = static_cast<float>(y) * inv;
    g.u1 = static_cast<float>(x + w) * inv;
    g.v1 = static_cast<float>(y + h) * inv;
    ++_rasterised;
    return _glyphs.emplace(key, g).first->second;
}

} // namespace engine
