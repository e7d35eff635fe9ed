/*
 * Holds the GL building blocks for drawing quads: programs, a frame digest, a quad batch, a glyph
 * atlas and an off-screen target. QuadBatch records first and draws later: Reset starts a frame,
 * Begin starts a pass, Add hands out four corners to fill in, Flush closes the open quads into a
 * call, and Submit draws a range of calls. Recorded calls can be hashed through FrameDigest and
 * compared without touching GL. GlyphAtlas likewise packs glyphs in memory and sends them in
 * Upload, which must come before the quads using them are submitted.
 */
#include "engine/backend/sdl/GlPrimitives.h"

#include "engine/backend/sdl/TrueTypeFont.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace engine {

// ---- programs ----------------------------------------------------------------------------------------

GlProgram::~GlProgram() {
    if (_id)
        glDeleteProgram(_id);
}

namespace {
// Returns the shader name, or 0 with the compiler's log in error. The log is cut to fit the
// 1024-byte buffer.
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

// Both shaders are compiled before the present program is touched, so a compile error leaves the
// old program usable. A link error comes after it was deleted and leaves no program at all.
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
    // Locations belong to the program just deleted; the new one may number its uniforms
    // differently.
    _uniforms.clear();
    _id = glCreateProgram();
    glAttachShader(_id, vs);
    glAttachShader(_id, fs);
    glLinkProgram(_id);
    // An attached shader is only marked for deletion and goes away together with the program.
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
    // A name the program does not have gives -1, which is cached as well. GL ignores values set at
    // -1, so callers can set a uniform that one of several variants lacks.
    int loc = glGetUniformLocation(_id, name);
    _uniforms.emplace(name, loc);
    return loc;
}

// ---- frame digests ----------------------------------------------------------------------------------

void FrameDigest::Add(const void* data, std::size_t bytes) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    // A multiplication carries changes only towards higher bits; the shift then folds the upper
    // half back into the lower one. As each step starts from the last result, the order of the
    // words counts.
    auto mix = [this](std::uint64_t word) {
        _h ^= word;
        _h *= 0xFF51AFD7ED558CCDull;
        _h ^= _h >> 32;
    };
    // Takes eight bytes at a time: 20 bytes make two words and leave a tail of 4. memcpy is used
    // because the data need not be aligned for a 64-bit read.
    for (; bytes >= 8; bytes -= 8, p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        mix(word);
    }
    std::uint64_t tail = bytes; // the length too, so trailing zero bytes still count
    if (bytes > 0)              // (an empty store may have no memory at all)
        std::memcpy(&tail, p, bytes);
    // At most seven bytes are left here, so on a little-endian machine the top byte of the tail is
    // free to take their number.
    mix(tail ^ (static_cast<std::uint64_t>(bytes) << 56));
}

// ---- quads ---------------------------------------------------------------------------------------------

namespace {

// One texture per call and nothing but a texture read times the colour: the same few instructions for
// every pixel, which a software rasteriser runs on its fastest path.
const char* QuadVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform float uRowScale; // an atlas's texture may hold only its top rows (TextureCache, GlyphAtlas)
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = uViewProjection * vec4(aPos, 1.0);
    vUv = vec2(aUv.x, aUv.y * uRowScale);
    vColor = vec4(aColor.rgb * aColor.a, aColor.a);
})";

// The colour arrives already multiplied by its alpha, so the product is premultiplied whenever the
// texture is.
const char* QuadFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
})";

// Untinted quads (white at full alpha on every corner, most pictures): the texture read alone, the same
// colours as times white, without a colour to interpolate for every pixel.
const char* QuadPlainFragmentShader = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv);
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
    fragColor = base * (1.0 - open);
})";

} // namespace

QuadBatch::~QuadBatch() {
    if (_nearest)
        glDeleteSamplers(1, &_nearest);
    if (_ibo)
        glDeleteBuffers(1, &_ibo);
    if (_vbo)
        glDeleteBuffers(1, &_vbo);
    if (_vao)
        glDeleteVertexArrays(1, &_vao);
}

