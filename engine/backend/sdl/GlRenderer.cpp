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
#include "engine/render/DrawList.h"
#include "engine/render/MeshView.h"
#include "engine/render/ParticleEffect.h"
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
#include <typeinfo>

namespace engine {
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

// What the cameras draw besides 2D items: the enabled cameras in depth order, the main directional light
// (the first active one in scene order, as DirectionalLight::Main() has it) and the drawn meshes (as
// DrawList::CollectMeshes() has them), the last two found in one pass over the scene.
struct SceneContents {
    std::vector<const Camera*> cameras;
    const DirectionalLight* light = nullptr;
    std::vector<const MeshView*> meshes;
};

SceneContents Gather() {
    SceneContents out;
    std::vector<std::pair<const Camera*, std::vector<int>>> cameras;
    for (const Camera* c : Camera::Enabled())
        if (c->IsActiveAndEnabled())
            cameras.emplace_back(c, World::Get().SceneOrderKey(c->Owner()));
    // Depth first; scene order breaks ties, as it does everywhere else in drawing.
    std::sort(cameras.begin(), cameras.end(), [](const auto& a, const auto& b) {
        if (a.first->depth != b.first->depth)
            return a.first->depth < b.first->depth;
        return a.second < b.second;
    });
    for (auto& [camera, _] : cameras)
        out.cameras.push_back(camera);
    if (out.cameras.empty())
        return out;
    for (SceneObject* o : World::Get().AllObjects(false))
        for (auto& owned : o->Components()) {
            const Component* c = owned.get();
            // Busy scenes are mostly sprite views: skip them before the costlier casts.
            if (typeid(*c) == typeid(SpriteView))
                continue;
            if (auto* mesh = dynamic_cast<const MeshView*>(c)) {
                if (mesh->IsDrawn())
                    out.meshes.push_back(mesh);
            } else if (!out.light) {
                if (auto* light = dynamic_cast<const DirectionalLight*>(c);
                    light && light->IsActiveAndEnabled())
                    out.light = light;
            }
        }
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

    DrawCameras(width, height);
    DrawInterface(width, height);
    _quads->Flush();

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
    const SceneContents scene = Gather();
    const std::vector<const Camera*>& cameras = scene.cameras;
    const std::vector<const MeshView*>& meshes = scene.meshes;
    const DirectionalLight* light = scene.light;
    _stats.cameras = cameras.size();
    if (cameras.empty())
        return;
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
        for (const DrawItem2D& item : DrawList::Collect2D(camera)) {
            if (item.sprite)
                AddSprite(*item.sprite, textures, *_quads, scratch);
            else if (item.particles)
                AddParticles(*item.particles, *camera, textures, _dot, *_quads);
        }
        _quads->Flush();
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
