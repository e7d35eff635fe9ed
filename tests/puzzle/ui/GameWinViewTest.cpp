#include "../core/PuzzleScene.h"

#include "engine/data/Prefs.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "puzzle/core/CoinView.h"
#include "puzzle/ui/GameWinView.h"
#include "puzzle/ui/UIManager.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Tessary;
using puzzle_testing::PuzzleSceneJson;

namespace {

// The coin view has two fly coins, so a whole reward (burst, two flights, count-up) takes about
// 1.1 s: less than the 1.5 s the popup waits before asking for a video.
const char* WinChildren = R"(
  {"name": "CoinView", "rect": {}, "components": [{"type": "CoinView", "coinValue": "UI/CoinView/Value",
    "targetTransform": "UI/CoinView/Icon"}], "children": [
    {"name": "Icon", "rect": {"anchoredPosition": [300, 800]}},
    {"name": "Value", "rect": {}, "components": [{"type": "TextLabel"}]},
    {"name": "FlyCoin1", "rect": {}}, {"name": "FlyCoin2", "rect": {}}]},
  {"name": "WinView", "rect": {}, "components": [{"type": "GameWinView", "preview": "UI/WinView/Preview",
    "nextButton": "UI/WinView/Next" %FIELDS%}], "children": [
    {"name": "Preview", "rect": {"sizeDelta": [100, 100]}, "components": [{"type": "Image"}]},
    {"name": "Next", "rect": {}, "components": [{"type": "Image"}, {"type": "Button"}]}]})";

struct WinPopup : ::testing::Test {
    testing_support::TestApp app;
    GameManager* gm = nullptr;
    GameWinView* view = nullptr;
    int levelChanges = 0;

    void SetUp() override {
        // Previews of levels 1 to 3 and 902, drawn at different sizes, in a resource folder of this test.
        std::filesystem::path folder = app.DataDir() / "res" / "Images" / "LevelPreviews";
        std::filesystem::create_directories(folder);
        for (auto [level, w, h] : {std::tuple{1, 300, 200}, {2, 2048, 1024}, {3, 64, 64}, {902, 40, 80}})
            ASSERT_TRUE(engine::Texture::Create(w, h, engine::Color::White())
                            ->SavePng(folder / ("PreviewLevel" + std::to_string(level) + ".png")));
        engine::Resources::AddRoot(app.DataDir() / "res", true);
        engine::Resources::AddRoot(TESSARY_TESTS_DIR "/fixtures/puzzle/resources", true);
    }

    // `gameManager`: extra fields of the game manager; `coinView`: with the coin view registered.
    void Load(const std::string& gameManager, const std::string& winFields = "", bool coinView = true) {
        std::string children = WinChildren;
        children.replace(children.find("%FIELDS%"), 8, winFields);
        std::string ui =
            R"(, "views": [{"id": "GameWin", "view": {"ref": "UI/WinView", "component": "GameWinView"}}])";
        if (coinView)
            ui += R"(, "coinView": {"ref": "UI/CoinView", "component": "CoinView"})";
        std::string json = PuzzleSceneJson(R"(, "defaultCoin": 100)" + gameManager, ui, children);
        json.insert(json.find('[') + 1, R"({"name": "Ads", "components": [{"type": "AdsControl"}]},)");
        app.LoadScene("Win", json);
        gm = GameManager::Instance();
        view = app.Find("UI/WinView")->GetComponent<GameWinView>();
        app.Step(); // the game manager's start loads the first level
        gm->OnLevelIndexChanged.Subscribe([this](int) { ++levelChanges; });
    }
    void LoadTestMode() { Load(R"(, "testMode": true, "testLevelIndex": 902)"); }
    void Win() {
        gm->GetUIManager()->Show(ViewId::GameWin);
        app.Step();
    }
    bool PressNext() { return view->NextButton()->Click(); }
    engine::Vec2 PreviewSize() {
        return dynamic_cast<engine::RectTransform*>(view->preview->GetTransform())->Size();
    }
    int ShowAds() { return engine::Prefs::GetInt("ShowAds", 0); }
};

TEST_F(WinPopup, OpensAtOnceWithThePreviewAndAsksForAVideoAfterOneAndAHalfSeconds) {
    engine::Prefs::SetInt("game_level", 2);
    Load("");
    Win();
    EXPECT_TRUE(view->IsVisible()); // no fade, no grow
    EXPECT_TRUE(app.Log().Contains("[GameWinView] Preview OK: 'Images/LevelPreviews/PreviewLevel2' → sprite "
                                   "'PreviewLevel2' (level 2)."));
    EXPECT_EQ(PreviewSize(), engine::Vec2(512, 256)); // 2048 x 1024 shrunk into 512 x 512
    EXPECT_TRUE(view->IsAdWaitPending());

    app.StepSeconds(1.4);
    EXPECT_EQ(ShowAds(), 0);
    app.StepSeconds(0.2);
    EXPECT_FALSE(view->IsAdWaitPending());
    EXPECT_EQ(ShowAds(), 1);
}

