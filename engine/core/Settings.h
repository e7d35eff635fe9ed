// engine::Settings — configuration values (service addresses, names, e-mail addresses) by dotted key.
//
// The values come from one JSON object, loaded from the file of `--settings FILE` or of the
// environment variable TESSARY_SETTINGS. A key is found nested ({"location": {"serviceA": "..."}})
// or written flat at any level ({"location.serviceA": "..."}); a literal key wins over a nested path.
// A getter never fails: a missing key gives the default, a value of the wrong type gives the default
// and a warning (once per key), and so does a key behind a section that is not an object
// ({"location": false}), with the warning naming the section.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace engine {

class Settings {
public:
    // ---- loading (replaces every value; on error returns false and keeps the old values) --------
    // `error` names the file and the problem, e.g. "Settings file /x/y.json is not valid JSON: ...".
    bool LoadFile(const std::filesystem::path& path, std::string& error);
    bool LoadText(std::string_view json, std::string& error, std::string_view sourceName = "<text>");

    // ---- values ---------------------------------------------------------------------------------
    std::string GetString(std::string_view dottedKey, std::string_view def) const;
    int GetInt(std::string_view dottedKey, int def) const;          // whole numbers in int range (5 or 5.0)
    double GetDouble(std::string_view dottedKey, double def) const; // any JSON number
    bool GetBool(std::string_view dottedKey, bool def) const;       // true/false only, not "true" or 1
    bool Has(std::string_view dottedKey) const;
    // The key is there but not true/false, or a section on its way is not an object (each warned once by
    // the getters): for switches whose default must not be taken without a word.
    bool IsMalformedBool(std::string_view dottedKey) const;
    void Set(std::string_view dottedKey, nlohmann::json value); // for tests and the host simulator

    // ---- the process-wide settings ------------------------------------------------------------
    static Settings& Current(); // the app loads its file into it at start
    static void ResetCurrent(); // back to empty (tests)
    // The settings file to load: `cliPath` when given and non-empty, else $TESSARY_SETTINGS when set and
    // non-empty, else "" (no file).
    static std::string ResolveFile(std::optional<std::string> cliPath);

private:
    const nlohmann::json* Find(std::string_view dottedKey) const;
    void WarnWrongType(std::string_view dottedKey, const nlohmann::json& value, const char* wanted) const;

    nlohmann::json _root = nlohmann::json::object();
    mutable std::set<std::string, std::less<>> _warnedKeys;
};

} // namespace engine
