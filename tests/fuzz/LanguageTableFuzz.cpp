// libFuzzer target: a language table file in the resource folder "Lang" is read, and texts are looked up
// in both languages. Its root is the only one, so each input re-reads one file (the shipped tables are
// among the seeds).
#include "support/FuzzApp.h"

#include "engine/data/Resources.h"
#include "puzzle/ui/LanguageTable.h"

#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::FuzzApp();
    fuzz_support::FreshStore();
    static const std::filesystem::path root = [] {
        auto dir = fuzz_support::ScratchDir() / "lang-root";
        std::filesystem::create_directories(dir / Tessary::LanguageTable::Folder);
        engine::Resources::SetRoots({dir});
        return dir;
    }();
    {
        std::ofstream out(root / Tessary::LanguageTable::Folder / "Fuzz.json",
                          std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::Resources::ClearCache();
    // Keys of the shipped tables, and a key the input may define (its first bytes).
    std::string own(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 8));
    for (const std::string& key : {std::string("start"), std::string("setting"), own}) {
        (void)Tessary::LanguageTable::Has(key);
        (void)Tessary::LanguageTable::Chinese(key);
        (void)Tessary::LanguageTable::English(key);
    }
    return 0;
}
