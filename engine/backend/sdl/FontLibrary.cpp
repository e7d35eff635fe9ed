/*
 * Opens fonts by resource path on first request and keeps the outcome, good or bad, in one map.
 * Get, Metrics and the provider all go through Find, so whichever asks first does the opening and
 * the others reuse its entry. The cache folder is read only at that moment; setting it later does
 * not reach fonts already looked up.
 */
#include "engine/backend/sdl/FontLibrary.h"

#include "engine/backend/sdl/TrueTypeFont.h"
#include "engine/backend/sdl/TrueTypeFontMetrics.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/ui/TextLabel.h"

namespace engine {

FontLibrary::Entry& FontLibrary::Find(std::string_view resourcePath) {
    // The empty path is replaced before the lookup, so it shares one entry with the default font's
    // own path.
    if (resourcePath.empty())
        resourcePath = TextLabel::DefaultFont;
    auto it = _fonts.find(resourcePath);
    if (it != _fonts.end())
        return it->second;
    Entry entry;
    const std::string name(resourcePath);
    if (auto file = Resources::FindFile(resourcePath, {".ttc", ".ttf", ".otf"})) {
        std::string error;
        std::filesystem::path cacheFile;
        if (!_cacheFolder.empty()) {
            // FNV-1a of the font's path names its cache file: stable from run to run.
            std::uint64_t h = 1469598103934665603ull;
            for (unsigned char c : file->string())
                h = (h ^ c) * 1099511628211ull;
            cacheFile = _cacheFolder / (std::to_string(h) + ".glyphs");
        }
        entry.font = TrueTypeFont::Open(*file, error, cacheFile);
        if (entry.font)
            entry.metrics = std::make_shared<TrueTypeFontMetrics>(entry.font);
        else
            Log::Warning("The font \"" + name + "\" (" + file->string() + ") cannot be opened: " + error +
                         ". Its text is drawn as boxes.");
    } else {
        Log::Warning("The font \"" + name +
                     "\" is missing (no .ttc, .ttf or .otf file under the resources). " +
                     "Its text is drawn as boxes.");
    }
    // A failed open is stored too, with both pointers null, which keeps the warning from repeating
    // on each lookup.
    return _fonts.emplace(name, std::move(entry)).first->second;
}

std::shared_ptr<TrueTypeFont> FontLibrary::Get(std::string_view resourcePath) {
    return Find(resourcePath).font;
}

std::shared_ptr<FontMetrics> FontLibrary::Metrics(std::string_view resourcePath) {
    return Find(resourcePath).metrics;
}

void FontLibrary::SaveCaches() {
    for (auto& [_, entry] : _fonts)
        if (entry.font)
            entry.font->SaveCache();
}

FontMetrics::Provider FontLibrary::Provider() {
    // Works only once a shared_ptr owns the library; before that the weak pointer is empty and the
    // provider answers null.
    std::weak_ptr<FontLibrary> library = weak_from_this();
    return [library](std::string_view fontPath) -> std::shared_ptr<FontMetrics> {
        if (auto alive = library.lock())
            return alive->Metrics(fontPath);
        return nullptr;
    };
}

} // namespace engine
