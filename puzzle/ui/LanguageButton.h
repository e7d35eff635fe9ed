// Tessary::LanguageButton — a button that switches the interface to one language and looks chosen
// while that language is on. Put it on the button's object.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "puzzle/ui/LanguageManager.h"

#include <memory>

namespace engine {
class Sprite;
}

namespace Tessary {

class LanguageButton : public engine::Component {
public:
    // ---- authored ------------------------------------------------------------------------------------
    LanguageManager::Language language = LanguageManager::Language::Chinese;
    engine::Ref<engine::Image> background;          // unset: the picture on this object
    std::shared_ptr<engine::Sprite> selectedSprite; // while `language` is on
    std::shared_ptr<engine::Sprite> normalSprite;   // otherwise

    void Fields(engine::FieldTable& t) override;

    void Choose(); // what a click does: the click sound, then the language
    void Refresh();

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::EventToken _token = 0;
    bool _subscribed = false;
};

} // namespace Tessary
