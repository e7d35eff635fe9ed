// The coin counter: the reward's timing (burst, staggered flights, count-up), the single store write,
// the flight geometry and the plus button.
#include "support/TestApp.h"

#include "engine/core/Format.h"
#include "engine/data/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "puzzle/core/CoinView.h"
#include "puzzle/core/GameManager.h"
#include "puzzle/ui/ShopView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessary;
using engine::Vec3;
using testing_support::TestApp;

namespace {

// Frames of 0.01 s, so the timings below are measured to about one frame.
constexpr double Dt = 0.01;

struct Coins : ::testing::Test {
    TestApp app{engine::AppOptions{.dt = Dt}};
    CoinView* view = nullptr;
    GameManager* gm = nullptr;

    // A counter with `flyCoins` fly coins (named FlyCoin0...) and a shop popup, 100 coins to start.
    void Load(int flyCoins = 10, const std::string& viewFields = "") {
        std::string coins;
        for (int i = 0; i < flyCoins; ++i)
            coins += engine::Format(R"(, {{"name": "FlyCoin{0}", "rect": {{"sizeDelta": [60, 60]}},
                                          "components": [{{"type": "Image"}}]}})",
                                    i);
        app.LoadScene("Coins", engine::Format(R"({{"objects": [
          {{"name": "GameManager", "components": [{{"type": "GameManager", "uiManager": "UI", "defaultCoin": 100,
                                                  "gameConfig": "Configs/GameConfig"}}]}},
          {{"name": "Canvas", "rect": {{}}, "components": [{{"type": "Canvas"}}], "children": [
            {{"name": "CoinView", "rect": {{"anchoredPosition": [-200, 0]}},
             "components": [{{"type": "CoinView", "coinValue": "Canvas/CoinView/Value",
                             "targetTransform": "Canvas/CoinView/Icon" {1}}}],
             "children": [
               {{"name": "Icon", "rect": {{"anchoredPosition": [300, 500]}}}},
               {{"name": "Value", "rect": {{}}, "components": [{{"type": "TextLabel"}}]}},
               {{"name": "Plus", "rect": {{}}, "components": [{{"type": "Image"}}]}} {0}]}},
            {{"name": "Shop", "rect": {{}}, "components": [{{"type": "ShopView"}}]}}]}},
          {{"name": "UI", "components": [{{"type": "UIManager", "coinView": "Canvas/CoinView",
            "showDefaultOnAwake": false, "hideOthersWhenShowing": false,
            "views": [{{"id": "Shop", "view": "Canvas/Shop"}}]}}]}}]}})",
                                              coins, viewFields));
        view = app.Find("Canvas/CoinView")->GetComponent<CoinView>();
        gm = GameManager::Instance();
        app.Step();
    }
    std::string Text() {
        return app.Find("Canvas/CoinView/Value")->GetComponent<engine::TextLabel>()->Text();
    }
    engine::RectTransform* Coin(int i) {
        return static_cast<engine::RectTransform*>(
            view->Owner()->FindChild(engine::Format("FlyCoin{0}", i))->GetTransform()); // inactive ones too
    }
};

} // namespace

TEST_F(Coins, FlyCoinsAreCollectedInOrderAndRestHiddenAtTheCentre) {
    Load(3);
    ASSERT_EQ(view->FlyCoins().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(view->FlyCoins()[static_cast<std::size_t>(i)].Get(), Coin(i));
        EXPECT_FALSE(Coin(i)->Owner()->ActiveSelf());
    }
    EXPECT_EQ(Text(), "100");
}

TEST_F(Coins, NothingHappensForAmountsOfZeroOrLess) {
    Load();
    for (int amount : {0, -5}) {
        bool completed = false;
        view->ReceiveCoin(amount, [&] { completed = true; });
        app.StepSeconds(4.0);
        EXPECT_FALSE(completed) << amount;
        EXPECT_EQ(gm->CurrentCoin(), 100);
        EXPECT_FALSE(Coin(0)->Owner()->ActiveSelf());
    }
    EXPECT_FALSE(engine::Prefs::Has(GameManager::CoinKey));
}

