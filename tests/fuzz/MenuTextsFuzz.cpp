// libFuzzer target: the menus' text table "My/lang" is read from its resource as the game reads it on the
// first lookup, and texts are looked up in both languages and in a language the table does not have.
#include "support/FuzzApp.h"

#include "engine/data/Resources.h"
#include "shell/LocalizationManager.h"

#include <filesystem>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::FuzzApp();
    fuzz_support::FreshStore();
    static const std::filesystem::path file = [] {
        auto dir = fuzz_support::ScratchDir() / "menu-root";
        std::filesystem::create_directories(dir / "My");
        engine::Resources::SetRoots({dir}); // the only root: each input reads its own table
        return dir / "My/lang.txt";
    }();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::Resources::ClearCache();
    const std::string_view text = fuzz_support::Text(data, size);
    const std::string own(text.substr(0, std::min(text.find('='), std::size_t{32}))); // the input's first key
    auto& texts = shell::LocalizationManager::GetInstance();
    for (const char* language :
         {shell::LocalizationManager::chinese, shell::LocalizationManager::english, "fr"}) {
        texts.setLang(language);
        for (const std::string& key : {std::string("start"), std::string("close"), own, std::string()})
            (void)texts.GetValue(key);
    }
    fuzz_support::EndInput(); // the end of the world forgets the table, so the next input reads afresh
    return 0;
}
