/*
 * Draws the mesh batches of a RenderFrame with instanced GL calls. UploadInstances must run first
 * in a frame: it fills the shared instance buffer and marks the shadow map stale. DrawShadowMap
 * may then refresh the map, and DrawCamera, run for each camera, reads both. The two passes meet
 * in DrawBatch, which gets a mesh's geometry from Upload and points the instance attributes at the
 * batch's part of the instance buffer. Programs and the full-size shadow map are made on first
 * use, and Collect frees geometry whose mesh has died.
 */
#include "engine/backend/sdl/GlMeshDrawer.h"

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderFrame.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

namespace engine {
namespace {

// Instance attributes sit at locations 3..10 in both mesh programs.
//
// Lighting is worked out per vertex: the light is one direction with no highlight, so over a flat face it
// is the same at every pixel, and over the tessellated round primitives the interpolated terms look the
// same as per-pixel ones. The fragment shader keeps only what changes inside a face: the shadow tap (one
// hardware-compare lookup, filtered over four texels), the picture and the fog blend. On a software
// rasteriser the fragment work is most of a frame's cost.
const char* LitVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec4 iColor;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix; // world to the shadow map's texture space
uniform vec3 uEye;
uniform vec3 uForward;
uniform vec3 uFog; // start, 1 / (end - start), amount (0 or 1)
uniform vec3 uLightDirection; // the way the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uShadowStrength;
out vec2 vUv;
out vec4 vColor;
out vec3 vUnshadowed; // the light a fully shadowed point still gets
out vec3 vSun;        // what the light adds where the shadow map says lit
out vec3 vShadow;
out float vFog;
void main() {
    vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0);
    gl_Position = uViewProjection * world;
    vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
    vec3 direct = uLightColor * max(dot(n, -uLightDirection), 0.0);
    // ambient + direct * (1 - strength * (1 - lit)), split into the part without the shadow and the rest.
    vUnshadowed = uAmbient + direct * (1.0 - uShadowStrength);
    vSun = direct * uShadowStrength;
    vUv = vec2(aUv.x, 1.0 - aUv.y); // texture rows are stored from the top
    vColor = vec4(iColor.rgb * iColor.a, iColor.a);
    vShadow = (uShadowMatrix * world).xyz;
    // Depth along the view is linear over a triangle, so per vertex is exact.
    vFog = clamp((dot(world.xyz - uEye, uForward) - uFog.x) * uFog.y, 0.0, 1.0) * uFog.z;
})";

// Built twice: with TEXTURED for batches with a picture, without for plain colours (a software rasteriser
// pays for every texture read, even of a white pixel).
const char* LitFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vUnshadowed;
in vec3 vSun;
in vec3 vShadow;
in float vFog;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
#ifdef TEXTURED
    vec4 base = texture(uTexture, vUv) * vColor;
#else
    vec4 base = vColor;
#endif
    float lit = texture(uShadowMap, vec3(vShadow.xy, min(vShadow.z, 1.0)));
    vec3 light = min(vUnshadowed + vSun * lit, vec3(1.0));
    fragColor = vec4(mix(base.rgb * light, uFogColor * base.a, vFog), base.a);
})";

// Reads the model matrix from the same locations as the lit shader, so one vertex array per mesh
// serves both passes. Moving a location here means moving it there and in DrawBatch.
const char* DepthVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uLightViewProjection;
void main() {
    gl_Position = uLightViewProjection * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0));
})";

// Empty on purpose: the depth is written by the pipeline itself, and the shadow framebuffer has no
// colour to fill.
const char* DepthFragmentShader = R"(#version 330 core
void main() {
})";