TEST_F(Coins, TenCoinsFlyOneAfterAnotherAndOnlyThenTheNumberCountsUpOnce) {
    Load();
    int raised = 0;
    gm->OnCoinChanged.Subscribe([&](int) { ++raised; });
    bool completed = false;
    view->ReceiveCoin(50, [&] { completed = true; });

    // A coin has left its burst point when it moves again after the burst has settled.
    std::vector<double> start(10, -1), landed(10, -1);
    std::vector<engine::Vec2> rest(10);
    double storedAt = -1, countedAt = -1;
    for (double t = Dt; t < 4.0 && !completed; t += Dt) {
        app.Step();
        for (int i = 0; i < 10; ++i) {
            engine::RectTransform* coin = Coin(i);
            if (t < 0.2 + Dt / 2) {
                rest[static_cast<std::size_t>(i)] = coin->AnchoredPosition();
                continue;
            }
            if (start[static_cast<std::size_t>(i)] < 0 &&
                coin->AnchoredPosition() != rest[static_cast<std::size_t>(i)])
                start[static_cast<std::size_t>(i)] = t;
            if (landed[static_cast<std::size_t>(i)] < 0 && start[static_cast<std::size_t>(i)] >= 0 &&
                !coin->Owner()->ActiveSelf())
                landed[static_cast<std::size_t>(i)] = t;
        }
        if (storedAt < 0 && engine::Prefs::Has(GameManager::CoinKey))
            storedAt = t;
        if (countedAt < 0 && Text() != "100")
            countedAt = t;
    }
    ASSERT_TRUE(completed);
    EXPECT_NEAR(start[1] - start[0], 0.05, 0.015);
    EXPECT_NEAR(start[3] - start[0], 0.30, 0.015);
    EXPECT_NEAR(start[9] - start[0], 2.25, 0.015);
    EXPECT_NEAR(landed[9] - start[9], 0.45, 0.015);
    for (int i = 0; i < 10; ++i)
        EXPECT_LE(landed[static_cast<std::size_t>(i)], landed[9]) << i;
    // The total is stored when the last coin lands, once, with the final value; the text follows.
    EXPECT_NEAR(storedAt, landed[9], 0.015);
    EXPECT_GE(countedAt, storedAt);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(engine::Prefs::GetInt(GameManager::CoinKey, 0), 150);
    EXPECT_EQ(Text(), "150");
    EXPECT_FALSE(Coin(9)->Owner()->ActiveSelf());
    EXPECT_EQ(Coin(9)->AnchoredPosition(), engine::Vec2(0, 0));
}

TEST_F(Coins, WithoutFlyCoinsTheCountUpStartsAtOnce) {
    Load(0);
    bool completed = false;
    view->ReceiveCoin(1000, [&] { completed = true; });
    EXPECT_EQ(gm->CurrentCoin(), 1100); // stored as the count-up starts
    EXPECT_TRUE(view->IsCountingUp());
    app.StepSeconds(0.1);
    int shown = std::stoi(Text());
    EXPECT_GT(shown, 100);
    EXPECT_LT(shown, 1100);
    app.StepSeconds(0.3);
    EXPECT_TRUE(completed);
    EXPECT_EQ(Text(), "1100");
}

TEST_F(Coins, ACoinChangeDuringTheCountUpWaitsForItsEnd) {
    Load(0);
    view->ReceiveCoin(100);
    app.StepSeconds(0.1);
    std::string during = Text();
    gm->SetCoin(20); // a purchase while the number rolls
    app.Step();
    EXPECT_NE(Text(), "20");
    app.StepSeconds(0.5);
    EXPECT_EQ(Text(), "20");
    EXPECT_EQ(view->DisplayedCoin(), 20);
}

TEST_F(Coins, CoinsSpentWhileTheCoinsFlyStaySpent) {
    Load();
    view->ReceiveCoin(50);
    app.StepSeconds(1.0);
    ASSERT_TRUE(view->IsReceiving());
    gm->SetCoin(gm->CurrentCoin() - 60); // a booster bought meanwhile
    app.StepSeconds(4.0);
    EXPECT_EQ(gm->CurrentCoin(), 90);
    EXPECT_EQ(Text(), "90");
}

