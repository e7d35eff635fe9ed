#include "engine/render/DrawList.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshView.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SpriteView.h"

#include <algorithm>

namespace engine {

std::vector<DrawItem2D> DrawList::Collect2D(const Camera* camera) {
    if (!camera)
        camera = Camera::Main();
    Vec3 eye{0, 0, 0}, forward{0, 0, 1};
    if (camera) {
        eye = camera->GetTransform()->Position();
        forward = camera->GetTransform()->Forward();
    }
    auto depthOf = [&](const Vec3& p) { return glm::dot(p - eye, forward); };
    std::vector<DrawItem2D> items;
    // One pass over the scene keeps scene order for the final tie-break.
    for (SceneObject* o : World::Get().AllObjects(false)) {
        for (auto& c : o->Components()) {
            if (auto* s = dynamic_cast<const SpriteView*>(c.get())) {
                if (s->IsDrawn())
                    items.push_back({s, nullptr, s->SortKey(), depthOf(s->WorldBounds().center)});
            } else if (auto* p = dynamic_cast<const ParticleEffect*>(c.get())) {
                if (p->IsActiveAndEnabled() && p->ParticleCount() > 0)
                    items.push_back({nullptr, p, p->SortKey(), depthOf(p->GetTransform()->Position())});
            }
        }
    }
    std::stable_sort(items.begin(), items.end(), [](const DrawItem2D& a, const DrawItem2D& b) {
        if (a.sortKey != b.sortKey)
            return a.sortKey < b.sortKey;
        return a.depth > b.depth;
    });
    return items;
}

std::vector<const MeshView*> DrawList::CollectMeshes() {
    std::vector<const MeshView*> out;
    for (SceneObject* o : World::Get().AllObjects(false))
        for (auto& c : o->Components())
            if (auto* m = dynamic_cast<const MeshView*>(c.get()); m && m->IsDrawn())
                out.push_back(m);
    return out;
}

} // namespace engine
