/*
 * Runs the shipped scenes from start to finish instead of a hand-built one. The first test follows
 * the loading screen into the game scene, and the second lets a recorded input file play level 1
 * to its win. Both wait on a condition with an upper limit, then judge the result by log lines and
 * manager state.
 */
#include "support/TestApp.h"

#include "engine/core/World.h"
#include "engine/data/Prefs.h"
#include "puzzle/core/BoardManager.h"
#include "puzzle/core/GameManager.h"
#include "puzzle/core/TrayManager.h"

#include <gtest/gtest.h>

using namespace Tessary;
using testing_support::TestApp;

TEST(GameScene, TheLoadingScreenFillsItsBarAndLeadsIntoTheGame) {
    TestApp app;
    ASSERT_TRUE(app.LoadShippedScene("LoadingScreen"));
    EXPECT_TRUE(app.StepUntil([] { return engine::World::Get().ActiveScene()->name == "GameScene"; }, 200));
    // The switch is seen as soon as the scene is active; its board and tray are logged after one
    // more frame.
    app.Step();
    EXPECT_TRUE(app.Log().Contains("[BoardManager] Created 6 tiles for Level 1 (3x3)"));
    EXPECT_TRUE(app.Log().Contains("[TrayManager] Created 12 slots (1x12)"));
}

TEST(GameScene, TheFirstLevelIsPlayedToTheWinByItsInputScript) {
    TestApp app{engine::AppOptions{.inputFile = TESSARY_TESTS_DIR "/fixtures/puzzle/level1_win.txt"}};
    ASSERT_TRUE(app.LoadShippedScene("GameScene"));
    // A script that no longer solves the level ends at the limit, and the whole log is printed to
    // show how far it got.
    ASSERT_TRUE(app.StepUntil([&] { return app.Log().Contains("[GameManager] Level complete!"); }, 600))
        << "log:\n"
        << ::testing::PrintToString(app.Log().Lines());
    GameManager* gm = GameManager::Instance();
    EXPECT_EQ(gm->CurrentState(), GameManager::State::LEVEL_COMPLETE);
    EXPECT_EQ(gm->CurrentCoin(), 300); // the starting coins: the tutorial hides the buy-a-row button
    EXPECT_EQ(gm->GetBoardManager()->GetTrayManager()->rows, 1);
    EXPECT_TRUE(gm->GetBoardManager()->AreAllBlocksOnBoardCollapsed());
    EXPECT_TRUE(app.Log().Contains("[BoardManager] Placed 3 block(s) to tiles."));
    for (const auto& entry : app.Log().Entries()) // the scene, its templates and configs load cleanly
        EXPECT_EQ(entry.level, engine::LogLevel::Info) << entry.line;
}
