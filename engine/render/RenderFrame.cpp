#include "engine/render/RenderFrame.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshView.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

Vec4 Row(const Mat4& m, int i) {
    return {m[0][i], m[1][i], m[2][i], m[3][i]};
}

// The box around `b` after an affine `m`, from its centre and the matrix's absolute values: the same box
// as transforming the eight corners, at a fraction of the cost.
Bounds TransformBounds(const Bounds& b, const Mat4& m) {
    const Vec3 centre(m * Vec4(b.center, 1));
    Vec3 extents{0, 0, 0};
    for (int col = 0; col < 3; ++col)
        extents += glm::abs(Vec3(m[col])) * b.extents[col];
    return {centre, extents};
}

glm::mat3 CofactorOf(const Mat4& model) {
    const Vec3 c0(model[0]), c1(model[1]), c2(model[2]);
    glm::mat3 cof(glm::cross(c1, c2), glm::cross(c2, c0), glm::cross(c0, c1));
    // A mirrored object (one negative scale) keeps its normals pointing out.
    return glm::dot(c0, glm::cross(c1, c2)) < 0 ? -cof : cof;
}

struct BatchKey {
    const Mesh* mesh;
    const Texture* texture;
    bool blended;
    friend bool operator==(const BatchKey&, const BatchKey&) = default;
};

} // namespace

Frustum Frustum::FromMatrix(const Mat4& m) {
    const Vec4 x = Row(m, 0), y = Row(m, 1), z = Row(m, 2), w = Row(m, 3);
    return {{w + x, w - x, w + y, w - y, w + z, w - z}};
}

bool Frustum::Intersects(const Bounds& b) const {
    for (const Vec4& p : planes) {
        const Vec3 n(p);
        if (glm::dot(n, b.center) + p.w + glm::dot(glm::abs(n), b.extents) < 0)
            return false;
    }
    return true;
}

void RenderFrame::CollectMeshes() {
    _candidates.clear();
    for (const MeshView* view : MeshView::Enabled()) {
        if (!view->visible || !view->IsActiveAndEnabled())
            continue;
        const std::shared_ptr<const Mesh> mesh = view->GetMesh();
        if (!mesh || mesh->indices.empty())
            continue;
        Candidate c;
        c.view = view;
        c.mesh = mesh.get();
        c.instance.model = view->LocalToWorld();
        c.instance.normal = CofactorOf(c.instance.model);
        c.instance.color = view->material.color;
        c.bounds = TransformBounds(mesh->LocalBounds(), c.instance.model);
        const Texture* texture = view->material.texture.get();
        c.blended = c.instance.color.a < 1 || (texture && !texture->opaque);
        c.casts = view->castShadows && !c.blended;
        _candidates.push_back(c);
    }
}

void RenderFrame::AddBatches(const std::vector<std::uint32_t>& picked) {
    const std::size_t base = batches.size();
    _batchOf.resize(picked.size());
    // Batches in order of first appearance, the opaque ones before the blended ones. A frame has few
    // batches, so finding one by a look over those made so far beats hashing.
    std::vector<BatchKey> keys; // parallel to batches[base..]
    keys.reserve(16);
    for (const bool blendedPass : {false, true})
        for (std::size_t i = 0; i < picked.size(); ++i) {
            const Candidate& c = _candidates[picked[i]];
            if (c.blended != blendedPass)
                continue;
            const BatchKey key{c.mesh, c.view->material.texture.get(), c.blended};
            std::size_t found = keys.size();
            // The last match first: views of one kind tend to come together.
            if (!keys.empty() && keys.back() == key)
                found = keys.size() - 1;
            else
                for (std::size_t k = 0; k < keys.size(); ++k)
                    if (keys[k] == key) {
                        found = k;
                        break;
                    }
            if (found == keys.size()) {
                keys.push_back(key);
                batches.push_back({c.view->GetMesh(), c.view->material.texture, c.blended, 0, 0});
            }
            _batchOf[i] = static_cast<std::uint32_t>(base + found);
            ++batches[base + found].instanceCount;
        }
    std::size_t at = instances.size();
    for (std::size_t b = base; b < batches.size(); ++b) {
        batches[b].firstInstance = at;
        at += batches[b].instanceCount;
        batches[b].instanceCount = 0; // counts again as the instances are placed
    }
    instances.resize(at);
    instanceViews.resize(at);
    for (std::size_t i = 0; i < picked.size(); ++i) {
        MeshBatch& batch = batches[_batchOf[i]];
        const std::size_t slot = batch.firstInstance + batch.instanceCount++;
        instances[slot] = _candidates[picked[i]].instance;
        instanceViews[slot] = _candidates[picked[i]].view;
    }
}

