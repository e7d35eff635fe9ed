// The host bridge: what each operation answers, logs and asks of the host in test mode, off Android
// and on Android, and how the host's answers reach the callers.
#include "shell/ShellFixtures.h"

#include "engine/core/Format.h"
#include "engine/core/Settings.h"
#include "engine/data/Prefs.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"
#include "engine/platform/Platform.h"
#include "shell/Constant.h"
#include "shell/RewardNode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

using namespace engine;
using shell::Constant;
using shell_tests::BridgeObject;
using shell_tests::HasLine;
using shell_tests::SceneOf;

namespace {

// Each test gets a fresh app and scripted host. The host is connected only when a test simulates
// Android, through Start or by hand, so creating it here does not change the platform. The bridge
// pointer stays null until Start has loaded a scene.
struct BridgeTest : ::testing::Test {
    testing_support::TestApp app;
    std::shared_ptr<ScriptedHost> host = std::make_shared<ScriptedHost>();
    Constant* bridge = nullptr;

    // Android has to be simulated before the scene loads, because the bridge reacts to the
    // platform while it starts: that is when it clears the scene's isTest flag.
    void Start(bool android, bool isTest) {
        if (android)
            Platform::SimulateAndroid(host);
        app.LoadScene("Bridge", SceneOf(BridgeObject(isTest)));
        bridge = Constant::instance.Get();
        ASSERT_NE(bridge, nullptr);
    }
    // Searches from the newest call back, so after pay(1) and pay(3) it returns {3}. A method that
    // was never called fails the test through ADD_FAILURE, since a fatal ASSERT cannot be used in
    // a function that returns a value.
    std::vector<HostValue> ArgsOfLast(const std::string& method) {
        for (auto it = host->Calls().rbegin(); it != host->Calls().rend(); ++it)
            if (it->method == method)
                return it->args;
        ADD_FAILURE() << "the host was never asked for " << method;
        return {};
    }
};

std::string Text(int v) {
    return std::to_string(v);
}
// Without this overload a bool would be promoted to int and come out as "1" or "0", which would
// not match the "True" and "False" of the table.
std::string Text(bool v) {
    return BoolText(v);
}
std::string Text(const std::string& v) {
    return v;
}

// Every query, with what it answers in each situation. The Android columns hold the host's answer and
// the log line of a second query, which shows the cached value the first one stored.
struct Query {
    std::string method;
    // Turns the answer into text, so that int, bool and string queries can share one table and one
    // loop.
    std::function<std::string(Constant&)> ask;
    HostReturn returns;
    // Shows the value cached before the query, not the answer: in test mode getAge logs 8 but
    // returns 18.
    std::string firstLog;
    std::string testResult;
    std::string desktopResult;
    HostValue hostAnswer;
    // For a query that logs its value, this proves the host's answer was stored: getAge logs 8 at
    // first, then 16 once the host has answered 16.
    std::string secondLogOnAndroid;
};

// Built once, on the first call, and shared by the tests. Host answers differ from the scene's
// cached values, so an answer cannot be mistaken for the old cache. The getRuanZhu and
// getRuanZhuHao rows log no value, so their two log lines are equal. Colons in the log texts are
// full-width, and some lines have none; the comparison is exact.
const std::vector<Query>& Queries() {
    static const std::vector<Query> q = {
        {"getStatus", [](Constant& c) { return Text(c.getStatus()); }, HostReturn::Int, "getStatus0", "0",
         "0", 3, "getStatus3"},
        {"getAdProj", [](Constant& c) { return Text(c.getAdProj()); }, HostReturn::Bool, "getAdProjTrue",
         "False", "True", false, "getAdProjFalse"},
        {"getReward", [](Constant& c) { return Text(c.getReward()); }, HostReturn::Bool, "getReward：True",
         "False", "True", false, "getReward：False"},
        {"getOrder", [](Constant& c) { return Text(c.getOrder()); }, HostReturn::Bool, "getOrder：False",
         "False", "False", true, "getOrder：True"},
        {"getChannel", [](Constant& c) { return Text(c.getChannel()); }, HostReturn::String,
         "getChannel：xiaomi", "none", "xiaomi", std::string("oppo"), "getChannel：oppo"},
        {"getAge", [](Constant& c) { return Text(c.getAge()); }, HostReturn::Int, "getAge：8", "18", "8", 16,
         "getAge：16"},
        {"getPlan", [](Constant& c) { return Text(c.getPlan()); }, HostReturn::Int, "getPlan0", "0", "0", 2,
         "getPlan2"},
        {"getRuanZhu", [](Constant& c) { return Text(c.getRuanZhu()); }, HostReturn::String, "getRuanZhu", "",
         "测试著作权人", std::string("某某科技有限公司"), "getRuanZhu"},
        {"getRuanZhuHao", [](Constant& c) { return Text(c.getRuanZhuHao()); }, HostReturn::String,
         "getRuanZhuHao", "", "", std::string("2023SR1234567"), "getRuanZhuHao"},
    };
    return q;
}

} // namespace

