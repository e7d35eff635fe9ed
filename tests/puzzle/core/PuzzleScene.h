// A small puzzle scene for the core tests: camera, game manager (test mode on a fixture level),
// UI manager, board with its roots and bounds, and a one-row tray with its buy-a-row button.
#pragma once

#include "support/TestApp.h"

#include "engine/core/Format.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "puzzle/core/Block.h"
#include "puzzle/core/BoardManager.h"
#include "puzzle/core/GameManager.h"
#include "puzzle/core/Tile.h"
#include "puzzle/core/TrayManager.h"
#include "puzzle/core/TraySlot.h"

#include <gtest/gtest.h>

#include <string>

namespace puzzle_testing {

// `gameManagerFields` and `uiFields` are extra JSON members for those components (each starting
// with a comma), `uiChildren` extra objects under "UI".
inline std::string PuzzleSceneJson(const std::string& gameManagerFields, const std::string& uiFields = "",
                                   const std::string& uiChildren = "") {
    return engine::Format(R"({{"objects": [
  {{"name": "Main Camera", "tag": "MainCamera", "transform": {{"position": [0, 0, -10]}},
   "components": [{{"type": "Camera", "orthographicSize": 9.6}}]}},
  {{"name": "GameManager", "components": [{{"type": "GameManager", "boardManager": "Board", "uiManager": "UI",
    "gameConfig": "Configs/GameConfig" {0}}}]}},
  {{"name": "UI", "components": [{{"type": "UIManager", "showDefaultOnAwake": false,
    "hideOthersWhenShowing": false {1}}}], "children": [{2}]}},
  {{"name": "Board", "transform": {{"position": [0, 2, 0]}},
   "components": [{{"type": "BoardManager", "trayManager": "Tray", "gameManager": "GameManager",
                   "boardBoundsCollider": "Board/Bounds", "tileRoot": "Board/BoardRoot/TileRoot",
                   "blockRoot": "Board/BoardRoot/BlockRoot"}}],
   "children": [{{"name": "BoardRoot", "children": [{{"name": "TileRoot"}}, {{"name": "BlockRoot"}}]}},
                {{"name": "Bounds", "layer": 2, "components": [{{"type": "BoxCollider2D", "size": [10, 10]}}]}}]}},
  {{"name": "Tray", "transform": {{"position": [0, -5.5, 0]}},
   "components": [{{"type": "TrayManager", "rows": 1, "cellSize": 0.85, "heightPerRow": 0.95,
                   "moreSlotYPadding": -0.7}}],
   "children": [{{"name": "SlotRoot"}},
                {{"name": "TrayBG", "components": [{{"type": "SpriteView", "sprite": "Images/Board/TrayBG",
                  "drawMode": "Sliced", "size": [10.6, 0.95]}}]}},
                {{"name": "MoreSlots", "components": [{{"type": "BoxCollider2D", "size": [2.4, 0.9]}}]}}]}}
]}})",
                          gameManagerFields, uiFields, uiChildren);
}

struct PuzzleScene : ::testing::Test {
    testing_support::TestApp app;
    Tessary::BoardManager* board = nullptr;
    Tessary::TrayManager* tray = nullptr;
    Tessary::GameManager* gm = nullptr;

    // Builds the scene in test mode on level file `levelIndex`, with 300 coins unless saved, and runs
    // its first frame (the game manager's start builds board and tray).
    void Load(int levelIndex, const std::string& gameManagerFields = "", const std::string& uiFields = "",
              const std::string& uiChildren = "") {
        LoadWith(
            engine::Format(R"(, "testMode": true, "testLevelIndex": {0}, "defaultCoin": 300)", levelIndex) +
                gameManagerFields,
            uiFields, uiChildren);
    }
    void LoadWith(const std::string& gameManagerFields, const std::string& uiFields = "",
                  const std::string& uiChildren = "") {
        engine::Resources::AddRoot(TESSARY_TESTS_DIR "/fixtures/puzzle/resources", true);
        app.LoadScene("Puzzle", PuzzleSceneJson(gameManagerFields, uiFields, uiChildren));
        board = engine::FindObjectOfType<Tessary::BoardManager>();
        tray = engine::FindObjectOfType<Tessary::TrayManager>();
        gm = Tessary::GameManager::Instance();
        app.Step();
    }

    engine::Vec3 TileWorld(int row, int column) {
        Tessary::Tile* tile = board->TileAt(row, column);
        EXPECT_NE(tile, nullptr) << row << "," << column;
        return tile ? tile->GetTransform()->Position() : engine::Vec3(0);
    }
    engine::Vec3 SlotWorld(int index) {
        return tray->Slots().at(static_cast<std::size_t>(index))->GetTransform()->Position();
    }

    // A press and its release, then one more frame.
    void TapAt(const engine::Vec3& world) {
        app.TapWorld(world);
        app.Step();
    }
    void TapTile(int row, int column) { TapAt(TileWorld(row, column)); }
    void TapBlock(int row, int column) {
        Tessary::Block* block = board->BlockAt(row, column);
        ASSERT_NE(block, nullptr) << row << "," << column;
        TapAt(block->GetTransform()->Position());
    }
    void TapSlot(int index) { TapAt(SlotWorld(index)); }
    // Long enough for any flight and the re-sort after it.
    void Settle() { app.StepSeconds(2.0); }

    std::vector<std::pair<int, int>> CellsOf(const std::vector<Tessary::Block*>& blocks) {
        std::vector<std::pair<int, int>> out;
        for (auto* b : blocks)
            out.emplace_back(b->Row(), b->Column());
        return out;
    }
};

} // namespace puzzle_testing
