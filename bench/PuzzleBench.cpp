// Tile-sort puzzle: the group search, the level parser and a frame of the puzzle scene in flight.
#include "support/TestApp.h"

#include "engine/core/World.h"
#include "engine/data/Prefs.h"
#include "engine/data/Resources.h"
#include "engine/render/RenderFrame.h"
#include "puzzle/core/Block.h"
#include "puzzle/core/BoardManager.h"
#include "puzzle/core/GameManager.h"
#include "puzzle/core/LevelData.h"
#include "puzzle/core/Tile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace Tessary;

namespace {

// "n x n" of `complete`, then the separator, then the Shuffle rows from `shuffleRow(row)`.
template <class ShuffleRow> std::string LevelText(int n, int complete, ShuffleRow shuffleRow) {
    std::string text;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c)
            text += std::to_string(complete) + (c + 1 < n ? " " : "\n");
    }
    text += "---\n";
    for (int r = 0; r < n; ++r) {
        int v = shuffleRow(r);
        for (int c = 0; c < n; ++c)
            text += std::to_string(v) + (c + 1 < n ? " " : "\n");
    }
    return text;
}

// A resource folder of its own for generated level files, removed when done.
struct LevelFolder {
    std::filesystem::path root;
    LevelFolder() {
        root =
            std::filesystem::temp_directory_path() / ("tessary-puzzle-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "Levels");
    }
    ~LevelFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    void Write(int index, const std::string& text) {
        std::ofstream(root / "Levels" / ("Level" + std::to_string(index) + "_Complete.txt")) << text;
    }
};

// The shipped puzzle scene on level file `file` (the level number is file - 98).
BoardManager* LoadGameScene(testing_support::TestApp& app, LevelFolder& folder, int file) {
    engine::Resources::AddRoot(folder.root, true);
    engine::Prefs::SetInt("game_level", file - 98);
    app.LoadShippedScene("GameScene");
    app.Step();
    return GameManager::Instance() ? GameManager::Instance()->GetBoardManager() : nullptr;
}

} // namespace

// The group search on a 100 x 100 board of one colour: every block joins (goal: under 0.5 ms).
static void BM_GroupSearch100x100OneColour(benchmark::State& state) {
    testing_support::TestApp app;
    LevelFolder folder;
    folder.Write(9100, LevelText(100, 2, [](int) { return 1; }));
    BoardManager* board = LoadGameScene(app, folder, 9100);
    if (!board || !board->BlockAt(50, 50)) {
        state.SkipWithError("the board was not built");
        return;
    }
    Block* start = board->BlockAt(50, 50);
    std::size_t found = 0;
    for (auto _ : state) {
        found = board->GetConnectedBlocksOfSameColor(start).size();
        benchmark::DoNotOptimize(found);
    }
    if (found != 10000)
        state.SkipWithError("the group is not the whole board");
}
BENCHMARK(BM_GroupSearch100x100OneColour)->Unit(benchmark::kMicrosecond);

// Parsing a 100 x 100 level file, both parts (goal: under 1 ms).
static void BM_ParseLevel100x100(benchmark::State& state) {
    std::string text = LevelText(100, 7, [](int r) { return r % 21 + 1; });
    for (auto _ : state) {
        auto level = LevelData::Parse(text, "bench");
        benchmark::DoNotOptimize(level);
    }
}
BENCHMARK(BM_ParseLevel100x100)->Unit(benchmark::kMicrosecond);

// One headless frame of "GameScene" with a 30 x 30 board while 200 blocks fly (goal: under 1 ms).
// Argument 1 flies the blocks; 0 is the same board at rest, so the difference is the flights' cost.
static void BM_GameSceneFrame30x30With200Flying(benchmark::State& state) {
    testing_support::TestApp app;
    LevelFolder folder;
    // The top 7 rows start empty; the bottom 7 rows' blocks fly up to them for as long as the run lasts.
    folder.Write(9200, LevelText(30, 1, [](int r) { return r < 7 ? 0 : 1; }));
    BoardManager* board = LoadGameScene(app, folder, 9200);
    if (!board || !board->TileAt(0, 0)) {
        state.SkipWithError("the board was not built");
        return;
    }
    std::vector<Block*> blocks;
    std::vector<Tile*> tiles;
    for (int r = 23; r < 30 && blocks.size() < 200; ++r)
        for (int c = 0; c < 30 && blocks.size() < 200; ++c) {
            blocks.push_back(board->BlockAt(r, c));
            tiles.push_back(board->TileAt(r - 23, c));
        }
    board->moveToTileDuration = 1e6f;
    board->moveToTileStaggerDelay = 0.f;
    if (state.range(0))
        board->PlaceBlocksToTiles(blocks, tiles, 200);
    app.Step(3);
    for (auto _ : state)
        app.Step();
    if (state.range(0) && !board->IsMoveToTilesInProgress())
        state.SkipWithError("the blocks landed during the run");
}
BENCHMARK(BM_GameSceneFrame30x30With200Flying)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The main thread's own work for one drawn frame of the biggest shipped board at rest (level 293, 30 x 30:
// 900 tiles, 900 blocks): a headless frame of "GameScene", then what a drawer is handed to draw it
// (RenderFrame::Build: cameras, the sorted sprites and the interface's batches). A window's frame adds the
// vertex filling and the GL calls to this.
static void BM_GameSceneStillBoardFrame30x30(benchmark::State& state) {
    testing_support::TestApp app;
    LevelFolder folder;
    BoardManager* board = LoadGameScene(app, folder, 293 + 98);
    if (!board || !board->TileAt(29, 29)) {
        state.SkipWithError("the board was not built");
        return;
    }
    engine::RenderFrame frame;
    app.Step(3);
    for (auto _ : state) {
        app.Step();
        frame.Build();
    }
    state.counters["items2D"] = static_cast<double>(frame.items2D.size());
}
BENCHMARK(BM_GameSceneStillBoardFrame30x30)->Unit(benchmark::kMicrosecond);

// Building a 30 x 30 board (tiles and blocks) for a new level; no goal, kept to watch the level start.
static void BM_GenerateBoard30x30(benchmark::State& state) {
    testing_support::TestApp app;
    LevelFolder folder;
    folder.Write(9300, LevelText(30, 2, [](int r) { return r % 2 + 1; }));
    BoardManager* board = LoadGameScene(app, folder, 9300);
    if (!board) {
        state.SkipWithError("the board was not built");
        return;
    }
    for (auto _ : state) {
        board->CleanBoardForNewLevel();
        board->InitForCurrentLevel();
        state.PauseTiming();
        app.Step(); // the old board's objects go at the end of the frame
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GenerateBoard30x30)->Unit(benchmark::kMillisecond)->Iterations(5);