TEST_F(BridgeTest, TestModeAnswersFixedValuesAndLeavesTheCacheAlone) {
    Start(false, true);
    for (auto& q : Queries()) {
        app.Log().Clear();
        EXPECT_EQ(q.ask(*bridge), q.testResult) << q.method;
        // The log was cleared just before the query, so comparing the whole list also rules out
        // any extra line.
        EXPECT_EQ(app.Log().Lines(), std::vector<std::string>{q.firstLog}) << q.method;
    }
    // getChannel has just answered "none", yet the field still holds the scene's channel: fixed
    // test answers are not written back.
    EXPECT_EQ(bridge->sChannel, "xiaomi");
    EXPECT_TRUE(host->Calls().empty());
}

TEST_F(BridgeTest, OffAndroidQueriesAnswerTheSceneValuesAndTheRightsHolderSetting) {
    // This is the text the getRuanZhu row expects as its desktop result, so the two must be
    // changed together.
    Settings::Current().Set("shell.rightsHolder", "测试著作权人");
    Start(false, false);
    for (auto& q : Queries()) {
        app.Log().Clear();
        EXPECT_EQ(q.ask(*bridge), q.desktopResult) << q.method;
        // Looks for the line among others, unlike the test-mode check, which demands that it is
        // the sole one.
        EXPECT_TRUE(app.Log().Contains(q.firstLog)) << q.method;
    }
}

TEST_F(BridgeTest, OnAndroidEveryQueryAsksTheHostAfterLoggingAndCachesWhatItSays) {
    Start(true, false);
    std::map<std::string, bool> loggedBeforeCall; // method -> its line was there when the host was asked
    for (auto& q : Queries()) {
        host->Answer(q.method, q.hostAnswer);
        // The hook runs inside the host call, the one moment when the order of logging and asking
        // can be seen. Method and line are copied into the closure, while the map and the app are
        // used by reference. emplace ignores a key that is already there, so the second query
        // below cannot overwrite the first result.
        host->OnCall(q.method, [&, method = q.method, line = q.firstLog](const std::vector<HostValue>&) {
            loggedBeforeCall.emplace(method, app.Log().Contains(line));
        });
        app.Log().Clear();
        EXPECT_EQ(q.ask(*bridge), HostValueText(q.hostAnswer)) << q.method;
        // If the hook never ran, operator[] inserts false and the check fails as well.
        EXPECT_TRUE(loggedBeforeCall[q.method])
            << q.method << ": the log line must come before the host call";
        // Fatal, because back() on an empty list would be undefined.
        ASSERT_FALSE(host->Calls().empty());
        // This has to be looked at before the second query below, which adds a call of its own to
        // the list.
        auto& call = host->Calls().back();
        EXPECT_EQ(call.method, q.method);
        EXPECT_TRUE(call.args.empty()) << q.method;
        EXPECT_EQ(call.returns, q.returns) << q.method;
        // The answer is ignored here; what counts is the log line, which shows the value stored by
        // the first query.
        q.ask(*bridge);
        EXPECT_TRUE(app.Log().Contains(q.secondLogOnAndroid)) << q.method;
    }
    // Nine queries asked twice make 18 calls. So a cached value does not spare the host call, and
    // starting the bridge asked the host nothing.
    EXPECT_EQ(host->Calls().size(), 2 * Queries().size());
    EXPECT_EQ(bridge->sChannel, "oppo");
    EXPECT_EQ(bridge->nAge, 16);
}

TEST_F(BridgeTest, OnAndroidTheSceneTestFlagIsClearedWithAWarning) {
    // The scene asks for test mode on purpose; the bridge has to override it while starting.
    Start(true, true);
    EXPECT_FALSE(bridge->isTest);
    EXPECT_TRUE(app.Log().Contains("Constant Start"));
    EXPECT_TRUE(HasLine(app, LogLevel::Warning,
                        "Android runtime detected, force Constant.isTest=false to avoid direct reward."));
    int granted = 0;
    // Had the flag stayed true, the callback would have run before openVideo returned. No
    // RewardSuccess message is sent here, so the count must stay 0.
    bridge->openVideo([&] { ++granted; });
    EXPECT_EQ(granted, 0) << "on Android only the host's answer grants";
    EXPECT_EQ(host->CallCount("openVideo"), 1);
}

