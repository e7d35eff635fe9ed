// engine::GlMeshDrawer — draws mesh views with their colour material under one directional light.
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

class DirectionalLight;
class Mesh;
class MeshView;

class GlMeshDrawer {
public:
    GlMeshDrawer() = default;
    ~GlMeshDrawer();
    GlMeshDrawer(const GlMeshDrawer&) = delete;
    GlMeshDrawer& operator=(const GlMeshDrawer&) = delete;

    bool Init(std::string& error);
    // Draws with the depth test on. Without a light every face shows its plain colour.
    void Draw(const std::vector<const MeshView*>& meshes, const Mat4& viewProjection,
              const DirectionalLight* light, TextureCache& textures);
    void Collect(); // frees the buffers of meshes that are gone

    std::size_t DrawCalls() const { return _drawCalls; } // since ResetStats
    void ResetStats() { _drawCalls = 0; }

private:
    struct Buffers {
        std::weak_ptr<const Mesh> mesh;
        std::uint64_t version = 0;
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0; // 0: nothing to draw (empty or refused)
    };
    const Buffers* Upload(const std::shared_ptr<const Mesh>& mesh);
    static void Release(Buffers& b);

    GlProgram _program;
    std::unordered_map<const Mesh*, Buffers> _buffers;
    std::size_t _drawCalls = 0;
};

} // namespace engine
