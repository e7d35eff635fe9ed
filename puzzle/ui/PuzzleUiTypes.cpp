/*
 * Enters the interface's component classes in the registry, each under a text name equal to its
 * class name. A component can then be asked for by that text instead of by its C++ type, as the
 * tutorial does when it looks for "GameView".
 */
#include "puzzle/ui/PuzzleUiTypes.h"

#include "engine/core/ComponentRegistry.h"
#include "puzzle/ui/AdsControl.h"
#include "puzzle/ui/AudioManager.h"
#include "puzzle/ui/BasePanel.h"
#include "puzzle/ui/BasePopup.h"
#include "puzzle/ui/BoosterButton.h"
#include "puzzle/ui/GameView.h"
#include "puzzle/ui/GameWinView.h"
#include "puzzle/ui/HandClickAnimation.h"
#include "puzzle/ui/LanguageButton.h"
#include "puzzle/ui/LanguageManager.h"
#include "puzzle/ui/LocalizedText.h"
#include "puzzle/ui/SettingView.h"
#include "puzzle/ui/ShopCoinsText.h"
#include "puzzle/ui/ShopView.h"
#include "puzzle/ui/TrayPriceText.h"
#include "puzzle/ui/TutorialView.h"
#include "puzzle/ui/UIHoleController.h"
#include "puzzle/ui/UIManager.h"
#include "puzzle/ui/UIWorldTargetFollower.h"

namespace Tessary {

// The string is the name that lookups use, so renaming a class here means changing each place that
// spells the old name. A new component needs both its header among the includes and a line in this
// list.
void RegisterUiTypes(engine::ComponentRegistry& types) {
    types.Add<AdsControl>("AdsControl");
    types.Add<AudioManager>("AudioManager");
    types.Add<BasePanel>("BasePanel");
    types.Add<BasePopup>("BasePopup");
    types.Add<BoosterButton>("BoosterButton");
    types.Add<GameView>("GameView");
    types.Add<GameWinView>("GameWinView");
    types.Add<HandClickAnimation>("HandClickAnimation");
    types.Add<LanguageButton>("LanguageButton");
    types.Add<LanguageManager>("LanguageManager");
    types.Add<LocalizedText>("LocalizedText");
    types.Add<SettingView>("SettingView");
    types.Add<ShopCoinsText>("ShopCoinsText");
    types.Add<ShopView>("ShopView");
    types.Add<TrayPriceText>("TrayPriceText");
    types.Add<TutorialView>("TutorialView");
    types.Add<UIHoleController>("UIHoleController");
    types.Add<UIManager>("UIManager");
    types.Add<UIWorldTargetFollower>("UIWorldTargetFollower");
}

} // namespace Tessary
