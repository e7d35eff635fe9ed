// The boosters' board work: the magnet, the wand's area and the clean tray.
#include "puzzle/core/PuzzleScene.h"

#include "engine/core/SceneObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/tasks/Task.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Tessary;
using puzzle_testing::PuzzleScene;

namespace {

struct Boosters : PuzzleScene {
    // Writes a level file that only this test sees, then loads the puzzle scene on it.
    void LoadLevel(int index, const std::string& text) {
        std::filesystem::path root = app.DataDir() / "booster-levels";
        std::filesystem::create_directories(root / "Levels");
        std::ofstream(root / "Levels" / engine::Format("Level{0}_Complete.txt", index)) << text;
        engine::Resources::AddRoot(root, true);
        Load(index);
    }
    // Taps a board block, then the first tray slot, and waits for the flight and the re-sort.
    void Park(int row, int column) {
        TapBlock(row, column);
        TapSlot(0);
        Settle();
    }
    Block* At(int row, int column) { return board->BlockAt(row, column); }
    static float RootScale(Block* block) {
        return block->Owner()->FindChild("Root")->GetTransform()->LocalScale().x;
    }
    // A wand-sized area over a world point.
    engine::BoxCollider2D* AreaAt(const engine::Vec3& world) {
        engine::SceneObject* object = engine::SceneObject::Create("Area");
        object->GetTransform()->SetPosition(world);
        auto* box = object->AddComponent<engine::BoxCollider2D>();
        box->size = engine::Vec2(0.4f, 0.4f);
        return box;
    }
};

} // namespace

// ---- magnet
// ------------------------------------------------------------------------------------------------

TEST_F(Boosters, MagnetFixesAtMostTwelveMisplacedBlocksInCreationOrder) {
    // Row 0: fourteen 2s on tiles of 1; their partners are the 1s of row 1 (on tiles of 3), which stay
    // misplaced after the swap, so every swap fixes exactly one block.
    LoadLevel(951, "1 1 1 1 1 1 1 1 1 1 1 1 1 1\n3 3 3 3 3 3 3 3 3 3 3 3 3 3\n---\n"
                   "2 2 2 2 2 2 2 2 2 2 2 2 2 2\n1 1 1 1 1 1 1 1 1 1 1 1 1 1\n");
    std::vector<Block*> row0, row1;
    for (int c = 0; c < 14; ++c) {
        row0.push_back(At(0, c));
        row1.push_back(At(1, c));
    }
    board->TryUseMagnet();
    EXPECT_TRUE(
        app.Log().Contains("[BoardManager] UseMagnet: requested up to 12, candidates=12, completed=12."));
    for (std::size_t c = 0; c < 12; ++c) {
        EXPECT_EQ(At(0, static_cast<int>(c)), row1[c]) << c; // swapped at once, without a tween
        EXPECT_TRUE(row1[c]->IsCollapsed()) << c;
        EXPECT_EQ(At(1, static_cast<int>(c)), row0[c]) << c;
        EXPECT_EQ(row0[c]->GetTransform()->Position(), TileWorld(1, static_cast<int>(c)));
    }
    for (std::size_t c = 12; c < 14; ++c) {
        EXPECT_EQ(At(0, static_cast<int>(c)), row0[c]) << "beyond the limit: " << c;
        EXPECT_FALSE(row0[c]->IsCollapsed());
    }
}

TEST_F(Boosters, APartnerOfAnEarlierSwapIsNotUsedAgainInTheSameUse) {
    // b0 (a 2 on a 1) takes b1's 1 and lands on b1's tile of 3, still misplaced; b2 (a 3 on a 2) then
    // needs a 2, and the only one is b0, already used.
    LoadLevel(952, "1 3 2\n---\n2 1 3\n");
    Block* b0 = At(0, 0);
    Block* b1 = At(0, 1);
    Block* b2 = At(0, 2);
    board->TryUseMagnet();
    EXPECT_TRUE(
        app.Log().Contains("[BoardManager] UseMagnet: requested up to 12, candidates=3, completed=1."));
    EXPECT_EQ(At(0, 0), b1);
    EXPECT_EQ(At(0, 1), b0);
    EXPECT_FALSE(b0->IsCollapsed());
    EXPECT_EQ(At(0, 2), b2);
}

