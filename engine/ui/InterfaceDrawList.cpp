/*
 * Turns the sorted canvases into batches of draw items, keeping the order in which each canvas
 * hands over its graphics. A graphic must pass several tests (a RectTransform, a visible colour,
 * non-empty text, overlap with its mask) before an item is filled for it. The caller's vectors are
 * overwritten in place, with counters marking how much of them belongs to this frame. Because
 * entries are recycled, a field added to an item or batch must be assigned here each time, or last
 * frame's value shows through.
 */
#include "engine/ui/InterfaceDrawList.h"

#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"

namespace engine {
namespace {

// Graphics of one canvas, kept between frames.
std::vector<Graphic*>& GraphicScratch() {
    // One vector serves every call, so a nested or concurrent Build would overwrite the list being
    // walked.
    static std::vector<Graphic*> scratch;
    return scratch;
}

// Rectangles that merely touch do not overlap: spans 0..10 and 10..20 fail on 10 < 10.
bool Overlaps(const RectF& a, const RectF& b) {
    return a.XMin() < b.XMax() && b.XMin() < a.XMax() && a.YMin() < b.YMax() && b.YMin() < a.YMax();
}

} // namespace

std::vector<InterfaceCanvasBatch> InterfaceDrawList::Build() {
    std::vector<InterfaceCanvasBatch> batches;
    Build(batches);
    return batches;
}

void InterfaceDrawList::Build(std::vector<InterfaceCanvasBatch>& out) {
    // Entries past `used` keep their storage for the next frame and are cut off at the end.
    std::size_t usedBatches = 0;
    for (Canvas* canvas : Canvas::SortedCanvases()) {
        if (usedBatches == out.size())
            out.emplace_back();
        InterfaceCanvasBatch& batch = out[usedBatches++];
        batch.canvas = canvas;
        batch.mode = canvas->EffectiveRenderMode();
        batch.camera = canvas->EventCamera();
        batch.sortingOrder = canvas->EffectiveSortingOrder();
        std::vector<Graphic*>& graphics = GraphicScratch();
        graphics.clear();
        canvas->CollectGraphics(graphics);
        std::size_t usedItems = 0;
        for (Graphic* g : graphics) {
            if (!g->GetRectTransform())
                continue;
            const Color color = g->DrawColor();
            if (color.a <= 0)
                continue;
            const auto* text = dynamic_cast<const TextLabel*>(g);
            if (text && text->Text().empty())
                continue;
            const std::optional<RectF> clip = RectMask::ClipOf(g->Owner());
            if (clip && !Overlaps(*clip, g->GetRectTransform()->ScreenRect()))
                continue; // scrolled out of its viewport
            if (usedItems == batch.items.size())
                batch.items.emplace_back();
            InterfaceDrawItem& item = batch.items[usedItems];
            item.graphic = g;
            item.text = text;
            item.color = color;
            // Clears the outline colour a recycled item may still hold; only outlined text sets it
            // again below.
            item.outlineColor = Color();
            item.texture = g->MainTexture();
            item.material = g->Material();
            item.localToWorld = g->GetTransform()->LocalToWorld();
            item.clipped = clip.has_value();
            item.clip = clip.value_or(RectF());
            item.quads.clear();
            g->PopulateQuads(item.quads);
            if (!text && item.quads.empty())
                continue; // the entry is taken again by the next graphic
            if (text && text->Outline()) {
                item.outlineColor = text->OutlineColor();
                // Fades the outline with its text: alpha 0.8 at a factor of 0.5 becomes 0.4.
                item.outlineColor.a *= g->DrawAlphaFactor();
            }
            ++usedItems;
        }
        // Drops leftovers of a busier frame and an entry filled for a graphic that produced no
        // quads.
        batch.items.resize(usedItems);
    }
    out.resize(usedBatches);
}

Vec3 InterfaceDrawList::ToWorld(const InterfaceDrawItem& item, const Vec2& local) {
    // The 1 in w makes the matrix's translation apply.
    return Vec3(item.localToWorld * Vec4(local, 0, 1));
}

} // namespace engine
