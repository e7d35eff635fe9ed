// The game view and its booster buttons: uses in the store, buying a use, locks by level, the
// boosters' actions, the guides and the settings button.
#include "support/TestApp.h"

#include "engine/core/Format.h"
#include "engine/data/Prefs.h"
#include "engine/data/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "puzzle/core/CoinView.h"
#include "puzzle/core/GameManager.h"
#include "puzzle/ui/AdsControl.h"
#include "puzzle/ui/BoosterButton.h"
#include "puzzle/ui/GameView.h"
#include "puzzle/ui/ShopView.h"
#include "puzzle/ui/TutorialView.h"
#include "puzzle/ui/UIManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace Tessary;
using Type = BoosterButton::BoosterType;
using testing_support::TestApp;

namespace {

// Builds one booster button with all the parts it refers to. In this format text a doubled brace
// stands for a single one, {0} is the booster's name and {1} the extra fields, which must begin
// with a comma. The name serves both as the object's name and as the booster type, and the paths
// are absolute, so the result works just as a direct child of Canvas/GameView.
std::string BoosterJson(const char* name, const std::string& extra) {
    return engine::Format(
        R"({{"name": "{0}", "rect": {{}}, "components": [{{"type": "Image"}}, {{"type": "Button"}},
          {{"type": "BoosterButton", "boosterType": "{0}", "boosterIcon": "Canvas/GameView/{0}/Icon",
            "boosterValue": "Canvas/GameView/{0}/Badge/Count", "boosterValueRoot": "Canvas/GameView/{0}/Badge",
            "coinBar": "Canvas/GameView/{0}/CoinBar", "coinPriceValue": "Canvas/GameView/{0}/CoinBar/Price",
            "lockObject": "Canvas/GameView/{0}/Lock", "levelLockTxt": "Canvas/GameView/{0}/Lock/Text" {1}}}],
          "children": [
            {{"name": "Icon", "rect": {{}}, "components": [{{"type": "Image"}}]}},
            {{"name": "Badge", "rect": {{}}, "children": [{{"name": "Count", "rect": {{}}, "components": [{{"type": "TextLabel"}}]}}]}},
            {{"name": "CoinBar", "rect": {{}}, "children": [{{"name": "Price", "rect": {{}},
              "components": [{{"type": "TextLabel", "text": "250"}}]}}]}},
            {{"name": "Lock", "rect": {{}}, "children": [{{"name": "Text", "rect": {{}}, "components": [{{"type": "TextLabel"}}]}}]}}]}})",
        name, extra);
}

// Builds a small game scene around the view, with a config written for the test, and reads the
// result from the buttons' parts, the store and the log.
struct GameScreen : ::testing::Test {
    // Frames of a twentieth of a second keep the waits for fades and flights short in frames.
    TestApp app{engine::AppOptions{.dt = 0.05}};
    GameManager* gm = nullptr;
    GameView* view = nullptr;

