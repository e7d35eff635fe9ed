#include "engine/backend/sdl/GlRenderer.h"

#include "engine/backend/sdl/FontLibrary.h"
#include "engine/backend/sdl/GlMeshDrawer.h"
#include "engine/backend/sdl/GlPrimitives.h"
#include "engine/backend/sdl/GlTextDrawer.h"
#include "engine/core/Transform.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/SpriteView.h"
#include "engine/render/Texture.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/InterfaceDrawList.h"
#include "engine/ui/MaterialParams.h"
#include "engine/ui/TextLabel.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

constexpr int CollectEveryFrames = 120; // how often GL objects of vanished textures and meshes are freed
// A run of quads is kept as a layer when it has at least this many and has been the same this many frames.
constexpr std::size_t KeptLayerQuads = 256;
constexpr int KeptAfterSameFrames = 2;

// A white disc with a soft rim: what a particle effect without a sprite draws.
std::shared_ptr<Texture> MakeDot() {
    constexpr int Size = 64;
    auto dot = Texture::Create(Size, Size, Color::Clear(), "ParticleDot");
    const float r = Size * 0.5f;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            float d = std::hypot(static_cast<float>(x) + 0.5f - r, static_cast<float>(y) + 0.5f - r);
            float a = std::clamp((r - d) / 3.f, 0.f, 1.f);
            dot->SetPixel(x, y, Color{1, 1, 1, a});
        }
    return dot;
}

Mat4 ViewProjection(const Camera& camera) {
    return camera.ProjectionMatrix() * camera.ViewMatrix();
}

// Framebuffer pixels covered by one unit along an item's local y axis (0 when it is behind the camera).
float PixelsPerUnit(const Mat4& viewProjection, const Mat4& localToWorld, int width, int height) {
    Mat4 m = viewProjection * localToWorld;
    Vec4 o = m * Vec4(0, 0, 0, 1), y = m * Vec4(0, 1, 0, 1), x = m * Vec4(1, 0, 0, 1);
    if (o.w <= 0 || y.w <= 0 || x.w <= 0)
        return 0;
    Vec2 half(static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f);
    Vec2 origin = Vec2(o) / o.w;
    float alongY = glm::length((Vec2(y) / y.w - origin) * half);
    float alongX = glm::length((Vec2(x) / x.w - origin) * half);
    return alongY > 0 ? alongY : alongX;
}

void SetCorner(QuadVertex& v, const Vec3& p, Vec2 uv, const Color& c) {
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    v.u = uv.x;
    v.v = uv.y;
    v.r = c.r;
    v.g = c.g;
    v.b = c.b;
    v.a = c.a;
}

bool IsHole(const std::shared_ptr<MaterialParams>& material) {
    return material && material->name == "Hole";
}

HoleParams HoleOf(const MaterialParams& m) {
    HoleParams hole;
    Vec4 center = m.GetVector("_HoleCenterNorm", Vec4(0.5f, 0.5f, 0, 0));
    hole.centerNorm = {center.x, center.y};
    hole.radiusPx = m.GetFloat("_HoleRadiusPx", 0);
    hole.softnessPx = m.GetFloat("_HoleSoftnessPx", 0);
    return hole;
}

void AddSprite(const SpriteView& view, QuadBatch& batch) {
    SpriteQuad quads[SpriteView::MaxQuads];
    const int count = view.LocalQuads(quads);
    if (count == 0)
        return;
    // The local plane's axes in world space: corners are the origin plus multiples of them.
    const Mat4& m = view.Owner()->GetTransform()->LocalToWorld();
    const Vec3 origin(m[3]), axisX(m[0]), axisY(m[1]);
    const Color& c = view.color;
    const std::shared_ptr<Texture>& texture = view.sprite->texture;
    for (int i = 0; i < count; ++i) {
        const SpriteQuad& q = quads[i];
        const Vec3 x0 = axisX * q.p0.x, x1 = axisX * q.p1.x, y0 = axisY * q.p0.y, y1 = axisY * q.p1.y;
        QuadVertex* v = batch.Add(texture, QuadBatch::Material::Normal, HoleParams(), c.a >= 1.f);
        SetCorner(v[0], origin + x0 + y0, q.uv0, c);
        SetCorner(v[1], origin + x1 + y0, {q.uv1.x, q.uv0.y}, c);
        SetCorner(v[2], origin + x1 + y1, q.uv1, c);
        SetCorner(v[3], origin + x0 + y1, {q.uv0.x, q.uv1.y}, c);
    }
}

