#include "engine/render/DrawList.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SpriteView.h"

#include <algorithm>

namespace engine {
namespace {

const Component* ComponentOf(const DrawItem2D& item) {
    return item.sprite ? static_cast<const Component*>(item.sprite) : item.particles;
}

// Where a component sits among its object's components: two drawn components of one object at the
// same distance keep that order, as a walk over the object would have them.
std::size_t PlaceOnOwner(const Component* c) {
    const auto& list = c->Owner()->Components();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == c)
            return i;
    return list.size();
}

bool DrawsBefore(const DrawItem2D& a, const DrawItem2D& b) {
    if (a.sortKey != b.sortKey)
        return a.sortKey < b.sortKey;
    if (a.depth != b.depth)
        return a.depth > b.depth;
    if (a.sceneOrder != b.sceneOrder)
        return a.sceneOrder < b.sceneOrder;
    return PlaceOnOwner(ComponentOf(a)) < PlaceOnOwner(ComponentOf(b));
}

} // namespace

void DrawList::Collect2D(const Camera* camera, std::vector<DrawItem2D>& out, Remembered& last) {
    if (!camera)
        camera = Camera::Main();
    Vec3 eye{0, 0, 0}, forward{0, 0, 1};
    if (camera) {
        eye = camera->GetTransform()->Position();
        forward = camera->GetTransform()->Forward();
    }
    const World& world = World::Get();
    std::vector<DrawItem2D>& listed = last.listed;
    listed.clear();
    listed.reserve(SpriteView::Enabled().size() + ParticleEffect::Enabled().size());
    // The live lists hold exactly the active and enabled ones.
    for (const SpriteView* s : SpriteView::Enabled()) {
        if (!s->visible || !s->sprite)
            continue;
        // The centre of the drawn rectangle, where WorldBounds() has it, without its eight corners:
        // m * (c, 0, 1) summed as that product sums it, without its fourth row, which is not needed.
        const SceneObject* owner = s->Owner();
        const Mat4& m = owner->GetTransform()->LocalToWorld();
        const Vec2 c = s->LocalCenter();
        const Vec3 at = (Vec3(m[0]) * c.x + Vec3(m[1]) * c.y) + (Vec3(m[2]) * 0.f + Vec3(m[3]));
        listed.push_back({s, nullptr, s->SortKey(), glm::dot(at - eye, forward), world.SceneOrdinal(owner)});
    }
    for (const ParticleEffect* p : ParticleEffect::Enabled()) {
        if (p->ParticleCount() == 0)
            continue;
        const Vec3 at = p->Owner()->GetTransform()->Position();
        listed.push_back(
            {nullptr, p, p->SortKey(), glm::dot(at - eye, forward), world.SceneOrdinal(p->Owner())});
    }

    // No two items draw at the same place (the last comparison tells even two views of one object
    // apart), so an arrangement that checks out as sorted is the one a sort would make. Checking costs
    // far less than sorting: first last frame's order, then the order the views were listed in (views
    // enabled in scene order on one layer are in drawing order already), and only then a sort.
    const std::size_t count = listed.size();
    std::vector<std::uint32_t>& order = last.order;
    out.resize(count);
    if (order.size() == count) {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = listed[order[i]];
        if (std::is_sorted(out.begin(), out.end(), DrawsBefore))
            return;
    }
    order.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = static_cast<std::uint32_t>(i);
    if (!std::is_sorted(listed.begin(), listed.end(), DrawsBefore))
        std::sort(order.begin(), order.end(),
                  [&listed](std::uint32_t a, std::uint32_t b) { return DrawsBefore(listed[a], listed[b]); });
    for (std::size_t i = 0; i < count; ++i)
        out[i] = listed[order[i]];
}

void DrawList::Collect2D(const Camera* camera, std::vector<DrawItem2D>& out) {
    Remembered nothing;
    Collect2D(camera, out, nothing);
}

std::vector<DrawItem2D> DrawList::Collect2D(const Camera* camera) {
    std::vector<DrawItem2D> out;
    Collect2D(camera, out);
    return out;
}

} // namespace engine