    // `config` holds GameConfig members (leading comma); `boosterFields` extra BoosterButton members.
    void Load(int level, int coins, const std::string& config = "", const std::string& boosterFields = "",
              const std::string& sceneExtra = "") {
        // The config goes to a folder inside the test app's own data directory, which is then
        // added as a resource root.
        std::filesystem::path root = app.DataDir() / "view-resources";
        std::filesystem::create_directories(root / "Configs");
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before it is loaded. Unlock levels start at 1 so that boosters are open on
        // level 1. A test may name such a member again in `config`: the later value wins, as with
        // magicUnlockLevel 3 in the lock test.
        std::ofstream(root / "Configs" / "ViewTest.json")
            << R"({"type": "GameConfig", "magicUnlockLevel": 1, "brushUnlockLevel": 1, "magnetUnlockLevel": 1)"
            << config << "}";
        // Must come before the scene, whose game manager names Configs/ViewTest.
        engine::Resources::AddRoot(root, true);
        // {0} and {1} are the level and the coins, {2} to {4} the booster buttons, and {5} further
        // objects with their leading comma. The board gets no tray or grids, and of the guides
        // just magicGuideView has a FadeGroup; tests below rely on both.
        app.LoadScene("Game", engine::Format(
                                  R"({{"objects": [
          {{"name": "GameManager", "components": [{{"type": "GameManager", "uiManager": "UI", "boardManager": "Board",
            "gameConfig": "Configs/ViewTest", "testMode": true, "testLevelIndex": {0}, "defaultCoin": {1}}}]}},
          {{"name": "Board", "components": [{{"type": "BoardManager", "gameManager": "GameManager", "wandTool": "Wand"}}]}},
          {{"name": "Wand", "components": [{{"type": "WandTool"}}]}},
          {{"name": "Canvas", "rect": {{}}, "components": [{{"type": "Canvas"}}], "children": [
            {{"name": "GameView", "rect": {{}}, "components": [{{"type": "GameView", "boardManager": "Board",
              "boosterMagic": "Canvas/GameView/Magic", "boosterBrush": "Canvas/GameView/Brush",
              "boosterMagnet": "Canvas/GameView/Magnet", "settingButton": "Canvas/GameView/Setting",
              "levelText": "Canvas/GameView/Level"}}],
             "children": [
               {{"name": "Level", "rect": {{}}, "components": [{{"type": "TextLabel"}}]}},
               {{"name": "Setting", "rect": {{}}, "components": [{{"type": "Image"}}, {{"type": "Button"}}]}},
               {{"name": "ZoomGuideView", "rect": {{}}}},
               {{"name": "magicGuideView", "rect": {{}}, "components": [{{"type": "FadeGroup"}}]}},
               {{"name": "BrushGuideView", "rect": {{}}}},
               {{"name": "MagnetGuideView", "rect": {{}}}},
               {2}, {3}, {4}]}},
            {{"name": "Shop", "rect": {{}}, "components": [{{"type": "ShopView"}}]}},
            {{"name": "Settings", "rect": {{}}, "components": [{{"type": "BasePanel"}}]}}]}},
          {{"name": "UI", "components": [{{"type": "UIManager", "showDefaultOnAwake": false, "hideOthersWhenShowing": false,
            "views": [{{"id": "Game", "view": "Canvas/GameView"}}, {{"id": "Shop", "view": "Canvas/Shop"}},
                      {{"id": "Setting", "view": "Canvas/Settings"}}]}}]}} {5}]}})",
                                  level, coins, BoosterJson("Magic", boosterFields),
                                  BoosterJson("Brush", boosterFields), BoosterJson("Magnet", boosterFields),
                                  sceneExtra));
        gm = GameManager::Instance();
        view = app.Find("Canvas/GameView")->GetComponent<GameView>();
        // One frame lets the components start, so the buttons show their state before a test looks
        // at them.
        app.Step();
    }
    BoosterButton* Booster(Type type) { return view->GetBooster(type); }
    // `path` is relative to the button, unlike the absolute paths in the JSON.
    engine::SceneObject* Part(Type type, const char* path) { return Booster(type)->Owner()->FindChild(path); }
    std::string Text(Type type, const char* path) {
        return Part(type, path)->GetComponent<engine::TextLabel>()->Text();
    }
    // Raises the button's event directly, with no pointer and no hit test, so what covers the
    // button on screen plays no part.
    void Click(Type type) { Booster(type)->Owner()->GetComponent<engine::Button>()->onClick.Invoke(); }
    // The wand is in the scene from the start but inactive until the board shows it, and Find
    // passes over inactive objects, so null means hidden.
    bool WandShown() { return app.Find("Wand") != nullptr; }
    // Counts the lines the board logs when it runs the magnet, which tells a booster that acted
    // from one that merely lost a use.
    int MagnetUses() {
        int n = 0;
        for (const std::string& line : app.Log().Lines())
            n += line.starts_with("[BoardManager] UseMagnet:") ? 1 : 0;
        return n;
    }
    ShopView* Shop() { return app.Find("Canvas/Shop")->GetComponent<ShopView>(); }
};

} // namespace

// ---- uses in the store ----------------------------------------------------------------------------------

