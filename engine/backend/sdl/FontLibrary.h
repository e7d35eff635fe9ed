// engine::FontLibrary — the fonts the interface names, opened once each by resource path, and the
// FontMetrics provider that hands their real metrics to text layout.
//
// A font that is missing or cannot be opened is reported once, naming it and the fallback: its text
// lays out with the fixed approximation and is drawn as boxes. Nothing fails. With a cache folder each
// font keeps its metrics and glyphs there between runs (see TrueTypeFont::Open).
#pragma once

#include "engine/ui/FontMetrics.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class TrueTypeFont;

class FontLibrary : public std::enable_shared_from_this<FontLibrary> {
public:
    // The font at `resourcePath` ("Fonts/WenQuanYiMicroHei"; "" = the default font); null when it cannot
    // be had (reported the first time).
    std::shared_ptr<TrueTypeFont> Get(std::string_view resourcePath);
    void SetCacheFolder(const std::filesystem::path& folder) { _cacheFolder = folder; } // before Get
    // Metrics of that font, or null so the approximation stands in.
    std::shared_ptr<FontMetrics> Metrics(std::string_view resourcePath);
    // For FontMetrics::SetProvider; it holds the library weakly, so it goes quiet once the library is gone.
    FontMetrics::Provider Provider();
    // Writes every open font's cache file that lacks what was worked out since (closing does it too).
    void SaveCaches();

private:
    struct Entry {
        std::shared_ptr<TrueTypeFont> font;
        std::shared_ptr<FontMetrics> metrics;
    };
    Entry& Find(std::string_view resourcePath);
    std::map<std::string, Entry, std::less<>> _fonts;
    std::filesystem::path _cacheFolder;
};

} // namespace engine
