#include "shell/ClickRewardPanel.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/FieldTable.h"
#include "engine/render/AnimationPlayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "shell/Constant.h"

#include <algorithm>

namespace shell {

void ClickRewardPanel::Fields(engine::FieldTable& t) {
    t.Add("playAnim", playAnim);
    t.Add("sliderValue", sliderValue);
    t.Add("clickBtn", clickBtn);
    t.Add("ClickValue", ClickValue);
}

void ClickRewardPanel::OnCreate() {
    // The bar grows from the left whatever the scene set its image to.
    if (sliderValue)
        sliderValue->SetType(engine::ImageType::Filled);
    if (!clickBtn) {
        engine::Log::Warning("ClickRewardPanel has no button to count taps on.");
        return;
    }
    // The button may outlive the panel; the handle makes a late click harmless.
    clickBtn->onClick.AddListener([self = engine::Ref<ClickRewardPanel>(this)] {
        if (self)
            self->OnTap();
    });
}

void ClickRewardPanel::OnUpdate() {
    if (ClickValue > 0)
        clickValue(ClickValue - engine::Time::DeltaTime() * DrainPerSecond);
}

void ClickRewardPanel::OnTap() {
    clickValue(ClickValue + TapStep);
    // The tap that closed the panel has nothing left to animate.
    if (!playAnim || !Owner()->ActiveInHierarchy())
        return;
    playAnim->Rewind();
    playAnim->Play();
}

void ClickRewardPanel::clickValue(float value) {
    ClickValue = std::max(0.f, value);
    if (sliderValue)
        sliderValue->SetFillAmount(ClickValue);
    if (ClickValue <= CloseAbove)
        return;
    ClosePanel();
    if (Constant* bridge = Constant::instance.Get())
        bridge->openVideo([] {});
    else
        engine::Log::Warning("ClickRewardPanel found no host bridge for its video.");
}

void ClickRewardPanel::OpenPanel() {
    clickValue(0);
    Owner()->SetActive(true);
}

void ClickRewardPanel::Init() {
    clickValue(0);
}

void ClickRewardPanel::ClosePanel() {
    if (playAnim)
        playAnim->Stop();
    Owner()->SetActive(false);
}
} // namespace shell