// A grid over the whole screen at the far plane; each corner takes the gradient's colour for its direction
// and the rasteriser only interpolates (the gradient is smooth, so 16 rows and 4 columns show no facets).
// Drawn as triangles from gl_VertexID, so it needs no buffer.
constexpr int SkyColumns = 4, SkyRows = 16;
// Columns and Rows repeat SkyColumns and SkyRows, which set the number of vertices drawn, so the
// two pairs must change together. Vertex 27, for example, is cell 4, corner 3: column 0 of row 1,
// which puts p at (0, 1/16) and then at (-1, -0.875) on the screen.
const char* SkyVertexShader = R"(#version 330 core
uniform mat4 uInverseViewProjection;
uniform vec3 uEye;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec3 vColor;
const int Columns = 4;
const int Rows = 16;
void main() {
    int cell = gl_VertexID / 6, corner = gl_VertexID % 6;
    // Two triangles per cell: corners (0,0) (1,0) (1,1) and (0,0) (1,1) (0,1).
    int cx = (corner == 1 || corner == 2 || corner == 4) ? 1 : 0;
    int cy = (corner == 2 || corner == 4 || corner == 5) ? 1 : 0;
    vec2 p = vec2(float(cell % Columns + cx) / float(Columns), float(cell / Columns + cy) / float(Rows));
    p = p * 2.0 - 1.0;
    vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
    vec3 direction = normalize(far.xyz / far.w - uEye);
    // Flat at the horizon (no seam where the fogged ground meets it), the zenith colour by 30 degrees up.
    vColor = mix(uHorizon, uTop, smoothstep(0.0, 0.5, direction.y));
    gl_Position = vec4(p, 1.0, 1.0);
})";

const char* SkyFragmentShader = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
})";

// One interleaved vertex of eight floats, 32 bytes. Upload gives GL the normal at float 3 and the
// texture coordinates at float 6, so a change of order or size here must be repeated there.
struct MeshVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

// Four model columns of 16 bytes, three normal columns of 12 and a colour of 16 make 64 + 36 + 16
// = 116. DrawBatch steps through the columns with those sizes, so padding would shift what the
// shaders read.
static_assert(sizeof(MeshInstance) == 116, "the instance layout the shaders read");

// World to the map's texture space (0..1 on every axis).
Mat4 ShadowMatrix(const RenderFrame& frame, bool shadowed) {
    if (!shadowed || !frame.shadow.enabled) {
        // Everything lands far outside the map, on its border: fully lit.
        Mat4 outside(0.0f);
        // With the other columns zero, each world point maps to the same (-2, -2, 0). Its depth 0
        // passes the comparison against the border's depth 1, so the lookup gives 1.
        outside[3] = Vec4(-2, -2, 0, 1);
        return outside;
    }
    // Turns clip coordinates of -1..1 into 0..1 by halving and adding 0.5: -1 becomes 0 and 1
    // becomes 1. The last column is replaced whole because Mat4(0.5f) also puts 0.5 into w, which
    // has to be 1.
    Mat4 bias(0.5f);
    bias[3] = Vec4(0.5f, 0.5f, 0.5f, 1);
    return bias * frame.shadow.viewProjection;
}

void SetVec3(const GlProgram& p, const char* name, const Vec3& v) {
    glUniform3fv(p.Uniform(name), 1, glm::value_ptr(v));
}

Vec3 Rgb(const Color& c) {
    return {c.r, c.g, c.b};
}

} // namespace

// The GL context must still be current here and until the members are gone too, since the
// GlProgram members delete their programs after this body has run.
GlMeshDrawer::~GlMeshDrawer() {
    for (auto& [_, b] : _buffers)
        Release(b);
    if (_instances)
        glDeleteBuffers(1, &_instances);
    if (_skyVao)
        glDeleteVertexArrays(1, &_skyVao);
    if (_shadowFbo)
        glDeleteFramebuffers(1, &_shadowFbo);
    if (_shadowMap)
        glDeleteTextures(1, &_shadowMap);
}

// Zeroing the names makes a second call harmless, and lets Upload call this on an entry that was
// created a moment ago and holds nothing.
void GlMeshDrawer::Release(Buffers& b) {
    if (b.ibo)
        glDeleteBuffers(1, &b.ibo);
    if (b.vbo)
        glDeleteBuffers(1, &b.vbo);
    if (b.vao)
        glDeleteVertexArrays(1, &b.vao);
    b.vao = b.vbo = b.ibo = 0;
    b.indexCount = 0;
}