TEST_F(GameScreen, AFirstRunWritesTheConfiguredUsesAtOnceAndShowsThem) {
    Load(1, 0, R"(, "magicInitialUses": 2, "brushInitialUses": -4)");
    // The default of -1 would show a key that was not written during the load.
    EXPECT_EQ(engine::Prefs::GetInt("Booster_Magic_Uses", -1), 2);
    EXPECT_EQ(engine::Prefs::GetInt("Booster_Brush_Uses", -1), 0);  // negative reads as 0
    EXPECT_EQ(engine::Prefs::GetInt("Booster_Magnet_Uses", -1), 3); // the asset's default
    EXPECT_EQ(Text(Type::Magic, "Badge/Count"), "2");
    EXPECT_TRUE(Part(Type::Magic, "Badge")->ActiveSelf());
    EXPECT_FALSE(Part(Type::Magic, "CoinBar")->ActiveSelf());
    // With no use left the count badge gives way to the price bar, the reverse of the magic button
    // above.
    EXPECT_FALSE(Part(Type::Brush, "Badge")->ActiveSelf());
    EXPECT_TRUE(Part(Type::Brush, "CoinBar")->ActiveSelf());
}

TEST_F(GameScreen, AStoredCountWinsOverTheConfigAndANegativeOneReadsAsZero) {
    // Stored before the load, as a previous run would have left them.
    engine::Prefs::SetInt("Booster_Magic_Uses", -3);
    engine::Prefs::SetInt("Booster_Magnet_Uses", 7);
    Load(1, 0, R"(, "magicInitialUses": 2)");
    // The stored -3 reads as 0 and is not replaced by the configured 2, because the key exists.
    EXPECT_EQ(Booster(Type::Magic)->RemainingUses(), 0);
    EXPECT_TRUE(Part(Type::Magic, "CoinBar")->ActiveSelf());
    EXPECT_EQ(Text(Type::Magnet, "Badge/Count"), "7");
}

// ---- buying a use
// ------------------------------------------------------------------------------------------

struct BuyCase {
    // Coins in hand before the click; `coinsAfter` is what must be left of them.
    int coins;
    int price;
    int coinsAfter;
    int usesAfter;
    // Set when the coins fall short; the test sees the shop through the game's paused state.
    bool opensShop;
};

struct Buying : GameScreen, ::testing::WithParamInterface<BuyCase> {};

TEST_P(Buying, AClickWithNoUseLeftBuysOneOrOpensTheShop) {
    const BuyCase& c = GetParam();
    // Zero initial uses make the first click a purchase.
    Load(1, c.coins, R"(, "magnetInitialUses": 0)", engine::Format(R"(, "buyOneUsePrice": {0})", c.price));
    Click(Type::Magnet);
    EXPECT_EQ(gm->CurrentCoin(), c.coinsAfter);
    EXPECT_EQ(Booster(Type::Magnet)->RemainingUses(), c.usesAfter);
    EXPECT_EQ(engine::Prefs::GetInt("Booster_Magnet_Uses", -1), c.usesAfter);
    // Opening the shop pauses the game, while a purchase leaves it running.
    EXPECT_EQ(gm->CurrentState(), c.opensShop ? GameManager::State::PAUSE : GameManager::State::PLAYING);
    EXPECT_EQ(MagnetUses(), 0) << "a purchase never activates the booster";
    // After a purchase the button must switch from the price bar back to the count badge.
    if (c.usesAfter > 0) {
        EXPECT_TRUE(Part(Type::Magnet, "Badge")->ActiveSelf());
        EXPECT_FALSE(Part(Type::Magnet, "CoinBar")->ActiveSelf());
    }
}

// One coin short, the exact price, and a price of 0 with an empty purse. The last one buys: zero
// coins are enough for a zero price, so the shop stays shut.
INSTANTIATE_TEST_SUITE_P(GameScreen, Buying,
                         ::testing::Values(BuyCase{249, 250, 249, 0, true}, BuyCase{250, 250, 0, 1, false},
                                           BuyCase{0, 0, 0, 1, false}));

// A click either buys or spends, not both, so the uses go 0, 1, 0, 1 over the three clicks and the
// magnet runs once.
TEST_F(GameScreen, AFreeUseComesWithEveryClickAtAPriceOfZero) {
    Load(1, 0, R"(, "magnetInitialUses": 0)", R"(, "buyOneUsePrice": 0)");
    Click(Type::Magnet); // bought
    Click(Type::Magnet); // spent
    Click(Type::Magnet); // bought again
    EXPECT_EQ(Booster(Type::Magnet)->RemainingUses(), 1);
    EXPECT_EQ(MagnetUses(), 1);
}

