// libFuzzer target: an object template is parsed, instantiated at run time (as the board and the tray do)
// and copied again from the live object, then torn down.
#include "support/FuzzApp.h"

#include "engine/data/Template.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::FuzzApp();
    fuzz_support::FreshStore();
    auto blueprint = engine::Template::FromText(fuzz_support::Text(data, size), "fuzz template");
    if (blueprint) {
        if (engine::SceneObject* object = engine::Instantiate(blueprint))
            engine::Instantiate(object); // the clone path describes the live tree and builds it again
    }
    fuzz_support::FuzzApp().Step();
    fuzz_support::EndInput();
    return 0;
}
