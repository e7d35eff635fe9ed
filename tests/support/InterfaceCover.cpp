/*
 * Answers layout questions by comparing screen rectangles and returns object names. DrawnOver and
 * SharingTheScreenWith take the graphics of a freshly built draw list, bottom first, and split
 * them into the subtree's own and the rest by climbing parent links. ButtonsOffScreen needs no
 * draw list, as it reads the button rectangles directly. A name is added for each match, with no
 * removal of duplicates.
 */
#include "support/InterfaceCover.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InterfaceDrawList.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace testing_support {

namespace {

// The root counts as inside itself. A null object or a null root gives false, because the loop
// ends before null is compared.
bool Within(const engine::SceneObject* o, const engine::SceneObject* root) {
    for (; o; o = o->Parent())
        if (o == root)
            return true;
    return false;
}

engine::RectF ScreenRectOf(const engine::Graphic* g) {
    const engine::RectTransform* rect = g->GetRectTransform();
    return rect ? rect->ScreenRect() : engine::RectF{};
}

// A shared area, not a shared edge: neighbours that touch do not cover each other.
bool Overlap(const engine::RectF& a, const engine::RectF& b) {
    // With x spans 0 to 10 and 10 to 20, one test becomes 10 < 10, which is false.
    return a.XMin() < b.XMax() && b.XMin() < a.XMax() && a.YMin() < b.YMax() && b.YMin() < a.YMax();
}

// What the interface draws this frame, bottom first.
std::vector<const engine::Graphic*> DrawingOrder() {
    engine::Canvas::ForceUpdateCanvases();
    std::vector<const engine::Graphic*> order;
    for (const engine::InterfaceCanvasBatch& batch : engine::InterfaceDrawList::Build())
        for (const engine::InterfaceDrawItem& item : batch.items)
            order.push_back(item.graphic);
    return order;
}

} // namespace

std::vector<std::string> DrawnOver(const engine::SceneObject* panel) {
    const std::vector<const engine::Graphic*> order = DrawingOrder();
    std::vector<engine::RectF> own;
    std::vector<std::string> over;
    for (const engine::Graphic* g : order) {
        engine::RectF r = ScreenRectOf(g);
        if (Within(g->Owner(), panel)) {
            // The list grows during the walk, so a graphic is compared only with panel graphics
            // already drawn beneath it. In the order P1, X, P2, X is tested against P1 alone.
            own.push_back(r);
            continue;
        }
        // (nothing of the panel drawn yet: below it)
        if (std::any_of(own.begin(), own.end(), [&](const engine::RectF& mine) { return Overlap(r, mine); }))
            over.push_back(g->Owner()->Name());
    }
    return over;
}

std::vector<std::string> SharingTheScreenWith(const engine::SceneObject* object) {
    const std::vector<const engine::Graphic*> order = DrawingOrder();
    std::vector<engine::RectF> own;
    // Collected in full before any comparison, so graphics drawn below the object count as well as
    // those above it.
    for (const engine::Graphic* g : order)
        if (Within(g->Owner(), object))
            own.push_back(ScreenRectOf(g));
    std::vector<std::string> sharing;
    for (const engine::Graphic* g : order) {
        if (Within(g->Owner(), object))
            continue;
        const engine::RectF r = ScreenRectOf(g);
        if (std::any_of(own.begin(), own.end(), [&](const engine::RectF& mine) { return Overlap(r, mine); }))
            sharing.push_back(g->Owner()->Name());
    }
    return sharing;
}

std::vector<std::string> ButtonsOffScreen(const engine::SceneObject* panel, engine::Vec2 screen) {
    std::vector<std::string> off;
    for (engine::Button* b : panel->GetComponentsInChildren<engine::Button>(false)) {
        auto* rect = dynamic_cast<engine::RectTransform*>(b->GetTransform());
        if (!rect)
            continue;
        engine::RectF r = rect->ScreenRect();
        // Touching the border is allowed: on a screen 1080 wide, an XMax of 1080 passes and 1081
        // is reported.
        if (r.XMin() < 0 || r.YMin() < 0 || r.XMax() > screen.x || r.YMax() > screen.y)
            off.push_back(b->Owner()->Name());
    }
    return off;
}

} // namespace testing_support
