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
    // What the last collection for one camera found, kept by a drawer from frame to frame: a scene that
    // has not changed its order is then put in order by one check instead of a sort.
    struct Remembered {
        std::vector<std::uint32_t> order; // by drawing position: the item's place among those listed
        std::vector<DrawItem2D> listed;   // scratch: this collection's items as the live lists have them
    };

    // The order as it stands now. nullptr: the main camera, if any.
    static std::vector<DrawItem2D> Collect2D(const Camera* camera);
    // The same into `out`, reusing its storage: for drawers, which collect every frame for every camera.
    static void Collect2D(const Camera* camera, std::vector<DrawItem2D>& out);
    // The same again, starting from the order `last` remembers for this camera (and remembering this one).
    static void Collect2D(const Camera* camera, std::vector<DrawItem2D>& out, Remembered& last);
};

} // namespace engine
