// Tessary::BasePopup — a view that fades in its backdrop, then lets its content grow from nothing with
// a bouncing curve; on hiding it fades, then shrinks the content with a back-in curve.
//
// A popup keeps no handle on its show and hide tasks: a Hide soon after a Show lets both run to their
// ends (each writes alpha and scale every frame and calls its end hook). OnHidden comes about
// fadeDuration + 0.7 * scaleDuration after Hide.
#pragma once

#include "engine/core/Ref.h"
#include "puzzle/core/SimpleEase.h"
#include "puzzle/ui/BasePanel.h"

namespace engine {
class RectTransform;
}

namespace Tessary {

class BasePopup : public BasePanel {
public:
    BasePopup() { fadeDuration = 0.25f; }

    engine::Ref<engine::RectTransform> rootContent; // unset: the popup's own rectangle
    float scaleDuration = 0.35f;                    // seconds of the grow; the shrink takes 0.7 of it
    SimpleEase scaleEase = SimpleEase::OutBounce;

    void Fields(engine::FieldTable& t) override;

    using BasePanel::Show;
    void Show(bool instant) override;
    void Hide() override;

protected:
    void OnCreate() override;

private:
    void SetContentScale(float scale);
    engine::Task ShowTask();
    engine::Task HideTask();
};

} // namespace Tessary
