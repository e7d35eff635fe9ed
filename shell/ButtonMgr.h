// shell::ButtonMgr — one small menu button whose presence depends on the host's distribution channel:
// rewarded video, order, more games, privacy policy, customer service, exit, the age badge, the
// language switch.
//
// At creation it adds its kind's click rule to the button on its object, hides the object, and shows it
// again only when its kind's rule holds; each channel test asks the bridge afresh. The age badge shows
// the picture "My/Textrues/" + the host's age rating, or its own picture when there is none for that
// rating. The reward, order and language buttons act through clickReward, clickBuy and changeLang, which
// the scene binds to the button (as messages of the same names).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldTable.h"

#include <cstdint>
#include <string>

namespace engine {
class Button;
}

namespace shell {

enum class BTN : std::int32_t {
    REWARD = 0,
    ORDER = 1,
    MOREGAME = 2,
    YINSI = 3, // privacy policy
    KEFU = 4,  // customer service
    EXIT = 5,
    AGE = 6,  // age-rating badge
    LANG = 7, // language switch
    INSTALL = 8,
    NATIVEICON = 9,
};

class ButtonMgr : public engine::Component {
public:
    static constexpr const char* AgePictures = "My/Textrues/";

    BTN name = BTN::REWARD;
    engine::Ref<engine::Button> btn; // the button on the same object, taken at creation

    void clickReward(); // a rewarded video; its callback only logs "激励回调成功"
    void clickBuy();    // an order for product 0; its callback only logs "计费回调成功"
    void changeLang();  // "zh" <-> "en" for the menus

    // Whether a button of `kind` shows on the bridge's current channel (asked afresh).
    static bool Shown(BTN kind);

    void Fields(engine::FieldTable& t) override;

protected:
    void OnCreate() override;

private:
    void OnClick();
    void ShowAgeBadge();
};

} // namespace shell

template <> struct engine::EnumNames<shell::BTN> {
    static const std::vector<std::pair<shell::BTN, const char*>>& Get() {
        using B = shell::BTN;
        static const std::vector<std::pair<B, const char*>> names = {
            {B::REWARD, "REWARD"},     {B::ORDER, "ORDER"},
            {B::MOREGAME, "MOREGAME"}, {B::YINSI, "YINSI"},
            {B::KEFU, "KEFU"},         {B::EXIT, "EXIT"},
            {B::AGE, "AGE"},           {B::LANG, "LANG"},
            {B::INSTALL, "INSTALL"},   {B::NATIVEICON, "NATIVEICON"}};
        return names;
    }
};
