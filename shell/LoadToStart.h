// shell::LoadToStart — the first-play flag: the very first time, sends the player through "Splash".
//
// At creation: a "FirstPlay" of 0 (the first time) stores "SelectedLevel" = 0 and "FirstPlay" = 1 and
// loads "Splash"; any other value becomes 10, which marks the first play as over.
#pragma once

#include "engine/core/Component.h"

namespace shell {

class LoadToStart : public engine::Component {
protected:
    void OnCreate() override;
};

} // namespace shell
