/*
 * Chooses at creation, by the bridge's channel, between two paths that both end in DownHealth. One
 * hides the panel and requests the next scene at once; the other fills the panel's two texts and
 * leaves the request to a delayed task. The language is stored on both.
 */
#include "shell/Health.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Prefs.h"
#include "engine/data/SceneManager.h"
#include "engine/ui/TextLabel.h"
#include "shell/Constant.h"

namespace shell {

void Health::Fields(engine::FieldTable& t) {
    t.Add("health", health);
    t.Add("NextScene", NextScene);
}

void Health::OnCreate() {
    Constant* bridge = Constant::instance.Get();
    if (!bridge)
        engine::Log::Warning("Health found no host bridge; the advisory is skipped as in test mode.");
    // Each comparison asks again: on Android every one of them reaches the host.
    auto channel = [bridge] { return bridge ? bridge->getChannel() : std::string("none"); };

    if (channel() == "none" || channel() == "overseas" || channel() == "hwedu") {
        if (health)
            health->SetActive(false);
        DownHealth();
    } else {
        if (health)
            health->SetActive(true);
        // A null bridge answers "none" and takes the branch above, so the bridge needs no check
        // here.
        SetHealthText("Agency", "著作权人：" + bridge->getRuanZhu());
        SetHealthText("RuanZhuHao", "软著登记号：" + bridge->getRuanZhuHao());
        StartTask(DownHealthLater());
    }
    // Still runs before the next scene, because DownHealth only requests a load. Without a bridge
    // the result is "zh".
    engine::Prefs::SetString("lang", channel() == "overseas" ? "en" : "zh");
}

engine::Task Health::DownHealthLater() {
    co_await engine::Delay(ShowSeconds);
    DownHealth();
}

void Health::DownHealth() {
    if (NextScene.empty()) {
        engine::Log::Warning("Health has no NextScene to load.");
        return;
    }
    engine::SceneManager::RequestSceneLoad(NextScene);
}

void Health::SetHealthText(const std::string& textName, const std::string& content) {
    // An empty panel reference gives a null child and so ends in the warning below.
    engine::SceneObject* child = health ? health->FindChild(textName) : nullptr;
    if (!child) {
        engine::Log::Warning("Health text not found: " + textName);
        return;
    }
    auto* label = child->GetComponent<engine::TextLabel>();
    if (!label) {
        engine::Log::Warning("Health object has no Text component: " + textName);
        return;
    }
    label->SetText(content);
}
} // namespace shell
