/*
 * Binds the tuning values and sound clips of GameConfig to text keys in the engine's field table
 * and registers the class as a data asset.
 */
#include "puzzle/core/GameConfig.h"

#include "engine/audio/AudioClip.h"

namespace Tessary {

// Key and member are tied only by their line here: renaming a member leaves its key alone, while
// editing the string changes the name its value is listed under. A new member stays out of the
// table until it gets a line.
void GameConfig::Fields(engine::FieldTable& t) {
    t.Add("moveToTileDuration", moveToTileDuration);
    t.Add("moveToTileStaggerDelay", moveToTileStaggerDelay);
    t.Add("moveToTileEase", moveToTileEase);
    t.Add("moveToTrayDuration", moveToTrayDuration);
    t.Add("trayStaggerDelay", trayStaggerDelay);
    t.Add("traySortDuration", traySortDuration);
    t.Add("trayMoveEase", trayMoveEase);
    t.Add("magicInitialUses", magicInitialUses);
    t.Add("brushInitialUses", brushInitialUses);
    t.Add("magnetInitialUses", magnetInitialUses);
    t.Add("magicUnlockLevel", magicUnlockLevel);
    t.Add("brushUnlockLevel", brushUnlockLevel);
    t.Add("magnetUnlockLevel", magnetUnlockLevel);
    t.Add("zoomGuideLevel", zoomGuideLevel);
    t.Add("magicGuideLevel", magicGuideLevel);
    t.Add("brushGuideLevel", brushGuideLevel);
    t.Add("magnetGuideLevel", magnetGuideLevel);
    t.Add("clickGem", clickGem);
    t.Add("moveGem", moveGem);
    t.Add("gemStop", gemStop);
    t.Add("gemCollapse", gemCollapse);
    t.Add("flyCoin", flyCoin);
    t.Add("uiButtonClick", uiButtonClick);
    t.Add("winGame", winGame);
}

ENGINE_DATA_ASSET(GameConfig)

} // namespace Tessary
