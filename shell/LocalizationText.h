// shell::LocalizationText — a menu label in the current language: its text control shows the menu
// text of `key`, set at creation and again in any frame where it differs (after a language switch).
// A key without a text in the current language shows nothing.
#pragma once

#include "engine/core/Component.h"

#include <string>

namespace shell {

class LocalizationText : public engine::Component {
public:
    std::string key;

    void Fields(engine::FieldTable& t) override;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    void Apply();
};

} // namespace shell