void RenderFrame::SortForDrawing(const Vec3& eye, const Vec3& forward) {
    // By the far end of each view's bounds along the view: small things in front go first, so the large
    // ground behind them is not shaded where they cover it (a rasteriser skips what the depth test hides).
    // Blended views go the other way, the farthest first, so what is in front blends over what is behind.
    _sortKeys.resize(_candidates.size());
    const Vec3 reach = glm::abs(forward);
    for (std::uint32_t i : _picked) {
        const Candidate& c = _candidates[i];
        const float farEnd = glm::dot(c.bounds.center - eye, forward) + glm::dot(reach, c.bounds.extents);
        _sortKeys[i] = c.blended ? -farEnd : farEnd;
    }
    std::stable_sort(_picked.begin(), _picked.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return _sortKeys[a] < _sortKeys[b]; });
}

void RenderFrame::Build() {
    cameras.clear();
    batches.clear();
    instances.clear();
    instanceViews.clear();
    items2D.clear();
    light = {};
    shadow = {};
    culled = 0;

    const World& world = World::Get();
    std::vector<const Camera*> order;
    for (const Camera* c : Camera::Enabled())
        if (c->IsActiveAndEnabled())
            order.push_back(c);
    // Depth first; scene order breaks ties, as it does everywhere else in drawing.
    std::sort(order.begin(), order.end(), [&](const Camera* a, const Camera* b) {
        if (a->depth != b->depth)
            return a->depth < b->depth;
        return world.SceneOrdinal(a->Owner()) < world.SceneOrdinal(b->Owner());
    });
    _candidates.clear();
    if (!order.empty())
        CollectMeshes();
    const DirectionalLight* sun = _candidates.empty() || order.empty() ? nullptr : DirectionalLight::Main();
    if (sun) {
        light.present = true;
        light.direction = sun->Direction();
        light.color = Vec3(sun->color.r, sun->color.g, sun->color.b) * sun->intensity;
        light.ambient = Vec3(sun->ambient.r, sun->ambient.g, sun->ambient.b);
        light.shadowStrength = std::clamp(sun->shadowStrength, 0.f, 1.f);
    }

    const Camera* main = Camera::Main();
    std::size_t shadowCamera = order.size();
    for (const Camera* camera : order) {
        CameraPass pass;
        pass.camera = camera;
        pass.view = camera->ViewMatrix();
        pass.projection = camera->ProjectionMatrix();
        pass.viewProjection = pass.projection * pass.view;
        pass.eye = camera->GetTransform()->Position();
        pass.forward = camera->GetTransform()->Forward();
        pass.perspective = !camera->orthographic;
        pass.clearColor = camera->backgroundColor;
        pass.depthOnly = camera->clearDepthOnly;
        pass.sky = camera->DrawsSky();
        pass.skyTop = camera->SkyTop();
        pass.skyHorizon = camera->SkyHorizon();
        pass.fog = camera->DrawsFog();
        pass.fogColor = camera->FogColor();
        const Vec2 fogRange = camera->FogRange();
        pass.fogStart = fogRange.x;
        pass.fogEnd = fogRange.y;

        const Frustum frustum = Frustum::FromMatrix(pass.viewProjection);
        _picked.clear();
        for (std::size_t i = 0; i < _candidates.size(); ++i)
            if (frustum.Intersects(_candidates[i].bounds))
                _picked.push_back(static_cast<std::uint32_t>(i));
        culled += _candidates.size() - _picked.size();
        SortForDrawing(pass.eye, pass.forward);
        pass.firstBatch = batches.size();
        AddBatches(_picked);
        pass.endBatch = batches.size();

        if (_orders2D.size() <= cameras.size())
            _orders2D.resize(cameras.size() + 1);
        DrawList::Collect2D(camera, _scratch2D, _orders2D[cameras.size()]);
        pass.first2D = items2D.size();
        items2D.insert(items2D.end(), _scratch2D.begin(), _scratch2D.end());
        pass.end2D = items2D.size();

        if (pass.perspective &&
            (shadowCamera == order.size() || (camera == main && cameras[shadowCamera].camera != main)))
            shadowCamera = cameras.size();
        cameras.push_back(pass);
    }
    if (sun && sun->shadows && light.shadowStrength > 0 && shadowCamera < cameras.size()) {
        BuildShadow(cameras[shadowCamera]);
        for (CameraPass& pass : cameras)
            pass.shadowed = pass.perspective && shadow.enabled;
    }
    InterfaceDrawList::Build(interface);
}

