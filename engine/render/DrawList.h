// engine::DrawList — what a drawer draws this frame, in order.
//
// 2D items (sprite views and particle effects) come sorted by sorting layer, then sorting order,
// then farther from the camera first, then scene order (depth first, children after their parent).
// Meshes come in scene order; the drawer depth-tests them.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class Camera;
class SpriteView;
class ParticleEffect;
class MeshView;

struct DrawItem2D {
    const SpriteView* sprite = nullptr; // exactly one of these two is set
    const ParticleEffect* particles = nullptr;
    std::uint64_t sortKey = 0;
    float depth = 0; // distance along the camera's forward axis (world z without a camera)
};

class DrawList {
public:
    static std::vector<DrawItem2D> Collect2D(const Camera* camera); // nullptr: the main camera, if any
    static std::vector<const MeshView*> CollectMeshes();
};

} // namespace engine
