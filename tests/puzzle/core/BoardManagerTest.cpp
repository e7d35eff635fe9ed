/*
 * Plays whole puzzle scenes through simulated taps, keys and frames, then reads the board's grids,
 * its selection, the game state and the log to see what happened. A test first loads a level,
 * because the board and game manager it uses belong to the loaded scene. A tap on a block sets the
 * selection, a tap on an empty tile sends selected blocks flying, and Settle() lets those flights
 * land. Checks placed before Settle() therefore see the grids already changed but the blocks not
 * yet collapsed, while checks after it see the final state.
 */
#include "puzzle/core/PuzzleScene.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "puzzle/core/BoardZoomController.h"
#include "puzzle/ui/TutorialView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Tessary;
using puzzle_testing::PuzzleScene;
using Cells = std::vector<std::pair<int, int>>;

// Fixture levels (tests/fixtures/puzzle/resources/Levels):
//   901  five blocks of 1 in row 1 on tiles of 2, three empty tiles of 1 in row 0
//   902  1 . . . 1 / . 1 [1] 1 .  with the middle 1 on its own tile (collapsed)
//   903  ten blocks of 1 over tiles of 2, five blocks of 4 over tiles of 3
//   904  one block of 1 on a tile of 2 beside the empty tile of 1
//   905  a solved 2x2 (no Shuffle part)
//   906  tiles 1 2 3 with one block of 1 on the tile of 2

struct Board : PuzzleScene {};

// The 2x5 level has a tile in each of its ten cells but blocks only at (0,0), (0,4), (1,1), (1,2)
// and (1,3), hence the counts 10 and 5 in the log.
TEST_F(Board, BuildsTilesBlocksAndGridsFromTheLevel) {
    Load(902);
    EXPECT_TRUE(app.Log().Contains("[BoardManager] Created 10 tiles for Level 902 (2x5)"));
    EXPECT_TRUE(app.Log().Contains("[BoardManager] Created 5 blocks from Shuffle Level (2x5)"));
    ASSERT_NE(board->BlockAt(1, 2), nullptr);
    EXPECT_TRUE(board->BlockAt(1, 2)->IsCollapsed());
    EXPECT_FALSE(board->BlockAt(0, 0)->IsCollapsed());
    // Tiles and blocks live in separate grids, and a tile also refers to its block, so the two
    // views of one cell have to agree.
    EXPECT_EQ(board->TileAt(1, 2)->CurrentBlock(), board->BlockAt(1, 2));
    EXPECT_TRUE(board->TileAt(0, 1)->IsEmpty());
    ASSERT_NE(board->BlockAt(0, 4), nullptr);
    EXPECT_EQ(board->BlockAt(0, 4)->Owner()->Name(), "Block_0_4");
    EXPECT_EQ(board->BlockAt(0, 4)->Owner()->FindChild("Root/IconView")->Layer(), 8);
    // The 10 x 10 bounds only shrink: a 2 x 5 board keeps scale 1 under the zoom root.
    EXPECT_EQ(board->BoardZoomRoot(), app.Find("Board/BoardRoot")->GetTransform());
    EXPECT_FLOAT_EQ(app.Find("Board/BoardRoot")->GetTransform()->LocalScale().x, 1.f);
}

// All five blocks share colour 1, and (1,1) and (1,3) both touch the collapsed (1,2). If the
// search passed through that block, the two pairs would merge into one group.
TEST_F(Board, GroupsJoinAcrossDiagonalsButNeverThroughACollapsedBlock) {
    Load(902);
    EXPECT_EQ(CellsOf(board->GetConnectedBlocksOfSameColor(board->BlockAt(0, 0))), (Cells{{0, 0}, {1, 1}}));
    EXPECT_EQ(CellsOf(board->GetConnectedBlocksOfSameColor(board->BlockAt(0, 4))), (Cells{{0, 4}, {1, 3}}));
    // A collapsed block yields an empty group, not a group of one, which is why tapping it later
    // selects nothing.
    EXPECT_TRUE(board->GetConnectedBlocksOfSameColor(board->BlockAt(1, 2)).empty());
}

