// engine::GlMeshDrawer — the 3D pass: a RenderFrame's mesh batches drawn instanced, lit by one
// directional light with a shadow map, ambient light and distance fog, over a sky gradient.
//
// Per frame: UploadInstances() streams every instance of the frame into one buffer; DrawShadowMap()
// renders the casters' depth from the light into a 1024 x 1024 depth texture (one pass, polygon offset
// against acne); DrawCamera() draws a camera's opaque batches without blending, then the sky where nothing
// was drawn (depth test at the far plane, so the sky shades only the pixels that show it), then the
// blended batches. One draw call per batch. The shaders never branch: without shadows the shadow lookup
// lands on the map's border (fully lit), without fog the fog amount is 0.
//
// Geometry is uploaded once per mesh and again when its `version` changes; buffers of meshes that no
// longer exist are freed by Collect(). A mesh whose indices point past its vertices is not drawn
// (reported once), so bad geometry made in code can never make the driver read outside the buffers.
#pragma once

#include "engine/backend/sdl/GlPrimitives.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Mesh;
class RenderFrame;
struct CameraPass;
struct MeshBatch;

class GlMeshDrawer {
public:
    GlMeshDrawer() = default;
    ~GlMeshDrawer();
    GlMeshDrawer(const GlMeshDrawer&) = delete;
    GlMeshDrawer& operator=(const GlMeshDrawer&) = delete;

    bool Init(std::string& error);
    void UploadInstances(const RenderFrame& frame);
    // Leaves the default framebuffer bound again with a viewport of `width` x `height`.
    void DrawShadowMap(const RenderFrame& frame, int width, int height);
    // With the depth test on; leaves blending on (premultiplied) and depth writes on.
    void DrawCamera(const RenderFrame& frame, const CameraPass& pass, TextureCache& textures);
    void Collect(); // frees the buffers of meshes that are gone

    std::size_t DrawCalls() const { return _drawCalls; } // since ResetStats, the shadow pass's included
    void ResetStats() { _drawCalls = 0; }

private:
    struct Buffers {
        std::weak_ptr<const Mesh> mesh;
        std::uint64_t version = 0;
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0; // 0: nothing to draw (empty or refused)
    };
    const Buffers* Upload(const std::shared_ptr<const Mesh>& mesh);
    void DrawBatch(const MeshBatch& batch);
    bool EnsureShadowMap();
    bool EnsurePrograms(); // built with the first frame that draws meshes: a 2D scene never compiles them
    static void Release(Buffers& b);

    GlProgram _lit, _litPlain, _depth, _sky; // lit: with a picture; litPlain: colour only
    enum class Programs { NotBuilt, Built, Failed } _programs = Programs::NotBuilt;
    std::unordered_map<const Mesh*, Buffers> _buffers;
    unsigned _instances = 0; // the frame's instance buffer
    std::size_t _instanceBytes = 0;
    unsigned _skyVao = 0;
    unsigned _shadowMap = 0, _shadowFbo = 0;
    bool _shadowReady = false; // the map holds this frame's depth
    std::size_t _drawCalls = 0;
};

} // namespace engine