void AddParticles(const ParticleEffect& effect, const Camera& camera, const std::shared_ptr<Texture>& dot,
                  QuadBatch& batch) {
    const Sprite* sprite = effect.sprite && effect.sprite->texture ? effect.sprite.get() : nullptr;
    const std::shared_ptr<Texture>& texture = sprite ? sprite->texture : dot;
    Vec2 uvMin{0, 0}, uvMax{1, 1}; // uvMin at the top left
    if (sprite) {
        float w = static_cast<float>(std::max(1, sprite->texture->width));
        float h = static_cast<float>(std::max(1, sprite->texture->height));
        const PixelRect& r = sprite->rect;
        uvMin = {r.x / w, 1.f - (r.y + r.height) / h};
        uvMax = {(r.x + r.width) / w, 1.f - r.y / h};
    }
    // Particles face the camera.
    const Vec3 right = camera.GetTransform()->Right(), up = camera.GetTransform()->Up();
    const Mat4 toWorld = effect.SimulationToWorld();
    for (const Particle& p : effect.Particles()) {
        if (p.size <= 0 || p.color.a <= 0)
            continue;
        Vec3 c(toWorld * Vec4(p.position, 1));
        Vec3 dx = right * (p.size * 0.5f), dy = up * (p.size * 0.5f);
        QuadVertex* v = batch.Add(texture);
        SetCorner(v[0], c - dx - dy, {uvMin.x, uvMax.y}, p.color);
        SetCorner(v[1], c + dx - dy, {uvMax.x, uvMax.y}, p.color);
        SetCorner(v[2], c + dx + dy, {uvMax.x, uvMin.y}, p.color);
        SetCorner(v[3], c - dx + dy, {uvMin.x, uvMin.y}, p.color);
    }
}

} // namespace

GlRenderer::GlRenderer() : _frame(std::make_unique<RenderFrame>()) {}

GlRenderer::~GlRenderer() {
    StopProvidingMetrics();
}

void GlRenderer::StopProvidingMetrics() {
    if (_providesMetrics)
        FontMetrics::SetProvider(nullptr);
    _providesMetrics = false;
}

void GlRenderer::SaveFontCaches() {
    if (_fonts)
        _fonts->SaveCaches();
}

bool GlRenderer::Init(std::string& error) {
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed, found " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10) + ". Run with --headless.";
        return false;
    }
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    const int largest = maxTexture > 0 ? static_cast<int>(maxTexture) : 2048;
    _textures = std::make_unique<TextureCache>(std::min(TextureCache::PageSide, largest));
    _quads = std::make_unique<QuadBatch>(*_textures);
    _meshes = std::make_unique<GlMeshDrawer>();
    std::string why;
    if (!_quads->Init(why) || !_meshes->Init(why)) {
        error = "The drawing shaders cannot be built (" + why + "). Run with --headless.";
        return false;
    }
    _fonts = std::make_shared<FontLibrary>();
    if (!_cacheFolder.empty()) {
        _textures->SetReadyFolder(_cacheFolder + "/pictures");
        _fonts->SetCacheFolder(_cacheFolder + "/glyphs");
    }
    _text = std::make_unique<GlTextDrawer>(_fonts, std::min(2048, largest));
    _dot = MakeDot();
    // The window is asked for no depth buffer (see SdlBackend); a driver may give one all the same.
    GLint depthType = GL_NONE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &depthType);
    _windowHasDepth = depthType != GL_NONE;
    // Open the default font now, so a missing one is reported at start-up rather than at the first label.
    _fonts->Get(TextLabel::DefaultFont);
    FontMetrics::SetProvider(_fonts->Provider());
    _providesMetrics = true;
    return true;
}

void GlRenderer::DrawFrame(int width, int height) {
    PrepareFrame(width, height);
    SubmitFrame();
}

void GlRenderer::PrepareFrame(int width, int height) {
    _width = std::max(width, 1);
    _height = std::max(height, 1);
    _stats = FrameStats();
    _steps.clear();
    _quads->Reset();
    const std::size_t rebuiltBefore = _text->Rebuilt();
    PrepareCameras(_width, _height);
    PrepareInterface(_width, _height);
    _stats.quads = _quads->QuadCount();
    _stats.blendedCalls = _quads->BlendedCalls();
    _stats.textRebuilt = _text->Rebuilt() - rebuiltBefore;
    _prepared = Digest();
}

