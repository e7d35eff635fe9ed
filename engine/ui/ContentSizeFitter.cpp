#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"

namespace engine {
void ContentSizeFitter::Fields(FieldTable& t) {
    t.Add("horizontalFit", horizontalFit);
    t.Add("verticalFit", verticalFit);
}

void ContentSizeFitter::OnEnable() {
    Apply();
}

void ContentSizeFitter::OnLateUpdate() {
    // The label's version moves with its text, font and rectangle size: nothing to redo otherwise.
    if (auto* label = Owner()->GetComponent<TextLabel>(); label && label->Version() != _appliedVersion)
        Apply();
}

void ContentSizeFitter::Apply() {
    auto* label = Owner()->GetComponent<TextLabel>();
    auto* rect = dynamic_cast<RectTransform*>(Owner()->GetTransform());
    if (!label || !rect)
        return;
    // Width first: the height of wrapped lines depends on it.
    if (horizontalFit == FitMode::PreferredSize)
        rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, label->PreferredWidth());
    if (verticalFit == FitMode::PreferredSize)
        rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, label->PreferredHeight());
    _appliedVersion = label->Version();
}

} // namespace engine
