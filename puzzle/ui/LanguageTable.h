// Tessary::LanguageTable — the puzzle's interface texts in Chinese and English, by key.
//
// Every JSON file in the resource folder "Lang" is one table: {"key": {"zh": "开始", "en": "Start"}, ...}.
// Files are merged in path order; a key defined twice keeps its first text and logs a warning. A
// missing key gives "" (and one warning per key), so a label keeps what it showed.
#pragma once

#include <string>
#include <string_view>

namespace Tessary {

class LanguageTable {
public:
    static constexpr const char* Folder = "Lang";

    static bool Has(std::string_view key);
    static std::string Chinese(std::string_view key);
    static std::string English(std::string_view key);
    // The text of the current language; an empty one falls back to the other language's. Tables are
    // read again whenever the resource roots change.
    static std::string Text(std::string_view key);
};

} // namespace Tessary