std::uint64_t GlRenderer::Digest() const {
    FrameDigest d;
    d.Add(_width);
    d.Add(_height);
    for (const Step& step : _steps) {
        d.Add(step.kind);
        d.Add(step.clearColor);
        d.Add(step.depthOnly);
        d.Add(step.skyFills);
        d.Add(step.pass);
        d.Add(step.firstCall);
        d.Add(step.endCall);
        d.Add(step.depthTested);
        d.Add(step.scissor);
        d.Add(step.scissorRect);
    }
    _quads->Digest(d);
    // Meshes are read when they are drawn, so what they draw with is taken here.
    const RenderFrame& f = *_frame;
    for (const CameraPass& pass : f.cameras) {
        d.Add(pass.viewProjection);
        d.Add(pass.eye);
        d.Add(pass.sky);
        d.Add(pass.skyTop);
        d.Add(pass.skyHorizon);
        d.Add(pass.fog);
        d.Add(pass.fogColor);
        d.Add(pass.fogStart);
        d.Add(pass.fogEnd);
        d.Add(pass.shadowed);
        d.Add(pass.firstBatch);
        d.Add(pass.endBatch);
    }
    for (const MeshBatch& batch : f.batches) {
        d.Add(batch.mesh.get());
        d.Add(batch.mesh ? batch.mesh->version : 0);
        d.Add(batch.texture.get());
        d.Add(batch.texture ? batch.texture->version : 0);
        d.Add(batch.blended);
        d.Add(batch.firstInstance);
        d.Add(batch.instanceCount);
    }
    if (!f.instances.empty())
        d.Add(f.instances.data(), f.instances.size() * sizeof(MeshInstance));
    d.Add(f.light.present);
    d.Add(f.light.direction);
    d.Add(f.light.color);
    d.Add(f.light.ambient);
    d.Add(f.light.shadowStrength);
    d.Add(f.shadow.enabled);
    d.Add(f.shadow.viewProjection);
    d.Add(f.shadow.firstBatch);
    d.Add(f.shadow.endBatch);
    return d.Value();
}

bool GlRenderer::FrameChanged() const {
    return _submitted == 0 || _prepared != _submitted || _textures->HasPending() || _text->HasPending();
}

void GlRenderer::AddQuadStep(std::size_t firstCall, const InterfaceDrawItem* clipOf, bool depthTested) {
    _quads->Flush();
    if (_quads->CallCount() > firstCall) {
        Step step;
        step.kind = Step::Kind::Quads;
        step.depthTested = depthTested;
        step.firstCall = firstCall;
        step.endCall = _quads->CallCount();
        if (clipOf && clipOf->clipped) {
            // The clip is in logical screen pixels; the framebuffer may have more (or fewer).
            const float sx = static_cast<float>(_width) / static_cast<float>(std::max(1, Screen::Width()));
            const float sy = static_cast<float>(_height) / static_cast<float>(std::max(1, Screen::Height()));
            const RectF& c = clipOf->clip;
            step.scissor = true;
            step.scissorRect[0] = static_cast<int>(std::floor(c.XMin() * sx));
            step.scissorRect[1] = static_cast<int>(std::floor(c.YMin() * sy));
            step.scissorRect[2] =
                std::max(0, static_cast<int>(std::ceil(c.XMax() * sx)) - step.scissorRect[0]);
            step.scissorRect[3] =
                std::max(0, static_cast<int>(std::ceil(c.YMax() * sy)) - step.scissorRect[1]);
        }
        _steps.push_back(step);
    }
}

