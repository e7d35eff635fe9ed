// levelkit::Shuffler — makes a starting position from a solved picture.
//
// It swaps patches of blocks: a connected patch of one colour trades places with an equally large
// patch of another colour (or three patches rotate). Every moved patch therefore lands as one group
// that a single tap selects, the block count of every colour stays equal to its tile count (so the
// level can be finished), and no moved block lands on a tile of its own colour.
#pragma once

#include <cstdint>
#include <vector>

namespace levelkit {

struct ShuffleSettings {
    double misplacedShare = 0.5; // share of the tiles whose block starts somewhere else
    int minPatch = 1;            // size range of the patches, in blocks
    int maxPatch = 4;
    double threeWayShare = 0.0; // share of moves that rotate three patches instead of swapping two
    uint64_t seed = 1;
};

class Shuffler {
public:
    // Difficulty grows gently with the level number up to level 200: more of the board moved, in
    // smaller patches, more often in three-way rotations. Patches grow with the board, and boards past 18 x
    // 18 move a smaller share, so big levels stay tappable.
    static ShuffleSettings SettingsForLevel(int levelNumber, int tileCount, uint64_t seed);

    // tiles: rows * columns colour indices (0 = gap). Returns the blocks; gaps stay without blocks.
    static std::vector<int> Shuffle(const std::vector<int>& tiles, int rows, int columns,
                                    const ShuffleSettings& settings);
};

} // namespace levelkit
