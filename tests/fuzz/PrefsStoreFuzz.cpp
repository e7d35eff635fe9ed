// libFuzzer target: whatever file sits in the store's place is opened as the game opens its store at start
// (a damaged file is moved aside, a healthy one read), every key is read with each getter, and a write
// and a save follow, as the first frames of a run do.
#include "support/FuzzApp.h"

#include "engine/data/PrefsStore.h"

#include <filesystem>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::FuzzApp(); // quiet logs
    static const std::filesystem::path dir = fuzz_support::ScratchDir() / "store";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec); // files moved aside and logs of the last input
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / "prefs.sqlite3";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::PrefsStore store(path);
    for (const std::string& key : store.Keys()) {
        (void)store.GetInt(key, -1);
        (void)store.GetFloat(key, -1.f);
        (void)store.GetString(key, "none");
        (void)store.Has(key);
    }
    // As the data dump writes it.
    (void)store.ToJson().dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    store.SetInt("level", 6);
    store.SetString("lang", "en");
    store.Delete("coins");
    store.Save();
    return 0;
}