TEST_F(WinPopup, NextFliesTheRewardThenStartsTheNextLevelAndAQuickFlightCancelsTheVideo) {
    engine::Prefs::SetInt("game_level", 2);
    Load("");
    Win();
    ASSERT_TRUE(PressNext());
    EXPECT_FALSE(PressNext());             // not interactable while the coins fly
    view->OnNextLevelClicked();            // and ignored even from code
    EXPECT_EQ(gm->CurrentLevelIndex(), 2); // waits for the coin view
    EXPECT_EQ(levelChanges, 0);

    ASSERT_TRUE(app.StepUntil([&] { return levelChanges > 0; }, 200));
    EXPECT_EQ(gm->CurrentLevelIndex(), 3);
    EXPECT_EQ(engine::Prefs::GetInt("game_level"), 3);
    EXPECT_EQ(gm->CurrentCoin(), 150);
    EXPECT_EQ(engine::Prefs::GetInt("game_coin"), 150);
    EXPECT_EQ(gm->CurrentState(), GameManager::State::PLAYING);
    EXPECT_FALSE(view->IsVisible());
    EXPECT_FALSE(view->IsAdWaitPending()); // the flight ended inside 1.5 s: this win asks for no video

    app.StepSeconds(3.0);
    EXPECT_EQ(levelChanges, 1); // one level change for all the taps
    EXPECT_EQ(gm->CurrentCoin(), 150);
    EXPECT_EQ(ShowAds(), 0);
}

// Found in play: while the reward coins fly, the shop's free coins start a second reward. The first
// one's coins are stored and Next goes on to the next level instead of staying locked.
TEST_F(WinPopup, ASecondRewardWhileTheCoinsFlyStillLeadsToTheNextLevel) {
    engine::Prefs::SetInt("game_level", 2);
    Load("");
    Win();
    ASSERT_TRUE(PressNext());
    app.StepSeconds(0.3);
    auto* coins = dynamic_cast<CoinView*>(gm->GetCoinView());
    ASSERT_TRUE(coins->IsReceiving());
    coins->ReceiveCoin(50, {}); // what the shop's free button does

    ASSERT_TRUE(app.StepUntil([&] { return levelChanges > 0; }, 200));
    EXPECT_EQ(gm->CurrentLevelIndex(), 3);
    EXPECT_FALSE(view->IsProcessingNext());
    app.StepSeconds(2.0);
    EXPECT_EQ(gm->CurrentCoin(), 200); // both rewards
    EXPECT_EQ(levelChanges, 1);
}

TEST_F(WinPopup, InTestModeNextReloadsTheTestLevel) {
    LoadTestMode();
    for (int round = 0; round < 2; ++round) {
        Win();
        ASSERT_TRUE(PressNext());
        ASSERT_TRUE(app.StepUntil([&] { return levelChanges > round; }, 200));
        EXPECT_EQ(gm->CurrentLevelIndex(), 902);
        EXPECT_NE(gm->GetBoardManager()->BlockAt(0, 0), nullptr); // the board was built again
    }
    EXPECT_FALSE(engine::Prefs::Has("game_level"));
}

TEST_F(WinPopup, WithoutACoinViewOrRewardNextGoesOnAtOnceWithoutCoins) {
    struct Case {
        bool coinView;
        const char* fields;
    } cases[] = {{false, ""}, {true, R"(, "rewardCoins": 0)"}};
    for (const Case& c : cases) {
        engine::Prefs::DeleteAll();
        engine::Prefs::SetInt("game_level", 2);
        levelChanges = 0;
        Load("", c.fields, c.coinView);
        Win();
        ASSERT_TRUE(PressNext());
        EXPECT_EQ(levelChanges, 1) << c.coinView;
        EXPECT_EQ(gm->CurrentLevelIndex(), 3);
        EXPECT_EQ(gm->CurrentCoin(), 100);
        EXPECT_FALSE(view->IsAdWaitPending());
        engine::Destroy(gm->Owner()); // it survives loads: each case brings its own
        app.Step();
    }
}

TEST_F(WinPopup, ACoinViewThatNeverFinishesKeepsNextOffUntilTheNextShow) {
    engine::Prefs::SetInt("game_level", 2);
    Load("");
    Win();
    ASSERT_TRUE(PressNext());
    app.Find("UI/CoinView")->SetActive(false); // its flight tasks stop: no completion ever comes
    app.StepSeconds(3.0);
    EXPECT_EQ(levelChanges, 0);
    EXPECT_TRUE(view->IsProcessingNext());
    EXPECT_FALSE(view->NextButton()->IsInteractable());

    view->Show();
    EXPECT_FALSE(view->IsProcessingNext());
    EXPECT_TRUE(view->NextButton()->IsInteractable());
}

