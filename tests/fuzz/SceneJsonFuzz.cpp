// libFuzzer target: a scene file goes through the real loader and its first frame in the headless app.
// Whatever the text, the game logs and goes on: no crash, no hang, no sanitizer report.
#include "support/FuzzApp.h"

#include "engine/data/SceneCatalog.h"
#include "engine/data/SceneManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::FuzzApp();
    fuzz_support::FreshStore();
    engine::SceneCatalog::Register("Fuzz", fuzz_support::Text(data, size));
    engine::SceneManager::LoadSceneNow("Fuzz");
    fuzz_support::FuzzApp().Step();
    fuzz_support::EndInput();
    return 0;
}
