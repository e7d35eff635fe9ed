// shell::ClickRewardPanel — the first-launch quick-tap panel: every tap adds 0.08 to the bar, the bar
// drains at 0.08 per second, and passing half full closes the panel and asks for a rewarded video
// that grants nothing.
//
// Seven taps in quick succession get there (6 x 0.08 = 0.48 does not, 7 x 0.08 = 0.56 does); taps a
// second or more apart never do, since each one has drained before the next.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class AnimationPlayer;
class Button;
class Image;
} // namespace engine

namespace shell {

class ClickRewardPanel : public engine::Component {
public:
    static constexpr float TapStep = 0.08f;
    static constexpr float DrainPerSecond = 0.08f;
    static constexpr float CloseAbove = 0.5f;

    engine::Ref<engine::AnimationPlayer> playAnim; // one clip, replayed from its start on every tap
    engine::Ref<engine::Image> sliderValue;        // the bar, filled by the progress
    engine::Ref<engine::Button> clickBtn;
    float ClickValue = 0; // the progress, never below 0

    // ---- progress ----------------------------------------------------------------------------------
    float clickValue() const { return ClickValue; }
    // Clamps at 0, shows the value on the bar, and past CloseAbove closes the panel and asks for the video.
    void clickValue(float value);

    // ---- showing -----------------------------------------------------------------------------------
    void OpenPanel();  // progress 0, panel shown
    void Init();       // progress 0, panel left as it is
    void ClosePanel(); // animation stopped, panel hidden

    void Fields(engine::FieldTable& t) override;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    void OnTap();
};

} // namespace shell
