// Full-screen and start-up pictures: the splash with the game's name, the advisory background, the
// puzzle's backdrop, the runner's hint box and the age-rating badges.
#pragma once

namespace artgen {

class OutputSet;

class ScreenArt {
public:
    static constexpr int ScreenWidth = 1080; // portrait reference resolution
    static constexpr int ScreenHeight = 1920;

    static void Generate(OutputSet& out);
};

} // namespace artgen
