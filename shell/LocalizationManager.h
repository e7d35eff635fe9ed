// shell::LocalizationManager — the menus' two-language texts: Chinese and English by key, read from the
// text resource "My/lang".
//
// "My/lang" holds one entry a line, "key=中文=English"; the English part may be left out. Lines without
// "=" and keys seen before are skipped with a warning naming the line (empty lines quietly). The first
// GetInstance() picks the language: the stored "lang", or, when none is stored, "en" on the channel
// "overseas" and "zh" elsewhere (stored then).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

class LocalizationManager {
public:
    static constexpr const char* chinese = "zh";
    static constexpr const char* english = "en";
    static constexpr const char* Resource = "My/lang";

    static LocalizationManager& GetInstance(); // created on first use; forgotten when the world ends
    // Forgets the instance: the next GetInstance reads "My/lang" and "lang" again (a new app, tests).
    static void Reset();

    std::string language = chinese;
    std::map<std::string, std::string, std::less<>> dic1; // key -> Chinese text
    std::map<std::string, std::string, std::less<>> dic2; // key -> English text

    void setLang(const std::string& lan); // sets `language` and stores "lang"
    // The text for the current language ("zh" reads dic1, anything else dic2); nothing when absent.
    std::optional<std::string> GetValue(std::string_view key) const;

    // Fills the two maps from the text of "My/lang" (what the constructor does with the resource).
    void ReadTable(std::string_view text);

private:
    LocalizationManager();

    static std::unique_ptr<LocalizationManager> _instance;
};

} // namespace shell