TEST_F(BridgeTest, AnEmptyOrAbsentChannelIsStoredAsReceived) {
    Start(true, false);
    // An empty string is a real answer and replaces the cached "xiaomi". A failed call, by
    // contrast, keeps the cached value.
    host->Answer("getChannel", std::string());
    EXPECT_EQ(bridge->getChannel(), "");
    EXPECT_EQ(bridge->sChannel, "");
}

TEST_F(BridgeTest, AFailingHostMethodIsLoggedAndKeepsTheCachedValue) {
    Start(true, false);
    host->Fail("getChannel", "no such method");
    host->Fail("openVideo", "activity gone");
    // The failure ends in the log: the query returns normally with the channel it had from the
    // scene.
    EXPECT_EQ(bridge->getChannel(), "xiaomi");
    EXPECT_TRUE(HasLine(app, LogLevel::Error,
                        "Host call getChannel failed: host method getChannel failed: no such method"));
    int granted = 0;
    // A video that could not be started must not grant anything, and the failure must not escape
    // to the caller.
    bridge->openVideo([&] { ++granted; });
    EXPECT_EQ(granted, 0);
    EXPECT_TRUE(app.Log().ContainsSubstring("Host call openVideo failed"));
}

TEST_F(BridgeTest, OpenVideoOffAndroidGrantsBeforeReturning) {
    struct Case {
        bool isTest;
        bool withCallback;
        std::string firstLine;
        LogLevel level;
        std::string secondLine;
    } cases[] = {
        {true, true, "openVideo platform=LinuxDesktop, isTest=True, hasCallback=True", LogLevel::Info,
         "openVideo test/editor direct reward"},
        {false, true, "openVideo platform=LinuxDesktop, isTest=False, hasCallback=True", LogLevel::Warning,
         "openVideo direct reward on non-Android platform"},
        {true, false, "openVideo platform=LinuxDesktop, isTest=True, hasCallback=False", LogLevel::Info,
         "openVideo test/editor direct reward"},
    };
    // One bridge serves all cases. The loop flips isTest on it directly, which works because
    // openVideo reads the flag at each call.
    Start(false, true);
    for (auto& c : cases) {
        bridge->isTest = c.isTest;
        app.Log().Clear();
        int granted = 0;
        // An empty Callback stands for a caller that passes none. openVideo must then still log
        // both lines and must not try to run it.
        bridge->openVideo(c.withCallback ? Constant::Callback([&] { ++granted; }) : Constant::Callback());
        // No frame is stepped between the call and this check, so the grant has to happen inside
        // openVideo.
        EXPECT_EQ(granted, c.withCallback ? 1 : 0) << c.firstLine;
        // Fatal, because the next check indexes the list.
        ASSERT_EQ(app.Log().Lines().size(), 2u) << c.firstLine;
        EXPECT_EQ(app.Log().Lines()[0], c.firstLine);
        EXPECT_TRUE(HasLine(app, c.level, c.secondLine)) << c.firstLine;
    }
}

TEST_F(BridgeTest, OnAndroidOnlyTheLatestVideoCallbackRunsAndRunsAgainOnARepeatedAnswer) {
    Start(true, false);
    std::vector<std::string> granted;
    // This callback is replaced by the next call before any answer arrives, so "first" never shows
    // up, although both requests reach the host.
    bridge->openVideo([&] { granted.push_back("first"); });
    bridge->openVideo([&] { granted.push_back("second"); });
    EXPECT_TRUE(app.Log().Contains("openVideo platform=Android, isTest=False, hasCallback=True"));
    EXPECT_EQ(host->CallCount("openVideo"), 2);
    EXPECT_TRUE(ArgsOfLast("openVideo").empty());

    // The message is addressed by object name, so "Bridge" must match the name of the scene
    // object. It is queued and delivered by the next Step.
    Platform::SendHostMessage("Bridge", "RewardSuccess");
    EXPECT_TRUE(granted.empty()) << "host messages arrive in a later frame";
    app.Step();
    EXPECT_EQ(granted, std::vector<std::string>{"second"});
    EXPECT_TRUE(app.Log().Contains("RewardSuccess"));

    // The callback is not dropped after it has run, so a second message without a new openVideo
    // grants again.
    Platform::SendHostMessage("Bridge", "RewardSuccess");
    app.Step();
    EXPECT_EQ(granted, (std::vector<std::string>{"second", "second"}));
}

