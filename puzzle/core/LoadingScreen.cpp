/*
 * Drives a progress bar from empty to full and then asks for the next scene: OnStart empties the
 * bar and starts Fill, which redraws it through SetFill once a frame.
 */
#include "puzzle/core/LoadingScreen.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/data/SceneManager.h"
#include "engine/ui/Image.h"

#include <algorithm>

namespace Tessary {

void LoadingScreen::Fields(engine::FieldTable& t) {
    t.Add("progressBar", progressBar);
    t.Add("sceneToLoad", sceneToLoad);
    t.Add("loadingDuration", loadingDuration);
}

void LoadingScreen::OnStart() {
    SetFill(0.f);
    StartTask(Fill());
}

void LoadingScreen::SetFill(float amount) {
    if (engine::Image* bar = progressBar.Get())
        bar->SetFillAmount(amount);
}

engine::Task LoadingScreen::Fill() {
    float elapsed = 0.f;
    while (true) {
        // Unscaled: a paused game clock must not hold the loading screen.
        elapsed += engine::Time::UnscaledDeltaTime();
        // With a duration of 2, 0.5 elapsed gives a fill of 0.25. A duration of 0 or less skips
        // the division, fills the bar and ends the task in the first pass.
        SetFill(loadingDuration > 0.f ? std::clamp(elapsed / loadingDuration, 0.f, 1.f) : 1.f);
        if (elapsed >= loadingDuration) {
            if (!sceneToLoad.empty())
                engine::SceneManager::RequestSceneLoad(sceneToLoad);
            co_return;
        }
        co_await engine::NextFrame();
    }
}
} // namespace Tessary
