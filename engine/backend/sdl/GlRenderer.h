// engine::GlRenderer — draws the frame a RenderFrame describes with OpenGL 3.3 core.
//
// One frame: the light's shadow map (when a perspective camera sees meshes under a light that casts
// shadows), then every enabled camera in depth order clears (its colour, or only depth), draws its mesh
// batches instanced and lit with the depth test on, its sky and fog (perspective cameras), then the
// sprites and particles in DrawList order, alpha-blended (depth-tested against the meshes, without
// writing depth, when the camera is perspective and drew meshes: particles in the world go behind walls).
// Then the interface canvases in their order: camera and world canvases through their camera (world ones
// depth-tested against the meshes of the last camera, when that is theirs), overlays last in logical
// screen pixels stretched over the framebuffer. When the window has no depth buffer, a frame with meshes
// draws its steps up to the last one that needs depth into an off-screen target with one and copies that
// into the window before the rest. A big run of quads over an opaque full-screen picture (the puzzle's
// board over its background) that stays the same from frame to frame is kept: drawn once into an
// off-screen target and copied from there while it stays so (see KeepsLayer). Sprites, particles and
// interface quads are batched by texture; text comes from glyph atlases and is laid out by
// TextLabel::Layout() with the real font's metrics (installed here).
//
// A frame is built in two steps: PrepareFrame() is the engine's own work (RenderFrame::Build — collecting,
// culling, batching, fitting the shadow — then laying out and filling the vertex arrays) and makes no GL
// call; SubmitFrame() hands that to the GL (uploads, state, draw calls). DrawFrame() does both. Between the
// two, FrameChanged() tells whether the frame differs from the last one submitted at all: a window showing
// an unchanging screen need not draw it again.
//
// Where things go (for whoever adds passes):
//   PrepareCameras   a Shadow step first when the frame has a shadow map; per camera a Clear step, a
//                    Meshes step (GlMeshDrawer: batches, sky, fog) and a Quads step (sprites and
//                    particles, by QuadBatch).
//   PrepareInterface the canvases' quads and text, one Quads step after every camera.
//   SubmitFrame      runs the steps in order. GL state between steps: blending on (premultiplied), depth
//                    test off, depth writes on, scissor test off, texture unit 0 active; a step that
//                    changes any of it puts it back. A new kind of pass is a new Step kind, prepared (no GL)
//                    in PrepareFrame, run by SubmitFrame, and added to the frame's digest so FrameChanged()
//                    sees it.
// Shader programs are built once and kept: the 2D ones in Init(), the 3D ones with the first frame that
// draws meshes (a 2D scene never compiles them).
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class FontLibrary;
class OffscreenTarget;
class GlMeshDrawer;
class GlTextDrawer;
class QuadBatch;
class RenderFrame;
class TextureCache;
class Texture;
struct InterfaceDrawItem;

class GlRenderer {
public:
    struct FrameStats {
        std::size_t drawCalls = 0;    // quads, meshes (one per batch), sky and shadow map
        std::size_t blendedCalls = 0; // of the quad calls, those drawn with blending
        std::size_t quads = 0;        // sprites, particles, interface rectangles and glyphs
        std::size_t cameras = 0;      // cameras drawn
        std::size_t textRebuilt = 0;  // labels laid out into glyph quads this frame
    };

    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Needs the GL context current. Installs the real font metrics for text layout.
    bool Init(std::string& error);
    // Gives the text layout back its stand-in metrics (done by the destructor too).
    void StopProvidingMetrics();
    // Writes the fonts' cache files now (for a renderer left to the process's end, never destroyed).
    void SaveFontCaches();
    // Draws one frame into the current framebuffer of the given pixel size.
    void DrawFrame(int width, int height);
    void PrepareFrame(int width, int height); // the CPU half: builds the frame, no GL call
    // The GL half: draws what the last PrepareFrame built. The frame points into the scene, so nothing
    // may be destroyed in between (DrawFrame runs the two back to back).
    void SubmitFrame();
    void Finish(); // waits for the GPU (benchmarks keep its time out of DrawFrame's)
    // After PrepareFrame: whether the frame would draw anything different from the last SubmitFrame
    // (its quads, passes, meshes, lights, size, or pictures and glyphs still to upload).
    bool FrameChanged() const;
    const RenderFrame& Frame() const { return *_frame; } // what the last PrepareFrame described
    // Before Init: where pictures from files are kept ready to upload (see TextureCache) and fonts keep
    // their metrics and glyphs (see TrueTypeFont) between runs. Unset: nothing is kept.
    void SetCacheFolder(const std::string& folder) { _cacheFolder = folder; }

