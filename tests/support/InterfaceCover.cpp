#include "support/InterfaceCover.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InterfaceDrawList.h"
#include "engine/ui/RectTransform.h"

namespace testing_support {

namespace {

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
    return a.XMin() < b.XMax() && b.XMin() < a.XMax() && a.YMin() < b.YMax() && b.YMin() < a.YMax();
}

} // namespace

std::vector<std::string> DrawnOver(const engine::SceneObject* panel) {
    engine::Canvas::ForceUpdateCanvases();
    std::vector<const engine::Graphic*> order;
    for (const engine::InterfaceCanvasBatch& batch : engine::InterfaceDrawList::Build())
        for (const engine::InterfaceDrawItem& item : batch.items)
            order.push_back(item.graphic);
    std::vector<engine::RectF> own;
    std::vector<std::string> over;
    for (const engine::Graphic* g : order) {
        engine::RectF r = ScreenRectOf(g);
        if (Within(g->Owner(), panel)) {
            own.push_back(r);
            continue;
        }
        if (own.empty())
            continue; // drawn before the panel
        for (const engine::RectF& mine : own)
            if (Overlap(r, mine)) {
                over.push_back(g->Owner()->Name());
                break;
            }
    }
    return over;
}

std::vector<std::string> ButtonsOffScreen(const engine::SceneObject* panel, engine::Vec2 screen) {
    std::vector<std::string> off;
    for (engine::Button* b : panel->GetComponentsInChildren<engine::Button>(false)) {
        auto* rect = dynamic_cast<engine::RectTransform*>(b->GetTransform());
        if (!rect)
            continue;
        engine::RectF r = rect->ScreenRect();
        if (r.XMin() < 0 || r.YMin() < 0 || r.XMax() > screen.x || r.YMax() > screen.y)
            off.push_back(b->Owner()->Name());
    }
    return off;
}

} // namespace testing_support
