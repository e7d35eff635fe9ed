// The game's sounds, synthesised: interface click, block move, stop and collapse, coin, win
// fanfare, and a gentle 16-second music loop. All 44.1 kHz mono 16-bit PCM.
#pragma once

namespace artgen {

class OutputSet;

class SoundArt {
public:
    static constexpr double MusicSeconds = 16.0; // 8 bars at 120 beats per minute

    static void Generate(OutputSet& out);
};

} // namespace artgen