TEST_F(Board, ATapSelectsTheGroupASecondTapClearsItAndAnotherGroupReplacesIt) {
    Load(902);
    TapBlock(0, 0);
    EXPECT_EQ(CellsOf(board->SelectedBlocks()), (Cells{{0, 0}, {1, 1}}));
    EXPECT_TRUE(board->BlockAt(1, 1)->IsSelected());

    // This taps the other member of the group, so any selected block clears the whole selection,
    // not just the one first tapped.
    TapBlock(1, 1);
    EXPECT_TRUE(board->SelectedBlocks().empty());
    EXPECT_FALSE(board->BlockAt(0, 0)->IsSelected());

    TapBlock(1, 1);
    // The group is listed from the tapped block outwards, so the same pair now comes in the
    // opposite order. Placement uses this order.
    EXPECT_EQ(CellsOf(board->SelectedBlocks()), (Cells{{1, 1}, {0, 0}}));

    TapBlock(0, 4);
    EXPECT_EQ(CellsOf(board->SelectedBlocks()), (Cells{{0, 4}, {1, 3}}));
    // The flag on the block must be dropped together with its entry in the list, or the old group
    // would still count itself as selected.
    EXPECT_FALSE(board->BlockAt(0, 0)->IsSelected());

    TapBlock(1, 2); // collapsed: nothing at all
    EXPECT_EQ(CellsOf(board->SelectedBlocks()), (Cells{{0, 4}, {1, 3}}));
}

// The number of blocks placed is the smaller of the connected empty tiles and the selected blocks
// of that colour, here min(3, 5) = 3.
TEST_F(Board, ATileTapWithFiveSelectedAndThreeEmptyTilesMovesTheFirstThreeInOrder) {
    Load(901);
    TapBlock(1, 0);
    ASSERT_EQ(board->SelectedBlocks().size(), 5u);
    // A copy is kept because the board's own selection is empty by the end of the test, while the
    // blocks are still needed for the checks.
    std::vector<Block*> selected = board->SelectedBlocks();

    TapTile(0, 0);
    EXPECT_TRUE(app.Log().Contains("[BoardManager] Tile click: (0,0) ColorIndex=1 IsEmpty=True"));
    EXPECT_TRUE(app.Log().Contains(
        "[BoardManager] Tile empty: connectedEmptyTiles=3 selectedSameColor=5 -> placeCount=3"));
    EXPECT_TRUE(app.Log().Contains("[BoardManager] Placed 3 block(s) to tiles."));
    // The grids change at once, before any motion.
    EXPECT_EQ(board->BlockAt(0, 0), selected[0]);
    EXPECT_EQ(board->BlockAt(0, 1), selected[1]);
    EXPECT_EQ(board->BlockAt(0, 2), selected[2]);
    EXPECT_EQ(board->BlockAt(1, 0), nullptr);
    EXPECT_EQ(board->BlockAt(1, 3), selected[3]);
    EXPECT_TRUE(board->IsMoveToTilesInProgress());
    // The block already occupies a matching tile in the grid, but it collapses only on landing.
    EXPECT_FALSE(selected[0]->IsCollapsed());

    Settle();
    EXPECT_FALSE(board->IsMoveToTilesInProgress());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(selected[static_cast<std::size_t>(i)]->IsCollapsed());
        EXPECT_EQ(selected[static_cast<std::size_t>(i)]->GetTransform()->Position(), TileWorld(0, i));
    }
    EXPECT_TRUE(board->SelectedBlocks().empty()); // the two others are released after the flights
    EXPECT_FALSE(selected[3]->IsSelected());
}

// The two taps stop at different points. With no selection, only the click is logged; with a
// selection of another colour, the counting runs and ends at zero.
TEST_F(Board, TileTapsWithNothingSelectedOrNoBlockOfTheirColourMoveNothing) {
    Load(906); // tiles 1 2 3, one block of 1 on the tile of 2
    TapTile(0, 2);
    EXPECT_TRUE(app.Log().Contains("[BoardManager] Tile click: (0,2) ColorIndex=3 IsEmpty=True"));
    EXPECT_FALSE(app.Log().ContainsSubstring("Tile empty"));

    TapBlock(0, 1);
    TapTile(0, 2);
    // The count of 1 is the tapped tile itself: its only neighbour has another colour and is
    // occupied.
    EXPECT_TRUE(app.Log().Contains(
        "[BoardManager] Tile empty: connectedEmptyTiles=1 selectedSameColor=0 -> placeCount=0"));
    EXPECT_FALSE(board->IsMoveToTilesInProgress());
    EXPECT_EQ(board->BlockAt(0, 1)->Column(), 1);
}