// Cut short in its flights or in its count-up, the first reward is stored at once and its caller hears
// the end at once (exactly once); the second then plays in full.
TEST_F(Coins, ARewardCutShortByANewOneStillPaysOutAndCompletes) {
    for (auto [withFlights, cutAfter] : {std::pair{true, 1.0}, {false, 0.1}}) {
        SCOPED_TRACE(withFlights ? "in the flights" : "in the count-up");
        Load(withFlights ? 10 : 0); // without fly coins a reward goes straight to the count-up
        gm->SetCoin(100);
        int firstCompleted = 0, secondCompleted = 0;
        view->ReceiveCoin(50, [&] { ++firstCompleted; });
        app.StepSeconds(cutAfter);
        view->ReceiveCoin(30, [&] {
            EXPECT_EQ(firstCompleted, 1);
            ++secondCompleted;
        });
        EXPECT_EQ(gm->CurrentCoin(), withFlights ? 150 : 180); // the first reward, stored at once
        EXPECT_EQ(firstCompleted, 1);
        EXPECT_EQ(secondCompleted, 0);
        app.StepSeconds(4.0);
        EXPECT_EQ(gm->CurrentCoin(), 180);
        EXPECT_EQ(Text(), "180");
        EXPECT_EQ(firstCompleted, 1);
        EXPECT_EQ(secondCompleted, 1);
    }
}

TEST_F(Coins, WithoutAGameManagerAReceiveOnlyWarns) {
    app.LoadScene("Bare", R"({"objects": [{"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}],
        "children": [{"name": "CoinView", "rect": {}, "components": [{"type": "CoinView"}]}]}]})");
    app.Find("Canvas/CoinView")->GetComponent<CoinView>()->ReceiveCoin(5);
    EXPECT_TRUE(app.Log().Contains("[CoinView] GameManager not found."));
}

TEST_F(Coins, ThePlusButtonOpensTheShop) {
    Load();
    auto* button = app.Find("Canvas/CoinView/Plus")->GetComponent<engine::Button>();
    ASSERT_NE(button, nullptr);
    EXPECT_NE(button->TargetGraphic(), nullptr);
    button->Click();
    EXPECT_EQ(gm->CurrentState(), GameManager::State::PAUSE); // the shop pauses as it shows
    app.StepSeconds(1.0);
    EXPECT_TRUE(app.Find("Canvas/Shop")->GetComponent<ShopView>()->IsVisible());
}

TEST_F(Coins, KeyGGrantsTwoHundred) {
    Load(0);
    app.Key(engine::Key::G);
    app.StepSeconds(1.0);
    EXPECT_EQ(gm->CurrentCoin(), 300);
}

// ---- flight geometry
// ---------------------------------------------------------------------------------------

TEST_F(Coins, TheCurveSignFollowsTheDirectionSetting) {
    Load(0);
    struct Case {
        CoinView::CurveDirection direction;
        float endX; // from x = 0
        float sign;
    };
    for (Case c :
         {Case{CoinView::CurveDirection::Auto, 10, 1}, Case{CoinView::CurveDirection::Auto, 0, 1},
          Case{CoinView::CurveDirection::Auto, -10, -1}, Case{CoinView::CurveDirection::Left, 10, -1},
          Case{CoinView::CurveDirection::Right, -10, 1}}) {
        view->curveDirection = c.direction;
        EXPECT_EQ(view->CurveSign(Vec3(0), Vec3(c.endX, 5, 0)), c.sign)
            << static_cast<int>(c.direction) << " to " << c.endX;
    }
}

TEST(CoinPath, APathOfFourPointsEndsOnTheTargetAndBendsToTheRightOfTravel) {
    engine::Curve profile = CoinView::DefaultCurveProfile();
    std::vector<Vec3> path = CoinView::BuildCurvePath(Vec3(0), Vec3(100, 0, 0), 80, 4, 1, &profile);
    ASSERT_EQ(path.size(), 4u);
    EXPECT_EQ(path[3], Vec3(100, 0, 0)); // profile(1) = 0
    EXPECT_FLOAT_EQ(path[0].x, 25);      // the start itself is not on the path
    EXPECT_LT(path[0].y, 0);             // +1 bends to the right of travel: down, travelling +x
    EXPECT_FLOAT_EQ(path[1].y, -profile.Evaluate(0.5f) * 80);

    // With five segments over four points the spline passes the first points at t = 0, 0.2, 0.4, and
    // the last segment runs past its end point before the flight puts the coin on the target.
    for (int k = 0; k < 3; ++k) {
        Vec3 p = CoinView::EvaluateCatmullRom(path, 0.2f * static_cast<float>(k), 5);
        EXPECT_NEAR(p.x, path[static_cast<std::size_t>(k)].x, 1e-3) << k;
        EXPECT_NEAR(p.y, path[static_cast<std::size_t>(k)].y, 1e-3) << k;
    }
    EXPECT_EQ(CoinView::EvaluateCatmullRom({Vec3(1, 2, 3)}, 0.5f, 5), Vec3(0));
}
