// The shop popup: its buttons, the pause while it is open, and the free coins of a watched video.
#include "support/TestApp.h"

#include "engine/core/Format.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "puzzle/core/CoinView.h"
#include "puzzle/core/GameManager.h"
#include "puzzle/ui/ShopView.h"
#include "shell/Constant.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tessary;
using testing_support::TestApp;

namespace {

// A bridge in the scene, or none.
enum class Bridge { None, TestMode, Host };

// One scene serves all the shop tests, with 100 coins to start from. The tests vary the bridge,
// the platform and the shop's own fields through Load, which must come before the other helpers.
struct Shop : ::testing::Test {
    // At 0.05 s a frame, a wait of 0.6 s is 12 frames.
    TestApp app{engine::AppOptions{.dt = 0.05}};
    std::shared_ptr<engine::ScriptedHost> host = std::make_shared<engine::ScriptedHost>();
    GameManager* gm = nullptr;
    ShopView* shop = nullptr;

    // shopFields is pasted behind an existing field of the ShopView, so a non-empty value must
    // start with a comma.
    void Load(Bridge bridge, bool android = false, const std::string& shopFields = "") {
        // The platform is switched before the scene exists, so that components already see Android
        // while they start.
        if (android)
            engine::Platform::SimulateAndroid(host);
        // Doubled braces are literal ones for Format, and {0} is filled in. The object ends in a
        // comma because it goes in front of the other roots; without a bridge nothing is inserted
        // at all.
        std::string bridgeObject =
            bridge == Bridge::None
                ? ""
                : engine::Format(R"({{"name": "Bridge", "components": [{{"type": "Constant", "isTest": {0}}},
                                                                      {{"type": "RewardNode"}}]}},)",
                                 bridge == Bridge::TestMode ? "true" : "false");
        app.LoadScene("Shop", engine::Format(R"({{"objects": [{0}
          {{"name": "GameManager", "components": [{{"type": "GameManager", "uiManager": "UI", "defaultCoin": 100}}]}},
          {{"name": "Canvas", "rect": {{}}, "components": [{{"type": "Canvas"}}], "children": [
            {{"name": "Game", "rect": {{}}, "components": [{{"type": "BasePanel"}}]}},
            {{"name": "Coins", "rect": {{}}, "components": [{{"type": "CoinView"}}]}},
            {{"name": "Shop", "rect": {{}}, "components": [{{"type": "ShopView", "rootContent": "Canvas/Shop/Content" {1}}}],
             "children": [{{"name": "Content", "rect": {{}}, "children": [
               {{"name": "Box", "rect": {{}}, "children": [
                 {{"name": "Free", "rect": {{}}, "children": [{{"name": "Icon", "rect": {{}}, "components": [{{"type": "Image"}}]}}]}}]}},
               {{"name": "Close", "rect": {{}}, "components": [{{"type": "Image"}}, {{"type": "Button"}}]}}]}}]}}]}},
          {{"name": "UI", "components": [{{"type": "UIManager", "coinView": "Canvas/Coins", "showDefaultOnAwake": false,
            "hideOthersWhenShowing": false,
            "views": [{{"id": "Game", "view": "Canvas/Game"}}, {{"id": "Shop", "view": "Canvas/Shop"}}]}}]}}]}})",
                                             bridgeObject, shopFields));
        gm = GameManager::Instance();
        shop = app.Find("Canvas/Shop")->GetComponent<ShopView>();
        app.Step();
    }
    void Open() {
        shop->Show();
        app.StepSeconds(1.0);
        ASSERT_TRUE(shop->IsVisible());
    }
    // Invokes the click event directly, so it tests what the shop hooked up and not whether the
    // button would accept a click at this moment.
    void Free() {
        app.Find("Canvas/Shop/Content/Box/Free")->GetComponent<engine::Button>()->onClick.Invoke();
    }
    bool GameShown() { return app.Find("Canvas/Game")->GetComponent<BasePanel>()->IsVisible(); }
};

} // namespace

// Free is authored with no Button and no picture of its own, so the shop has to add the button and
// point it at the Icon child's image. Close already has a Button, and that same one must be used.
TEST_F(Shop, BindsFreeAndCloseByNameAndGivesFreeAButtonOnItsPicture) {
    Load(Bridge::TestMode);
    ASSERT_TRUE(shop->IsBindingDone());
    ASSERT_NE(shop->FreeButton(), nullptr);
    EXPECT_EQ(shop->FreeButton()->Owner()->Name(), "Free");
    EXPECT_EQ(shop->FreeButton()->TargetGraphic(),
              app.Find("Canvas/Shop/Content/Box/Free/Icon")->GetComponent<engine::Image>());
    EXPECT_EQ(shop->CloseButton(), app.Find("Canvas/Shop/Content/Close")->GetComponent<engine::Button>());
}