TEST_F(Board, PressesAreIgnoredWhileBlocksFly) {
    Load(901);
    TapBlock(1, 0);
    TapTile(0, 0);
    ASSERT_TRUE(board->IsMoveToTilesInProgress());
    TapBlock(1, 3); // during the flight: ignored, the old selection stays
    // The three flying blocks stay in the selection until they land, so the size is still 5, not
    // 2.
    EXPECT_EQ(board->SelectedBlocks().size(), 5u);
    Settle();
    TapBlock(1, 3);
    // Cell (1,3) touches (0,2) diagonally and both hold colour 1, but the block there has
    // collapsed, so the new group is just the two left behind.
    EXPECT_EQ(CellsOf(board->SelectedBlocks()), (Cells{{1, 3}, {1, 4}}));
}

TEST_F(Board, TheWinIsReportedOnlyWhenTheLastFlightHasLanded) {
    Load(904);
    TapBlock(0, 1);
    TapTile(0, 0);
    // The only block is already on its tile in the grid here, so a win test based on the grid
    // alone would fire too early.
    EXPECT_EQ(gm->CurrentState(), GameManager::State::PLAYING);
    EXPECT_FALSE(app.Log().Contains("[GameManager] Level complete!"));
    Settle();
    EXPECT_EQ(gm->CurrentState(), GameManager::State::LEVEL_COMPLETE);
    // The game manager logs a repeated win call separately, so one completion line and no
    // duplicate line together prove a single call.
    EXPECT_EQ(app.Log().Count("[GameManager] Level complete!"), 1);
    EXPECT_FALSE(app.Log().Contains("[GameManager] GameWin already triggered, skipping duplicate call."));

    // After the win, taps do nothing and the selection stays empty.
    TapBlock(0, 0);
    EXPECT_TRUE(board->SelectedBlocks().empty());
}

TEST_F(Board, ASolvedStartIsNotReportedWonUntilSomethingMoves) {
    Load(905);
    // A second of frames gives a win test that ran every frame the time to fire.
    app.StepSeconds(1.0);
    EXPECT_TRUE(board->AreAllBlocksOnBoardCollapsed());
    EXPECT_EQ(gm->CurrentState(), GameManager::State::PLAYING);
}

// With five columns and two rows around (0, 2), the column is x + 2 and the row is 2.5 - y. Ties
// go to the even index, so 1.5 rounds up while 0.5 rounds down.
TEST_F(Board, TileHitTestRoundsHalvesToTheEvenCellAndLogsPointsOffTheGrid) {
    Load(901); // 2 x 5, centred on the board root at (0, 2) with scale 1
    EXPECT_EQ(board->TryGetTileAtWorldPoint({-0.5f, 2.5f}), board->TileAt(0, 2)); // column 1.5 -> 2
    EXPECT_EQ(board->TryGetTileAtWorldPoint({-1.5f, 2.5f}), board->TileAt(0, 0)); // column 0.5 -> 0
    EXPECT_EQ(board->TryGetTileAtWorldPoint({0.f, 2.f}), board->TileAt(0, 2));    // row 0.5 -> 0
    EXPECT_EQ(board->TryGetTileAtWorldPoint({2.f, 2.5f}), nullptr);               // a gap (0,4)
    EXPECT_EQ(board->TryGetTileAtWorldPoint({0.f, 5.f}), nullptr);                // row -2.5 -> -2
    EXPECT_TRUE(app.Log().Contains("[BoardManager] Tile hit: out of grid (r=-2, c=2) grid=2x5"));
}

TEST_F(Board, AMissingLevelFallsBackToLevelOne) {
    Load(999);
    EXPECT_TRUE(app.Log().Contains("[LevelData] Level not found: Levels/Level999_Complete"));
    EXPECT_TRUE(app.Log().Contains("[BoardManager] Failed to load level 999"));
    EXPECT_TRUE(app.Log().Contains(
        "[BoardManager] Falling back to Level 1 because the requested level data could not be loaded."));
    // The fallback grid has nine cells but six tiles; the other three are gaps.
    EXPECT_TRUE(app.Log().Contains("[BoardManager] Created 6 tiles for Level 1 (3x3)"));
}

