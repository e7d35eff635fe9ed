#include "engine/backend/sdl/GlRenderer.h"

#include "engine/backend/sdl/FontLibrary.h"
#include "engine/backend/sdl/GlMeshDrawer.h"
#include "engine/backend/sdl/GlPrimitives.h"
#include "engine/backend/sdl/GlTextDrawer.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/MeshView.h"
#include "engine/render/DrawList.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SpriteView.h"
#include "engine/render/Texture.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/InterfaceDrawList.h"
#include "engine/ui/MaterialParams.h"
#include "engine/ui/TextLabel.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include <chrono>
#include <cstdio>
namespace engine {
double g_t[8]; int g_n;
static double NowS(){ return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
namespace {

constexpr int CollectEveryFrames = 120; // how often GL objects of vanished textures and meshes are freed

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

// What the cameras draw besides 2D items, found in one pass over the scene: the enabled cameras in
// depth order, the main directional light (the first active one, as DirectionalLight::Main() has it)
// and the drawn meshes (as DrawList::CollectMeshes() has them).
struct SceneContents {
    std::vector<const Camera*> cameras;
    const DirectionalLight* light = nullptr;
    std::vector<const MeshView*> meshes;
};

SceneContents Gather() {
    SceneContents out;
    for (SceneObject* o : World::Get().AllObjects(false))
        for (auto& owned : o->Components()) {
            const Component* c = owned.get();
            // Busy scenes are mostly sprite views: skip them before the costlier casts.
            if (typeid(*c) == typeid(SpriteView))
                continue;
            if (auto* camera = dynamic_cast<const Camera*>(c)) {
                if (camera->IsActiveAndEnabled())
                    out.cameras.push_back(camera);
            } else if (auto* mesh = dynamic_cast<const MeshView*>(c)) {
                if (mesh->IsDrawn())
                    out.meshes.push_back(mesh);
            } else if (!out.light) {
                if (auto* light = dynamic_cast<const DirectionalLight*>(c); light && light->IsActiveAndEnabled())
                    out.light = light;
            }
        }
    // Scene order breaks ties, as it does everywhere else in drawing.
    std::stable_sort(out.cameras.begin(), out.cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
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

QuadVertex Corner(const Vec3& p, Vec2 uv, const Color& c) {
    return {p.x, p.y, p.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
}

QuadVertex Corner(const SpriteVertex& v) {
    return Corner(v.position, v.uv, v.color);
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

// Remembers the last texture looked up: runs of sprites share a picture, and 5,000 hash lookups a
// frame are worth skipping.
class TextureLookup {
public:
    explicit TextureLookup(TextureCache& cache) : _cache(cache) {}
    unsigned Get(const std::shared_ptr<Texture>& texture) {
        if (texture.get() != _last || !texture || texture->version != _version) {
            _id = _cache.Get(texture);
            _last = texture.get();
            _version = texture ? texture->version : 0;
        }
        return _id;
    }

private:
    TextureCache& _cache;
    const Texture* _last = nullptr;
    std::uint64_t _version = 0;
    unsigned _id = 0;
};

void AddSprite(const SpriteView& view, TextureLookup& textures, QuadBatch& batch,
               std::vector<SpriteVertex>& scratch) {
    scratch.clear();
    view.AppendVertices(scratch);
    unsigned texture = textures.Get(view.sprite ? view.sprite->texture : nullptr);
    for (std::size_t i = 0; i + 6 <= scratch.size(); i += 6) {
        const SpriteVertex* v = &scratch[i];
        // Two triangles sharing the diagonal from v0: either (v0 v1 v2)(v0 v2 v5) or, when a flip
        // mirrored the winding, (v0 v1 v2)(v0 v4 v1).
        if (v[2].position == v[4].position) {
            QuadVertex corners[4] = {Corner(v[0]), Corner(v[1]), Corner(v[2]), Corner(v[5])};
            batch.Add(texture, corners);
        } else {
            QuadVertex corners[4] = {Corner(v[0]), Corner(v[2]), Corner(v[1]), Corner(v[4])};
            batch.Add(texture, corners);
        }
    }
}

void AddParticles(const ParticleEffect& effect, const Camera& camera, TextureLookup& textures,
                  const std::shared_ptr<Texture>& dot, QuadBatch& batch) {
    const Sprite* sprite = effect.sprite && effect.sprite->texture ? effect.sprite.get() : nullptr;
    unsigned texture = textures.Get(sprite ? sprite->texture : dot);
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
        QuadVertex corners[4] = {
            Corner(c - dx - dy, {uvMin.x, uvMax.y}, p.color),
            Corner(c + dx - dy, {uvMax.x, uvMax.y}, p.color),
            Corner(c + dx + dy, {uvMax.x, uvMin.y}, p.color),
            Corner(c - dx + dy, {uvMin.x, uvMin.y}, p.color),
        };
        batch.Add(texture, corners);
    }
}

} // namespace

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
    if (_providesMetrics)
        FontMetrics::SetProvider(nullptr);
}

bool GlRenderer::Init(std::string& error) {
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed, found " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10) + ". Run with --headless.";
        return false;
    }
    _textures = std::make_unique<TextureCache>();
    _quads = std::make_unique<QuadBatch>();
    _meshes = std::make_unique<GlMeshDrawer>();
    std::string why;
    if (!_quads->Init(why) || !_meshes->Init(why)) {
        error = "The drawing shaders cannot be built (" + why + "). Run with --headless.";
        return false;
    }
    _fonts = std::make_shared<FontLibrary>();
    _text = std::make_unique<GlTextDrawer>(_fonts);
    _dot = MakeDot();
    // Open the default font now, so a missing one is reported at start-up rather than at the first label.
    _fonts->Get(TextLabel::DefaultFont);
    FontMetrics::SetProvider(_fonts->Provider());
    _providesMetrics = true;
    return true;
}

void GlRenderer::DrawFrame(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    _stats = FrameStats();
    _quads->ResetStats();
    _meshes->ResetStats();
    const std::size_t rebuiltBefore = _text->Rebuilt();

    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE); // sprites flip and meshes may be open; the depth test sorts out the rest
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); // premultiplied colours throughout
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    double c0 = NowS();
    DrawCameras(width, height);
    DrawInterface(width, height);
    _quads->Flush();
    g_t[6] += NowS() - c0;
    if (++g_n % 500 == 0) { for (int i = 0; i < 7; ++i) std::fprintf(stderr, "t%d=%.3fms ", i, g_t[i] / g_n * 1000); std::fprintf(stderr, "\n"); }

    _stats.drawCalls = _quads->DrawCalls() + _meshes->DrawCalls();
    _stats.quads = _quads->QuadCount();
    _stats.textRebuilt = _text->Rebuilt() - rebuiltBefore;
    _text->EndFrame();
    if (++_frames % CollectEveryFrames == 0) {
        _textures->Collect();
        _meshes->Collect();
    }
}

void GlRenderer::DrawCameras(int width, int height) {
    const Vec2 framebuffer(static_cast<float>(width), static_cast<float>(height));
    const float pixelScale = framebuffer.y / static_cast<float>(std::max(1, Screen::Height()));
    double t0 = NowS();
    const SceneContents scene = Gather();
    const std::vector<const Camera*>& cameras = scene.cameras;
    const std::vector<const MeshView*>& meshes = scene.meshes;
    const DirectionalLight* light = scene.light;
    _stats.cameras = cameras.size();
    if (cameras.empty())
        return;
    double t1 = NowS(); g_t[0] += t1 - t0;
    TextureLookup textures(*_textures);
    std::vector<SpriteVertex> scratch;
    scratch.reserve(54);
    for (const Camera* camera : cameras) {
        if (camera->clearDepthOnly) {
            glClear(GL_DEPTH_BUFFER_BIT);
        } else {
            const Color& bg = camera->backgroundColor;
            glClearColor(bg.r, bg.g, bg.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        const Mat4 viewProjection = ViewProjection(*camera);
        if (!meshes.empty()) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LESS);
            _meshes->Draw(meshes, viewProjection, light, *_textures);
            glDisable(GL_DEPTH_TEST);
        }
        _quads->Begin(viewProjection, framebuffer, pixelScale);
        double t2 = NowS();
        auto list = DrawList::Collect2D(camera);
        double t3 = NowS(); g_t[1] += t3 - t2;
        for (const DrawItem2D& item : list) {
            if (item.sprite)
                AddSprite(*item.sprite, textures, *_quads, scratch);
            else if (item.particles)
                AddParticles(*item.particles, *camera, textures, _dot, *_quads);
        }
        double t4 = NowS(); g_t[2] += t4 - t3;
        _quads->Flush();
        g_t[3] += NowS() - t4;
    }
}

void GlRenderer::DrawInterface(int width, int height) {

    const std::vector<InterfaceCanvasBatch> batches = InterfaceDrawList::Build();
    
    
    if (batches.empty())
        return;
    const Vec2 framebuffer(static_cast<float>(width), static_cast<float>(height));
    const float screenW = static_cast<float>(std::max(1, Screen::Width()));
    const float screenH = static_cast<float>(std::max(1, Screen::Height()));
    const float pixelScale = framebuffer.y / screenH;
    // Overlays are laid out in logical screen pixels; the framebuffer may have more (or fewer).
    const Mat4 overlay = glm::ortho(0.f, screenW, 0.f, screenH, -1e6f, 1e6f);
    glDisable(GL_DEPTH_TEST);
    TextureLookup textures(*_textures);
    for (const InterfaceCanvasBatch& batch : batches) {
        Mat4 viewProjection = overlay;
        if (batch.mode != RenderMode::ScreenSpaceOverlay) {
            const Camera* camera = batch.camera ? batch.camera : Camera::Main();
            if (!camera)
                continue; // a world canvas nobody looks at
            viewProjection = ViewProjection(*camera);
        }
        _quads->Begin(viewProjection, framebuffer, pixelScale);
        for (const InterfaceDrawItem& item : batch.items) {
            if (item.text) {
                _text->Draw(item, PixelsPerUnit(viewProjection, item.localToWorld, width, height), *_quads);
                continue;
            }
            unsigned texture = textures.Get(item.texture);
            const bool hole = IsHole(item.material);
            const HoleParams holeParams = hole ? HoleOf(*item.material) : HoleParams();
            const Mat4& m = item.localToWorld;
            const Color& c = item.color;
            for (const InterfaceQuad& q : item.quads) {
                auto at = [&](float x, float y) { return Vec3(m * Vec4(x, y, 0, 1)); };
                // Interface uv runs from the bottom; texture rows from the top.
                QuadVertex corners[4] = {
                    Corner(at(q.min.x, q.min.y), {q.uvMin.x, 1 - q.uvMin.y}, c),
                    Corner(at(q.max.x, q.min.y), {q.uvMax.x, 1 - q.uvMin.y}, c),
                    Corner(at(q.max.x, q.max.y), {q.uvMax.x, 1 - q.uvMax.y}, c),
                    Corner(at(q.min.x, q.max.y), {q.uvMin.x, 1 - q.uvMax.y}, c),
                };
                _quads->Add(texture, corners, hole ? QuadBatch::Material::Hole : QuadBatch::Material::Normal,
                            holeParams);
            }
        }
    }
    _quads->Flush();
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
    const std::size_t row = static_cast<std::size_t>(_lastWidth) * 4;
    for (int y = 0; y < _lastHeight; ++y)
        std::memcpy(&texture->pixels[static_cast<std::size_t>(y) * row],
                    &_lastFrame[static_cast<std::size_t>(_lastHeight - 1 - y) * row], row);
    for (std::size_t i = 3; i < texture->pixels.size(); i += 4)
        texture->pixels[i] = 255;
    return texture;
}

bool GlRenderer::SaveLastFrame(const std::string& file) const {
    auto texture = LastFrame();
    return texture && texture->SavePng(file);
}

std::size_t GlRenderer::GlyphsRasterised() const {
    return _text ? _text->Rasterised() : 0;
}

std::size_t GlRenderer::TextureUploads() const {
    return _textures ? _textures->Uploads() : 0;
}

} // namespace engine
