// engine::DrawList — what a drawer draws this frame, in order.
//
// 2D items (sprite views and particle effects) come sorted by sorting layer, then sorting order,
// then farther from the camera first, then scene order (depth first, children after their parent).
// They are taken from the live lists of enabled views, never from a walk over every object. Meshes are
// culled and batched by RenderFrame.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class Camera;
class SpriteView;
class ParticleEffect;

struct DrawItem2D {
    const SpriteView* sprite = nullptr; // exactly one of these two is set
    const ParticleEffect* particles = nullptr;
    std::uint64_t sortKey = 0;
    float depth = 0;              // distance along the camera's forward axis (world z without a camera)
    std::uint32_t sceneOrder = 0; // World::SceneOrdinal of the owner
};

class DrawList {
public:
    // The order as it stands now. nullptr: the main camera, if any.
    static std::vector<DrawItem2D> Collect2D(const Camera* camera);
    // The same into `out`, reusing its storage: for drawers, which collect every frame for every camera.
    static void Collect2D(const Camera* camera, std::vector<DrawItem2D>& out);
};

} // namespace engine
