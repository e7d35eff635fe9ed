/*
 * Carries the game's questions and requests to the Android host and supplies substitutes
 * elsewhere. A cached query gives a fixed answer in test mode; otherwise it asks the host when on
 * Android, then returns the cache. Actions are sent through CallHost without looking at its
 * result. Video and order requests first put the caller's callback in an event, which is raised at
 * once when no host is asked. OnCreate has to run first, since it claims the shared instance and
 * settles the test flag.
 */
#include "shell/Constant.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Resources.h"
#include "engine/platform/Platform.h"
#include "shell/HostSimulator.h"

#include <variant>

namespace shell {

using engine::HostReturn;
using engine::HostValue;
using engine::Log;

namespace {

// Default compliance values; a build for a real rights holder sets its own in the settings file.
constexpr const char* DefaultRightsHolder = "泰瑟瑞游戏工作室";
constexpr const char* DefaultServiceEmail = "service@tessary.example";

// Tried in this order; the first that loads is used, even if its text is empty.
constexpr const char* PrivacyResources[] = {"yinsi", "Company/yinsi", "Company/yinsi_ly"};

// A host answer of the wrong kind leaves the cached value as it was.
template <class T> void Store(const std::optional<HostValue>& answer, T& cache) {
    if (!answer)
        return;
    // Nothing is converted: a bool sent in answer to an int query is dropped.
    if (auto* v = std::get_if<T>(&*answer))
        cache = *v;
}

// A string query stores what the host sent, an absent string as empty.
void StoreText(const std::optional<HostValue>& answer, std::string& cache) {
    // A failed call keeps the old text; a successful answer that holds no string clears it.
    if (!answer)
        return;
    auto* v = std::get_if<std::string>(&*answer);
    cache = v ? *v : std::string();
}

} // namespace

void Constant::Fields(engine::FieldTable& t) {
    t.Add("isTest", isTest);
    // Outside test mode, the loaded values from here down are what the queries return off Android;
    // on Android they stand in until a host answer replaces them.
    t.Add("nStatus", nStatus);
    t.Add("bAdProj", bAdProj);
    t.Add("bReward", bReward);
    t.Add("bOrder", bOrder);
    t.Add("nPlan", nPlan);
    t.Add("sChannel", sChannel);
    t.Add("nAge", nAge);
}

void Constant::OnCreate() {
    Log::Info("Constant Start");
    instance.Claim(this);
    // The desktop host simulator has to be in place before the test flag is judged below.
    HostSimulator::InstallIfWanted();
    // Left set on Android, the flag would make pay raise its event without asking the host and
    // would fix the queries at their test answers.
    if (engine::Platform::IsAndroid() && isTest) {
        Log::Warning("Android runtime detected, force Constant.isTest=false to avoid direct reward.");
        isTest = false;
    }
}

std::string Constant::RightsHolder() {
    return engine::Settings::Current().GetString("shell.rightsHolder", DefaultRightsHolder);
}

std::string Constant::ServiceEmail() {
    return engine::Settings::Current().GetString("shell.serviceEmail", DefaultServiceEmail);
}

bool Constant::OnAndroid() const {
    return engine::Platform::IsAndroid();
}

std::optional<HostValue> Constant::CallHost(const std::string& method, std::vector<HostValue> args,
                                            HostReturn returns) {
    // Obtained afresh for every call: the host may replace its activity at any time.
    engine::HostResult result = engine::Platform::CallHost(method, args, returns);
    // The empty result tells Store and StoreText to keep what they have, so a failed call does not
    // wipe a cache.
    if (!result.ok) {
        Log::Error("Host call " + method + " failed: " + result.error);
        return std::nullopt;
    }
    return result.value;
}

// ---- queries ------------------------------------------------------------------------------------------

int Constant::getStatus() {
    // The log comes before the host is asked, here and in the other cached queries, so it shows
    // the previous value: with 0 cached and a host answer of 2, it prints "getStatus0" and returns
    // 2.
    Log::Info("getStatus" + std::to_string(nStatus));
    if (isTest)
        return 0;
    if (OnAndroid())
        Store(CallHost("getStatus", {}, HostReturn::Int), nStatus);
    return nStatus;
}

bool Constant::getAdProj() {
    Log::Info(std::string("getAdProj") + engine::BoolText(bAdProj));
    if (isTest)
        return false;
    if (OnAndroid())
        Store(CallHost("getAdProj", {}, HostReturn::Bool), bAdProj);
    return bAdProj;
}

bool Constant::getReward() {
    Log::Info(std::string("getReward：") + engine::BoolText(bReward));
    if (isTest)
        return false;
    if (OnAndroid())
        Store(CallHost("getReward", {}, HostReturn::Bool), bReward);
    return bReward;
}

bool Constant::getOrder() {
    Log::Info(std::string("getOrder：") + engine::BoolText(bOrder));
    if (isTest)
        return false;
    if (OnAndroid())
        Store(CallHost("getOrder", {}, HostReturn::Bool), bOrder);
    return bOrder;
}

std::string Constant::getChannel() {
    Log::Info("getChannel：" + sChannel);
    if (isTest)
        return "none";
    if (OnAndroid())
        StoreText(CallHost("getChannel", {}, HostReturn::String), sChannel);
    return sChannel;
}

int Constant::getAge() {
    Log::Info("getAge：" + std::to_string(nAge));
    if (isTest)
        return 18;
    if (OnAndroid())
        Store(CallHost("getAge", {}, HostReturn::Int), nAge);
    return nAge;
}

int Constant::getPlan() {
    Log::Info("getPlan" + std::to_string(nPlan));
    if (isTest)
        return 0;
    if (OnAndroid())
        Store(CallHost("getPlan", {}, HostReturn::Int), nPlan);
    return nPlan;
}

std::string Constant::getRuanZhu() {
    Log::Info("getRuanZhu");
    if (isTest)
        return "";
    if (!OnAndroid())
        return RightsHolder();
    std::string text;
    // Nothing is cached here: `text` starts empty, so a failed call returns an empty string rather
    // than an earlier answer.
    StoreText(CallHost("getRuanZhu", {}, HostReturn::String), text);
    return text;
}

std::string Constant::getRuanZhuHao() {
    Log::Info("getRuanZhuHao");
    if (isTest || !OnAndroid())
        return "";
    std::string text;
    StoreText(CallHost("getRuanZhuHao", {}, HostReturn::String), text);
    return text;
}

std::string Constant::getPrivacyContent() {
    return ReadPrivacyText();
}

std::string Constant::ReadPrivacyText() {
    for (const char* path : PrivacyResources)
        if (auto text = engine::Resources::Load<engine::TextAsset>(path))
            return text->text;
    return "";
}

// ---- actions ------------------------------------------------------------------------------------------

void Constant::openVideo(Callback call) {
    Log::Info("openVideo platform=" + engine::Platform::Name() + ", isTest=" + engine::BoolText(isTest) +
              ", hasCallback=" + engine::BoolText(static_cast<bool>(call)));
    // Clearing first leaves one subscriber; otherwise this reward would also run callbacks from
    // earlier requests. A second request made before the first is granted therefore drops the
    // first callback.
    rewardEvent.RemoveAll();
    rewardEvent.Subscribe([call] {
        if (call)
            call();
    });
    // Unlike pay, this does not look at isTest, so on Android the host is asked either way.
    if (OnAndroid()) {
        // The grant waits for the host's "RewardSuccess"; a video closed early sends nothing.
        CallHost("openVideo", {}, HostReturn::Void);
        return;
    }
    if (isTest)
        Log::Info("openVideo test/editor direct reward");
    else
        Log::Warning("openVideo direct reward on non-Android platform");
    // Runs the callback before openVideo returns, so a caller's own state has to be settled before
    // the call.
    rewardEvent.Raise();
}

void Constant::pay(int num, Callback call) {
    Log::Info("pay" + std::to_string(num));
    orderEvent.RemoveAll();
    orderEvent.Subscribe([call] {
        if (call)
            call();
    });
    // Test mode and non-Android runs skip the host and raise the event at once. `num` goes to the
    // host alone; the callback is not told which product it was for.
    if (!isTest && OnAndroid()) {
        CallHost("pay", {HostValue(num)}, HostReturn::Void);
        return;
    }
    orderEvent.Raise();
}

void Constant::moreGame() {
    Log::Info("moreGame");
    if (!isTest && OnAndroid())
        CallHost("moreGame", {}, HostReturn::Void);
}

void Constant::clickYS() {
    if (isTest)
        return;
    Log::Info("clickYS");
    if (!OnAndroid())
        return;
    std::string text = getPrivacyContent();
    // A privacy text found in the resources is sent for the host to show in a dialog; without one
    // the host's own clickYS is called.
    if (text.empty())
        CallHost("clickYS", {}, HostReturn::Void);
    else
        CallHost("openDialog", {HostValue(std::string("隐私政策")), HostValue(text)}, HostReturn::Void);
}

void Constant::clickKF() {
    if (isTest)
        return;
    Log::Info("clickKF");
    if (OnAndroid())
        CallHost("openDialog", {HostValue(std::string("客服邮箱")), HostValue(ServiceEmail())},
                 HostReturn::Void);
}

void Constant::exit() {
    Log::Info("exit");
    // Test mode quits the application directly, while on Android the host is asked to exit.
    // Elsewhere, with the flag off, the request is just logged.
    if (isTest) {
        engine::Application::Quit();
        return;
    }
    if (OnAndroid())
        CallHost("exit", {}, HostReturn::Void);
}

void Constant::changeState(int num) {
    Log::Info("changeState" + std::to_string(num));
    if (!isTest && OnAndroid())
        CallHost("changeState", {HostValue(num)}, HostReturn::Void);
}

void Constant::showTip(const std::string& s) {
    if (isTest)
        return;
    Log::Info("showTip：" + s);
    if (OnAndroid())
        CallHost("showTip", {HostValue(s)}, HostReturn::Void);
}

void Constant::wuchu() {
    // Returns before the log, so test mode leaves no trace of the call; changeState logs in either
    // mode.
    if (isTest)
        return;
    Log::Info("wuchu");
    if (OnAndroid())
        CallHost("wuchu", {}, HostReturn::Void);
}
} // namespace shell