TEST_F(Boosters, MagnetIsRefusedUntilItsFlagClearsAndCompletesASolvedBoard) {
    LoadLevel(954, "1 2\n---\n2 1\n");
    board->TryUseMagnet();
    board->TryUseMagnet(); // the flag is still set
    EXPECT_EQ(app.Log().Count("[BoardManager] UseMagnet: requested up to 12, candidates=2, completed=1."), 1);
    EXPECT_EQ(gm->CurrentState(), GameManager::State::PLAYING); // the win test waits moveToTileDuration
    app.StepSeconds(0.3);
    EXPECT_EQ(gm->CurrentState(), GameManager::State::LEVEL_COMPLETE);

    board->TryUseMagnet(); // complete: refused silently
    EXPECT_FALSE(app.Log().Contains("[BoardManager] UseMagnet: no non-collapsed blocks on board."));
}

TEST_F(Boosters, MagnetWithNothingMisplacedLogsAndClearsItsFlagAtOnce) {
    LoadLevel(955, "1 2\n---\n1 0\n");
    board->TryUseMagnet();
    board->TryUseMagnet();
    EXPECT_EQ(app.Log().Count("[BoardManager] UseMagnet: no non-collapsed blocks on board."), 2);
}

// Tiles 3 3 3 3 1; blocks 1 2 1 . 2: the 2 on the tile of 1 (column 4) needs a 1, and one of the two 1s
// waits in the tray.
struct MagnetPartnerCase {
    int parkedColumn;
    bool takesTrayBlock; // else the earliest 1 on the board
};

struct MagnetPartner : Boosters, ::testing::WithParamInterface<MagnetPartnerCase> {};

TEST_P(MagnetPartner, ATrayPartnerWinsOnlyWhenItComesFirstInCreationOrder) {
    LoadLevel(953, "3 3 3 3 1\n---\n1 2 1 0 2\n");
    Block* first = At(0, 0);
    Block* second = At(0, 2);
    Block* source = At(0, 4);
    Park(0, GetParam().parkedColumn);
    ASSERT_TRUE(tray->IsBlockOnTray(GetParam().parkedColumn == 0 ? first : second));

    board->TryUseMagnet();
    EXPECT_EQ(At(0, 4), first); // the grid changes at once
    Settle();
    EXPECT_TRUE(first->IsCollapsed());
    EXPECT_EQ(first->GetTransform()->Position(), TileWorld(0, 4));
    if (GetParam().takesTrayBlock) {
        // The board block takes the tray block's place, at half size, with no cell.
        EXPECT_TRUE(tray->IsBlockOnTray(source));
        EXPECT_EQ(source->Row(), -1);
        EXPECT_EQ(source->Column(), -1);
        EXPECT_FLOAT_EQ(RootScale(source), 0.5f);
        EXPECT_EQ(source->GetTransform()->Position(), SlotWorld(0));
        EXPECT_EQ(At(0, 0), nullptr);
    } else {
        EXPECT_EQ(At(0, 0), source);
        EXPECT_FALSE(source->IsCollapsed());
        EXPECT_TRUE(tray->IsBlockOnTray(second));
    }
}

INSTANTIATE_TEST_SUITE_P(Boosters, MagnetPartner,
                         ::testing::Values(MagnetPartnerCase{0, true}, MagnetPartnerCase{2, false}));

// ---- wand
// --------------------------------------------------------------------------------------------------

TEST_F(Boosters, TheWandSwapsOnlyTheMisplacedBlocksUnderIt) {
    LoadLevel(956, "1 2 3 4\n---\n2 1 4 3\n");
    Block* b2 = At(0, 2);
    Block* b3 = At(0, 3);
    board->MakeCollapseInArea(AreaAt(TileWorld(0, 0)));
    EXPECT_TRUE(At(0, 0)->IsCollapsed());
    EXPECT_TRUE(At(0, 1)->IsCollapsed());
    EXPECT_EQ(At(0, 2), b2); // outside the area
    EXPECT_EQ(At(0, 3), b3);
}

TEST_F(Boosters, AWandDroppedOverNothingMisplacedChangesAndSchedulesNothing) {
    LoadLevel(957, "1 2 3\n---\n1 3 2\n");
    Block* b1 = At(0, 1);
    engine::BoxCollider2D* area = AreaAt(TileWorld(0, 0)); // over the collapsed 1 only
    app.Step();
    std::size_t tasks = engine::TaskScheduler::Count();
    board->MakeCollapseInArea(area);
    EXPECT_EQ(engine::TaskScheduler::Count(), tasks);
    EXPECT_EQ(At(0, 1), b1);
    board->MakeCollapseInArea(nullptr);
    EXPECT_EQ(At(0, 1), b1);
}

// ---- clean tray
// --------------------------------------------------------------------------------------------

