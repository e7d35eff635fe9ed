// The runner's heads-up display: item slot and item icons (health flask, stamina bottle, wing,
// hourglass), the video marker, the joystick, the jump button and the health and stamina bars.
#pragma once

namespace artgen {

class OutputSet;

class RunnerArt {
public:
    static void Generate(OutputSet& out);
};

} // namespace artgen
