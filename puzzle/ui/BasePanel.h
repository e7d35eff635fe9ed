// Tessary::BasePanel — the base of every puzzle view: fades its interface subtree in and out.
//
// A hidden view keeps its scene object active; it is only transparent and lets input through. States:
// hidden -> showing (fading in, no input) -> shown (takes and blocks input, IsVisible) -> hiding (no
// input, not visible) -> hidden. Show(true) jumps straight to shown.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tasks/Task.h"

namespace engine {
class FadeGroup;
}

namespace Tessary {

class BasePanel : public engine::Component {
public:
    engine::Ref<engine::FadeGroup> fadeGroup; // unset: the one on this object, added when missing
    float fadeDuration = 0.25f;               // seconds of the fade in and of the fade out

    void Fields(engine::FieldTable& t) override;

    // ---- showing and hiding ----------------------------------------------------------------------------
    virtual void Show() { Show(false); }
    virtual void Show(bool instant);              // cancels a running fade; instant: shown at once
    virtual void Hide();                          // always animated, always from full opacity
    bool IsVisible() const { return _isVisible; } // only after a show has finished

protected:
    // Run when a show or a hide has finished.
    virtual void OnShown() {}
    virtual void OnHidden() {}

    void OnCreate() override;
    void OnDestroy() override;

    engine::FadeGroup* Group() const;
    void SetGroupState(float alpha, bool takesInput);
    void CancelFade();

    // The fade loops of Show and Hide; popups run them as the first phase of their own tasks.
    engine::Task FadeInSteps();
    engine::Task FadeOutSteps();

    bool _isVisible = false;

private:
    engine::Task FadeInTask();
    engine::Task FadeOutTask();

    engine::TaskHandle _fadeHandle;
};

} // namespace Tessary
