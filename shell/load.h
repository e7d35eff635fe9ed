// shell::load — hides its own object 4 seconds after it starts (the loading overlay's companion).
#pragma once

#include "engine/core/Component.h"

namespace shell {

class load : public engine::Component {
public:
    static constexpr double HideAfterSeconds = 4.0;

protected:
    void OnStart() override;

private:
    engine::Task HideLater();
};

} // namespace shell
