// shell::GoAwayAtEscapeKey — the Escape key (Android's Back key) closes the panel it is attached to.
#pragma once

#include "engine/core/Component.h"

namespace shell {

class GoAwayAtEscapeKey : public engine::Component {
protected:
    void OnUpdate() override; // hides the object in the frame the key is released
};

} // namespace shell