void RenderFrame::BuildShadow(const CameraPass& pass) {
    const Camera& camera = *pass.camera;
    const DirectionalLight* sun = DirectionalLight::Main();
    const float nearD = std::max(camera.nearClipPlane, 0.01f);
    const float farD = std::max(nearD + 0.1f, std::min(camera.farClipPlane, sun->shadowDistance));

    const Vec3 f = light.direction;
    const Vec3 up = std::fabs(f.y) < 0.99f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
    const Vec3 r = glm::normalize(glm::cross(up, f));
    const Vec3 u = glm::cross(f, r);
    Mat4 view(1.0f);
    for (int i = 0; i < 3; ++i) {
        view[i][0] = r[i];
        view[i][1] = u[i];
        view[i][2] = f[i];
    }
    // The slice of the view that gets shadows, in light space ...
    Bounds slice;
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner = camera.ViewportToWorldPoint(
            {static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1), (i & 4) ? farD : nearD});
        const Vec3 at(view * Vec4(corner, 1));
        if (i == 0)
            slice = {at, Vec3(0)};
        else
            slice.Encapsulate(at);
    }
    // ... cut down to what the camera sees of the scene: a small level gets all of the map's texels.
    const Frustum frustum = Frustum::FromMatrix(pass.viewProjection);
    bool any = false;
    Bounds seen;
    for (const Candidate& c : _candidates) {
        if (!frustum.Intersects(c.bounds))
            continue;
        const Bounds b = TransformBounds(c.bounds, view);
        if (!any)
            seen = b;
        else {
            seen.Encapsulate(b.Min());
            seen.Encapsulate(b.Max());
        }
        any = true;
    }
    if (!any)
        return;
    Vec3 lo = glm::max(slice.Min(), seen.Min()), hi = glm::min(slice.Max(), seen.Max());
    if (lo.x >= hi.x || lo.y >= hi.y)
        return;
    // Sizes in steps of a fifth of an octave and places in whole texels: while the camera follows a
    // player the box keeps its size and slides by texels, so shadow edges stay put instead of crawling.
    Vec2 half((hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f);
    Vec2 centre((hi.x + lo.x) * 0.5f, (hi.y + lo.y) * 0.5f);
    for (int axis = 0; axis < 2; ++axis) {
        const float h = std::max(half[axis], 0.05f);
        half[axis] = std::exp2(std::ceil(std::log2(h) * 5) / 5);
        const float texel = 2 * half[axis] / static_cast<float>(ShadowPass::Resolution);
        centre[axis] = std::round(centre[axis] / texel) * texel;
        lo[axis] = centre[axis] - half[axis];
        hi[axis] = centre[axis] + half[axis];
    }

    // Casters: anything opaque overlapping the box sideways and not beyond its far end; those towards the
    // light stretch the box so their shadows land in it.
    _picked.clear();
    float nearest = lo.z;
    for (std::size_t i = 0; i < _candidates.size(); ++i) {
        if (!_candidates[i].casts)
            continue; // glass, water and trigger volumes let the light through
        const Bounds b = TransformBounds(_candidates[i].bounds, view);
        const Vec3 bMin = b.Min(), bMax = b.Max();
        if (bMax.x < lo.x || bMin.x > hi.x || bMax.y < lo.y || bMin.y > hi.y || bMin.z > hi.z)
            continue;
        nearest = std::min(nearest, bMin.z);
        _picked.push_back(static_cast<std::uint32_t>(i));
    }
    if (_picked.empty())
        return;
    lo.z = nearest - 0.5f;
    hi.z += 0.5f;
    Mat4 projection(1.0f);
    projection[0][0] = 1 / half.x;
    projection[3][0] = -centre.x / half.x;
    projection[1][1] = 1 / half.y;
    projection[3][1] = -centre.y / half.y;
    projection[2][2] = 2 / (hi.z - lo.z);
    projection[3][2] = -(hi.z + lo.z) / (hi.z - lo.z);

    shadow.enabled = true;
    shadow.view = view;
    shadow.viewProjection = projection * view;
    shadow.lightBounds = Bounds::FromMinMax(lo, hi);
    shadow.firstBatch = batches.size();
    AddBatches(_picked);
    shadow.endBatch = batches.size();
}

} // namespace engine
