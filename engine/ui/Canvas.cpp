/*
 * Places interface trees on the screen or in the world, and decides which canvas draws which
 * graphics and in what order. Most answers come from walking up the parents: the outermost enabled
 * canvas supplies the mode, camera and scale, while a nested one may keep only its own sorting.
 * DrivenPlacement() turns these into a world placement for a screen-space root, and the setters
 * that affect placement ask the RectTransform for a new layout. Enabled canvases register in a
 * shared list, from which SortedCanvases() builds the drawing order; CollectGraphics() then
 * gathers the graphics of one canvas.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/ComponentCast.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The canvas that holds `o`'s subtree for drawing purposes: a nested canvas counts only with its own sorting.
bool StartsOwnBatch(const Canvas* c) {
    return c->IsRootCanvas() || c->OverrideSorting();
}

// Walks depth first and adds an object's graphics before those of its children, which gives the
// order from back to front. An inactive object ends the walk for its whole subtree.
void Collect(const SceneObject* o, const Canvas* self, std::vector<Graphic*>& out) {
    if (!o->ActiveInHierarchy())
        return;
    // The test against self is needed because the walk starts on the object that holds the canvas;
    // without it a root would stop at once and collect nothing.
    if (Canvas* c = Canvas::EnabledOn(o); c && c != self && StartsOwnBatch(c))
        return; // drawn as a canvas of its own
    for (auto& comp : o->Components())
        if (auto* g = ComponentCast<Graphic>(comp.get());
            g && g->IsActiveAndEnabled() && !g->IsDestroyPending())
            out.push_back(g);
    for (const Transform* child : o->GetTransform()->ChildrenList())
        Collect(child->Owner(), self, out);
}

} // namespace

// The fields are bound directly to the members, so this path skips the setters and the layout they
// request.
void Canvas::Fields(FieldTable& t) {
    t.Add("renderMode", _renderMode);
    t.Add("worldCamera", _worldCamera);
    t.Add("sortingOrder", _sortingOrder);
    t.Add("overrideSorting", _overrideSorting);
    t.Add("planeDistance", _planeDistance);
}

Camera* Canvas::WorldCamera() const {
    return _worldCamera.Get();
}

void Canvas::SetRenderMode(RenderMode mode) {
    // The mode is stored before the layout is requested, because DrivesRect() and
    // DrivenPlacement() read it.
    _renderMode = mode;
    if (RectTransform* rt = GetRectTransform())
        rt->ApplyLayout(true);
}

void Canvas::SetWorldCamera(Camera* camera) {
    _worldCamera = camera;
    if (RectTransform* rt = GetRectTransform())
        rt->ApplyLayout(true);
}

void Canvas::SetPlaneDistance(float distance) {
    _planeDistance = distance;
    if (RectTransform* rt = GetRectTransform())
        rt->ApplyLayout(true);
}

RectTransform* Canvas::GetRectTransform() const {
    Transform* t = GetTransform();
    return t ? ComponentCast<RectTransform>(t) : nullptr;
}

Canvas* Canvas::EnabledOn(const SceneObject* object) {
    for (auto& c : object->Components())
        if (auto* canvas = ComponentCast<Canvas>(c.get());
            canvas && canvas->IsEnabled() && !canvas->IsDestroyPending())
            return canvas;
    return nullptr;
}

bool Canvas::IsRootCanvas() const {
    if (!Owner())
        return false;
    for (const SceneObject* o = Owner()->Parent(); o; o = o->Parent())
        if (EnabledOn(o))
            return false;
    return true;
}

Canvas* Canvas::RootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    if (!Owner())
        return root;
    // The walk does not stop at the first match: each canvas found higher up replaces the last,
    // which leaves the outermost one.
    for (const SceneObject* o = Owner()->Parent(); o; o = o->Parent())
        if (Canvas* c = Canvas::EnabledOn(o))
            root = c;
    return root;
}

RenderMode Canvas::EffectiveRenderMode() const {
    const Canvas* root = RootCanvas();
    // Without this fallback, a camera canvas that lost its camera would have nothing to be placed
    // in front of.
    if (root->_renderMode == RenderMode::ScreenSpaceCamera && !root->_worldCamera)
        return RenderMode::ScreenSpaceOverlay;
    return root->_renderMode;
}

const Camera* Canvas::EventCamera() const {
    const Canvas* root = RootCanvas();
    switch (EffectiveRenderMode()) {
    case RenderMode::ScreenSpaceOverlay:
        return nullptr;
    case RenderMode::ScreenSpaceCamera:
        // Not null here, because EffectiveRenderMode() reports an overlay when the camera is
        // missing.
        return root->_worldCamera.Get();
    case RenderMode::WorldSpace:
        return root->_worldCamera ? root->_worldCamera.Get() : Camera::Main();
    }
    return nullptr;
}

float Canvas::ScaleFactor() const {
    const Canvas* root = RootCanvas();
    if (root->_renderMode == RenderMode::WorldSpace)
        return 1;
    if (auto* scaler = root->GetComponent<CanvasScaler>(); scaler && scaler->IsEnabled())
        return scaler->ScaleFactor();
    return 1;
}

// With a 1920 by 1080 screen and a scale of 2, the canvas measures 960 by 540 units. The division
// relies on ScaleFactor() being above 0.
Vec2 Canvas::CanvasSize() const {
    float s = ScaleFactor();
    return {static_cast<float>(Screen::Width()) / s, static_cast<float>(Screen::Height()) / s};
}

bool Canvas::DrivesRect() const {
    return IsEnabled() && _renderMode != RenderMode::WorldSpace && IsRootCanvas();
}

bool Canvas::DrivenPlacement(Vec3& position, Quat& rotation, Vec3& scale) const {
    if (!DrivesRect())
        return false;
    const float s = ScaleFactor();
    const float width = static_cast<float>(Screen::Width()), height = static_cast<float>(Screen::Height());
    const Camera* cam = EventCamera();
    if (!cam) {
        // One world unit is one pixel for an overlay, so a 1920 by 1080 screen puts the centre at
        // (960, 540, 0), and the scale alone turns canvas units into pixels.
        position = {width * 0.5f, height * 0.5f, 0};
        rotation = Quat(1, 0, 0, 0);
        scale = Vec3(s);
        return true;
    }
    // Fill the camera's view at the plane distance: one canvas unit covers `s` screen pixels.
    const Transform* ct = cam->GetTransform();
    // The height visible at the plane: an orthographic size of 5 gives 10 at any distance, and a
    // 90 degree field of view at distance 100 gives 200.
    float visibleHeight = cam->orthographic
                              ? 2 * cam->orthographicSize
                              : 2 * _planeDistance * std::tan(glm::radians(cam->fieldOfView) * 0.5f);
    // With 200 units visible on a screen 1000 pixels high, a pixel is 0.2 units. At a scale factor
    // of 2 the canvas scale is 0.4, and its 500 units of height cover the 200 exactly. A zero
    // height falls back to 1 to avoid dividing by zero.
    float unitsPerPixel = height > 0 ? visibleHeight / height : 1;
    position = ct->Position() + ct->Forward() * _planeDistance;
    rotation = ct->Rotation();
    scale = Vec3(unitsPerPixel * s);
    return true;
}

int Canvas::EffectiveSortingOrder() const {
    if (IsRootCanvas() || _overrideSorting || !Owner())
        return _sortingOrder;
    // Asks the nearest enabled canvas above, which may ask its own outer canvas in turn, until a
    // root or one with overrideSorting answers. A plain nested canvas with order 7 under a root
    // with order 3 yields 3.
    for (const SceneObject* o = Owner()->Parent(); o; o = o->Parent())
        if (Canvas* c = Canvas::EnabledOn(o))
            return c->EffectiveSortingOrder();
    return _sortingOrder;
}

namespace {
// Enabled canvases: the frame's interface passes visit these instead of every object of the scene.
std::vector<Canvas*>& LiveCanvases() {
    static std::vector<Canvas*> live;
    return live;
}
} // namespace

std::vector<Canvas*> Canvas::SortedCanvases() {
    struct Entry {
        Canvas* canvas;
        int group; // camera and world canvases first, overlays after
        int sortingOrder;
        std::vector<int> order; // scene order, worked out only for entries that tie
    };
    std::vector<Entry> entries;
    for (Canvas* c : LiveCanvases())
        if (c->IsActiveAndEnabled() && !c->IsDestroyPending() && StartsOwnBatch(c))
            entries.push_back({c,
                               c->EffectiveRenderMode() == RenderMode::ScreenSpaceOverlay ? 1 : 0,
                               c->EffectiveSortingOrder(),
                               {}});
    auto byPlace = [](const Entry& a, const Entry& b) {
        if (a.group != b.group)
            return a.group < b.group;
        return a.sortingOrder < b.sortingOrder;
    };
    std::sort(entries.begin(), entries.end(), byPlace);
    // Scene order breaks ties. Its key walks the scene's roots, so it is only worked out for entries
    // that tie (never for a lone canvas).
    for (auto run = entries.begin(); run != entries.end();) {
        // The entries are sorted, so the first one that byPlace puts after *run ends the tie.
        // Within one group, orders 0, 0, 5 give a run of two, which gets scene keys, and then a
        // run of one, which does not.
        auto end = std::find_if(run, entries.end(), [&](const Entry& e) { return byPlace(*run, e); });
        if (end - run > 1) {
            for (auto it = run; it != end; ++it)
                it->order = World::Get().SceneOrderKey(it->canvas->Owner());
            std::sort(run, end, [](const Entry& a, const Entry& b) { return a.order < b.order; });
        }
        run = end;
    }
    std::vector<Canvas*> out;
    out.reserve(entries.size());
    for (auto& e : entries)
        out.push_back(e.canvas);
    return out;
}

void Canvas::CollectGraphics(std::vector<Graphic*>& out) const {
    if (Owner())
        Collect(Owner(), this, out);
}

void Canvas::ForceUpdateCanvases() {
    auto live = LiveCanvases(); // a layout pass may enable canvases
    // Only roots are asked directly.
    for (Canvas* c : live)
        if (c->IsActiveAndEnabled() && c->IsRootCanvas())
            if (RectTransform* rt = c->GetRectTransform())
                rt->ApplyLayout(true);
}

void Canvas::OnEnable() {
    LiveCanvases().push_back(this);
    if (RectTransform* rt = GetRectTransform())
        rt->ApplyLayout(true);
}

void Canvas::OnDisable() {
    // The list holds raw pointers, so a canvas must leave it before it is destroyed.
    std::erase(LiveCanvases(), this);
}

} // namespace engine
