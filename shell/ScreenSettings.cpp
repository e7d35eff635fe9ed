#include "shell/ScreenSettings.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/platform/Platform.h"

namespace shell {

void ScreenSettings::OnCreate() {
    engine::Screen::SetSleepTimeout(engine::Screen::NeverSleep);
}

ENGINE_COMPONENT(ScreenSettings)

} // namespace shell