TEST_F(Boosters, CleanTraySendsATrayBlockToAFreeTileOfItsColour) {
    LoadLevel(958, "1 2 2\n---\n0 1 0\n");
    Block* one = At(0, 1);
    Park(0, 1);
    board->TryCleanTray();
    EXPECT_TRUE(
        app.Log().Contains("[BoardManager] CleanTray: found 1 block(s) on tray, 3 empty tile(s) on board."));
    EXPECT_TRUE(
        app.Log().Contains("[BoardManager] CleanTray completed. Moved 1 block(s) from tray to board."));
    EXPECT_EQ(At(0, 0), one);
    EXPECT_FALSE(tray->IsBlockOnTray(one));
    EXPECT_FALSE(one->IsCollapsed()); // still flying
    Settle();
    EXPECT_TRUE(one->IsCollapsed());
    EXPECT_EQ(one->GetTransform()->Position(), TileWorld(0, 0));
    EXPECT_FLOAT_EQ(one->GetTransform()->LocalScale().x, 1.f);
    EXPECT_EQ(gm->CurrentState(), GameManager::State::LEVEL_COMPLETE);
}

TEST_F(Boosters, CleanTrayMovesAWrongBlockToAFreeTileToMakeRoom) {
    LoadLevel(959, "1 2 2\n---\n2 1 0\n");
    Block* two = At(0, 0);
    Block* one = At(0, 1);
    Park(0, 1);
    board->TryCleanTray();
    EXPECT_EQ(At(0, 1), two); // the first free tile, at once
    EXPECT_EQ(two->GetTransform()->Position(), TileWorld(0, 1));
    EXPECT_TRUE(two->IsCollapsed());
    EXPECT_EQ(At(0, 0), one);
    Settle();
    EXPECT_TRUE(one->IsCollapsed());
}

// The 1 (or the 3) sits on a gap, so parking it frees no tile.
struct StuckCase {
    const char* level;
    const char* line;
};

struct CleanTrayStuck : Boosters, ::testing::WithParamInterface<StuckCase> {};

TEST_P(CleanTrayStuck, TheBlockStaysInTheTrayAndTheReasonIsLogged) {
    LoadLevel(960, GetParam().level);
    Block* parked = At(0, 2);
    Block* onFirstTile = At(0, 0);
    Park(0, 2);
    ASSERT_TRUE(tray->IsBlockOnTray(parked));
    board->TryCleanTray();
    EXPECT_TRUE(app.Log().Contains(GetParam().line));
    EXPECT_TRUE(
        app.Log().Contains("[BoardManager] CleanTray completed. Moved 0 block(s) from tray to board."));
    Settle();
    EXPECT_TRUE(tray->IsBlockOnTray(parked));
    EXPECT_EQ(At(0, 0), onFirstTile);
}

INSTANTIATE_TEST_SUITE_P(
    Boosters, CleanTrayStuck,
    ::testing::Values(
        // Every tile is taken and the one of colour 1 holds a wrong block: nowhere to move that block.
        StuckCase{"1 2 0\n---\n2 3 1\n", "[BoardManager] CleanTray: cannot free target tile (0,0) for tray "
                                         "block Block_0_2 color=1 because board has no empty tiles."},
        // No tile of colour 3 at all.
        StuckCase{
            "1 2 0\n---\n2 1 3\n",
            "[BoardManager] CleanTray: no valid matching-color tile for tray block Block_0_2 color=3"}));

TEST_F(Boosters, CleanTrayOnAnEmptyTrayOnlyLogs) {
    LoadLevel(961, "1 2\n---\n2 1\n");
    Block* b0 = At(0, 0);
    board->TryCleanTray();
    EXPECT_TRUE(app.Log().Contains("[BoardManager] CleanTray: no blocks on tray."));
    EXPECT_FALSE(app.Log().ContainsSubstring("CleanTray completed"));
    EXPECT_EQ(At(0, 0), b0);
}

TEST_F(Boosters, NoBoosterActsWhilePausedOrAfterTheWin) {
    LoadLevel(962, "1 2 3\n---\n2 1 0\n");
    Block* one = At(0, 1);
    Park(0, 1);
    for (auto state : {GameManager::State::PAUSE, GameManager::State::LEVEL_COMPLETE}) {
        gm->currentState = state;
        board->TryUseMagnet();
        board->TryCleanTray();
        board->MakeCollapseInArea(AreaAt(TileWorld(0, 0)));
        app.Step();
        EXPECT_TRUE(tray->IsBlockOnTray(one));
        EXPECT_EQ(At(0, 0)->ColorIndex(), 2);
    }
    EXPECT_FALSE(app.Log().ContainsSubstring("UseMagnet"));
    EXPECT_FALSE(app.Log().ContainsSubstring("CleanTray"));
}
