// The puzzle's videos between levels: one interstitial in four calls (counted across runs), removed
// ads, rewarded videos through the bridge, and one AdsControl for the whole app.
#include "support/TestApp.h"

#include "engine/core/World.h"
#include "engine/data/Prefs.h"
#include "engine/platform/Platform.h"
#include "puzzle/ui/AdsControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tessary;
using testing_support::TestApp;

namespace {

// Holds the app and a scripted host that counts the calls made to it, so a video shows up as one
// more "openVideo".
struct Ads : ::testing::Test {
    TestApp app;
    std::shared_ptr<engine::ScriptedHost> host = std::make_shared<engine::ScriptedHost>();

    // On a simulated device with a bridge out of test mode, so every video is a host call.
    void Load(const std::string& extraObjects = "") {
        // The platform is switched before the scene loads, so the components come up on the
        // simulated device.
        engine::Platform::SimulateAndroid(host);
        // `extraObjects` follows the last object of the list and so must begin with a comma. The
        // bridge's object name matters too: host messages are addressed to it.
        app.LoadScene("Ads", R"({"objects": [
          {"name": "Bridge", "components": [{"type": "Constant", "isTest": false}, {"type": "RewardNode"}]},
          {"name": "Ads", "components": [{"type": "AdsControl"}]})" +
                                 extraObjects + "]}");
        app.Step();
    }
    AdsControl* ads() { return AdsControl::Instance(); }
};

} // namespace

TEST_F(Ads, TheFourthInterstitialCallPlaysAVideoAndTheCountSurvivesRuns) {
    Load();
    for (int call = 1; call <= 8; ++call) {
        ads()->ShowInterstital();
        // Integer division gives the videos due so far: 0 after call 3, 1 after call 4, 2 after
        // call 8.
        EXPECT_EQ(host->CallCount("openVideo"), call / 4) << "call " << call;
        // The stored count runs 1, 2, 3 and falls back to 0 on the call that plays. The default of
        // -1 tells that 0 from a missing key.
        EXPECT_EQ(engine::Prefs::GetInt(AdsControl::ShowAdsKey, -1), call % 4);
    }
    EXPECT_EQ(app.Log().Count("Showing interstitial via Constant.instance.openVideo"), 2);

    // A later run goes on from the stored count.
    engine::Prefs::SetInt(AdsControl::ShowAdsKey, 3);
    ads()->ShowInterstital();
    EXPECT_EQ(host->CallCount("openVideo"), 3);
}

TEST_F(Ads, RemovedAdsShowNothingAndRewardAtOnce) {
    Load();
    EXPECT_FALSE(ads()->IsRemoveAds());
    ads()->RemoveAds();
    EXPECT_TRUE(app.Log().Contains("Ads removed"));
    EXPECT_EQ(engine::Prefs::GetInt(AdsControl::RemoveAdsKey, 0), 1);
    EXPECT_TRUE(ads()->IsRemoveAds());
    // Four calls would be enough for a video if they were counted.
    for (int i = 0; i < 4; ++i)
        ads()->ShowInterstital();
    // With ads removed the calls do not even touch the counter, so its key is still absent.
    EXPECT_FALSE(engine::Prefs::Has(AdsControl::ShowAdsKey));

    bool rewarded = false;
    // The callback runs inside the call, which is why no frame is stepped before the check.
    ads()->ShowRewardAd([&] { rewarded = true; });
    EXPECT_TRUE(rewarded);
    EXPECT_TRUE(app.Log().Contains("Ads removed by user"));
    EXPECT_EQ(host->CallCount("openVideo"), 0);
}

TEST_F(Ads, AStoredValueOtherThanOneLeavesAdsOn) {
    // Stored before the load, so the control meets the odd value when it starts; just the value 1
    // means removed.
    engine::Prefs::SetInt(AdsControl::RemoveAdsKey, 2);
    Load();
    EXPECT_FALSE(ads()->IsRemoveAds());
}

TEST_F(Ads, ARewardedVideoRewardsWhenTheHostReportsIt) {
    Load();
    int rewarded = 0;
    ads()->ShowRewardAd([&] { ++rewarded; });
    EXPECT_TRUE(app.Log().Contains("Showing rewarded video via Constant.instance.openVideo"));
    // Opening the video is not enough; the reward waits for the host's message.
    EXPECT_EQ(rewarded, 0);
    // Reaches the object named "Bridge" in the loaded scene, as the host would when the video has
    // been watched.
    engine::Platform::SendHostMessage("Bridge", "RewardSuccess");
    app.Step();
    EXPECT_EQ(rewarded, 1);
    EXPECT_TRUE(app.Log().Contains("Rewarded video completed"));
    EXPECT_TRUE(ads()->IsRewardedVideoAvailable());
}

TEST_F(Ads, OneAdsControlLivesAcrossSceneLoads) {
    Load(R"(, {"name": "Ads2", "components": [{"type": "AdsControl"}]})");
    AdsControl* first = ads();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Owner()->Name(), "Ads");
    // The later control takes its whole object with it, not just the component.
    EXPECT_EQ(app.Find("Ads2"), nullptr);
    // A single line shows that the duplicate gave up before it initialized.
    EXPECT_EQ(app.Log().Count("✓ AdsControl initialized - Using Constant.instance.openVideo"), 1);

    // The new scene brings a control on an object of the same name, so the pointer is compared and
    // not the name.
    app.LoadScene("Next", R"({"objects": [{"name": "Ads", "components": [{"type": "AdsControl"}]}]})");
    app.Step();
    EXPECT_EQ(ads(), first);
    EXPECT_EQ(engine::FindObjectsOfType<AdsControl>().size(), 1u);
    EXPECT_EQ(app.Log().Count("✓ AdsControl initialized - Using Constant.instance.openVideo"), 1);
}