TEST_F(BridgeTest, OrdersGrantAtOnceOffAndroidAndOnBuySuccessOnAndroid) {
    Start(false, false);
    int desktopGrants = 0;
    // Off Android the order is granted within the call, with isTest off here and on for pay(6)
    // below.
    bridge->pay(5, [&] { ++desktopGrants; });
    EXPECT_EQ(desktopGrants, 1);
    EXPECT_TRUE(app.Log().Contains("pay5"));
    bridge->isTest = true;
    bridge->pay(6, [&] { ++desktopGrants; });
    EXPECT_EQ(desktopGrants, 2);

    // The platform changes after the bridge has started, so pay must check it at each call. The
    // start-up step that clears isTest is already over, which is why the flag is reset by hand.
    Platform::SimulateAndroid(host);
    bridge->isTest = false;
    std::vector<int> granted;
    bridge->pay(1, [&] { granted.push_back(1); });
    bridge->pay(3, [&] { granted.push_back(3); });
    EXPECT_TRUE(granted.empty());
    EXPECT_EQ(ArgsOfLast("pay"), std::vector<HostValue>{3});
    // Both messages wait for the same Step and are delivered one by one. Each runs the latest
    // callback, so the result is {3, 3} and order 1 is not granted.
    Platform::SendHostMessage("Bridge", "buySuccess");
    Platform::SendHostMessage("Bridge", "buySuccess");
    app.Step();
    EXPECT_EQ(granted, (std::vector<int>{3, 3}));
    EXPECT_EQ(app.Log().Count("buySuccess"), 2);
}

TEST_F(BridgeTest, OnAndroidActionsCallTheHostWithTheirArguments) {
    // This address must come back as the second argument of openDialog in the clickKF case.
    Settings::Current().Set("shell.serviceEmail", "help@example.org");
    Start(true, false);
    // One action with its log line and the host call it makes. Log and method differ for clickKF
    // alone, which goes through openDialog.
    struct Case {
        std::function<void(Constant&)> act;
        std::string log;
        std::string method;
        std::vector<HostValue> args;
    } cases[] = {
        {[](Constant& c) { c.moreGame(); }, "moreGame", "moreGame", {}},
        {[](Constant& c) { c.clickKF(); },
         "clickKF",
         "openDialog",
         {std::string("客服邮箱"), std::string("help@example.org")}},
        {[](Constant& c) { c.exit(); }, "exit", "exit", {}},
        {[](Constant& c) { c.changeState(0); }, "changeState0", "changeState", {0}},
        {[](Constant& c) { c.showTip("加油"); }, "showTip：加油", "showTip", {std::string("加油")}},
        {[](Constant& c) { c.wuchu(); }, "wuchu", "wuchu", {}},
    };
    for (auto& c : cases) {
        host->ClearCalls();
        app.Log().Clear();
        c.act(*bridge);
        // Comparing the whole list shows that an action makes exactly one call. It is fatal
        // because the checks below read the first entry.
        ASSERT_EQ(host->CallNames(), std::vector<std::string>{c.method}) << c.log;
        EXPECT_EQ(host->Calls()[0].args, c.args) << c.log;
        EXPECT_EQ(host->Calls()[0].returns, HostReturn::Void) << c.log;
        EXPECT_EQ(app.Log().Lines(), std::vector<std::string>{c.log});
    }
    EXPECT_FALSE(Application::IsQuitRequested()) << "on Android the host runs its own exit flow";
    host->ClearCalls();
    // These two must not ask the host for anything, even on Android.
    bridge->openNativeIcon();
    bridge->closeNativeIcon();
    EXPECT_TRUE(host->Calls().empty());
}

// An empty log list means the action must stay silent: clickYS, clickKF, showTip and wuchu write
// nothing in test mode, though they log on Android.
TEST_F(BridgeTest, InTestModeActionsStayInTheApp) {
    Start(false, true);
    struct Case {
        std::function<void(Constant&)> act;
        std::vector<std::string> log;
    } cases[] = {
        {[](Constant& c) { c.moreGame(); }, {"moreGame"}},
        {[](Constant& c) { c.clickYS(); }, {}},
        {[](Constant& c) { c.clickKF(); }, {}},
        {[](Constant& c) { c.changeState(0); }, {"changeState0"}},
        {[](Constant& c) { c.showTip("x"); }, {}},
        {[](Constant& c) { c.wuchu(); }, {}},
    };
    for (auto& c : cases) {
        app.Log().Clear();
        c.act(*bridge);
        EXPECT_EQ(app.Log().Lines(), c.log);
    }
    EXPECT_FALSE(Application::IsQuitRequested());
    // Kept out of the table because it requests a quit; the check above has to see that no other
    // action did.
    bridge->exit();
    EXPECT_TRUE(app.Log().Contains("exit"));
    EXPECT_TRUE(Application::IsQuitRequested()) << "test mode quits directly";
}

