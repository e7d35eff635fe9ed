/*
 * Tests points and rays against flat boxes and circles, and turns mouse presses into calls on the
 * components of the object under the pointer. The base class carries world input into the
 * collider's local space and subtracts the offset, so the shape classes solve for a box or circle
 * centred on the origin. Queries scan the world's colliders afresh on each call. Pointer dispatch
 * builds on the point query and remembers one pressed object between frames, from press to
 * release.
 */
#include "engine/physics2d/Collider2D.h"

#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

namespace engine {
void Collider2D::Fields(FieldTable& t) {
    t.Add("offset", offset);
    t.Add("isTrigger", isTrigger);
}

void BoxCollider2D::Fields(FieldTable& t) {
    Collider2D::Fields(t);
    t.Add("size", size);
}

void CircleCollider2D::Fields(FieldTable& t) {
    Collider2D::Fields(t);
    t.Add("radius", radius);
}

bool Collider2D::ContainsPoint(const Vec2& worldPoint) const {
    Transform* t = GetTransform();
    // Borrows the object's own z, so the point is tested in the object's plane whatever its depth.
    Vec3 world(worldPoint, t->Position().z);
    Vec3 local = t->InverseTransformPoint(world);
    if (!std::isfinite(local.x) || !std::isfinite(local.y))
        return false; // a zero scale collapses the shape
    return ContainsLocal(Vec2(local) - offset);
}

// Edges count as inside: with size (2, 1) the point (1, 0.5) is contained.
bool BoxCollider2D::ContainsLocal(const Vec2& p) const {
    return std::fabs(p.x) <= size.x * 0.5f && std::fabs(p.y) <= size.y * 0.5f;
}

bool CircleCollider2D::ContainsLocal(const Vec2& p) const {
    return p.x * p.x + p.y * p.y <= radius * radius;
}

std::optional<float> Collider2D::RaycastDistance(const Vec2& origin, const Vec2& direction,
                                                 float maxDistance) const {
    float len = glm::length(direction);
    if (len < 1e-9f)
        return std::nullopt;
    Vec2 dir = direction / len;
    // An affine map keeps the ray parameter, so solve in the collider's own space and use t as is.
    Transform* t = GetTransform();
    Mat4 inv = glm::inverse(t->LocalToWorld());
    Vec3 o3 = Vec3(inv * Vec4(origin, t->Position().z, 1.0f));
    // Left unnormalized, so t stays a world distance; w = 0 keeps translation out. For an object
    // at the origin with scale 2 and radius 0.5, a world ray from (-5, 0) along (1, 0) becomes x =
    // -2.5 + 0.5t and meets -0.5 at t = 4.
    Vec3 d3 = Vec3(inv * Vec4(dir, 0.0f, 0.0f));
    if (!std::isfinite(o3.x) || !std::isfinite(d3.x))
        return std::nullopt;
    auto hit = LocalRay(Vec2(o3) - offset, Vec2(d3));
    if (!hit || *hit > maxDistance)
        return std::nullopt;
    return hit;
}

std::optional<float> BoxCollider2D::LocalRay(const Vec2& o, const Vec2& d) const {
    float tmin = -1e30f, tmax = 1e30f;
    const float half[2] = {size.x * 0.5f, size.y * 0.5f};
    // Narrows [tmin, tmax] to the stretch of the ray that lies between both pairs of sides. Size
    // (2, 2) from (-3, 0) along (1, 0) gives 2 to 4 on x, so the hit is at 2.
    for (int i = 0; i < 2; ++i) {
        // A ray parallel to these sides would divide by zero; it can hit only if it already runs
        // between them.
        if (std::fabs(d[i]) < 1e-12f) {
            if (std::fabs(o[i]) > half[i])
                return std::nullopt;
            continue;
        }
        float t1 = (-half[i] - o[i]) / d[i], t2 = (half[i] - o[i]) / d[i];
        if (t1 > t2)
            std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
    }
    // An empty stretch is a miss, and a negative tmax puts the box behind the origin. A start
    // inside yields 0.
    if (tmax < std::max(tmin, 0.f))
        return std::nullopt;
    return std::max(tmin, 0.f);
}

std::optional<float> CircleCollider2D::LocalRay(const Vec2& o, const Vec2& d) const {
    float a = glm::dot(d, d), b = 2 * glm::dot(o, d), c = glm::dot(o, o) - radius * radius;
    if (c <= 0)
        return 0.f; // starts inside
    float disc = b * b - 4 * a * c;
    if (disc < 0 || a < 1e-12f)
        return std::nullopt;
    float tHit = (-b - std::sqrt(disc)) / (2 * a);
    if (tHit < 0)
        return std::nullopt;
    return tHit;
}

namespace {

// Testing -1 first also admits layers outside 0 to 31; the range check keeps the shift defined.
// Mask 5 admits layers 0 and 2.
bool OnLayers(const Component* c, int layerMask) {
    int layer = c->Owner()->Layer();
    return layerMask == -1 || (layer >= 0 && layer < 32 && (layerMask & (1 << layer)));
}

struct PointerState {
    Ref<SceneObject> pressed;
};
PointerState& P() {
    static PointerState p;
    return p;
}

// Collects refs before calling out, because a handler may add or destroy components and so disturb
// the owner's list. A target that is gone by its turn is skipped.
void SendToAll(SceneObject* o, void (*send)(Component*, const PointerEvent&), const PointerEvent& e) {
    std::vector<Ref<Component>> targets;
    for (auto& c : o->Components())
        if (c->IsActiveAndEnabled())
            targets.emplace_back(c.get());
    for (auto& ref : targets)
        if (Component* c = ref.Get())
            send(c, e);
}

} // namespace

std::vector<Collider2D*> Physics2D::OverlapPointAll(const Vec2& point, int layerMask) {
    std::vector<Collider2D*> out;
    for (Collider2D* c : World::Get().FindObjectsOfType<Collider2D>())
        if (c->IsActiveAndEnabled() && OnLayers(c, layerMask) && c->ContainsPoint(point))
            out.push_back(c);
    // Stable, so colliders at equal z keep the order in which they were found.
    std::stable_sort(out.begin(), out.end(), [](Collider2D* a, Collider2D* b) {
        return a->GetTransform()->Position().z < b->GetTransform()->Position().z;
    });
    return out;
}

Collider2D* Physics2D::OverlapPoint(const Vec2& point, int layerMask) {
    auto all = OverlapPointAll(point, layerMask);
    return all.empty() ? nullptr : all.front();
}

std::optional<RaycastHit2D> Physics2D::Raycast(const Vec2& origin, const Vec2& direction, float distance,
                                               int layerMask) {
    std::optional<RaycastHit2D> best;
    float len = glm::length(direction);
    if (len < 1e-9f)
        return best;
    for (Collider2D* c : World::Get().FindObjectsOfType<Collider2D>()) {
        if (!c->IsActiveAndEnabled() || !OnLayers(c, layerMask))
            continue;
        auto d = c->RaycastDistance(origin, direction, distance);
        // On equal distances the collider found first wins.
        if (d && (!best || *d < best->distance))
            best = RaycastHit2D{c, origin + direction / len * *d, *d};
    }
    return best;
}

std::function<bool()>& Physics2D::PointerOverInterface() {
    // Callers assign their test through the returned reference; while it is empty, nothing blocks
    // the pointer.
    static std::function<bool()> fn;
    return fn;
}

void Physics2D::ResetPointer() {
    P().pressed.Reset();
}

void Physics2D::DispatchPointer() {
    auto& state = P();
    Camera* cam = Camera::Main();
    Vec2 screen = Input::PointerPosition();
    PointerEvent e;
    e.screenPosition = screen;
    if (cam) {
        float depth = cam->orthographic ? 0.f : 10.f;
        Vec3 w = cam->ScreenToWorldPoint({screen.x, screen.y, depth});
        if (cam->orthographic)
            w.z = 0;
        e.worldPosition = w;
    }
    if (Input::GetMouseButtonDown(0) && cam) {
        auto& overUi = PointerOverInterface();
        if (!(overUi && overUi())) {
            if (Collider2D* hit = OverlapPoint(Vec2(e.worldPosition))) {
                // Stored before the handlers run, so one that calls ResetPointer cancels the drag
                // and release that would follow.
                state.pressed = hit->Owner();
                SendToAll(hit->Owner(), &ComponentEvents::PointerDown, e);
            }
        }
    } else if (Input::GetMouseButton(0)) {
        if (SceneObject* o = state.pressed.Get())
            SendToAll(o, &ComponentEvents::PointerDrag, e);
    }
    // Separate from the branches above, so a press and release within one frame are both
    // delivered. The release goes to the pressed object even if the pointer has left it.
    if (Input::GetMouseButtonUp(0)) {
        if (SceneObject* o = state.pressed.Get())
            SendToAll(o, &ComponentEvents::PointerUp, e);
        state.pressed.Reset();
    }
}

} // namespace engine
