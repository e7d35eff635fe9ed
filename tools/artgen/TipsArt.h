// The runner's guidance pictures: the ground arrow of the trail to a level's goal and the pages of
// the picture tutorial (steering, jumping, items, the goal).
#pragma once

namespace artgen {

class OutputSet;

class TipsArt {
public:
    static void Generate(OutputSet& out);
};

} // namespace artgen
