/*
 * Derives shuffle settings from the level number and tile count, and applies them to a solved
 * picture. Each move picks two or three untouched seeds of different colours, grows a patch around
 * each, cuts the patches to equal length and rotates their colours. The untouched flags link the
 * moves: a cell changed once is never used again. All random choices come from one Rng, so adding
 * or reordering a draw changes the level made from a given seed.
 */
#include "levelkit/Shuffler.h"

#include "levelkit/Level.h"
#include "levelkit/Rng.h"

#include <algorithm>
#include <cmath>

namespace levelkit {

namespace {

// Bounds the failed attempts: a target of 10 allows 80. A picture of a single colour never finds a
// second seed, so without this the loop would not end.
constexpr int AttemptsPerMove = 8;

struct ShuffleGrid {
    const std::vector<int>& tiles;
    int rows;
    int columns;
    std::vector<bool> untouched; // the block still stands on its own tile
};

// Grows a connected patch of untouched cells of the seed's colour, in random order, diagonals
// included (the game's groups are). The growth order is kept: any prefix of it is still connected.
std::vector<int> GrowPatch(const ShuffleGrid& grid, int seed, int size, Rng& rng) {
    const int color = grid.tiles[seed];
    std::vector<int> patch;
    std::vector<bool> queued(grid.tiles.size(), false);
    std::vector<int> frontier{seed};
    queued[seed] = true;
    while (!frontier.empty() && static_cast<int>(patch.size()) < size) {
        const int pick = rng.Below(static_cast<int>(frontier.size()));
        const int cell = frontier[pick];
        // The last entry fills the hole, so removal needs no shifting. The frontier's order is
        // free to change, because the next pick is random anyway.
        frontier[pick] = frontier.back();
        frontier.pop_back();
        patch.push_back(cell);
        const int row = cell / grid.columns;
        const int column = cell % grid.columns;
        for (int dr = -1; dr <= 1; ++dr) {
            for (int dc = -1; dc <= 1; ++dc) {
                const int r = row + dr;
                const int c = column + dc;
                if (r < 0 || r >= grid.rows || c < 0 || c >= grid.columns) {
                    continue;
                }
                const int next = r * grid.columns + c;
                // Marking a cell when it is queued, not when it is picked, keeps it from entering
                // the frontier twice through two neighbours.
                if (!queued[next] && grid.untouched[next] && grid.tiles[next] == color) {
                    queued[next] = true;
                    frontier.push_back(next);
                }
            }
        }
    }
    return patch;
}

// Draws evenly among the cells, not the colours, so a colour with more untouched cells comes up
// more often. Gaps start as not untouched and are never drawn. Returns -1 when no cell qualifies.
int PickSeed(const ShuffleGrid& grid, const std::vector<int>& avoidColors, Rng& rng) {
    std::vector<int> candidates;
    for (int cell = 0; cell < static_cast<int>(grid.tiles.size()); ++cell) {
        const int color = grid.tiles[cell];
        if (grid.untouched[cell] &&
            std::find(avoidColors.begin(), avoidColors.end(), color) == avoidColors.end()) {
            candidates.push_back(cell);
        }
    }
    return candidates.empty() ? -1 : candidates[rng.Below(static_cast<int>(candidates.size()))];
}

} // namespace

ShuffleSettings Shuffler::SettingsForLevel(int levelNumber, int tileCount, uint64_t seed) {
    // 0 up to level 2, 0.5 at level 101 and 1 from level 200 on.
    const double difficulty = std::clamp((levelNumber - 2) / 198.0, 0.0, 1.0);
    const double tiles = static_cast<double>(std::max(tileCount, 1));
    const double boardScale = std::sqrt(tiles) / 2.5;
    // Past a full 18 x 18 board, move a smaller share, or the effort would jump with the area.
    const double largeBoardDamping = std::min(1.0, std::sqrt(324.0 / tiles));
    // With 100 tiles the scale is 4: level 2 gives 4 and so patches of 2 to 6, level 200 gives 3
    // and so patches of 1 to 5.
    const int patch = std::clamp(static_cast<int>(std::lround(boardScale * (1.0 - 0.25 * difficulty))), 2, 9);
    ShuffleSettings settings;
    // From 0.35 at level 2 to 0.8 at level 200; a board of 1296 tiles gets half of that.
    settings.misplacedShare = (0.35 + 0.45 * difficulty) * largeBoardDamping;
    settings.minPatch = std::max(1, patch - 2);
    settings.maxPatch = std::min(12, patch + 2); // a patch fits the one tray row a level starts with
    settings.threeWayShare = 0.6 * difficulty;
    settings.seed = seed * 0x100000001B3ull + static_cast<uint64_t>(levelNumber);
    return settings;
}

std::vector<int> Shuffler::Shuffle(const std::vector<int>& tiles, int rows, int columns,
                                   const ShuffleSettings& settings) {
    Rng rng(settings.seed);
    std::vector<int> blocks = tiles;
    ShuffleGrid grid{tiles, rows, columns, std::vector<bool>(tiles.size(), false)};
    int tileCount = 0;
    for (size_t cell = 0; cell < tiles.size(); ++cell) {
        grid.untouched[cell] = tiles[cell] != 0;
        tileCount += tiles[cell] != 0 ? 1 : 0;
    }
    // A swap displaces at least two blocks, so a smaller target would mean nothing.
    const int target = std::max(2, static_cast<int>(std::lround(settings.misplacedShare * tileCount)));
    int misplaced = 0;
    int failures = 0;
    while (misplaced < target && failures < AttemptsPerMove * target) {
        const int ways = rng.Chance(settings.threeWayShare) ? 3 : 2;
        // Splits what is left of the target among the patches. The floor of 1 keeps the loop
        // moving, and the total can end at most two past the target.
        const int remaining = std::max(1, (target - misplaced) / ways);
        const int size = std::min(rng.Between(settings.minPatch, settings.maxPatch), remaining);

        std::vector<std::vector<int>> patches;
        std::vector<int> colors;
        for (int k = 0; k < ways; ++k) {
            const int seed = PickSeed(grid, colors, rng);
            if (seed < 0) {
                break;
            }
            patches.push_back(GrowPatch(grid, seed, size, rng));
            colors.push_back(tiles[seed]);
        }
        // A failed attempt leaves no trace, since the flags are cleared only in the rotation
        // below; the next attempt sees the same grid with new random numbers.
        if (static_cast<int>(patches.size()) < ways) {
            ++failures;
            continue;
        }
        // A patch stops early when its colour area runs out. Cutting all to the shortest keeps the
        // colour counts equal: patches of 4 and 2 swap 2 blocks each and add 4 to misplaced.
        size_t count = patches.front().size();
        for (const std::vector<int>& patch : patches) {
            count = std::min(count, patch.size());
        }
        // Patch k's blocks move onto patch k + 1; all colours differ, so none lands at home.
        for (int k = 0; k < ways; ++k) {
            const std::vector<int>& destination = patches[(k + 1) % ways];
            for (size_t i = 0; i < count; ++i) {
                // The colour comes from the list, not from blocks, so an earlier patch's writes
                // cannot spoil a later one.
                blocks[destination[i]] = colors[k];
                grid.untouched[destination[i]] = false;
            }
        }
        misplaced += static_cast<int>(count) * ways;
    }
    return blocks;
}

} // namespace levelkit
