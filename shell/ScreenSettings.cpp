/*
 * Turns the display's sleep timeout off once, when the component is created.
 */
#include "shell/ScreenSettings.h"

#include "engine/platform/Platform.h"

namespace shell {

void ScreenSettings::OnCreate() {
    engine::Screen::SetSleepTimeout(engine::Screen::NeverSleep);
}
} // namespace shell