bool GlMeshDrawer::EnsurePrograms() {
    // Failure is remembered like success, so a GL that refuses the shaders gets one error message
    // and no new compile on each frame.
    if (_programs != Programs::NotBuilt)
        return _programs == Programs::Built;
    std::string error;
    // GLSL wants the version line before anything else, so the shared fragment source starts
    // without one and each variant puts it, and its define, in front.
    const std::string textured = std::string("#version 330 core\n#define TEXTURED\n") + LitFragmentShader;
    const std::string plain = std::string("#version 330 core\n") + LitFragmentShader;
    // Stops at the first program that fails, so the error text belongs to that one.
    const bool built = _lit.Build(LitVertexShader, textured.c_str(), error) &&
                       _litPlain.Build(LitVertexShader, plain.c_str(), error) &&
                       _depth.Build(DepthVertexShader, DepthFragmentShader, error) &&
                       _sky.Build(SkyVertexShader, SkyFragmentShader, error);
    _programs = built ? Programs::Built : Programs::Failed;
    if (!built)
        Log::Error("The 3D shaders cannot be built on this GL (" + error + "); meshes are not drawn.");
    return built;
}

// Makes GL objects only. The shaders wait for EnsurePrograms, so a shader that does not compile is
// not reported from here.
bool GlMeshDrawer::Init(std::string&) {
    glGenBuffers(1, &_instances);
    glGenVertexArrays(1, &_skyVao);
    // A 1 x 1 map until a frame casts shadows, so the shadow sampler always reads a depth texture.
    glGenTextures(1, &_shadowMap);
    glBindTexture(GL_TEXTURE_2D, _shadowMap);
    // Depth 1 is the far plane: whatever is compared with it passes and counts as lit.
    const float one = 1.0f;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &one);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Points beside the map read the border depth of 1, and the shader caps its reference at 1, so
    // whatever lies outside the light's view is fully lit. Clamping to the edge would stretch
    // shadows at the rim outwards.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float border[4] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    // A sampler2DShadow needs comparison switched on; without it the result of the lookup is
    // undefined.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

// Gives the 1 x 1 texture from Init its full size when the first shadow is wanted. The texture
// name stays, and with it the filter, border and comparison settings, so they are not set again. A
// non-zero _shadowFbo means this has been done.
bool GlMeshDrawer::EnsureShadowMap() {
    if (_shadowFbo)
        return true;
    glBindTexture(GL_TEXTURE_2D, _shadowMap);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, ShadowPass::Resolution, ShadowPass::Resolution, 0,
                 GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &_shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _shadowMap, 0);
    // Only depth is attached, so colour drawing and reading are switched off; otherwise the
    // framebuffer may be judged incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Log::Warning("The shadow map cannot be drawn into on this GL; meshes are drawn without shadows.");
        glDeleteFramebuffers(1, &_shadowFbo);
        _shadowFbo = 0;
        return false;
    }
    return true;
}

// Returns the mesh's GL buffers, rebuilding them when they are out of date. A mesh that cannot be
// drawn still gets an entry, with indexCount 0, and DrawBatch skips it.
const GlMeshDrawer::Buffers* GlMeshDrawer::Upload(const std::shared_ptr<const Mesh>& mesh) {
    auto it = _buffers.find(mesh.get());
    // The address alone proves nothing, as a new mesh may sit where a dead one was. The expired
    // weak pointer reveals that case, and the version reveals edits to a living mesh.
    if (it != _buffers.end() && !it->second.mesh.expired() && it->second.version == mesh->version)
        return &it->second;
    Buffers& b = _buffers[mesh.get()];
    Release(b);
    // Recorded before the checks below, so a refused or empty mesh is found up to date next time
    // and is neither checked nor reported again until its version changes.
    b.mesh = mesh;
    b.version = mesh->version;

    const std::size_t count = mesh->vertices.size();
    for (std::uint32_t index : mesh->indices)
        if (index >= count) {
            Log::Warning("The mesh \"" + mesh->name + "\" has an index past its " + std::to_string(count) +
                         " vertices; it is not drawn.");
            return &b;
        }
    if (mesh->indices.empty() || count == 0)
        return &b;
    std::vector<MeshVertex> vertices(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Vec3& p = mesh->vertices[i];
        // Normals and texture coordinates may be fewer than the vertices; the rest get a normal
        // towards -z and the corner (0, 0).
        Vec3 n = i < mesh->normals.size() ? mesh->normals[i] : Vec3(0, 0, -1);
        Vec2 uv = i < mesh->uvs.size() ? mesh->uvs[i] : Vec2(0, 0);
        vertices[i] = {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y};
    }
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    glGenBuffers(1, &b.ibo);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    // The index buffer binding is stored in the vertex array, so it must be bound while b.vao is.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)), mesh->indices.data(),
                 GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(6 * sizeof(float)));
    // Locations 3 to 10 are enabled here without a pointer. DrawBatch sets those before each draw,
    // because they depend on the batch.
    for (unsigned a = 0; a <= 10; ++a)
        glEnableVertexAttribArray(a);
    for (unsigned a = 3; a <= 10; ++a)
        glVertexAttribDivisor(a, 1);
    glBindVertexArray(0);
    // Rounded down to whole triangles: 8 indices give 8 / 3 * 3 = 6.
    b.indexCount = static_cast<int>(mesh->indices.size() / 3 * 3);
    return &b;
}

