/*
 * Turns host messages, registered by name at creation, into an event raised on the shared bridge
 * or a flag in the key-value store. The two success handlers look the bridge up only when a
 * message arrives, so it may be created after this component; with no bridge at that moment the
 * message is logged and not kept for later.
 */
#include "shell/RewardNode.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Prefs.h"
#include "engine/input/Input.h"
#include "shell/Constant.h"

#include <variant>

namespace shell {

namespace {

// The order number arrives as text; a host that sends a number is taken as meaning the same order.
std::string ArgText(const engine::MessageArg& arg) {
    if (auto* s = std::get_if<std::string>(&arg))
        return *s;
    // The number 1042 becomes "1042", so budan writes the same key, "budan1042", as for the text
    // form.
    if (auto* i = std::get_if<int>(&arg))
        return std::to_string(*i);
    return "";
}

} // namespace

void RewardNode::OnCreate() {
    RegisterMessage("RewardSuccess", [this] { RewardSuccess(); });
    RegisterMessage("buySuccess", [this] { buySuccess(); });
    RegisterMessage("budan", [this](const engine::MessageArg& arg) { budan(ArgText(arg)); });
}

void RewardNode::OnStart() {
    Owner()->DontDestroyOnLoad();
}

void RewardNode::OnUpdate() {
    if (engine::Input::GetKeyDown(engine::Key::Delete))
        engine::Prefs::DeleteAll();
}

void RewardNode::RewardSuccess() {
    engine::Log::Info("RewardSuccess");
    if (Constant* bridge = Constant::instance.Get())
        bridge->rewardEvent.Raise();
    else
        engine::Log::Warning("RewardSuccess arrived, but there is no host bridge to grant it.");
}

void RewardNode::buySuccess() {
    engine::Log::Info("buySuccess");
    if (Constant* bridge = Constant::instance.Get())
        bridge->orderEvent.Raise();
    else
        engine::Log::Warning("buySuccess arrived, but there is no host bridge to grant it.");
}

void RewardNode::budan(const std::string& sNum) {
    engine::Log::Info("budan" + sNum);
    // Delivering the same order number again rewrites the same key with the same value.
    engine::Prefs::SetInt("budan" + sNum, 1);
}
} // namespace shell