void GlRenderer::PrepareCameras(int width, int height) {
    const Vec2 framebuffer(static_cast<float>(width), static_cast<float>(height));
    const float pixelScale = framebuffer.y / static_cast<float>(std::max(1, Screen::Height()));
    RenderFrame& frame = *_frame;
    frame.Build();
    _stats.cameras = frame.cameras.size();
    if (frame.shadow.enabled) {
        Step shadow;
        shadow.kind = Step::Kind::Shadow;
        _steps.push_back(shadow);
    }
    for (std::size_t p = 0; p < frame.cameras.size(); ++p) {
        const CameraPass& pass = frame.cameras[p];
        Step clear;
        clear.kind = Step::Kind::Clear;
        clear.depthOnly = pass.depthOnly;
        clear.clearColor = pass.clearColor;
        clear.skyFills = pass.sky && !pass.depthOnly;
        _steps.push_back(clear);
        const bool meshes = pass.firstBatch < pass.endBatch || pass.sky;
        if (meshes) {
            Step step;
            step.kind = Step::Kind::Meshes;
            step.pass = p;
            _steps.push_back(step);
        }
        _quads->Begin(pass.viewProjection, framebuffer, pixelScale);
        const std::size_t firstCall = _quads->CallCount();
        for (std::size_t i = pass.first2D; i < pass.end2D; ++i) {
            const DrawItem2D& item = frame.items2D[i];
            if (item.sprite)
                AddSprite(*item.sprite, *_quads);
            else if (item.particles)
                AddParticles(*item.particles, *pass.camera, _dot, *_quads);
        }
        AddQuadStep(firstCall, nullptr, meshes && pass.perspective);
    }
}

void GlRenderer::PrepareInterface(int width, int height) {
    const std::vector<InterfaceCanvasBatch>& canvases = _frame->interface;
    if (canvases.empty())
        return;
    const Vec2 framebuffer(static_cast<float>(width), static_cast<float>(height));
    const float screenW = static_cast<float>(std::max(1, Screen::Width()));
    const float screenH = static_cast<float>(std::max(1, Screen::Height()));
    const float pixelScale = framebuffer.y / screenH;
    // Overlays are laid out in logical screen pixels; the framebuffer may have more (or fewer).
    const Mat4 overlay = glm::ortho(0.f, screenW, 0.f, screenH, -1e6f, 1e6f);
    std::size_t firstCall = _quads->CallCount();
    // Items clipped by a mask go in steps of their own, each with its scissor rectangle.
    const InterfaceDrawItem* clipOf = nullptr;
    // World canvases (name labels over heads) go behind the meshes of the camera drawn last, which still
    // holds the depth buffer: a label behind a wall is hidden. They write no depth of their own.
    const CameraPass* depthPass =
        !_frame->cameras.empty() && _frame->cameras.back().perspective ? &_frame->cameras.back() : nullptr;
    bool depthTested = false;
    for (const InterfaceCanvasBatch& batch : canvases) {
        Mat4 viewProjection = overlay;
        const Camera* camera = nullptr;
        if (batch.mode != RenderMode::ScreenSpaceOverlay) {
            camera = batch.camera ? batch.camera : Camera::Main();
            if (!camera)
                continue; // a world canvas nobody looks at
            viewProjection = ViewProjection(*camera);
        }
        const bool behindMeshes =
            batch.mode == RenderMode::WorldSpace && depthPass && depthPass->camera == camera;
        if (behindMeshes != depthTested) {
            AddQuadStep(firstCall, clipOf, depthTested);
            firstCall = _quads->CallCount();
            depthTested = behindMeshes;
        }
        _quads->Begin(viewProjection, framebuffer, pixelScale);
        for (const InterfaceDrawItem& item : batch.items) {
            const bool sameClip = clipOf ? item.clipped && item.clip == clipOf->clip : !item.clipped;
            if (!sameClip) {
                AddQuadStep(firstCall, clipOf, depthTested);
                firstCall = _quads->CallCount();
                clipOf = item.clipped ? &item : nullptr;
            }
            if (item.text) {
                _text->Draw(item, PixelsPerUnit(viewProjection, item.localToWorld, width, height), *_quads);
                continue;
            }
            const bool hole = IsHole(item.material);
            const HoleParams holeParams = hole ? HoleOf(*item.material) : HoleParams();
            const QuadBatch::Material material =
                hole ? QuadBatch::Material::Hole : QuadBatch::Material::Normal;
            const Mat4& m = item.localToWorld;
            const Vec3 origin(m[3]), axisX(m[0]), axisY(m[1]);
            const Color& c = item.color;
            for (const InterfaceQuad& q : item.quads) {
                auto at = [&](float x, float y) { return origin + axisX * x + axisY * y; };
                // Interface uv runs from the bottom; texture rows from the top.
                QuadVertex* v = _quads->Add(item.texture, material, holeParams, c.a >= 1.f);
                SetCorner(v[0], at(q.min.x, q.min.y), {q.uvMin.x, 1 - q.uvMin.y}, c);
                SetCorner(v[1], at(q.max.x, q.min.y), {q.uvMax.x, 1 - q.uvMin.y}, c);
                SetCorner(v[2], at(q.max.x, q.max.y), {q.uvMax.x, 1 - q.uvMax.y}, c);
                SetCorner(v[3], at(q.min.x, q.max.y), {q.uvMin.x, 1 - q.uvMax.y}, c);
            }
        }
    }
    AddQuadStep(firstCall, clipOf, depthTested);
}

