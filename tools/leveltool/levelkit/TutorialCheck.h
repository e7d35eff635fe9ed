// levelkit::TutorialCheck — proves that the first level can be played through its six-step tutorial.
//
// While the tutorial shows, only one kind of tap goes through per step, and that tap advances the
// step whether or not the board does anything with it: a green block, a tray slot, a pink block, an
// empty tile, a green block, an empty tile. So the level must be built for exactly that: every path
// of allowed taps must end with the level won. A path that stalls (no allowed tap left) locks the
// player in the tutorial; one that ends unsolved teaches the wrong thing.
#pragma once

#include "levelkit/Level.h"
#include "levelkit/Palette.h"

#include <string>
#include <vector>

namespace levelkit {

class TutorialCheck {
public:
    // Problems found; empty when every allowed tap sequence finishes the level on the sixth step.
    static std::vector<std::string> Check(const Level& level, int greenIndex = Palette::GreenIndex,
                                          int pinkIndex = Palette::PinkIndex);
};

} // namespace levelkit
