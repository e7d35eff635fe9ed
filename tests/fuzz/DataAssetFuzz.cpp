// libFuzzer target: a data asset file (the puzzle's tuning, block configs, the runner's item records) is
// written under a resource root and loaded by resource path, as the game loads it.
#include "support/FuzzApp.h"

#include "engine/data/DataAsset.h"
#include "engine/data/Resources.h"

#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::FuzzApp();
    static const std::filesystem::path root = [] {
        auto dir = fuzz_support::ScratchDir() / "resources";
        std::filesystem::create_directories(dir / "Fuzz");
        engine::Resources::AddRoot(dir, true);
        return dir;
    }();
    {
        std::ofstream out(root / "Fuzz/Asset.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // Data assets are read afresh on every load; the pictures and templates they name stay cached.
    (void)engine::DataAsset::LoadAny("Fuzz/Asset");
    return 0;
}