void GlRenderer::SubmitFrame() {
    _quads->ResetStats();
    _meshes->ResetStats();
    glViewport(0, 0, _width, _height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE); // sprites flip and meshes may be open; the depth test sorts out the rest
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); // premultiplied colours throughout
    glDepthMask(GL_TRUE);
    // A first camera that clears everything makes a clear of its own here redundant (a full-screen clear
    // is not free on a software rasteriser).
    const Step* first = _steps.empty() ? nullptr : &_steps.front();
    if (first && first->kind == Step::Kind::Shadow)
        first = _steps.size() > 1 ? &_steps[1] : nullptr;
    const bool cameraClears = first && first->kind == Step::Kind::Clear && !first->depthOnly;
    // Depth and stencil matter only to a frame that draws meshes or tests quads against them: a flat frame
    // clears colour alone (a software rasteriser would otherwise write the whole depth buffer each frame).
    const bool usesDepth = std::any_of(_steps.begin(), _steps.end(), [](const Step& s) {
        return s.kind == Step::Kind::Meshes || (s.kind == Step::Kind::Quads && s.depthTested);
    });
    const GLbitfield depthBits = usesDepth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0;
    const bool uploads = _text->HasPending() || _textures->HasPending();
    _text->Upload();
    _textures->Upload(); // the pictures this frame placed for the first time (or changed)
    _meshes->UploadInstances(*_frame);
    // Without a depth buffer in the window, the steps up to the last one that needs depth are drawn off
    // screen and copied over; what follows (the interface) is drawn straight into the window.
    std::size_t offScreenSteps = 0;
    if (usesDepth && !_windowHasDepth) {
        if (!_depthTarget)
            _depthTarget = std::make_unique<OffscreenTarget>(true);
        if (_depthTarget->Bind(_width, _height))
            for (std::size_t i = 0; i < _steps.size(); ++i)
                if (_steps[i].kind == Step::Kind::Meshes ||
                    (_steps[i].kind == Step::Kind::Quads && _steps[i].depthTested))
                    offScreenSteps = i + 1;
    }
    if (!cameraClears) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | depthBits);
    }
    bool keptOne = false; // one layer is kept, the frame's first that qualifies
    for (std::size_t i = 0; i < _steps.size(); ++i) {
        const Step& step = _steps[i];
        if (i == offScreenSteps && offScreenSteps)
            _depthTarget->CopyTo(0);
        const unsigned framebuffer = i < offScreenSteps ? _depthTarget->Framebuffer() : 0;
        switch (step.kind) {
        case Step::Kind::Shadow:
            _meshes->DrawShadowMap(*_frame, _width, _height);
            if (offScreenSteps) // the shadow map's own framebuffer was bound
                _depthTarget->Bind(_width, _height);
            break;
        case Step::Kind::Clear:
            if (step.depthOnly || step.skyFills) {
                if (usesDepth)
                    glClear(step.depthOnly ? GL_DEPTH_BUFFER_BIT : depthBits);
            } else {
                glClearColor(step.clearColor.r, step.clearColor.g, step.clearColor.b, 1);
                glClear(GL_COLOR_BUFFER_BIT | depthBits);
            }
            break;
        case Step::Kind::Meshes:
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LESS);
            _meshes->DrawCamera(*_frame, _frame->cameras[step.pass], *_textures);
            glDisable(GL_DEPTH_TEST);
            break;
        case Step::Kind::Quads:
            if (!keptOne && !step.scissor && !step.depthTested &&
                _quads->QuadsIn(step.firstCall, step.endCall) >= KeptLayerQuads &&
                _quads->StartsOpaqueOverAll(step.firstCall)) {
                keptOne = true;
                if (KeepsLayer(step, uploads, framebuffer))
                    break;
            }
            if (step.scissor) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(step.scissorRect[0], step.scissorRect[1], step.scissorRect[2], step.scissorRect[3]);
            }
            if (step.depthTested) {
                glEnable(GL_DEPTH_TEST);
                glDepthFunc(GL_LEQUAL);
                glDepthMask(GL_FALSE);
            }
            _quads->Submit(step.firstCall, step.endCall);
            if (step.depthTested) {
                glDisable(GL_DEPTH_TEST);
                glDepthMask(GL_TRUE);
            }
            if (step.scissor)
                glDisable(GL_SCISSOR_TEST);
            break;
        }
    }
    if (offScreenSteps && offScreenSteps == _steps.size())
        _depthTarget->CopyTo(0);
    _quads->AllowPlainProgram();
    _stats.drawCalls = _quads->DrawCalls() + _meshes->DrawCalls();
    _submitted = _prepared;
    _text->EndFrame();
    if (++_frames % CollectEveryFrames == 0) {
        _textures->Collect();
        _meshes->Collect();
    }
}