TEST_F(Shop, WithoutBindingOnAwakeTheButtonsAreBoundAtTheFirstShow) {
    Load(Bridge::TestMode, false, R"(, "bindButtonsOnAwake": false)");
    EXPECT_FALSE(shop->IsBindingDone());
    shop->Show();
    EXPECT_TRUE(shop->IsBindingDone());
}

// The pause is checked right after the close click, before a frame runs, and again once the 12
// frames of the wait have passed.
TEST_F(Shop, ThePuzzlePausesWhileOpenAndResumesWhenTheHideHasFinished) {
    Load(Bridge::TestMode);
    Open();
    EXPECT_EQ(gm->CurrentState(), GameManager::State::PAUSE);
    app.Find("Canvas/Shop/Content/Close")->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_EQ(gm->CurrentState(), GameManager::State::PAUSE);
    app.StepSeconds(0.6);
    EXPECT_EQ(gm->CurrentState(), GameManager::State::PLAYING);
    EXPECT_TRUE(GameShown());
}

// The state is set by hand to stand for a won level. Opening must not turn it into a pause, and
// closing must not turn it into play, or the win would be lost.
TEST_F(Shop, ACompletedLevelStaysCompleteThroughTheShop) {
    Load(Bridge::TestMode);
    gm->currentState = GameManager::State::LEVEL_COMPLETE;
    Open();
    shop->Hide();
    app.StepSeconds(1.0);
    EXPECT_EQ(gm->CurrentState(), GameManager::State::LEVEL_COMPLETE);
}

TEST_F(Shop, AVideoWatchedAtOnceGrantsFiftyCoinsAndReturnsToTheGame) {
    Load(Bridge::TestMode);
    Open();
    // In test mode the reward arrives inside this call: the 100 coins become 150 and the shop
    // starts closing before any frame is stepped.
    Free();
    EXPECT_EQ(gm->CurrentCoin(), 150); // no fly coins: stored as the count-up starts
    EXPECT_FALSE(shop->IsVisible());
    app.StepSeconds(1.0);
    EXPECT_TRUE(GameShown());
    EXPECT_EQ(app.Find("Canvas/Coins")->GetComponent<CoinView>()->DisplayedCoin(), 150);
}

// The request and the reward are separate here. Only the host's message pays out, and one request
// pays once: a second message leaves 150 instead of raising it to 200.
TEST_F(Shop, OnADeviceTheCoinsComeOnlyWhenTheHostReportsTheVideoAndOnlyOnce) {
    Load(Bridge::Host, true);
    Open();
    Free();
    EXPECT_EQ(host->CallCount("openVideo"), 1);
    app.StepSeconds(2.0);
    EXPECT_EQ(gm->CurrentCoin(), 100) << "no answer from the host: no coins, the shop stays";
    EXPECT_TRUE(shop->IsVisible());

    engine::Platform::SendHostMessage("Bridge", "RewardSuccess");
    app.Step();
    EXPECT_EQ(gm->CurrentCoin(), 150);
    engine::Platform::SendHostMessage("Bridge", "RewardSuccess"); // the host repeats itself
    app.Step();
    EXPECT_EQ(gm->CurrentCoin(), 150);
}

// coinsAfter is 100 when nothing may be granted and 150 when the 50 coins are given without a
// video.
struct NoBridgeCase {
    bool android;
    const char* warning;
    int coinsAfter;
};

// The shared fixture takes no parameter, so the parameter interface is mixed in here and the plain
// tests stay unaffected.
struct ShopWithoutBridge : Shop, ::testing::WithParamInterface<NoBridgeCase> {};

// Without a bridge no video can be shown. Android then refuses the reward, while elsewhere it is
// granted so that the shop can be tried out.
TEST_P(ShopWithoutBridge, GrantsDirectlyOnlyOffAndroid) {
    Load(Bridge::None, GetParam().android);
    Open();
    Free();
    EXPECT_TRUE(app.Log().Contains(GetParam().warning));
    EXPECT_EQ(gm->CurrentCoin(), GetParam().coinsAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Shop, ShopWithoutBridge,
    ::testing::Values(
        NoBridgeCase{true, "Constant.instance is null on Android, reward ad cannot be shown.", 100},
        NoBridgeCase{false, "Constant.instance is null outside Android, granting reward directly", 150}));
