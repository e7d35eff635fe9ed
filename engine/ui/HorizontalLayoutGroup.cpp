/*
 * Places children in a row by rewriting their horizontal anchors and anchored positions. Apply
 * first measures the whole row, then moves a left edge across it, writing only values that differ.
 * It runs in each late update, so changed sizes or visibility need no notification.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

#include <vector>

namespace engine {
void HorizontalLayoutGroup::Fields(FieldTable& t) {
    t.Add("spacing", spacing);
    t.Add("padding", padding);
    t.Add("childAlignment", childAlignment);
}

void HorizontalLayoutGroup::OnEnable() {
    Apply();
}

void HorizontalLayoutGroup::OnLateUpdate() {
    Apply();
}

void HorizontalLayoutGroup::Apply() {
    auto* own = dynamic_cast<RectTransform*>(Owner()->GetTransform());
    if (!own)
        return;
    std::vector<RectTransform*> row;
    float total = 0;
    for (SceneObject* child : Owner()->Children()) {
        auto* rect = dynamic_cast<RectTransform*>(child->GetTransform());
        if (!child->ActiveSelf() || !rect)
            continue;
        // Spacing counts only between neighbours: three children 100 wide with spacing 10 make 100
        // + 110 + 110 = 320.
        total += rect->Size().x + (row.empty() ? 0 : spacing);
        row.push_back(rect);
    }
    // Measured from the rectangle's centre, where the children's anchors are put.
    const RectF area = own->Rect();
    const float centre = area.x + area.width * 0.5f;
    float left = 0;
    switch (childAlignment) {
    case RowAlignment::Left:
        left = area.XMin() + padding;
        break;
    case RowAlignment::Center:
        left = centre - total * 0.5f;
        break;
    case RowAlignment::Right:
        left = area.XMax() - padding - total;
        break;
    }
    // From here on the edge is an offset from the centre: a centred row of 320 starts at -160.
    left -= centre;
    for (RectTransform* rect : row) {
        const float width = rect->Size().x;
        if (rect->AnchorMin().x != 0.5f || rect->AnchorMax().x != 0.5f)
            rect->SetAnchors({0.5f, rect->AnchorMin().y}, {0.5f, rect->AnchorMax().y});
        // The anchored position places the pivot, not the left edge: at -160, a child 100 wide
        // with pivot 0.5 goes to -110.
        const Vec2 at(left + width * rect->Pivot().x, rect->AnchoredPosition().y);
        if (rect->AnchoredPosition() != at)
            rect->SetAnchoredPosition(at);
        left += width + spacing;
    }
}

} // namespace engine