TEST_F(WinPopup, PreviewsAreSizedToFitAndAMissingOneKeepsTheOldPicture) {
    engine::Prefs::SetInt("game_level", 1);
    Load("");
    Win();
    EXPECT_EQ(PreviewSize(), engine::Vec2(300, 200)); // never enlarged
    view->SetPreviewByLevelIndex(3);
    EXPECT_EQ(PreviewSize(), engine::Vec2(64, 64));
    auto shown = view->preview->GetSprite();

    view->SetPreviewByLevelIndex(100000); // past every shipped level
    EXPECT_TRUE(app.Log().ContainsSubstring("[GameWinView] Could not load preview."));
    EXPECT_TRUE(app.Log().ContainsSubstring("Images/LevelPreviews/PreviewLevel100000"));
    EXPECT_EQ(view->preview->GetSprite(), shown);

    view->previewMaxPixels = 0; // raised to 1
    view->SetPreview(engine::Sprite::FromTexture(engine::Texture::Create(30, 10)));
    EXPECT_EQ(PreviewSize(), engine::Vec2(1, 1.f / 3));
}

TEST(WinPreviewPath, FolderIsTrimmedOfBlanksThenSlashesAndLevelsStartAtOne) {
    struct Case {
        const char* folder;
        int level;
        const char* path;
    } cases[] = {
        {"Images/LevelPreviews", 7, "Images/LevelPreviews/PreviewLevel7"},
        {" /Images/LevelPreviews/ ", 7, "Images/LevelPreviews/PreviewLevel7"},
        {"\t//Images/LevelPreviews//\n", 12, "Images/LevelPreviews/PreviewLevel12"},
        {"", 3, "PreviewLevel3"},
        {" / ", 3, "PreviewLevel3"},
        {"Images/LevelPreviews", 0, "Images/LevelPreviews/PreviewLevel1"},
        {"Images/LevelPreviews", -4, "Images/LevelPreviews/PreviewLevel1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameWinView::PreviewPath(c.folder, c.level), c.path) << '"' << c.folder << '"';
}

TEST(WinPreviewSize, ShrinksIntoTheSquareAndNeverEnlarges) {
    struct Case {
        float w, h, max;
        engine::Vec2 shown;
    } cases[] = {{2048, 1024, 512, {512, 256}},
                 {300, 200, 512, {300, 200}},
                 {1024, 2048, 512, {256, 512}},
                 {512, 512, 512, {512, 512}},
                 {100, 50, 0.5f, {1, 0.5f}}};
    for (const Case& c : cases)
        EXPECT_EQ(GameWinView::FitPreviewSize(c.w, c.h, c.max), c.shown) << c.w << "x" << c.h;
}

TEST(WinPopupAlone, WithoutAGameManagerNextOnlyWarns) {
    testing_support::TestApp app;
    app.LoadScene("Bare", R"({"objects": [{"name": "WinView", "rect": {},
        "components": [{"type": "GameWinView", "nextButton": "WinView/Next", "logPreviewLoad": false}],
        "children": [{"name": "Next", "rect": {}, "components": [{"type": "Button"}]}]}]})");
    auto* view = app.Find("WinView")->GetComponent<GameWinView>();
    view->Show();
    EXPECT_FALSE(app.Log().ContainsSubstring("preview image field")); // quiet with logPreviewLoad off
    ASSERT_TRUE(view->NextButton()->Click());
    EXPECT_TRUE(app.Log().Contains("[GameWinView] GameManager.Instance is null, cannot go to next level."));
    EXPECT_TRUE(view->NextButton()->IsInteractable());
}

// The shipped scene: a won level opens the registered popup with the level's drawn preview, and Next
// leads into the next level with the game view's board rebuilt.
TEST(WinPopupInGameScene, AWonLevelShowsItsPreviewAndNextPlaysTheFollowingLevel) {
    testing_support::TestApp app;
    engine::Prefs::SetInt("game_level", 2);
    ASSERT_TRUE(app.LoadShippedScene("GameScene"));
    app.Step();
    GameManager* gm = GameManager::Instance();
    ASSERT_EQ(gm->CurrentLevelIndex(), 2);
    gm->SetLevelComplete();
    auto* view = gm->GetUIManager()->GetView<GameWinView>(ViewId::GameWin);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsVisible());
    EXPECT_TRUE(app.Log().Contains("[GameWinView] Preview OK: 'Images/LevelPreviews/PreviewLevel2' → sprite "
                                   "'PreviewLevel2' (level 2)."));

    ASSERT_TRUE(view->NextButton()->Click());
    ASSERT_TRUE(app.StepUntil([&] { return gm->CurrentLevelIndex() == 3; }, 600));
    EXPECT_EQ(gm->CurrentState(), GameManager::State::PLAYING);
    EXPECT_TRUE(app.Log().ContainsSubstring("tiles for Level 101 (5x5)"));
    app.StepSeconds(1.0);
    EXPECT_FALSE(view->IsVisible());
    // The game manager always notes the win flag it clears for the next level; nothing else warns.
    const std::string winFlag = "[GameManager] Win flag still set; force-resetting it for the new level.";
    for (const auto& entry : app.Log().Entries())
        EXPECT_TRUE(entry.level == engine::LogLevel::Info || entry.line == winFlag) << entry.line;
}

} // namespace
