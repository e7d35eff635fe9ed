// The runner's level flow: the countdown clock, the time-over alarm clock, the defeat heart, the win
// trophy, the level's loading backdrop, the exit portal's swirl and the mode chooser's two mode badges.
#pragma once

namespace artgen {

class OutputSet;

class FlowArt {
public:
    static void Generate(OutputSet& out);
};

} // namespace artgen