// A level beyond what the board can play would build millions of objects; it is refused by number.
TEST_F(Board, ALevelLargerThanTheBoardPlaysIsRefusedAndLevelOneIsPlayed) {
    auto levels = app.DataDir() / "res" / "Levels";
    std::filesystem::create_directories(levels);
    std::string row;
    // Only the width exceeds the limit, by one cell, while the row count sits exactly on it. One
    // side too long is enough for refusal.
    for (int c = 0; c < BoardManager::MaxPlayableSide + 1; ++c)
        row += "1 ";
    std::string text;
    for (int r = 0; r < BoardManager::MaxPlayableSide; ++r)
        text += row + "\n";
    std::ofstream(levels / "Level907_Complete.txt") << text;
    engine::Resources::AddRoot(app.DataDir() / "res");
    Load(907);
    // The sizes are written out in the expected text, so a change to MaxPlayableSide must be
    // repeated here.
    EXPECT_TRUE(
        app.Log().Contains("[BoardManager] Level 907 is 60x61 cells; the board plays at most 60x60."));
    EXPECT_TRUE(app.Log().Contains("[BoardManager] Created 6 tiles for Level 1 (3x3)"));
}

TEST_F(Board, ShortcutsAndTapsDoNothingWhilePaused) {
    Load(902);
    TapBlock(0, 0);
    ASSERT_FALSE(board->SelectedBlocks().empty());
    gm->SetPause();
    app.Step();
    EXPECT_TRUE(board->SelectedBlocks().empty()); // cleared every paused frame
    TapBlock(0, 0);
    EXPECT_TRUE(board->SelectedBlocks().empty());
    app.Key(engine::Key::C);
    app.Step();
    EXPECT_FALSE(app.Log().Contains("[BoardManager] C pressed -> CleanTray()"));
    gm->SetPlaying();
    // The same key works after resuming, so the silence before came from the pause and not from an
    // unbound key.
    app.Key(engine::Key::C);
    app.Step();
    EXPECT_TRUE(app.Log().Contains("[BoardManager] C pressed -> CleanTray()"));
}

// ---- the tutorial's gates and the zoom controller's deferred press --------------------------------------

TEST_F(Board, AnActiveTutorialLetsOnlyTheTapOfItsStepThrough) {
    // The level is not level one, so that restriction is switched off, and the green index is
    // fixed at 1 to match the colour of this level's blocks.
    Load(902, "", "",
         R"({"name": "Tutorial", "components": [{"type": "TutorialView", "onlyRunOnLevelOne": false,
                          "tutorialGreenColorIndex": 1, "autoResolveColorIndicesFromConfigs": false}]})");
    TutorialView* tutorial = TutorialView::Instance();
    ASSERT_NE(tutorial, nullptr);
    tutorial->Show(1); // step 1 waits for a tray slot
    TapBlock(0, 0);
    EXPECT_TRUE(board->SelectedBlocks().empty());
    EXPECT_EQ(tutorial->CurrentStepIndex(), 1);

    tutorial->Show(0); // step 0 waits for a block of the green index (1 here)
    TapBlock(0, 0);
    EXPECT_EQ(board->SelectedBlocks().size(), 2u);
    // The accepted tap both selects the pair and moves the tutorial from step 0 to step 1.
    EXPECT_EQ(tutorial->CurrentStepIndex(), 1);
}

TEST_F(Board, InZoomModeAPressWaitsForItsReleaseAndADragOfMoreThanSixPixelsIsAPan) {
    Load(902, "", "",
         R"({"name": "Zoom", "components": [{"type": "BoardZoomController", "boardManager": "Board"}]})");
    auto* zoom = engine::FindObjectOfType<BoardZoomController>();
    ASSERT_NE(zoom, nullptr);
    zoom->SetZoomMultiplier(2.f);
    ASSERT_TRUE(zoom->IsZoomMode());

    auto* camera = engine::Camera::Main();
    // The screen point is taken after zooming, because the zoom moves the blocks on screen.
    engine::Vec3 s = camera->WorldToScreenPoint(board->BlockAt(0, 0)->GetTransform()->Position());
    engine::Vec2 press{s.x, s.y};

    struct Case {
        float moveBy;
        bool taps;
    };
    // The two distances sit on either side of the limit: exactly 6 pixels is still a tap, 7 is a
    // pan.
    for (Case c : {Case{7.f, false}, Case{6.f, true}}) {
        // Without this, a group left selected by an earlier case would be cleared by the next tap
        // instead of selected.
        board->UnselectAll();
        app.Press(press);
        app.Step();
        EXPECT_TRUE(board->SelectedBlocks().empty()) << "the press alone does nothing yet";
        engine::Vec2 moved = press + engine::Vec2(c.moveBy, 0);
        app.App().Step([&] { engine::Input::PointerMove(moved); });
        app.Release(moved);
        app.Step();
        EXPECT_EQ(!board->SelectedBlocks().empty(), c.taps) << "moved by " << c.moveBy;
    }
}
