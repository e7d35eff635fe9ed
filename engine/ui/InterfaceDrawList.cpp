#include "engine/ui/InterfaceDrawList.h"

#include "engine/ui/TextLabel.h"

namespace engine {

std::vector<InterfaceCanvasBatch> InterfaceDrawList::Build() {
    std::vector<InterfaceCanvasBatch> batches;
    for (Canvas* canvas : Canvas::SortedCanvases()) {
        InterfaceCanvasBatch batch;
        batch.canvas = canvas;
        batch.mode = canvas->EffectiveRenderMode();
        batch.camera = canvas->EventCamera();
        batch.sortingOrder = canvas->EffectiveSortingOrder();
        std::vector<Graphic*> graphics;
        canvas->CollectGraphics(graphics);
        for (Graphic* g : graphics) {
            if (!g->GetRectTransform())
                continue;
            InterfaceDrawItem item;
            item.graphic = g;
            item.color = g->DrawColor();
            if (item.color.a <= 0)
                continue;
            item.text = dynamic_cast<const TextLabel*>(g);
            item.texture = g->MainTexture();
            item.material = g->Material();
            item.localToWorld = g->GetTransform()->LocalToWorld();
            g->PopulateQuads(item.quads);
            if (!item.text && item.quads.empty())
                continue;
            if (item.text && item.text->Text().empty())
                continue;
            if (item.text && item.text->Outline()) {
                item.outlineColor = item.text->OutlineColor();
                item.outlineColor.a *= g->DrawAlphaFactor();
            }
            batch.items.push_back(std::move(item));
        }
        batches.push_back(std::move(batch));
    }
    return batches;
}

Vec3 InterfaceDrawList::ToWorld(const InterfaceDrawItem& item, const Vec2& local) {
    return Vec3(item.localToWorld * Vec4(local, 0, 1));
}

} // namespace engine
