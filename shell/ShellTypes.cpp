/*
 * Fills the engine's type table with the shell's components, pairing each C++ type with the text
 * name it is registered under.
 */
#include "shell/ShellTypes.h"

#include "engine/core/ComponentRegistry.h"
#include "shell/ButtonMgr.h"
#include "shell/ClickRewardPanel.h"
#include "shell/Constant.h"
#include "shell/Demo.h"
#include "shell/FreshMan.h"
#include "shell/GoAwayAtEscapeKey.h"
#include "shell/Health.h"
#include "shell/LoadToStart.h"
#include "shell/Loading.h"
#include "shell/LocalizationImage.h"
#include "shell/LocalizationText.h"
#include "shell/OpenYszc.h"
#include "shell/OtherPP.h"
#include "shell/RewardNode.h"
#include "shell/SceneLink.h"
#include "shell/ScreenSettings.h"
#include "shell/Splash.h"
#include "shell/load.h"

namespace shell {

// A name must belong to one type across the whole table, the engine's own entries included: a
// second type under a taken name makes start-up fail. Scene files refer to components by these
// texts, so changing one breaks the scenes that use it. Case counts too: `load` and `Loading` are
// separate entries.
void RegisterTypes(engine::ComponentRegistry& types) {
    types.Add<OpenYszc>("OpenYszc");
    types.Add<ButtonMgr>("ButtonMgr");
    types.Add<LocalizationImage>("LocalizationImage");
    types.Add<LocalizationText>("LocalizationText");
    types.Add<Demo>("Demo");
    types.Add<OtherPP>("OtherPP");
    types.Add<ClickRewardPanel>("ClickRewardPanel");
    types.Add<Constant>("Constant");
    types.Add<FreshMan>("FreshMan");
    types.Add<GoAwayAtEscapeKey>("GoAwayAtEscapeKey");
    types.Add<Health>("Health");
    types.Add<LoadToStart>("LoadToStart");
    types.Add<Loading>("Loading");
    types.Add<RewardNode>("RewardNode");
    types.Add<SceneLink>("SceneLink");
    types.Add<ScreenSettings>("ScreenSettings");
    types.Add<Splash>("Splash");
    types.Add<load>("load");
}

} // namespace shell
