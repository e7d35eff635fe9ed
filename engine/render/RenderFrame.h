// engine::RenderFrame — everything one frame draws, worked out without GL, for a back-end to upload and
// draw and for tests to inspect.
//
// Build() takes the live lists of enabled cameras, mesh views, sprites, particles and canvases and gives:
//   cameras    in drawing order (depth, then scene order), each with its matrices, clear, sky and fog, and
//              the ranges of mesh batches and 2D items it draws;
//   batches    the meshes each camera sees, one batch per mesh and material texture (a level of a few
//              thousand cubes of a few colours is a handful of batches: colour travels per instance);
//              a camera's opaque batches come first, then the blended ones (alpha below 1 or a picture
//              with transparency);
//   instances  each drawn view's model matrix, normal matrix and colour, grouped by batch; opaque ones
//              front to back by the far end of their bounds (a big ground after what stands on it),
//              blended ones back to front;
//   light      the main directional light (or none: every face at its plain colour);
//   shadow     the light's one shadow map: an orthographic box along the light around the part of the
//              shadow camera's view within `shadowDistance`, cut down to the bounds of the meshes the
//              camera sees, stretched towards the light to take in every caster that can throw a
//              shadow into it, with the casters' own batches (opaque meshes cast unless their view says not
//              to; blended ones never do);
//   items2D    sprites and particles per camera (DrawList order), and `interface` the canvases' batches.
// A mesh view is culled from a camera when its world bounds lie wholly outside the camera's frustum, and
// from the shadow casters when they lie wholly outside the shadow box (sideways or beyond it).
//
// The shadow camera is the main camera when it is perspective, else the first perspective camera that sees
// meshes; orthographic cameras never draw shadows, sky or fog (the puzzle's board looks as it always did).
// The shadow box's size goes in steps (a fifth of an octave) and its place in whole shadow-map texels, so
// shadow edges do not crawl as the camera follows a player.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"
#include "engine/render/DrawList.h"
#include "engine/ui/InterfaceDrawList.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Camera;
class Mesh;
class MeshView;
class Texture;

// Six planes, inward: a point p is inside when dot(plane.xyz, p) + plane.w >= 0 for every plane.
struct Frustum {
    Vec4 planes[6];
    static Frustum FromMatrix(const Mat4& viewProjection); // OpenGL clip space
    bool Intersects(const Bounds& worldBounds) const;      // false only when wholly outside
};

// One drawn mesh view, laid out as the back-end streams it (116 bytes, no padding).
struct MeshInstance {
    Mat4 model{1.0f};
    glm::mat3 normal{1.0f}; // the model's cofactor matrix: normals stay square to faces under any scale
    Color color;            // straight alpha
};

struct MeshBatch {
    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<Texture> texture; // null: plain white
    bool blended = false;
    std::size_t firstInstance = 0, instanceCount = 0;
};

struct CameraPass {
    const Camera* camera = nullptr;
    Mat4 view{1.0f}, projection{1.0f}, viewProjection{1.0f};
    Vec3 eye{0, 0, 0}, forward{0, 0, 1};
    bool perspective = false;
    Color clearColor;
    bool depthOnly = false;
    bool sky = false; // a gradient behind everything, from skyHorizon (and below) up to skyTop
    Color skyTop, skyHorizon;
    bool fog = false;
    Color fogColor;
    float fogStart = 0, fogEnd = 0;           // distance along `forward`
    bool shadowed = false;                    // samples the frame's shadow map
    std::size_t firstBatch = 0, endBatch = 0; // opaque batches first
    std::size_t first2D = 0, end2D = 0;
};

struct FrameLight {
    bool present = false;
    Vec3 direction{0, 0, 1}; // the way the light travels, unit length
    Vec3 color{0, 0, 0};     // times its intensity
    Vec3 ambient{1, 1, 1};
    float shadowStrength = 0;
};

struct ShadowPass {
    bool enabled = false;
    static constexpr int Resolution = 1024;   // texels a side: one depth-only pass a software GL can afford
    Mat4 view{1.0f};                          // world to light space: x right, y up, z along the light
    Mat4 viewProjection{1.0f};                // world to the map's clip space
    Bounds lightBounds;                       // the box the map covers, in light space
    std::size_t firstBatch = 0, endBatch = 0; // the casters
};

class RenderFrame {
public:
    // The frame as the scene stands now (the cameras' aspect comes from the screen's size).
    void Build();

    std::vector<CameraPass> cameras;
    std::vector<MeshBatch> batches;
    std::vector<MeshInstance> instances;
    std::vector<const MeshView*> instanceViews; // which view each instance draws
    FrameLight light;
    ShadowPass shadow;
    std::vector<DrawItem2D> items2D;
    std::vector<InterfaceCanvasBatch> interface;
    std::size_t culled = 0; // view-camera pairs left out because the camera cannot see them

    // The batches of a camera (or of the shadow casters), for walking them.
    const MeshBatch* BatchesBegin(const CameraPass& c) const { return batches.data() + c.firstBatch; }
    const MeshBatch* BatchesEnd(const CameraPass& c) const { return batches.data() + c.endBatch; }

private:
    struct Candidate {
        const MeshView* view;
        const Mesh* mesh;
        Bounds bounds; // world
        MeshInstance instance;
        bool blended;
        bool casts;
    };
    void CollectMeshes();
    void SortForDrawing(const Vec3& eye, const Vec3& forward); // orders _picked
    void AddBatches(const std::vector<std::uint32_t>& picked);
    void BuildShadow(const CameraPass& pass);

    std::vector<Candidate> _candidates;
    std::vector<std::uint32_t> _picked, _batchOf;
    std::vector<float> _sortKeys; // per candidate
    std::vector<DrawItem2D> _scratch2D;
    std::vector<DrawList::Remembered> _orders2D; // by the camera's place in the drawing order
};

} // namespace engine