TEST_F(GameScreen, WithoutAGameManagerAUseCannotBeBought) {
    // A scene of just the canvas and one button, placed at Canvas/GameView because the button's
    // paths expect it there.
    app.LoadScene("Bare", engine::Format(R"({{"objects": [{{"name": "Canvas", "rect": {{}},
        "components": [{{"type": "Canvas"}}], "children": [{{"name": "GameView", "rect": {{}}, "children": [{0}]}}]}}]}})",
                                         BoosterJson("Brush", "")));
    auto* brush = app.Find("Canvas/GameView/Brush")->GetComponent<BoosterButton>();
    // Without a configuration the first run has 3 uses; spend them all first.
    for (int i = 0; i < 3; ++i)
        brush->OnClick();
    // The fourth click finds no use left and turns to buying, which needs the game manager for the
    // coins.
    brush->OnClick();
    EXPECT_TRUE(app.Log().Contains(
        "[BoosterButton] GameManager.Instance is null. Cannot buy booster use for Brush."));
    // The failed purchase neither grants a use nor takes the count below zero.
    EXPECT_EQ(brush->RemainingUses(), 0);
}

// ---- activation ------------------------------------------------------------------------------------------

TEST_F(GameScreen, ASpentUseAsksTheBoardForItsBooster) {
    // No initial uses are configured, so each booster starts with the default of 3.
    Load(1, 0);
    Click(Type::Magic);
    EXPECT_TRUE(WandShown());
    Click(Type::Brush);
    // This board has no tray or grids, so the brush stops early; the line still proves that the
    // click reached the board.
    EXPECT_TRUE(app.Log().Contains("[BoardManager] CleanTray aborted: missing trayManager or grids."));
    Click(Type::Magnet);
    EXPECT_EQ(MagnetUses(), 1);
    for (Type type : {Type::Magic, Type::Brush, Type::Magnet}) {
        // One click each takes 3 down to 2, for the brush too, although its action was cut short.
        EXPECT_EQ(Booster(type)->RemainingUses(), 2);
        // The new count is in the store right after the click, not just in the button.
        EXPECT_EQ(engine::Prefs::GetInt(Booster(type)->UsesKey(), -1), 2);
    }
}

TEST_F(GameScreen, AUseIsSpentEvenWhenTheBoardRefuses) {
    Load(1, 0);
    // The board does not run the magnet while the game is paused, but the button takes the use
    // before asking: 3 becomes 2 with no magnet line in the log.
    gm->SetPause();
    Click(Type::Magnet);
    EXPECT_EQ(Booster(Type::Magnet)->RemainingUses(), 2);
    EXPECT_EQ(MagnetUses(), 0);
}

// ---- locks
// ---------------------------------------------------------------------------------------------------

TEST_F(GameScreen, ABoosterBelowItsUnlockLevelIsLockedAndOpensWithTheLevel) {
    // Plenty of coins, so that nothing but the level can keep the button from working.
    Load(1, 1000, R"(, "magicUnlockLevel": 3)");
    BoosterButton* magic = Booster(Type::Magic);
    EXPECT_TRUE(magic->IsLocked());
    EXPECT_TRUE(Part(Type::Magic, "Lock")->ActiveSelf());
    EXPECT_EQ(Text(Type::Magic, "Lock/Text"), "第3关");
    EXPECT_FALSE(Part(Type::Magic, "Icon")->GetComponent<engine::Image>()->IsEnabled());
    // Locked, the button shows neither the count nor the price, though it still has its 3 uses.
    EXPECT_FALSE(Part(Type::Magic, "Badge")->ActiveSelf());
    EXPECT_FALSE(Part(Type::Magic, "CoinBar")->ActiveSelf());
    EXPECT_FALSE(magic->Owner()->GetComponent<engine::Button>()->Interactable());
    // Calls the handler past the disabled button: the booster must refuse by itself, without
    // spending a use or showing the wand.
    magic->OnClick();
    EXPECT_EQ(magic->RemainingUses(), 3);
    EXPECT_FALSE(WandShown());
    EXPECT_FALSE(Booster(Type::Brush)->IsLocked());

    // Reaching the unlock level is enough; the booster need not wait for level 4. Loading a level
    // refreshes the locks without a new scene.
    gm->OnLevelLoaded(3);
    EXPECT_FALSE(magic->IsLocked());
    EXPECT_FALSE(Part(Type::Magic, "Lock")->ActiveSelf());
    EXPECT_TRUE(Part(Type::Magic, "Badge")->ActiveSelf());
    EXPECT_TRUE(magic->Owner()->GetComponent<engine::Button>()->Interactable());
}

