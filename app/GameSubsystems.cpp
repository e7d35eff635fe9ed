#include "app/GameSubsystems.h"

#include "app/demo/DemoTypes.h"
#include "engine/app/App.h"
#include "location/LocationTypes.h"
#include "puzzle/core/PuzzleCoreTypes.h"
#include "puzzle/ui/PuzzleUiTypes.h"
#include "runner/RegisterTypes.h"
#include "shell/HostSimulator.h"
#include "shell/ShellTypes.h"
#include "shell/StartupHook.h"

void AddGameSubsystems(engine::App& app) {
    app.AddTypes(shell::RegisterTypes);
    app.AddTypes(location::RegisterTypes);
    app.AddTypes(Tessary::RegisterCoreTypes);
    app.AddTypes(Tessary::RegisterUiTypes);
    app.AddTypes(runner::RegisterTypes);
    app.AddTypes(demo::RegisterTypes);
    // After the first scene: the desktop host simulator when wanted (it covers starts in a scene without
    // the bridge), then the redirect to the advisory scene.
    app.AddStartupHook([] { shell::HostSimulator::InstallIfWanted(); });
    app.AddStartupHook([] { shell::StartupHook::Run(); });
}
