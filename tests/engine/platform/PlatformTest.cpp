/*
 * Checks the traffic between engine code and an Android host activity in both directions: calls go
 * out through a scripted host, and messages come back to a scene object found by name. It also
 * checks that startup survives an unreadable preferences store. The scripted host is shared, so a
 * test can hand it over and still read its call log afterwards.
 */
#include "support/TestApp.h"

#include "engine/data/Prefs.h"
#include "engine/platform/Platform.h"
#include "support/TestTypes.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace engine;

namespace {
class Receiver : public Component {
public:
    std::vector<std::string> got;
    Receiver() {
        // The argument is appended to the name, so one comparison of the vector checks both
        // arrival order and payload.
        RegisterMessage("budan",
                        [this](const MessageArg& a) { got.push_back("budan " + std::get<std::string>(a)); });
        RegisterMessage("RewardSuccess", [this] { got.push_back("RewardSuccess"); });
    }
};
TEST_COMPONENT(Receiver)
} // namespace

TEST(Platform, ScriptedHostRecordsCallsAndAnswers) {
    testing_support::TestApp app;
    EXPECT_FALSE(Platform::IsAndroid());
    EXPECT_EQ(Platform::CurrentActivity(), nullptr);
    auto host = std::make_shared<ScriptedHost>();
    host->Answer("getChannel", std::string("oppo"));
    host->Answer("getAge", 12);
    host->Fail("moreGame", "no such method");
    Platform::SimulateAndroid(host);
    EXPECT_TRUE(Platform::IsAndroid());
    EXPECT_EQ(Platform::Name(), "Android");
    auto activity = Platform::CurrentActivity();
    EXPECT_EQ(std::get<std::string>(activity->Call("getChannel", {}, HostReturn::String)), "oppo");
    EXPECT_EQ(std::get<int>(activity->Call("getAge", {}, HostReturn::Int)), 12);
    EXPECT_FALSE(std::get<bool>(activity->Call("getReward", {}, HostReturn::Bool))); // unanswered: default
    activity->Call("pay", {HostValue(3)}, HostReturn::Void);
    EXPECT_THROW(activity->Call("moreGame", {}, HostReturn::Void), HostError);
    // All five calls are logged, including the unanswered getReward and the throwing moreGame.
    // Index 3 is therefore pay, and the fatal check guards that indexing.
    ASSERT_EQ(host->Calls().size(), 5u);
    EXPECT_EQ(std::get<int>(host->Calls()[3].args[0]), 3);
    EXPECT_EQ(host->CallCount("pay"), 1);
}

TEST(Platform, HostFailuresBecomeResultsAtTheEdge) {
    testing_support::TestApp app;
    // With no activity present, CallHost reports the problem in the result instead of throwing.
    HostResult none = Platform::CallHost("getChannel", {}, HostReturn::String);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.error, "no host activity is available.");
    auto host = std::make_shared<ScriptedHost>();
    host->Answer("getAge", 16);
    host->Fail("moreGame", "no such method");
    Platform::SimulateAndroid(host);
    // The same scripted failure throws HostError when called on the activity directly; here it
    // comes back as text naming the method and the reason.
    HostResult failed = Platform::CallHost("moreGame", {}, HostReturn::Void);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.error, "host method moreGame failed: no such method");
    HostResult age = Platform::CallHost("getAge", {}, HostReturn::Int);
    ASSERT_TRUE(age.ok);
    EXPECT_EQ(std::get<int>(age.value), 16);
}

TEST(Platform, HostMessagesArriveNextFrameAtTheNamedObject) {
    testing_support::TestApp app;
    app.LoadScene("S", R"({"objects": [{"name": "RewardNode", "components": [{"type": "Receiver"}]}]})");
    auto* r = app.Find("RewardNode")->GetComponent<Receiver>();
    Platform::SendHostMessage("RewardNode", "RewardSuccess");
    Platform::SendHostMessage("RewardNode", "budan", "1001");
    Platform::SendHostMessage("Nobody", "RewardSuccess");
    // Sending only queues: nothing is delivered until the next step, and then in sending order.
    EXPECT_TRUE(r->got.empty());
    app.Step();
    EXPECT_EQ(r->got, (std::vector<std::string>{"RewardSuccess", "budan 1001"}));
    EXPECT_TRUE(
        app.Log().Contains("Host message RewardSuccess for \"Nobody\" dropped: no such active object."));
}

TEST(Platform, ACorruptStoreIsKeptAsideAndTheAppStarts) {
    // The process id keeps test processes that run at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("tessary-corrupt-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "prefs.sqlite3") << "this is not a database, just words and more words";
    {
        // The inner scope destroys the app before the directory is listed and deleted.
        testing_support::TestApp app(AppOptions{.dataDir = dir.string()});
        EXPECT_TRUE(app.Log().ContainsSubstring("prefs.sqlite3.corrupt-"));
        Prefs::SetInt("game_coin", 250);
        EXPECT_EQ(Prefs::GetInt("game_coin"), 250);
    }
    int kept = 0;
    for (auto& e : std::filesystem::directory_iterator(dir))
        kept += e.path().filename().string().find(".corrupt-") != std::string::npos;
    EXPECT_GE(kept, 1);
    std::filesystem::remove_all(dir);
}