TEST_F(GameScreen, LockTextsShowAtLeastLevelOne) {
    Load(1, 0);
    // A level below 1 is raised to 1 for the text.
    Booster(Type::Brush)->SetLocked(true, -2);
    EXPECT_EQ(Text(Type::Brush, "Lock/Text"), "第1关");
}

// ---- level text, guides, settings
// ---------------------------------------------------------------------------

TEST_F(GameScreen, TheLevelTextFollowsTheLevelAndItsFormat) {
    Load(4, 0);
    auto* label = app.Find("Canvas/GameView/Level")->GetComponent<engine::TextLabel>();
    EXPECT_EQ(label->Text(), "第4关");
    // The label changes within the call, as no frame is stepped before the check.
    gm->OnLevelLoaded(5);
    EXPECT_EQ(label->Text(), "第5关");
    // With an empty format the bare number is shown; level 0 appears as 1, the same lower limit as
    // in the lock texts.
    view->levelTextFormat = "";
    view->RefreshForLevel(0);
    EXPECT_EQ(label->Text(), "1");
}

TEST_F(GameScreen, AGuideShowsOnItsLevelAndGoesAtTheFirstTouch) {
    // Two guides are set for the loaded level 2, one for level 3 and one for -2, which matches no
    // level here and so keeps that guide away.
    Load(2, 0,
         R"(, "zoomGuideLevel": 2, "magicGuideLevel": 2, "brushGuideLevel": 3, "magnetGuideLevel": -2)");
    // This guide brings its own FadeGroup, while the zoom guide has none in the scene and must be
    // given one by the view.
    auto* magic = app.Find("Canvas/GameView/magicGuideView")->GetComponent<engine::FadeGroup>();
    auto* zoom = app.Find("Canvas/GameView/ZoomGuideView")->GetComponent<engine::FadeGroup>();
    ASSERT_NE(zoom, nullptr); // added where the guide had none
    EXPECT_TRUE(view->IsZoomGuideShowing());
    EXPECT_TRUE(view->IsMagicGuideShowing());
    EXPECT_FALSE(view->IsBrushGuideShowing());
    EXPECT_FALSE(view->IsMagnetGuideShowing());
    EXPECT_FLOAT_EQ(magic->Alpha(), 1.f);
    // The guide catches touches without being interactable itself, so the first tap does not fall
    // through to what lies under it.
    EXPECT_TRUE(magic->BlocksRaycasts());
    EXPECT_FALSE(magic->Interactable());

    // The tap is near a corner and aims at nothing: a touch anywhere closes every guide that is
    // up.
    app.Tap({10, 10});
    app.Step();
    EXPECT_FALSE(view->IsAnyGuideShowing());
    EXPECT_FLOAT_EQ(magic->Alpha(), 0.f);
    // A faded guide that still caught touches would block the game unseen.
    EXPECT_FALSE(magic->BlocksRaycasts());
    app.Step(5);
    EXPECT_FALSE(view->IsAnyGuideShowing()); // only the next refresh for its level brings it back

    // Loading the same level again counts as a refresh, so a guide that was dismissed returns.
    gm->OnLevelLoaded(2);
    EXPECT_TRUE(view->IsMagicGuideShowing());
}

TEST_F(GameScreen, NoGuideShowsWhileTheTutorialRuns) {
    // Both guides would be due on level 2. The tutorial has onlyRunOnLevelOne off, so that it can
    // run on this level as well.
    Load(2, 0, R"(, "zoomGuideLevel": 2, "magicGuideLevel": 2)", "",
         R"(, {"name": "Tutorial", "components": [{"type": "TutorialView", "onlyRunOnLevelOne": false}]})");
    TutorialView::Instance()->Show(0);
    // Refreshes again with the tutorial surely running, since the refresh during the load came
    // before Show.
    view->RefreshForLevel(2);
    EXPECT_FALSE(view->IsAnyGuideShowing());
}

