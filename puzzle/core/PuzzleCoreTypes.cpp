/*
 * Registers the core's ten component classes with the engine's type table, each under a string
 * equal to its class name.
 */
#include "puzzle/core/PuzzleCoreTypes.h"

#include "engine/core/ComponentRegistry.h"
#include "puzzle/core/Block.h"
#include "puzzle/core/BoardManager.h"
#include "puzzle/core/BoardZoomController.h"
#include "puzzle/core/CoinView.h"
#include "puzzle/core/GameManager.h"
#include "puzzle/core/LoadingScreen.h"
#include "puzzle/core/Tile.h"
#include "puzzle/core/TrayManager.h"
#include "puzzle/core/TraySlot.h"
#include "puzzle/core/WandTool.h"

namespace Tessary {

// The string is written apart from the C++ type, so renaming a class leaves its registered name as
// it was until the string is changed too.
void RegisterCoreTypes(engine::ComponentRegistry& types) {
    types.Add<Block>("Block");
    types.Add<BoardManager>("BoardManager");
    types.Add<BoardZoomController>("BoardZoomController");
    types.Add<CoinView>("CoinView");
    types.Add<GameManager>("GameManager");
    types.Add<LoadingScreen>("LoadingScreen");
    types.Add<Tile>("Tile");
    types.Add<TrayManager>("TrayManager");
    types.Add<TraySlot>("TraySlot");
    types.Add<WandTool>("WandTool");
}

} // namespace Tessary
