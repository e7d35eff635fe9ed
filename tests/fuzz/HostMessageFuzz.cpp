// libFuzzer target: messages from the Android host activity ("RewardSuccess", "buySuccess", "budan" and
// anything else) with their arguments, delivered to the scene's receiver and host bridge as the frame
// loop does. Each input line is "object<TAB>method<TAB>argument".
#include "support/FuzzApp.h"

#include "engine/core/World.h"
#include "engine/data/SceneCatalog.h"
#include "engine/data/SceneManager.h"
#include "engine/platform/Platform.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::FuzzApp();
    fuzz_support::FreshStore();
    static const bool loaded = [] {
        engine::SceneCatalog::Register("FuzzHost", R"({"objects": [
            {"name": "RewardNode", "components": [{"type": "RewardNode"}]},
            {"name": "Constant", "components": [{"type": "Constant"}]}]})");
        bool ok = engine::SceneManager::LoadSceneNow("FuzzHost");
        // The scene lives across inputs: it goes before the engine's statics that came with it.
        std::atexit([] { engine::World::Get().Clear(); });
        return ok;
    }();
    (void)loaded;
    std::istringstream in{std::string(fuzz_support::Text(data, size))};
    int sent = 0;
    for (std::string line; std::getline(in, line) && sent < 16; ++sent) {
        std::string parts[3];
        std::size_t start = 0;
        for (int p = 0; p < 3; ++p) {
            std::size_t tab = p < 2 ? line.find('\t', start) : std::string::npos;
            parts[p] = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        engine::Platform::SendHostMessage(parts[0], parts[1], parts[2]);
    }
    engine::Platform::DeliverHostMessages();
    fuzz_support::FuzzApp().Step();
    return 0;
}