TEST_F(GameScreen, TheSettingsButtonHidesTheGameViewAndShowsTheSettings) {
    Load(1, 0);
    view->Show(true);
    view->SettingButton()->onClick.Invoke();
    // The game view is gone at once; the settings are looked at half a second later, when their
    // panel has had time to show.
    EXPECT_FALSE(view->IsVisible());
    app.StepSeconds(0.5);
    EXPECT_TRUE(app.Find("Canvas/Settings")->GetComponent<BasePanel>()->IsVisible());
}

// ---- the shipped scene -----------------------------------------------------------------------------------

TEST(ShippedGameView, TheSceneWiresTheCounterTheBoostersAndTheShop) {
    // An app of its own, since the fixture's Load would build the small scene.
    TestApp app{engine::AppOptions{.dt = 0.05}};
    // Must be stored before the scene loads, as the level is read from there.
    engine::Prefs::SetInt(GameManager::LevelKey, 30); // past the last booster unlock, no guide up
    ASSERT_TRUE(app.LoadShippedScene("GameScene"));
    app.StepSeconds(0.5);
    GameManager* gm = GameManager::Instance();
    UIManager* ui = gm->GetUIManager();
    auto* view = ui->GetView<GameView>(ViewId::Game);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsVisible()); // the registry's default view
    // The manager hands out a more general type; the cast also proves that the scene wired a
    // CoinView and not something else.
    auto* coins = dynamic_cast<CoinView*>(gm->GetCoinView());
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->FlyCoins().size(), 10u);
    // The counter must start at the real amount and not at the text saved in the scene.
    EXPECT_EQ(coins->DisplayedCoin(), gm->CurrentCoin());
    auto* shop = ui->GetView<ShopView>(ViewId::Shop);
    ASSERT_NE(shop, nullptr);
    ASSERT_NE(AdsControl::Instance(), nullptr);

    for (Type type : {Type::Magic, Type::Brush, Type::Magnet}) {
        // A missing button ends the test here, before the pointer is used.
        ASSERT_NE(view->GetBooster(type), nullptr);
        EXPECT_FALSE(view->GetBooster(type)->IsLocked());
    }
    view->GetBooster(Type::Magnet)->OnClick();
    EXPECT_TRUE(app.Log().ContainsSubstring("[BoardManager] UseMagnet:"));

    // The plus opens the shop; a watched video (no bridge here: granted directly) flies 50 coins home.
    int before = gm->CurrentCoin();
    app.Find("CoinPlus")->GetComponent<engine::Button>()->onClick.Invoke();
    app.StepSeconds(1.0);
    ASSERT_TRUE(shop->IsVisible());
    // The game stands still while the shop is open; the same state is checked again after the
    // reward, when it must be running.
    EXPECT_EQ(gm->CurrentState(), GameManager::State::PAUSE);
    shop->FreeButton()->onClick.Invoke();
    // Long enough for the coins to land and the shop to close, on which the checks below depend.
    app.StepSeconds(4.0);
    EXPECT_EQ(gm->CurrentCoin(), before + 50);
    // The displayed number must catch up with the stored one, so a flight that ended early or
    // counted twice would show here.
    EXPECT_EQ(coins->DisplayedCoin(), before + 50);
    EXPECT_EQ(gm->CurrentState(), GameManager::State::PLAYING);
    EXPECT_TRUE(view->IsVisible());
    // Sweeps the whole log for lines of the coin view and the boosters, and for those naming a
    // template or the scene file. ADD_FAILURE does not stop the loop, so every such line is
    // reported in one run.
    for (const auto& entry : app.Log().Entries())
        if (entry.line.starts_with("[CoinView]") || entry.line.starts_with("[BoosterButton]") ||
            entry.line.find("template") != std::string::npos ||
            entry.line.find("GameScene.json") != std::string::npos)
            ADD_FAILURE() << entry.line;
}
