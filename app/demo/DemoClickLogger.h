// demo::DemoClickLogger — listens to the button on its object and logs a line for every click, so a
// demo shows its button works (and a scripted run can wait for the line).
#pragma once

#include "engine/core/Component.h"

#include <cstdint>
#include <string>

namespace demo {

class DemoClickLogger : public engine::Component {
public:
    std::string line = "UiDemo: button clicked"; // logged as it stands

    void Fields(engine::FieldTable& t) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::uint64_t _token = 0;
};

} // namespace demo