bool GlRenderer::KeepsLayer(const Step& step, bool uploaded, unsigned framebuffer) {
    // The run covers the whole framebuffer from its first quad on, opaque, so copying its picture over the
    // framebuffer is the same as drawing it there. It is kept once it has been the same for a few frames
    // (not while it moves), and dropped with any upload (a glyph atlas that starts over keeps its name).
    FrameDigest d;
    _quads->Digest(d, step.firstCall, step.endCall);
    const std::uint64_t digest = d.Value();
    if (uploaded)
        _keptHolds = 0;
    _keptSameFrames = digest == _keptSeen && !uploaded ? _keptSameFrames + 1 : 0;
    _keptSeen = digest;
    if (_keptHolds != digest) {
        _keptHolds = 0;
        if (_keptSameFrames < KeptAfterSameFrames)
            return false;
        if (!_kept)
            _kept = std::make_unique<OffscreenTarget>(false);
        if (!_kept->Bind(_width, _height)) {
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            return false;
        }
        _quads->Submit(step.firstCall, step.endCall);
        _keptHolds = digest;
    }
    _kept->CopyTo(framebuffer);
    return true;
}

void GlRenderer::Finish() {
    glFinish();
}

void GlRenderer::KeepLastFrame(int width, int height) {
    _lastWidth = width;
    _lastHeight = height;
    _lastFrame.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, _lastFrame.data());
}

std::shared_ptr<Texture> GlRenderer::LastFrame() const {
    if (_lastFrame.empty())
        return nullptr;
    // GL rows run bottom up; pictures top down.
    auto texture = Texture::Create(_lastWidth, _lastHeight);
    std::vector<std::uint8_t>& pixels = texture->MutablePixels();
    const std::size_t row = static_cast<std::size_t>(_lastWidth) * 4;
    for (int y = 0; y < _lastHeight; ++y)
        std::memcpy(&pixels[static_cast<std::size_t>(y) * row],
                    &_lastFrame[static_cast<std::size_t>(_lastHeight - 1 - y) * row], row);
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    texture->opaque = true;
    return texture;
}

namespace {

// An opaque RGB PNG from RGBA rows stored bottom up (as GL reads them). Fast settings: a screenshot of
// a full portrait screen is written in a fraction of what the default compression takes, at about the
// same size. Kept free of C++ objects, because libpng reports errors with longjmp.
bool WritePng(const char* file, const std::uint8_t* rgba, int width, int height, png_bytep* rows) {
    FILE* out = std::fopen(file, "wb");
    if (!out)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    png_set_filler(png, 0, PNG_FILLER_AFTER); // the rows carry alpha; the picture does not
    for (int y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(rgba + static_cast<std::size_t>(height - 1 - y) *
                                                   static_cast<std::size_t>(width) * 4);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(out) == 0;
}

} // namespace

bool GlRenderer::SaveLastFrame(const std::string& file) const {
    if (_lastFrame.empty())
        return false;
    std::vector<png_bytep> rows(static_cast<std::size_t>(_lastHeight));
    return WritePng(file.c_str(), _lastFrame.data(), _lastWidth, _lastHeight, rows.data());
}

std::size_t GlRenderer::GlyphsRasterised() const {
    return _text ? _text->Rasterised() : 0;
}

std::size_t GlRenderer::TextureUploads() const {
    return _textures ? _textures->Uploads() : 0;
}

} // namespace engine