TEST_F(BridgeTest, ThePrivacyPolicyIsOurTextInAHostDialogOrElseTheHostsPage) {
    Start(true, false);
    std::string shipped = bridge->getPrivacyContent();
    ASSERT_FALSE(shipped.empty()) << "the app ships a privacy text as \"yinsi\"";
    bridge->clickYS();
    EXPECT_TRUE(app.Log().Contains("clickYS"));
    ASSERT_EQ(host->CallNames(), std::vector<std::string>{"openDialog"});
    // The dialog takes the title first, then the text that getPrivacyContent returned.
    EXPECT_EQ(host->Calls()[0].args, (std::vector<HostValue>{std::string("隐私政策"), shipped}));

    // Without any privacy resource the host shows its own page.
    auto empty = app.DataDir() / "no-resources";
    std::filesystem::create_directories(empty);
    Resources::SetRoots({empty});
    // The shipped text has already been loaded, so the cache is emptied to make the next read look
    // in the new root.
    Resources::ClearCache();
    EXPECT_EQ(bridge->getPrivacyContent(), "");
    host->ClearCalls();
    bridge->clickYS();
    // With an empty text the bridge calls the host's clickYS instead of openDialog.
    EXPECT_EQ(host->CallNames(), std::vector<std::string>{"clickYS"});

    // The fallbacks are read in order when "yinsi" is missing.
    std::filesystem::create_directories(empty / "Company");
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read.
    std::ofstream(empty / "Company" / "yinsi_ly.txt") << "third";
    Resources::ClearCache();
    EXPECT_EQ(bridge->getPrivacyContent(), "third");
    // The third file is still there, so reading "second" shows that yinsi is tried before
    // yinsi_ly.
    std::ofstream(empty / "Company" / "yinsi.txt") << "second";
    Resources::ClearCache();
    EXPECT_EQ(bridge->getPrivacyContent(), "second");
}

TEST_F(BridgeTest, BudanRecordsTheOrderNumberUnderItsOwnKey) {
    Start(true, false);
    // The order number arrives as text and is appended to "budan", giving the key "budan1001".
    Platform::SendHostMessage("Bridge", "budan", "1001");
    app.Step();
    EXPECT_TRUE(app.Log().Contains("budan1001"));
    EXPECT_EQ(Prefs::GetInt("budan1001", 0), 1);
    // Sending the same number again leaves its value at 1: it is a mark, not a counter.
    Platform::SendHostMessage("Bridge", "budan", "1001");
    Platform::SendHostMessage("Bridge", "budan", "77");
    app.Step();
    EXPECT_EQ(Prefs::GetInt("budan1001", 0), 1);
    EXPECT_EQ(Prefs::GetInt("budan77", 0), 1);
    EXPECT_FALSE(Prefs::Has("budan"));
}

TEST_F(BridgeTest, TheDeleteKeyWipesTheWholeStore) {
    Start(false, true);
    Prefs::SetInt("game_coin", 250);
    Prefs::SetString("lang", "en");
    // A frame without the key leaves the store alone, so the loss below comes from the key press.
    app.Step();
    EXPECT_TRUE(Prefs::Has("game_coin"));
    app.Key(Key::Delete);
    EXPECT_FALSE(Prefs::Has("game_coin"));
    EXPECT_FALSE(Prefs::Has("lang"));
}

TEST_F(BridgeTest, TheFirstBridgeStaysTheInstanceAndSurvivesSceneLoads) {
    Start(false, true);
    app.RegisterScene("Next", SceneOf(R"({"name": "Second", "components": [{"type": "Constant"}]})"));
    app.Step(); // the receiver marks its object to survive loads at its first frame
    SceneManager::RequestSceneLoad("Next");
    app.Step();
    // Confirms that the load took place, since the checks after it would mean little in the old
    // scene.
    EXPECT_EQ(World::Get().ActiveScene()->name, "Next");
    ASSERT_TRUE(app.Find("Bridge"));
    EXPECT_EQ(Constant::instance.Get(), bridge);
    // The second bridge did start as well, but it did not take over the instance.
    EXPECT_EQ(app.Log().Count("Constant Start"), 2);

    int granted = 0;
    bridge->isTest = false;
    Platform::SimulateAndroid(host);
    bridge->openVideo([&] { ++granted; });
    Platform::SendHostMessage("Bridge", "RewardSuccess");
    app.Step();
    EXPECT_EQ(granted, 1) << "host messages reach the receiver in any scene";
}
