/*
 * Starts a timed task that switches the owning object off when it ends.
 */
#include "shell/load.h"

#include "engine/core/SceneObject.h"

namespace shell {

void load::OnStart() {
    StartTask(HideLater());
}

engine::Task load::HideLater() {
    co_await engine::Delay(HideAfterSeconds);
    Owner()->SetActive(false);
}
} // namespace shell