bool QuadBatch::HoleReady() {
    // 0 means not tried, 1 built and -1 failed. Keeping the failure means the shader is compiled,
    // and the error logged, only once.
    if (_holeState == 0) {
        std::string error;
        _holeState = _hole.Build(QuadVertexShader, HoleFragmentShader, error) ? 1 : -1;
        if (_holeState < 0)
            Log::Error("The hole shader cannot be built on this GL (" + error +
                       "); holes draw as plain quads.");
        else {
            _hole.Use();
            glUniform1i(_hole.Uniform("uTexture"), 0);
            glUniform1f(_hole.Uniform("uRowScale"), 1.f);
        }
    }
    return _holeState > 0;
}

// A sampler object bound to a unit overrides the filter settings of the texture there, so a
// picture can be read nearest for one call while its own settings stay as they are.
unsigned QuadBatch::NearestSampler() {
    if (!_nearest) {
        glGenSamplers(1, &_nearest);
        glSamplerParameteri(_nearest, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glSamplerParameteri(_nearest, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glSamplerParameteri(_nearest, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(_nearest, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return _nearest;
}

// Tells whether a quad shows its whole picture untinted, unrotated and at exactly its own size on
// whole pixels. A 64 x 32 picture with corners at (10, 20) and (74, 52) qualifies; moved by half a
// pixel or drawn 65 wide, it does not.
bool QuadBatch::CopiesTexelForPixel(const QuadVertex* v, const Mat4& viewProjection, Vec2 framebuffer,
                                    int width, int height) {
    if (width <= 0 || height <= 0)
        return false;
    constexpr float Near = 1e-3f; // of a pixel, or of a texel
    Vec2 at[4];                   // the corners in framebuffer pixels
    for (int i = 0; i < 4; ++i) {
        const QuadVertex& c = v[i];
        if (c.r < 1 || c.g < 1 || c.b < 1 || c.a < 1)
            return false;
        const glm::vec4 clip = viewProjection * glm::vec4(c.x, c.y, c.z, 1.f);
        // The division by w below would blow up for a corner in the plane of the eye.
        if (std::abs(clip.w) < 1e-6f)
            return false;
        // Clip coordinates of -1..1 become pixels: on a framebuffer 800 wide, -1 gives 0, 0 gives
        // 400 and 1 gives 800.
        at[i] = {(clip.x / clip.w * 0.5f + 0.5f) * framebuffer.x,
                 (clip.y / clip.w * 0.5f + 0.5f) * framebuffer.y};
        // On whole pixels, at a picture's corner.
        if (std::abs(at[i].x - std::round(at[i].x)) > Near ||
            std::abs(at[i].y - std::round(at[i].y)) > Near ||
            std::min(std::abs(c.u), std::abs(c.u - 1)) > Near / static_cast<float>(width) ||
            std::min(std::abs(c.v), std::abs(c.v - 1)) > Near / static_cast<float>(height))
            return false;
    }
    float minX = at[0].x, maxX = at[0].x, minY = at[0].y, maxY = at[0].y;
    for (const Vec2& p : at) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    if (std::abs(maxX - minX - static_cast<float>(width)) > Near ||
        std::abs(maxY - minY - static_cast<float>(height)) > Near)
        return false;
    // Unrotated: u follows x alone and v follows y alone (mirrored or not), so each corner of the
    // rectangle carries its own corner of the picture.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // A square picture turned by a quarter passes the size check above. Two of its corners
            // that share an x then differ in u, and that is what rejects it here.
            const bool sameX = std::abs(at[i].x - at[j].x) < Near;
            const bool sameY = std::abs(at[i].y - at[j].y) < Near;
            if (sameX != (std::abs(v[i].u - v[j].u) < 0.5f) || sameY != (std::abs(v[i].v - v[j].v) < 0.5f))
                return false;
        }
    return true;
}

// The values stay with the program, so the texture unit is set once for good, while Submit changes
// the row scale as needed. The program is left bound.
void QuadBatch::SetSamplerUniforms(const GlProgram& program) {
    program.Use();
    glUniform1i(program.Uniform("uTexture"), 0);
    glUniform1f(program.Uniform("uRowScale"), 1.f);
}

void QuadBatch::AllowPlainProgram() {
    // _plainState runs from 0 (not allowed yet) to 1 (allowed, not built) and then to 2 (built) or
    // -1 (failed). Only the first step is taken here, so repeated calls neither rebuild the
    // program nor retry a failure.
    if (_plainState == 0)
        _plainState = 1;
}

bool QuadBatch::PlainReady() {
    if (_plainState == 1) {
        std::string error;
        _plainState = _plain.Build(QuadVertexShader, QuadPlainFragmentShader, error) ? 2 : -1;
        if (_plainState == 2)
            SetSamplerUniforms(_plain);
    }
    // While this is false Submit uses the normal program, which gives the same colours for white
    // quads, so only speed depends on the answer.
    return _plainState == 2;
}

bool QuadBatch::Init(std::string& error) {
    // The plain program is built here, the untinted one once the first frame is out (a first frame sooner
    // on screen: each program is compiled again for the driver's states it meets), the hole's with the first
    // quad that needs it (most screens have none); both are kept for the renderer's life.
    if (!_normal.Build(QuadVertexShader, QuadFragmentShader, error))
        return false;
    SetSamplerUniforms(_normal);
    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    glGenBuffers(1, &_ibo);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    std::vector<std::uint32_t> indices;
    indices.reserve(MaxQuads * 6);
    // Two triangles per quad: quad 1 gets 4, 5, 6 and 4, 6, 7. The four corners must therefore be
    // given in order around the quad. The list is never rewritten; each draw shifts it to its own
    // vertices with a base vertex.
    for (std::uint32_t q = 0; q < MaxQuads; ++q)
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            indices.push_back(q * 4 + i);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(offsetof(QuadVertex, u)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(offsetof(QuadVertex, r)));
    for (GLuint i = 0; i < 3; ++i)
        glEnableVertexAttribArray(i);
    glBindVertexArray(0);
    return true;
}

// Sets the vertex count to zero but keeps the vertex memory for the next frame. A default pass
// goes in at once, so that quads added before any Begin still have a pass to refer to.
void QuadBatch::Reset() {
    _vertexCount = 0;
    _quads = 0;
    _passes.clear();
    _calls.clear();
    _uploaded = false;
    _openFirstVertex = 0;
    _source = Source();
    _lastPicture.reset();
    _lastMapped = true;
    _passes.push_back(Pass());
}

void QuadBatch::Begin(const Mat4& viewProjection, Vec2 screenPixels, float pixelScale) {
    // Closes the open quads before the new pass is appended, because Flush gives a call the last
    // pass in the list.
    Flush();
    _passes.push_back({viewProjection, screenPixels, pixelScale});
}

// Reserves four corners for the caller to fill in and returns a pointer to them. The pointer holds
// only until the next quad is placed, since the vector may move when it grows. The previous quad
// is finished here, not when it was placed, because only now are its corners known to be written.
QuadVertex* QuadBatch::Place(Source source, const Vec4& rect, Material material, const HoleParams& hole,
                             bool blended) {
    if (_passes.empty())
        Reset();
    // Must come before the comparison below, as it can change _source.
    MapLastQuad();
    const std::size_t open = _vertexCount - _openFirstVertex;
    // Quads share a call while source, material, blending and hole are the same. The size limit
    // comes from the index buffer, which covers MaxQuads quads and no more.
    if (open > 0 && (!(source == _source) || material != _material || blended != _blended ||
                     (material == Material::Hole && !(hole == _holeParams)) || open + 4 > MaxQuads * 4))
        Flush();
    _source = std::move(source);
    _material = material;
    _blended = blended;
    if (material == Material::Hole)
        _holeParams = hole;
    const std::size_t at = _vertexCount;
    // Doubles, so the cost of copying stays small over many quads; the minimum covers the first
    // use, when the size is zero.
    if (at + 4 > _vertices.size())
        _vertices.resize(std::max<std::size_t>(_vertices.size() * 2, InitialQuads * 4));
    _vertexCount += 4;
    _lastRect = rect;
    _lastMapped = _source.page < 0; // only pages need mapping
    ++_quads;
    return &_vertices[at];
}

// Turns the last quad's texture coordinates from 0..1 of its picture into the picture's rectangle
// on its shared page. A quad that reaches outside its picture cannot be mapped, as it would show
// the neighbours on the page.
void QuadBatch::MapLastQuad() {
    if (_lastMapped)
        return;
    // Set before the work because the Flush below calls this method again.
    _lastMapped = true;
    QuadVertex* v = &_vertices[_vertexCount - 4];
    constexpr float Slack = 1e-4f; // rounding in the caller's arithmetic
    bool inside = true;
    for (int i = 0; i < 4; ++i)
        inside = inside && v[i].u >= -Slack && v[i].u <= 1 + Slack && v[i].v >= -Slack && v[i].v <= 1 + Slack;
    if (inside || !_lastPicture) { // plain white has no extent to leave
        for (int i = 0; i < 4; ++i) {
            // With a rectangle starting at 0.25 and 0.5 wide, u = 1 becomes 0.75. The clamp
            // removes the slack allowed above: -0.00005 counts as 0 and does not reach into the
            // next picture.
            v[i].u = _lastRect.x + std::clamp(v[i].u, 0.f, 1.f) * _lastRect.z;
            v[i].v = _lastRect.y + std::clamp(v[i].v, 0.f, 1.f) * _lastRect.w;
        }
        _lastPicture.reset();
        return;
    }
    // It reaches past its picture's edge: drawn from the picture's own texture, in a call of its own.
    Source own;
    own.picture = std::move(_lastPicture);
    // Splits the open range so that the last quad stands alone. With three quads open, the count
    // drops from 12 vertices to 8, Flush closes those two quads as a call, and the count returns
    // to 12 with the third quad first in the new range.
    if (_vertexCount - _openFirstVertex > 4) {
        _vertexCount -= 4;
        const Material material = _material;
        const bool blended = _blended;
        Flush();
        _vertexCount += 4;
        _material = material;
        _blended = blended;
    }
    _source = std::move(own);
}

QuadVertex* QuadBatch::Add(const std::shared_ptr<Texture>& picture, Material material, const HoleParams& hole,
                           bool opaqueTint) {
    const TextureCache::Placement at = _textures.Place(picture);
    Source source;
    source.page = at.page;
    // A picture without a page is held by the source itself, which keeps it alive until the calls
    // are cleared.
    if (at.page < 0)
        source.picture = picture;
    // Blending is skipped only if the caller promises an opaque tint, the picture has no
    // transparency and no hole is cut, since a hole works through alpha.
    const bool blended = !(opaqueTint && at.opaque && material == Material::Normal);
    QuadVertex* corners = Place(std::move(source), at.rect, material, hole, blended);
    // Kept until the corners are written: only then does MapLastQuad know whether the picture's
    // own texture is needed.
    if (!_lastMapped)
        _lastPicture = picture;
    return corners;
}

QuadVertex* QuadBatch::Add(const GlyphAtlas& atlas) {
    Source source;
    // Only the address is stored, so the atlas has to outlive the submission of this frame.
    source.atlas = &atlas;
    return Place(std::move(source), Vec4(0, 0, 1, 1), Material::Normal, HoleParams(), true);
}

void QuadBatch::Add(const std::shared_ptr<Texture>& picture, const QuadVertex (&corners)[4],
                    Material material, const HoleParams& hole) {
    QuadVertex* out = Add(picture, material, hole);
    std::copy(std::begin(corners), std::end(corners), out);
}

// Closes the open quads into one call of the current pass. With nothing open it records no call,
// so extra calls of this method cost nothing.
void QuadBatch::Flush() {
    if (_passes.empty())
        Reset();
    MapLastQuad();
    if (_vertexCount > _openFirstVertex) {
        Call call;
        call.firstVertex = _openFirstVertex;
        call.vertexCount = _vertexCount - _openFirstVertex;
        call.pass = _passes.size() - 1;
        call.source = std::move(_source);
        call.material = _material;
        call.hole = _holeParams;
        call.blended = _blended;
        const QuadVertex* v = &_vertices[call.firstVertex];
        // Worked out here because all the corners are final by now. One corner that is not pure
        // white is enough to keep the call off the plain program.
        call.tinted = std::any_of(v, v + call.vertexCount, [](const QuadVertex& q) {
            return q.r != 1.f || q.g != 1.f || q.b != 1.f || q.a != 1.f;
        });
        _calls.push_back(std::move(call));
    }
    // The old source was moved into the call, so it is reset to a known state before the next quad
    // is compared with it.
    _source = Source();
    _openFirstVertex = _vertexCount;
}

std::size_t QuadBatch::BlendedCalls() const {
    return static_cast<std::size_t>(
        std::count_if(_calls.begin(), _calls.end(), [](const Call& c) { return c.blended; }));
}

void QuadBatch::Digest(FrameDigest& digest) const {
    digest.Add(_vertices.data(), _vertexCount * sizeof(QuadVertex));
    for (const Pass& pass : _passes) {
        digest.Add(pass.viewProjection);
        digest.Add(pass.framebuffer);
        digest.Add(pass.pixelScale);
    }
    for (const Call& call : _calls) {
        // The positions in the lists are hashed too, so this digest covers the exact layout of the
        // frame, whereas the one for a range of calls leaves them out.
        digest.Add(call.firstVertex);
        digest.Add(call.pass);
        AddDrawn(digest, call);
    }
}

void QuadBatch::AddDrawn(FrameDigest& digest, const Call& call) {
    digest.Add(call.vertexCount);
    digest.Add(call.source.page);
    // The address tells pictures apart and the version notices new contents at the same address.
    // Addresses differ from run to run, so digests can be compared only within one run.
    digest.Add(call.source.picture.get());
    digest.Add(call.source.picture ? call.source.picture->version : 0);
    digest.Add(call.source.atlas);
    digest.Add(call.material);
    digest.Add(call.hole.centerNorm);
    digest.Add(call.hole.radiusPx);
    digest.Add(call.hole.softnessPx);
    digest.Add(call.blended);
}

// Hashes what a range of calls draws: their vertices and the contents of their passes, not their
// indices. The same drawing therefore gives the same digest when other quads are added before it.
// An end past the list is cut to its size.
void QuadBatch::Digest(FrameDigest& digest, std::size_t first, std::size_t end) const {
    end = std::min(end, _calls.size());
    for (std::size_t c = first; c < end; ++c) {
        const Call& call = _calls[c];
        const Pass& pass = _passes[call.pass];
        digest.Add(&_vertices[call.firstVertex], call.vertexCount * sizeof(QuadVertex));
        digest.Add(pass.viewProjection);
        digest.Add(pass.framebuffer);
        digest.Add(pass.pixelScale);
        AddDrawn(digest, call);
    }
}

std::size_t QuadBatch::QuadsIn(std::size_t first, std::size_t end) const {
    std::size_t n = 0;
    for (std::size_t c = first; c < std::min(end, _calls.size()); ++c)
        n += _calls[c].vertexCount / 4;
    return n;
}

// Tells whether the first quad of a call is opaque and covers the whole framebuffer. Each doubtful
// case answers false, including a call whose later quads would cover the screen only together.
bool QuadBatch::StartsOpaqueOverAll(std::size_t call) const {
    if (call >= _calls.size())
        return false;
    const Call& c = _calls[call];
    if (c.blended || c.material != Material::Normal || c.vertexCount < 4)
        return false;
    const Pass& pass = _passes[c.pass];
    Vec2 at[4]; // the corners in clip space
    for (int i = 0; i < 4; ++i) {
        const QuadVertex& v = _vertices[c.firstVertex + i];
        const glm::vec4 clip = pass.viewProjection * glm::vec4(v.x, v.y, v.z, 1.f);
        // A corner at or behind the eye has no usable position after the division by w.
        if (clip.w <= 1e-6f)
            return false;
        at[i] = Vec2(clip.x, clip.y) / clip.w;
    }
    const auto [minX, maxX] = std::minmax({at[0].x, at[1].x, at[2].x, at[3].x});
    const auto [minY, maxY] = std::minmax({at[0].y, at[1].y, at[2].y, at[3].y});
    // An upright rectangle (each corner on its bounds) reaching every pixel centre of the framebuffer.
    for (const Vec2& p : at)
        if ((p.x != minX && p.x != maxX) || (p.y != minY && p.y != maxY))
            return false;
    // Clip space is 2 wide, so half a pixel is 1 / width. At 800 pixels the outermost centres lie
    // at -0.99875 and 0.99875, and a quad that reaches them fills each pixel.
    const float halfX = 1.f / std::max(pass.framebuffer.x, 1.f),
                halfY = 1.f / std::max(pass.framebuffer.y, 1.f);
    return minX <= -1.f + halfX && maxX >= 1.f - halfX && minY <= -1.f + halfY && maxY >= 1.f - halfY;
}

// Draws the calls from first up to, but not including, end. The first Submit after Reset sends the
// vertices of the whole frame and later ones reuse them, so all quads must be added and flushed
// before it.
void QuadBatch::Submit(std::size_t first, std::size_t end) {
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
    glActiveTexture(GL_TEXTURE0);
    const GlProgram* current = nullptr;
    // No pass has this index, so the first call sets its program and matrix in any case.
    std::size_t currentPass = SIZE_MAX;
    bool blending = true; // as the renderer leaves it
    float rowScale = 0;   // the current program's; 0: not known
    for (std::size_t c = first; c < end; ++c) {
        const Call& call = _calls[c];
        const Pass& pass = _passes[call.pass];
        const Source& s = call.source;
        // A picture of its own in a call of its own, drawn texel for pixel: sampled nearest (see the
        // header).
        const bool nearest = !call.blended && call.material == Material::Normal && s.picture &&
                             s.picture->smooth && call.vertexCount == 4 &&
                             CopiesTexelForPixel(&_vertices[call.firstVertex], pass.viewProjection,
                                                 pass.framebuffer, s.picture->width, s.picture->height);
        // A hole whose shader failed falls through to the other two programs. The plain program is
        // chosen only for calls in which each corner is white.
        const GlProgram& program = call.material == Material::Hole && HoleReady() ? _hole
                                   : call.tinted || !PlainReady()                 ? _normal
                                                                                  : _plain;
        if (&program != current || call.pass != currentPass) {
            program.Use();
            glUniformMatrix4fv(program.Uniform("uViewProjection"), 1, GL_FALSE,
                               glm::value_ptr(pass.viewProjection));
            current = &program;
            currentPass = call.pass;
            // The row scale is stored per program, so after a switch the last value sent says
            // nothing about this one; 0 makes the next lines send it.
            rowScale = 0;
        }
        // A texture that holds only its top rows needs v stretched: with 512 of 2048 rows present
        // the scale is 4, and v = 0.1 reads at 0.4. Pictures with their own texture use 1.
        if (const float scale = call.source.atlas       ? call.source.atlas->RowScale()
                                : call.source.page >= 0 ? _textures.PageRowScale(call.source.page)
                                                        : 1.f;
            scale != rowScale) {
            glUniform1f(program.Uniform("uRowScale"), scale);
            rowScale = scale;
        }
        if (&program == &_hole) {
            // The centre is given as a fraction of the framebuffer and becomes pixels, because the
            // shader measures the distance from gl_FragCoord. Radius and softness are multiplied
            // by the pass's pixel scale for the same reason.
            glUniform2f(program.Uniform("uHoleCenterPx"), call.hole.centerNorm.x * pass.framebuffer.x,
                        call.hole.centerNorm.y * pass.framebuffer.y);
            glUniform1f(program.Uniform("uRadiusPx"), call.hole.radiusPx * pass.pixelScale);
            glUniform1f(program.Uniform("uSoftnessPx"), call.hole.softnessPx * pass.pixelScale);
        }
        if (call.blended != blending) {
            blending = call.blended;
            if (blending)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
        }
        glBindTexture(GL_TEXTURE_2D, s.atlas       ? s.atlas->TextureId()
                                     : s.page >= 0 ? _textures.PageTexture(s.page)
                                                   : _textures.Get(s.picture));
        if (nearest)
            glBindSampler(0, NearestSampler());
        // Four vertices take six indices, so 8 vertices draw 12. The base vertex is added to each
        // index, which lets calls anywhere in the store use the same index list.
        glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(call.vertexCount / 4 * 6),
                                 GL_UNSIGNED_INT, nullptr, static_cast<GLint>(call.firstVertex));
        // The sampler stays on the unit until it is removed and would make the next texture
        // nearest as well.
        if (nearest)
            glBindSampler(0, 0);
        ++_drawCalls;
    }
    // Restores blending, which the next Submit takes to be on when it starts.
    if (!blending)
        glEnable(GL_BLEND);
    glBindVertexArray(0);
}

// ---- glyphs --------------------------------------------------------------------------------------------

namespace {
constexpr int WhiteBlock = 2; // the atlas's solid white corner, in pixels
constexpr int Padding = 1;    // clear pixels around each glyph, so filtering never reaches a neighbour
} // namespace

// Makes no GL call: StartOver only marks the texture for clearing, and Upload creates it later.
// The side is at least 64 pixels.
GlyphAtlas::GlyphAtlas(std::shared_ptr<TrueTypeFont> font, int size)
    : _font(std::move(font)), _size(std::max(size, 64)) {
    StartOver();
}

GlyphAtlas::~GlyphAtlas() {
    if (_texture)
        glDeleteTextures(1, &_texture);
}

namespace {

// An empty glyph atlas texture of `side` x `rows` (bound), emptied by the GL itself (a clear through a
// framebuffer), not by sending zeros: filtering at a glyph's edge may reach the space next to it, which
// must be clear.
GLuint MakeCoverageTexture(int side, int rows) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (!texture)
        return 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // One channel of coverage, read as white premultiplied by it: a quarter of the memory to make,
    // clear and sample, and the same colours as four equal channels.
    const GLint coverage[4] = {GL_RED, GL_RED, GL_RED, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, coverage);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, side, rows, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return texture;
}

} // namespace

float GlyphAtlas::RowScale() const {
    // Glyph coordinates are divided by the full side and stay the same while the texture grows.
    // This factor corrects them: a side of 1024 with 256 rows held gives 4.
    return _texture && _rows > 0 ? static_cast<float>(_size) / static_cast<float>(_rows) : 1.f;
}

// Sends the waiting glyphs, after making or growing the texture if needed. Failure is reported by
// the first call only; later ones drop what is waiting and return true, so the frame goes on
// without this atlas.
bool GlyphAtlas::Upload(std::string& error) {
    if (_failed) {
        _pending.clear(); // nowhere to send them
        _pendingPixels.clear();
        return true;
    }
    // The texture holds only the rows the glyphs reach (see TextureCache::RowsToHold).
    const int rows = TextureCache::RowsToHold(_shelfY + _shelfHeight, _size);
    if (!_clearPending && _pending.empty() && rows <= _rows)
        return true;
    // Glyph rows are one byte per pixel with no padding, while GL by default expects each row to
    // start at a multiple of four bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!_texture || _clearPending || rows > _rows) {
        const GLuint texture = MakeCoverageTexture(_size, rows);
        if (!texture) {
            _failed = true;
            _pending.clear();
            _pendingPixels.clear();
            error = "the glyph atlas texture cannot be made";
            return false;
        }
        // A grown texture gets the old rows copied over, the white block among them. A new or
        // emptied one has no old content worth keeping, so only the white block is written.
        if (_texture && !_clearPending) {
            TextureCache::CopyTopRows(_texture, _size, _rows); // grown: what it held comes along
        } else {
            std::uint8_t white[WhiteBlock * WhiteBlock];
            std::fill(std::begin(white), std::end(white), 255);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, WhiteBlock, WhiteBlock, GL_RED, GL_UNSIGNED_BYTE, white);
        }
        if (_texture)
            glDeleteTextures(1, &_texture);
        _texture = texture;
        _rows = rows;
        _clearPending = false;
    }
    glBindTexture(GL_TEXTURE_2D, _texture);
    for (const Pending& p : _pending)
        glTexSubImage2D(GL_TEXTURE_2D, 0, p.x, p.y, p.w, p.h, GL_RED, GL_UNSIGNED_BYTE,
                        _pendingPixels.data() + p.offset);
    _pending.clear();
    _pendingPixels.clear();
    return true;
}

// Forgets all glyphs and restarts the packing. The texture is left alone until Upload, and the
// higher generation tells holders of old coordinates that these no longer point at their glyphs.
void GlyphAtlas::StartOver() {
    // Emptied at the next Upload; glyphs waiting for it are gone with the rest.
    _clearPending = true;
    _pending.clear();
    _pendingPixels.clear();
    _glyphs.clear();
    // The first shelf begins to the right of the white block and is at least as high, so no glyph
    // is placed over it.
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

// Packs boxes from left to right on shelves as high as their tallest box. On a side of 64, a box
// 20 wide at x = 50 would end at 70, so it opens a new shelf below. Gaps on earlier shelves are
// not used again. False means that the box is too big or no height is left.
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
    // The size goes into the upper 32 bits and the code point into the lower ones, so the same
    // character at two sizes is two glyphs. The clamp comes first, so that all sizes beyond a
    // limit share one entry.
    const std::uint64_t key =
        (static_cast<std::uint64_t>(pixelSize) << 32) | static_cast<std::uint64_t>(codePoint);
    if (auto it = _glyphs.find(key); it != _glyphs.end())
        return it->second;

    Glyph g;
    TrueTypeFont::Bitmap bitmap;
    // The miss is stored as well, so the font is not asked again for this character until the
    // atlas starts over.
    if (!_font || !_font->Rasterise(codePoint, pixelSize, bitmap)) {
        g.missing = true;
        return _glyphs.emplace(key, g).first->second;
    }
    // A character without pixels, such as a space, takes no room in the atlas.
    if (bitmap.width == 0 || bitmap.height == 0) {
        g.blank = true;
        return _glyphs.emplace(key, g).first->second;
    }
    const int w = bitmap.width + 2 * Padding, h = bitmap.height + 2 * Padding;
    int x = 0, y = 0;
    if (!Place(w, h, x, y)) {
        // Starting over would throw away the other glyphs and still leave no room for a box larger
        // than the atlas.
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
    // The coverage only (the texture reads it as white, premultiplied).
    const std::size_t offset = _pendingPixels.size();
    // Filled with zeros, which leaves the border around the glyph clear. The glyph is remembered
    // by offset, not by pointer, because this vector moves when it grows.
    _pendingPixels.resize(offset + static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    std::uint8_t* pixels = _pendingPixels.data() + offset;
    for (int row = 0; row < bitmap.height; ++row)
        for (int col = 0; col < bitmap.width; ++col) {
            std::uint8_t a =
                bitmap.alpha[static_cast<std::size_t>(row) * static_cast<std::size_t>(bitmap.width) +
                             static_cast<std::size_t>(col)];
            pixels[static_cast<std::size_t>(row + Padding) * static_cast<std::size_t>(w) +
                   static_cast<std::size_t>(col + Padding)] = a;
        }
    _pending.push_back({x, y, w, h, offset});
    const float inv = 1.f / static_cast<float>(_size);
    // Size and position include the padding: a bitmap of 10 x 12 becomes a quad of 12 x 14 that
    // starts one pixel further left and higher, so the glyph itself stays in place.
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

// ---- off-screen targets --------------------------------------------------------------------------------

OffscreenTarget::~OffscreenTarget() {
    Release();
}

// Resets the names and the size after deleting, so a second call does nothing and the next Bind
// builds the target anew.
void OffscreenTarget::Release() {
    if (_framebuffer)
        glDeleteFramebuffers(1, &_framebuffer);
    if (_color)
        glDeleteRenderbuffers(1, &_color);
    if (_depth)
        glDeleteRenderbuffers(1, &_depth);
    _framebuffer = _color = _depth = 0;
    _width = _height = 0;
    _complete = false;
}

// Makes the target current, rebuilding it when the size differs from last time. A target that
// turned out incomplete is remembered as such: further calls at that size return false without
// trying again. The viewport is left to the caller.
bool OffscreenTarget::Bind(int width, int height) {
    if (!_framebuffer || width != _width || height != _height) {
        Release();
        glGenFramebuffers(1, &_framebuffer);
        glGenRenderbuffers(1, &_color);
        glBindRenderbuffer(GL_RENDERBUFFER, _color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        if (_withDepth) {
            glGenRenderbuffers(1, &_depth);
            glBindRenderbuffer(GL_RENDERBUFFER, _depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _color);
        if (_withDepth)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depth);
        _complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        _width = width;
        _height = height;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (!_complete)
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    return true;
}

// Copies the colour alone, pixel for pixel, to the same place in the other framebuffer, which is
// left bound for both reading and drawing.
void OffscreenTarget::CopyTo(unsigned framebuffer) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

} // namespace engine
