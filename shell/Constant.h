// shell::Constant — the one bridge to the Android host activity: rewarded videos, orders, the
// distribution channel, the age rating and the compliance texts.
//
// Callers go through `Constant::instance` and pass a parameterless callback where an answer is awaited;
// the bridge never decides what a reward is worth. Off Android (or in test mode) queries answer from the
// cached fields and videos and orders grant at once, so the game runs on a desktop without a host.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Singleton.h"
#include "engine/platform/AndroidHost.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace shell {

class Constant : public engine::Component {
public:
    using Callback = std::function<void()>;

    // The process-wide bridge: the first one created. Reads empty once that bridge is destroyed, so a
    // caller can never reach a dead one; a later bridge then takes over.
    static inline engine::Singleton<Constant> instance;

    // ---- settings (authored in the scene) and the host's last answers -------------------------------
    bool isTest = true; // cleared at creation on Android, so a device never grants without the host
    int nStatus = 0;
    bool bAdProj = true;
    bool bReward = true; // a rewarded video is available
    bool bOrder = false; // orders are available
    int nPlan = 0;
    std::string sChannel = "xiaomi";
    int nAge = 8;

    // Each carries the listener of the latest openVideo / pay only; it is not removed after it runs,
    // so a repeated host message runs it again.
    engine::Event<> rewardEvent;
    engine::Event<> orderEvent;

    // ---- queries: log the cached value, then ask the host on Android -------------------------------
    int getStatus();
    bool getAdProj();
    bool getReward();
    bool getOrder();
    std::string getChannel(); // "none" in test mode (not stored)
    int getAge();             // 18 in test mode
    int getPlan();
    std::string getRuanZhu();        // rights holder; the setting "shell.rightsHolder" off Android
    std::string getRuanZhuHao();     // software registration number; "" off Android
    std::string getPrivacyContent(); // first of "yinsi", "Company/yinsi", "Company/yinsi_ly"; "" if none

    // ---- actions ------------------------------------------------------------------------------------
    // On Android the host plays the video and later sends "RewardSuccess"; elsewhere `call` runs
    // before this returns. An empty `call` is allowed.
    void openVideo(Callback call);
    // On Android (test off) the host takes the order and later sends "buySuccess"; elsewhere `call`
    // runs before this returns.
    void pay(int num, Callback call);
    void moreGame();
    void clickYS(); // the privacy policy: our own text in a host dialog, else the host's page
    void clickKF(); // the customer-service address (setting "shell.serviceEmail") in a host dialog
    void exit();    // test mode quits at once; on Android the host runs its own exit flow
    void changeState(int num);
    void showTip(const std::string& s);
    void wuchu();
    void openNativeIcon() {}
    void closeNativeIcon() {}

    // ---- configuration values -------------------------------------------------------------------------
    static std::string RightsHolder();
    static std::string ServiceEmail();
    static std::string ReadPrivacyText(); // what getPrivacyContent answers (no bridge needed)

    void Fields(engine::FieldTable& t) override;

protected:
    void OnCreate() override;

private:
    // Reaches the current host activity. A host that fails is logged and yields nothing, so one broken
    // host method cannot take the frame (and the app) down with it.
    std::optional<engine::HostValue> CallHost(const std::string& method, std::vector<engine::HostValue> args,
                                              engine::HostReturn returns);
    bool OnAndroid() const;
};

} // namespace shell
