// shell::ScreenSettings — keeps the display from dimming while the app runs.
#pragma once

#include "engine/core/Component.h"

namespace shell {

class ScreenSettings : public engine::Component {
protected:
    void OnCreate() override;
};

} // namespace shell