void GlMeshDrawer::UploadInstances(const RenderFrame& frame) {
    // Cleared before the early return, so a frame that draws no shadow pass cannot be shaded with
    // the map of the frame before.
    _shadowReady = false;
    const std::size_t bytes = frame.instances.size() * sizeof(MeshInstance);
    if (bytes == 0)
        return;
    glBindBuffer(GL_ARRAY_BUFFER, _instances);
    // A fresh store each frame: the driver need not wait for last frame's draws to finish reading it.
    if (bytes > _instanceBytes)
        _instanceBytes = bytes;
    // The store keeps its largest size so far. After a frame of 10 instances (1160 bytes), one of
    // 4 still gets 1160 and fills only the first 464.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_instanceBytes), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), frame.instances.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Draws with whatever program is in use, so the caller binds it first. Both the shadow pass and
// the camera pass come through here.
void GlMeshDrawer::DrawBatch(const MeshBatch& batch) {
    if (!batch.mesh || batch.instanceCount == 0)
        return;
    const Buffers* b = Upload(batch.mesh);
    if (!b || b->indexCount == 0)
        return;
    glBindVertexArray(b->vao);
    // An attribute pointer takes the buffer bound at the time of the call, and Upload may have
    // left the mesh's own vertices bound.
    glBindBuffer(GL_ARRAY_BUFFER, _instances);
    // GL 3.3 has no draw call with a first instance, so the offset goes into the pointers: a batch
    // starting at instance 3 reads from byte 3 * 116 = 348.
    const std::size_t base = batch.firstInstance * sizeof(MeshInstance);
    auto at = [base](std::size_t offset) { return reinterpret_cast<void*>(base + offset); };
    constexpr GLsizei Stride = sizeof(MeshInstance);
    for (unsigned col = 0; col < 4; ++col)
        glVertexAttribPointer(3 + col, 4, GL_FLOAT, GL_FALSE, Stride,
                              at(offsetof(MeshInstance, model) + col * 16));
    for (unsigned col = 0; col < 3; ++col)
        glVertexAttribPointer(7 + col, 3, GL_FLOAT, GL_FALSE, Stride,
                              at(offsetof(MeshInstance, normal) + col * 12));
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, Stride, at(offsetof(MeshInstance, color)));
    glDrawElementsInstanced(GL_TRIANGLES, b->indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(batch.instanceCount));
    ++_drawCalls;
}

