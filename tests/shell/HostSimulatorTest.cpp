// The desktop host simulator: switched on by the flag or the setting, answers from the settings, and
// answers videos and orders two seconds of frame time later.
#include "shell/ShellFixtures.h"

#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "shell/Constant.h"
#include "shell/HostSimulator.h"

#include <gtest/gtest.h>

using namespace engine;
using shell::Constant;
using shell_tests::BridgeObject;
using shell_tests::SceneOf;

// The scene asks for test mode and the app runs with default options, so both checks must see the
// plain desktop state: no Android, and the flag as the scene JSON gave it.
TEST(HostSimulator, StaysOffUnlessAskedFor) {
    testing_support::TestApp app;
    app.LoadScene("Bridge", SceneOf(BridgeObject(true)));
    EXPECT_FALSE(Platform::IsAndroid());
    EXPECT_TRUE(Constant::instance->isTest);
}

// Runs the same checks twice, once with the simulator asked for through the app option and once
// through the setting alone.
TEST(HostSimulator, TheFlagOrTheSettingMakesTheBridgeTalkToASimulatedHost) {
    for (bool byFlag : {true, false}) {
        testing_support::TestApp app(AppOptions{.hostSim = byFlag});
        // The app already exists when the setting is written, so this pass holds only if the
        // setting is still looked at after construction.
        if (!byFlag)
            Settings::Current().Set("host.simulate", true);
        Settings::Current().Set("host.channel", "hwedu");
        Settings::Current().Set("host.ruanZhuHao", "2022SR7654321");
        app.LoadScene("Bridge", SceneOf(BridgeObject(true)));
        ASSERT_TRUE(Platform::IsAndroid()) << byFlag;
        Constant& bridge = *Constant::instance;
        // The scene sets the flag to true, so a false here shows that the bridge overrode it on
        // finding a host.
        EXPECT_FALSE(bridge.isTest) << "the simulator is in place before the test flag is judged";
        EXPECT_EQ(bridge.getChannel(), "hwedu");
        EXPECT_EQ(bridge.getAge(), 12);
        EXPECT_TRUE(bridge.getOrder());
        EXPECT_EQ(bridge.getRuanZhu(), Constant::RightsHolder());
        EXPECT_EQ(bridge.getRuanZhuHao(), "2022SR7654321");
        EXPECT_TRUE(app.Log().Contains("[HostSim] getChannel() -> hwedu"));
        bridge.changeState(0);
        EXPECT_TRUE(app.Log().Contains("[HostSim] changeState(0)"));
    }
}

TEST(HostSimulator, AnswersVideosAndOrdersTwoSecondsLaterEvenWhilePaused) {
    testing_support::TestApp app(AppOptions{.dt = 0.1, .hostSim = true});
    app.LoadScene("Bridge", SceneOf(BridgeObject(true)));
    Constant& bridge = *Constant::instance;
    // With the scale at zero, scaled time stands still, so the answers below can arrive only if
    // the delay runs on unscaled frame time.
    Time::SetTimeScale(0); // a runner revive asks for a video while the game is paused
    int rewards = 0, orders = 0;
    bridge.openVideo([&] { ++rewards; });
    bridge.pay(2, [&] { ++orders; });
    EXPECT_TRUE(app.Log().Contains("[HostSim] pay(2)"));
    // At 0.1 s a frame this is 19 frames, just short of two seconds; the next 0.3 s brings the
    // total to 2.2 s, which leaves a frame of slack for rounding on either side.
    app.StepSeconds(1.9);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(orders, 0);
    app.StepSeconds(0.3);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(orders, 1);
    EXPECT_TRUE(app.Log().Contains("[HostSim] sending RewardSuccess to \"Bridge\""));
    app.StepSeconds(3);
    EXPECT_EQ(rewards, 1) << "one answer per request";
}

// Installs the simulator directly and loads no scene, so the host is tested without the bridge.
TEST(HostSimulator, AnUnknownMethodFailsLikeTheRealHost) {
    testing_support::TestApp app;
    auto sim = shell::HostSimulator::Install();
    EXPECT_THROW(sim->Call("launchRocket", {}, HostReturn::Void), HostError);
    // The answer is a variant, and std::get throws if it holds another type, so this checks the
    // returned type as well as the value.
    EXPECT_EQ(std::get<int>(sim->Call("getAge", {}, HostReturn::Int)), 12);
}
