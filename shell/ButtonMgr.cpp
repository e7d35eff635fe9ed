/*
 * Settles whether a menu button is visible and turns its tap into a call on the host bridge.
 * Creation wires the tap, then asks Shown, which answers from the kind alone or from what the
 * bridge reports. Taps take one of two paths: OnClick handles four kinds directly, while reward,
 * order and language arrive as messages. Without a bridge, the taps that need one do nothing.
 */
#include "shell/ButtonMgr.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Prefs.h"
#include "engine/data/Resources.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "shell/Constant.h"
#include "shell/LocalizationManager.h"

namespace shell {

namespace {

// May return null, so callers test the result. OnClick reads the instance itself, which skips the
// warning on a tap.
Constant* Bridge() {
    Constant* bridge = Constant::instance.Get();
    if (!bridge)
        engine::Log::Warning("ButtonMgr found no host bridge; the button stays hidden.");
    return bridge;
}

} // namespace

void ButtonMgr::Fields(engine::FieldTable& t) {
    t.Add("name", name);
}

void ButtonMgr::OnCreate() {
    RegisterMessage("clickReward", [this] { clickReward(); });
    RegisterMessage("clickBuy", [this] { clickBuy(); });
    RegisterMessage("changeLang", [this] { changeLang(); });
    btn = Owner()->GetComponent<engine::Button>();
    if (btn)
        btn->onClick.AddListener([self = engine::Ref<ButtonMgr>(this)] {
            if (self)
                self->OnClick();
        });
    // Hiding first means a kind whose rule fails simply stays hidden. The rule is asked once here,
    // so a channel that changes later does not bring the button back.
    Owner()->SetActive(false);
    if (!Shown(name))
        return;
    Owner()->SetActive(true);
    if (name == BTN::AGE)
        ShowAgeBadge();
}

bool ButtonMgr::Shown(BTN kind) {
    // Answered before the bridge is looked up, so the exit button shows even without one.
    if (kind == BTN::EXIT)
        return true;
    if (kind == BTN::INSTALL || kind == BTN::NATIVEICON)
        return false;
    Constant* bridge = Bridge();
    if (!bridge)
        return false;
    // In test mode the bridge reports channel "none" and no reward or order, so of the kinds below
    // AGE alone passes.
    auto channelIs = [bridge](const char* channel) { return bridge->getChannel() == channel; };
    switch (kind) {
    case BTN::REWARD:
        return bridge->getReward();
    case BTN::ORDER:
        return bridge->getOrder();
    case BTN::MOREGAME:
        return channelIs("oppo");
    case BTN::YINSI:
        return !channelIs("none") && !channelIs("overseas");
    case BTN::KEFU:
        return channelIs("oppo") || channelIs("vivo") || channelIs("hwedu");
    case BTN::AGE:
        return !channelIs("overseas");
    case BTN::LANG:
        return channelIs("hw");
    default:
        return false;
    }
}

// The rating completes the resource path: 18, the test-mode answer, loads "My/Textrues/18".
void ButtonMgr::ShowAgeBadge() {
    auto* image = Owner()->GetComponent<engine::Image>();
    Constant* bridge = Bridge();
    if (!image || !bridge)
        return;
    // Without a picture for this rating the badge keeps the picture it was given in the scene.
    if (auto picture =
            engine::Resources::Load<engine::Sprite>(AgePictures + std::to_string(bridge->getAge())))
        image->SetSprite(picture);
}

void ButtonMgr::OnClick() {
    Constant* bridge = Constant::instance.Get();
    if (!bridge)
        return;
    switch (name) {
    case BTN::MOREGAME:
        bridge->moreGame();
        break;
    case BTN::YINSI:
        bridge->clickYS();
        break;
    case BTN::KEFU:
        bridge->clickKF();
        break;
    case BTN::EXIT:
        bridge->exit();
        break;
    default:
        break; // reward, order and language act through their own operations
    }
}

void ButtonMgr::clickReward() {
    if (Constant* bridge = Bridge())
        bridge->openVideo([] { engine::Log::Info("激励回调成功"); });
}

void ButtonMgr::clickBuy() {
    if (Constant* bridge = Bridge())
        bridge->pay(0, [] { engine::Log::Info("计费回调成功"); });
}

void ButtonMgr::changeLang() {
    LocalizationManager& manager = LocalizationManager::GetInstance();
    // Compares the stored preference, not the manager's state; anything stored other than Chinese
    // switches to Chinese.
    const std::string next = engine::Prefs::GetString("lang") == LocalizationManager::chinese
                                 ? LocalizationManager::english
                                 : LocalizationManager::chinese;
    manager.setLang(next); // stores it too
}
} // namespace shell