void GlMeshDrawer::DrawShadowMap(const RenderFrame& frame, int width, int height) {
    // Leaving early keeps _shadowReady false, and DrawCamera then draws the frame without shadows.
    if (!frame.shadow.enabled || !EnsurePrograms() || !EnsureShadowMap())
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
    glViewport(0, 0, ShadowPass::Resolution, ShadowPass::Resolution);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // glClear obeys the depth mask, so depth writes have to be on before the clear.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Slope-scaled offset: a lit face never shadows itself, whatever its angle to the light.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    _depth.Use();
    glUniformMatrix4fv(_depth.Uniform("uLightViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(frame.shadow.viewProjection));
    for (std::size_t i = frame.shadow.firstBatch; i < frame.shadow.endBatch; ++i)
        DrawBatch(frame.batches[i]);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    _shadowReady = true;
}

void GlMeshDrawer::DrawCamera(const RenderFrame& frame, const CameraPass& pass, TextureCache& textures) {
    if (!EnsurePrograms())
        return;
    const FrameLight& light = frame.light;
    // Without a light the sun is black and the ambient light is full, so meshes show their plain
    // colours instead of turning black.
    Vec3 lightColor = light.present ? light.color : Vec3(0, 0, 0);
    Vec3 ambient = light.present ? light.ambient : Vec3(1, 1, 1);
    const bool shadowed = pass.shadowed && _shadowReady;
    glDepthFunc(GL_LESS);
    const Mat4 shadowMatrix = ShadowMatrix(frame, shadowed);
    // Keeps the division below finite when the fog ends where it starts. With fog from 20 to 60
    // the span is 40, and a point 30 deep gets (30 - 20) / 40 = 0.25 of the fog colour.
    const float span = std::max(pass.fogEnd - pass.fogStart, 1e-3f);
    // Uniform values belong to a program, so each variant needs the full set once per camera. The
    // plain variant has no uTexture; its location is -1, which GL ignores.
    auto setUp = [&](const GlProgram& p) {
        p.Use();
        glUniformMatrix4fv(p.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(pass.viewProjection));
        glUniformMatrix4fv(p.Uniform("uShadowMatrix"), 1, GL_FALSE, glm::value_ptr(shadowMatrix));
        SetVec3(p, "uEye", pass.eye);
        SetVec3(p, "uForward", pass.forward);
        glUniform3f(p.Uniform("uFog"), pass.fogStart, 1 / span, pass.fog ? 1.f : 0.f);
        SetVec3(p, "uLightDirection", light.direction);
        SetVec3(p, "uLightColor", lightColor);
        SetVec3(p, "uAmbient", ambient);
        SetVec3(p, "uFogColor", Rgb(pass.fogColor));
        glUniform1f(p.Uniform("uShadowStrength"), shadowed ? light.shadowStrength : 0.f);
        glUniform1i(p.Uniform("uTexture"), 0);
        glUniform1i(p.Uniform("uShadowMap"), 1);
    };
    bool plainReady = false, texturedReady = false;
    const GlProgram* current = nullptr;
    // The variant a batch needs, set up the first time this camera uses it.
    auto use = [&](const MeshBatch& batch) {
        const bool textured = batch.texture != nullptr;
        const GlProgram* wanted = textured ? &_lit : &_litPlain;
        bool& ready = textured ? texturedReady : plainReady;
        if (!ready) {
            setUp(*wanted);
            ready = true;
        } else if (current != wanted) {
            wanted->Use();
        }
        current = wanted;
        if (textured)
            glBindTexture(GL_TEXTURE_2D, textures.Get(batch.texture));
    };
    // The shadow map stays on unit 1 for the whole camera. Unit 0 is made active again because the
    // picture binds below act on the active unit.
    if (pass.firstBatch < pass.endBatch) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, _shadowMap);
        glActiveTexture(GL_TEXTURE0);
    }
    // Opaque batches without blending: no framebuffer read, and a software rasteriser skips hidden pixels.
    std::size_t i = pass.firstBatch;
    glDisable(GL_BLEND);
    // Stops at the first blended batch, so the range must list its opaque batches first. One that
    // came later would be drawn by the second loop, with blending on.
    for (; i < pass.endBatch && !frame.batches[i].blended; ++i) {
        use(frame.batches[i]);
        DrawBatch(frame.batches[i]);
    }
    if (pass.sky) {
        // Behind everything: only where the depth buffer still holds the far plane.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        _sky.Use();
        const Mat4 inverse = glm::inverse(pass.viewProjection);
        glUniformMatrix4fv(_sky.Uniform("uInverseViewProjection"), 1, GL_FALSE, glm::value_ptr(inverse));
        SetVec3(_sky, "uEye", pass.eye);
        SetVec3(_sky, "uTop", Rgb(pass.skyTop));
        SetVec3(_sky, "uHorizon", Rgb(pass.skyHorizon));
        // The core profile refuses to draw without a vertex array, even though the sky shader
        // reads no attributes.
        glBindVertexArray(_skyVao);
        glDrawArrays(GL_TRIANGLES, 0, SkyColumns * SkyRows * 6);
        ++_drawCalls;
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        // Tells the next call of use that another program is bound; otherwise a blended batch
        // could be drawn with the sky shader.
        current = &_sky;
    }
    glEnable(GL_BLEND);
    // Goes on where the opaque loop stopped and keeps the order of the list, on which the result
    // of blending depends.
    for (; i < pass.endBatch; ++i) {
        use(frame.batches[i]);
        DrawBatch(frame.batches[i]);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GlMeshDrawer::Collect() {
    for (auto it = _buffers.begin(); it != _buffers.end();) {
        if (it->second.mesh.expired()) {
            // The GL objects go first: erasing the entry alone would lose their names and leak
            // them.
            Release(it->second);
            it = _buffers.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine
