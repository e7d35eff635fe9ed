// tessary — the game. Starts at scene position 0 (the start-up flow) unless told otherwise.
#include "app/GameSubsystems.h"
#include "engine/app/App.h"
#include "engine/app/CommandLine.h"
#include "engine/app/DesktopPlugin.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Help (exit 0) and bad arguments (exit 2) end the run before an app exists. The desktop plugin's
// path is set before the app is constructed, and the subsystems are added before Init. A failed
// Init or Start prints its error and exits 1; otherwise Run's result is the exit code.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    engine::CommandLine cl = engine::ParseCommandLine(args);
    if (cl.help) {
        std::fputs(engine::CommandLineHelp().c_str(), stdout);
        return 0;
    }
    if (!cl.error.empty()) {
        std::fprintf(stderr, "tessary: %s\n", cl.error.c_str());
        return 2;
    }
    engine::UseDesktopPlugin(engine::BesideExecutable("tessary-desktop.so"));
    engine::App app(cl.options);
    AddGameSubsystems(app);
    std::string error;
    if (!app.Init(error)) {
        std::fprintf(stderr, "tessary: %s\n", error.c_str());
        return 1;
    }
    if (!app.Start(error)) {
        std::fprintf(stderr, "tessary: %s\n", error.c_str());
        return 1;
    }
    return app.Run();
}
