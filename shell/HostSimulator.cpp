/*
 * Plays the Android host on a desktop. Install hands the simulator to the platform and hooks Tick
 * into the frame's HostMessages stage. Call answers queries at once from the settings, but for
 * openVideo and pay it only queues a message through Schedule. Tick takes the messages that have
 * come due out of that queue and sends them to the object carrying RewardNode.
 */
#include "shell/HostSimulator.h"

#include "engine/app/App.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "shell/Constant.h"
#include "shell/RewardNode.h"

#include <algorithm>

namespace shell {

using engine::HostReturn;
using engine::HostValue;

namespace {

constexpr const char* DefaultRegistrationNumber = "2024SR0000000";

const engine::Settings& Config() {
    return engine::Settings::Current();
}

// Long dialog texts (the privacy policy) are logged by size only, to keep the log one line per call.
std::string ArgsText(const std::vector<HostValue>& args) {
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string text = engine::HostValueText(args[i]);
        // A text of 60 bytes is still logged whole; one of 61 appears as "<61 bytes of text>".
        if (text.size() > 60)
            text = "<" + std::to_string(text.size()) + " bytes of text>";
        out += (i ? ", " : "") + text;
    }
    return out;
}

// Makes the answer fit the type the caller asked for. A mismatch becomes 0, false or "", so getAge
// asked for as a String gives "" and not "12".
HostValue As(HostReturn returns, HostValue value) {
    switch (returns) {
    case HostReturn::Void:
        return {};
    case HostReturn::Int:
        return std::holds_alternative<int>(value) ? value : HostValue(0);
    case HostReturn::Bool:
        return std::holds_alternative<bool>(value) ? value : HostValue(false);
    case HostReturn::String:
        return std::holds_alternative<std::string>(value) ? value : HostValue(std::string());
    }
    return {};
}

} // namespace

bool HostSimulator::Wanted() {
    // Without a running app there are no options to read, and the setting alone decides.
    engine::App* app = engine::App::Current();
    return (app && app->Options().hostSim) || Config().GetBool("host.simulate", false);
}

void HostSimulator::InstallIfWanted() {
    // A host already in place is kept, which also makes repeated calls harmless.
    if (!Wanted() || engine::Platform::CurrentActivity())
        return;
    Install();
}

std::shared_ptr<HostSimulator> HostSimulator::Install() {
    auto sim = std::make_shared<HostSimulator>();
    // InstallIfWanted drops the returned pointer and the hook below holds a weak one, so the
    // simulator lives on the platform's share.
    engine::Platform::SimulateAndroid(sim);
    // The world drops its hooks at teardown; the weak handle keeps a replaced simulator from ticking.
    std::weak_ptr<HostSimulator> weak = sim;
    engine::World::Get().AddHook(engine::FrameStage::HostMessages, [weak] {
        if (auto s = weak.lock())
            s->Tick();
    });
    engine::Log::Info("[HostSim] simulating an Android host, channel " +
                      Config().GetString("host.channel", "xiaomi"));
    return sim;
}

HostValue HostSimulator::Call(const std::string& method, const std::vector<HostValue>& args,
                              HostReturn returns) {
    std::string call = "[HostSim] " + method + "(" + ArgsText(args) + ")";
    // Stays empty for actions; As turns it into the default of the requested type if a caller
    // wants a value anyway.
    HostValue answer;
    if (method == "getStatus")
        answer = Config().GetInt("host.status", 0);
    else if (method == "getAdProj")
        answer = Config().GetBool("host.adProj", true);
    else if (method == "getReward")
        answer = Config().GetBool("host.reward", true);
    else if (method == "getOrder")
        answer = Config().GetBool("host.order", true);
    else if (method == "getChannel")
        answer = Config().GetString("host.channel", "xiaomi");
    else if (method == "getAge")
        answer = Config().GetInt("host.age", 12);
    else if (method == "getPlan")
        answer = Config().GetInt("host.plan", 0);
    else if (method == "getRuanZhu")
        answer = Config().GetString("host.ruanZhu", Constant::RightsHolder());
    else if (method == "getRuanZhuHao")
        answer = Config().GetString("host.ruanZhuHao", DefaultRegistrationNumber);
    else if (method == "openVideo")
        Schedule("RewardSuccess");
    else if (method == "pay")
        Schedule("buySuccess");
    else if (method == "exit")
        engine::Application::Quit(); // the host's own exit flow ends the app
    else if (method != "moreGame" && method != "clickYS" && method != "openDialog" &&
             method != "changeState" && method != "showTip" && method != "wuchu") {
        // Logged here because the throw skips the log line at the end.
        engine::Log::Info(call + ": no such method");
        throw engine::HostError("the host has no method " + method);
    }
    // Converted before logging, so the log shows what the caller receives.
    answer = As(returns, answer);
    engine::Log::Info(returns == HostReturn::Void ? call : call + " -> " + engine::HostValueText(answer));
    return answer;
}

void HostSimulator::Schedule(std::string message) {
    // A negative setting counts as 0. With the default of 2.0, a call at 10.0 seconds is due at
    // 12.0 and goes out in the first Tick from then on.
    double delay = std::max(0.0, Config().GetDouble("host.answerDelay", 2.0));
    _pending.push_back({engine::Time::UnscaledElapsed() + delay, std::move(message)});
}

void HostSimulator::Tick() {
    if (_pending.empty())
        return;
    double now = engine::Time::UnscaledElapsed();
    // Moves the waiting answers to the front and the due ones to the back, each group in its old
    // order. At now = 12, due times 11, 13, 12 become 13 | 11, 12.
    auto due = std::stable_partition(_pending.begin(), _pending.end(),
                                     [now](const Pending& p) { return p.due > now; });
    // Due answers leave the queue before any is sent: a receiver that asks for another video or
    // order would append to _pending and could invalidate iterators into it.
    std::vector<Pending> sending(due, _pending.end());
    _pending.erase(due, _pending.end());
    for (auto& p : sending) {
        // Looked up for each message, since handling the one before may have changed the scene's
        // objects.
        RewardNode* receiver = engine::FindObjectOfType<RewardNode>();
        if (!receiver) {
            engine::Log::Warning("[HostSim] " + p.message + " not sent: no object carries RewardNode.");
            // The answer is lost, not retried, as it has already left the queue.
            continue;
        }
        engine::Log::Info("[HostSim] sending " + p.message + " to \"" + receiver->Name() + "\"");
        engine::Platform::SendHostMessage(receiver->Name(), p.message);
    }
}

} // namespace shell
