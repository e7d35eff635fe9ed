/*
 * Checks how the game manager keeps coins, the current level and the play state, and what of these
 * reaches the preferences. Each fixture test builds the puzzle scene through LoadLive or Load.
 * That runs the first frame, where the stored values are read and the first level is set up. The
 * tests then drive the manager directly and compare its getters, the stored keys, the raised coin
 * events and the log.
 */
#include "puzzle/core/PuzzleScene.h"

#include "engine/data/Prefs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace Tessary;
using puzzle_testing::PuzzleScene;

namespace {

struct Game : PuzzleScene {
    // Not in test mode: the saved level and coins count, as in the shipped game.
    void LoadLive(int defaultCoin = 100) {
        LoadWith(engine::Format(R"(, "defaultCoin": {0}, "firstLevelIndex": 1)", defaultCoin));
    }
};

} // namespace

TEST_F(Game, AFirstRunStartsAtLevelOneWithTheDefaultCoinsAndTheNextLevelReadsFile100) {
    LoadLive(100);
    EXPECT_EQ(gm->CurrentCoin(), 100);
    EXPECT_EQ(gm->CurrentLevelIndex(), 1);
    EXPECT_EQ(gm->GetLevelDataIndex(), 1);
    EXPECT_EQ(engine::Prefs::GetInt("game_level", -1), 1); // saved as soon as the level is loaded
    EXPECT_FALSE(engine::Prefs::Has("game_coin"));

    // The steps of a level change: the next index is asked for first, the old board and tray are
    // cleared, OnLevelLoaded makes the new level current, and only then are tiles and blocks
    // generated from its data file.
    gm->SetLevelComplete();
    int next = gm->GetNextLevelIndex();
    gm->CleanBoardAndTray();
    gm->OnLevelLoaded(next);
    board->GenerateTiles();
    board->GenerateBlocks();
    EXPECT_EQ(engine::Prefs::GetInt("game_level", -1), 2);
    EXPECT_EQ(gm->GetLevelDataIndex(), 100);
    EXPECT_TRUE(app.Log().ContainsSubstring(" tiles for Level 100 ("));
    EXPECT_EQ(gm->CurrentState(), GameManager::State::PLAYING);
}

TEST_F(Game, TheLevelDataIndexSkipsFilesTwoTo99) {
    LoadLive();
    // Level 1 reads file 1 and later levels read file level + 98, so 2 gives 100 and 40 gives 138.
    // Level 0 falls back to file 1.
    const std::pair<int, int> cases[] = {{1, 1}, {2, 100}, {3, 101}, {40, 138}, {0, 1}};
    for (auto [level, file] : cases) {
        gm->OnLevelLoaded(level);
        EXPECT_EQ(gm->GetLevelDataIndex(), file) << "level " << level;
    }
    gm->testMode = true;
    gm->testLevelIndex = 7;
    EXPECT_EQ(gm->GetLevelDataIndex(), 7);
    EXPECT_EQ(gm->GetNextLevelIndex(), 7);
}

TEST_F(Game, StoredValuesBelowTheirMinimumReadAsTheMinimumAndAreNotRewritten) {
    // Written before the scene loads, because the manager reads its stored values during the first
    // frame.
    engine::Prefs::SetInt("game_coin", -5);
    engine::Prefs::SetInt("game_level", -3);
    LoadLive();
    EXPECT_EQ(gm->CurrentCoin(), 0);
    EXPECT_EQ(engine::Prefs::GetInt("game_coin", 0), -5);
    EXPECT_EQ(gm->CurrentLevelIndex(), 1);
}

TEST_F(Game, CoinOperations) {
    LoadLive(9);
    std::vector<int> raised;
    gm->OnCoinChanged.Subscribe([&](int c) { raised.push_back(c); });

    gm->SetCoin(9); // the same value: raised, not written
    EXPECT_EQ(raised, (std::vector<int>{9}));
    EXPECT_FALSE(engine::Prefs::Has("game_coin"));

    // Spending 0 succeeds and spending 10 out of 9 fails. Neither raises the event, so the count
    // stays at one.
    EXPECT_TRUE(gm->TrySpendCoin(0));
    EXPECT_FALSE(gm->TrySpendCoin(10));
    EXPECT_EQ(gm->CurrentCoin(), 9);
    EXPECT_EQ(raised.size(), 1u);

    // From 9: spending 4 leaves 5, adding -3 is ignored without an event, adding 20 gives 25, and
    // setting -8 is clamped to 0.
    EXPECT_TRUE(gm->TrySpendCoin(4));
    gm->AddCoin(-3);
    gm->AddCoin(20);
    gm->SetCoin(-8);
    EXPECT_EQ(raised, (std::vector<int>{9, 5, 25, 0}));
    EXPECT_EQ(engine::Prefs::GetInt("game_coin", -1), 0);
}

TEST_F(Game, AWinIsReportedOnceAndPausingCannotUndoIt) {
    LoadLive();
    gm->SetLevelComplete();
    EXPECT_TRUE(app.Log().Contains("[GameManager] Level complete!"));
    EXPECT_TRUE(app.Log().Contains("[GameManager] Showing GameWin popup immediately"));
    gm->SetLevelComplete();
    EXPECT_TRUE(app.Log().Contains("[GameManager] GameWin already triggered, skipping duplicate call."));
    gm->SetPause();
    EXPECT_EQ(gm->CurrentState(), GameManager::State::LEVEL_COMPLETE);
    gm->SetPlaying();
    EXPECT_EQ(gm->CurrentState(), GameManager::State::LEVEL_COMPLETE);

    // Loading a level, even the same one again, is what leaves the completed state and lets
    // pausing work again.
    gm->OnLevelLoaded(gm->CurrentLevelIndex());
    EXPECT_EQ(gm->CurrentState(), GameManager::State::PLAYING);
    gm->SetPause();
    EXPECT_EQ(gm->CurrentState(), GameManager::State::PAUSE);
}

TEST_F(Game, TestModeSavesNoLevel) {
    Load(905);
    gm->OnLevelLoaded(gm->GetNextLevelIndex());
    EXPECT_FALSE(engine::Prefs::Has("game_level"));
    EXPECT_EQ(gm->CurrentLevelIndex(), 905);
}

TEST(GameRestart, CoinsAndTheLevelSurviveARestart) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "tessary-puzzle-restart";
    // Leftovers of an aborted run would otherwise be read as saved coins and level.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto scene = puzzle_testing::PuzzleSceneJson(R"(, "defaultCoin": 300)");
    {
        // Each app lives in its own block, so the first is gone before the second starts. They
        // share only the data directory, so 42 coins instead of the default 300 must come from
        // disk.
        testing_support::TestApp app{engine::AppOptions{.dataDir = dir.string()}};
        app.LoadScene("Puzzle", scene);
        app.Step();
        GameManager::Instance()->SetCoin(42);
        GameManager::Instance()->OnLevelLoaded(5);
    }
    {
        testing_support::TestApp app{engine::AppOptions{.dataDir = dir.string()}};
        app.LoadScene("Puzzle", scene);
        app.Step();
        EXPECT_EQ(GameManager::Instance()->CurrentCoin(), 42);
        EXPECT_EQ(GameManager::Instance()->CurrentLevelIndex(), 5);
        EXPECT_TRUE(app.Log().ContainsSubstring(" tiles for Level 103 ("));
    }
    std::filesystem::remove_all(dir);
}
