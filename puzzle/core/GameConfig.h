// Tessary::GameConfig — the puzzle's tuning: move timings and eases, booster uses and unlock levels,
// and the sound clips GameAudio plays. One asset, referenced by the game manager.
#pragma once

#include "engine/data/DataAsset.h"
#include "puzzle/core/SimpleEase.h"

#include <memory>

namespace engine {
class AudioClip;
}

namespace Tessary {

class GameConfig : public engine::DataAssetOf<GameConfig> {
public:
    // ---- board and tray motion (seconds) ---------------------------------------------------------------
    float moveToTileDuration = 0.25f;
    float moveToTileStaggerDelay = 0.1f; // extra delay per block of a multi-block move
    SimpleEase moveToTileEase = SimpleEase::OutQuad;
    float moveToTrayDuration = 0.25f;
    float trayStaggerDelay = 0.1f;
    float traySortDuration = 0.2f;
    SimpleEase trayMoveEase = SimpleEase::OutQuad; // tray moves and sorting

    // ---- boosters and guides -----------------------------------------------------------------------------
    int magicInitialUses = 3;
    int brushInitialUses = 3;
    int magnetInitialUses = 3;
    int magicUnlockLevel = 3;
    int brushUnlockLevel = 3;
    int magnetUnlockLevel = 3;
    int zoomGuideLevel = 0;
    int magicGuideLevel = 0;
    int brushGuideLevel = 0;
    int magnetGuideLevel = 0;

    // ---- sounds (none: silent) -------------------------------------------------------------------------
    std::shared_ptr<engine::AudioClip> clickGem;      // a block tap selects
    std::shared_ptr<engine::AudioClip> moveGem;       // a block starts moving
    std::shared_ptr<engine::AudioClip> gemStop;       // a block ends a move without collapsing
    std::shared_ptr<engine::AudioClip> gemCollapse;   // a block becomes collapsed
    std::shared_ptr<engine::AudioClip> flyCoin;       // a coin starts flying
    std::shared_ptr<engine::AudioClip> uiButtonClick; // interface buttons
    std::shared_ptr<engine::AudioClip> winGame;       // the win view opens

    void Fields(engine::FieldTable& t) override;
};

} // namespace Tessary