    // ---- screenshots ---------------------------------------------------------------------------------
    // Copies the back buffer, so a screenshot shows exactly the last presented frame.
    void KeepLastFrame(int width, int height);
    // The kept frame as an opaque RGB PNG (fast compression: a full portrait screen in well under 0.2 s).
    bool SaveLastFrame(const std::string& file) const;
    std::shared_ptr<Texture> LastFrame() const; // rows from the top, opaque; null before KeepLastFrame

    // ---- counters ------------------------------------------------------------------------------------
    const FrameStats& LastFrameStats() const { return _stats; }
    std::size_t GlyphsRasterised() const; // since creation
    std::size_t TextureUploads() const;   // since creation

private:
    // One thing SubmitFrame does, in order.
    struct Step {
        enum class Kind { Shadow, Clear, Meshes, Quads } kind = Kind::Quads;
        Color clearColor;       // Clear
        bool depthOnly = false; // Clear
        bool skyFills = false;  // Clear: the camera's sky paints every pixel its meshes leave, so no colour
        std::size_t pass = 0;   // Meshes: the frame's camera pass
        std::size_t firstCall = 0, endCall = 0; // Quads: the quad batch's calls
        bool depthTested = false;               // Quads: behind the meshes drawn before (no depth writes)
        bool scissor = false;                   // Quads: drawn only inside the rectangle below
        int scissorRect[4] = {0, 0, 0, 0};      // x, y, width, height in framebuffer pixels
    };
    void PrepareCameras(int width, int height);
    void PrepareInterface(int width, int height);
    void AddQuadStep(std::size_t firstCall, const InterfaceDrawItem* clipOf = nullptr,
                     bool depthTested = false);
    std::uint64_t Digest() const;
    // Draws a Quads step from (or into, then from) the kept layer into `framebuffer` when it qualifies.
    bool KeepsLayer(const Step& step, bool uploaded, unsigned framebuffer);

    std::shared_ptr<FontLibrary> _fonts;
    std::unique_ptr<TextureCache> _textures;
    std::unique_ptr<QuadBatch> _quads;
    std::unique_ptr<GlMeshDrawer> _meshes;
    std::unique_ptr<GlTextDrawer> _text;
    // Where a frame's meshes are drawn when the window has no depth buffer (made with the first such frame).
    std::unique_ptr<OffscreenTarget> _depthTarget;
    bool _windowHasDepth = true;
    // The kept layer: its target, what it holds (0: nothing), the last candidate run seen and for how many
    // frames in a row it has been the same.
    std::unique_ptr<OffscreenTarget> _kept;
    std::uint64_t _keptHolds = 0, _keptSeen = 0;
    int _keptSameFrames = 0;
    std::shared_ptr<Texture> _dot; // the particles' round dot
    // The frame PrepareFrame built, and scratch kept between frames so building allocates nothing.
    std::vector<Step> _steps;
    int _width = 1, _height = 1;
    std::unique_ptr<RenderFrame> _frame;
    std::vector<std::uint8_t> _lastFrame;
    int _lastWidth = 0, _lastHeight = 0;
    FrameStats _stats;
    std::uint64_t _frames = 0;
    std::uint64_t _prepared = 0, _submitted = 0; // digests of the last frame built and drawn (0: none)
    bool _providesMetrics = false;
    std::string _cacheFolder;
};

} // namespace engine
