// Tessary::GameAudio — the puzzle's sound effects: each plays its GameConfig clip through the audio
// manager, and does nothing without a game manager, a config, the clip or an audio manager.
#pragma once

#include <memory>

namespace engine {
class AudioClip;
}

namespace Tessary {

class GameConfig;

class GameAudio {
public:
    static GameConfig* Config(); // the game manager singleton's config, or none

    static void PlayClickGem();      // a block tap selects
    static void PlayMoveGem();       // a block starts moving
    static void PlayGemStop();       // a block ends a move without collapsing
    static void PlayGemCollapse();   // a block becomes collapsed
    static void PlayFlyCoin();       // a coin starts flying
    static void PlayUiButtonClick(); // interface buttons
    static void PlayWinGame();       // the win view opens

private:
    using ClipField = std::shared_ptr<engine::AudioClip> GameConfig::*;
    static void Play(ClipField clip);
};

} // namespace Tessary
