// shell::LocalizationImage — a menu picture in the current language: the image on the same object shows
// `zh` while the menus speak Chinese and `en` while they speak English, switched in the first frame
// after the language changes.
#pragma once

#include "engine/core/Component.h"

#include <memory>
#include <string>

namespace engine {
class Sprite;
}

namespace shell {

class LocalizationImage : public engine::Component {
public:
    std::string key; // the language it applied last ("" before the first)
    std::shared_ptr<engine::Sprite> zh;
    std::shared_ptr<engine::Sprite> en;

    void Fields(engine::FieldTable& t) override;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    void Apply();
};

} // namespace shell
