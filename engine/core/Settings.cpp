#include "engine/core/Settings.h"

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/RegularFile.h"

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

namespace engine {

namespace {

using Json = nlohmann::json;

// A settings file is a handful of lines; the cap only stops a wrong path (a device, a huge log) from
// being read whole.
constexpr std::size_t MaxFileBytes = 4u << 20;

// Finds `key` in `node`: the literal key first, then every way of splitting it at a dot into a nested
// object and the rest, so flat and nested spellings can be mixed at any depth.
template <class J> J* FindIn(J& node, std::string_view key) {
    if (!node.is_object())
        return nullptr;
    if (auto it = node.find(key); it != node.end())
        return &*it;
    for (std::size_t dot = key.find('.'); dot != std::string_view::npos; dot = key.find('.', dot + 1)) {
        auto child = node.find(key.substr(0, dot));
        if (child == node.end())
            continue;
        if (J* found = FindIn(*child, key.substr(dot + 1)))
            return found;
    }
    return nullptr;
}

// When `key` is not found: the section on its way that is there but not an object ("location" of
// {"location": false} for "location.enabled"), with its dotted name, so the reader hears why.
const Json* Blocker(const Json& node, std::string_view key, std::string& section) {
    if (!node.is_object())
        return nullptr;
    for (std::size_t dot = key.find('.'); dot != std::string_view::npos; dot = key.find('.', dot + 1)) {
        auto child = node.find(key.substr(0, dot));
        if (child == node.end())
            continue;
        if (!child->is_object()) {
            section = std::string(key.substr(0, dot));
            return &*child;
        }
        std::string inner;
        if (const Json* found = Blocker(*child, key.substr(dot + 1), inner)) {
            section = std::string(key.substr(0, dot)) + "." + inner;
            return found;
        }
    }
    return nullptr;
}

const char* Described(const Json& value) {
    switch (value.type()) {
    case Json::value_t::object:
        return "an object";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::string:
        return "a string";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::null:
        return "null";
    default:
        return "a number";
    }
}

// nlohmann's messages start with "[json.exception.parse_error.101] ", which means nothing to a reader,
// and quote the text around the fault ("last read: '...'"), which may be a key or a password. Line and
// column say where to look without repeating the file.
std::string ParseProblem(const char* what) {
    std::string text(what);
    if (!text.empty() && text.front() == '[') {
        if (std::size_t end = text.find("] "); end != std::string::npos)
            text.erase(0, end + 2);
    }
    if (std::size_t quote = text.find("; last read: "); quote != std::string::npos)
        text.erase(quote, text.find("; expected", quote) - quote);
    return text;
}

std::optional<int> AsInt(const Json& value) {
    if (value.is_number_unsigned()) {
        auto v = value.get<std::uint64_t>();
        if (v <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            return static_cast<int>(v);
        return std::nullopt;
    }
    if (value.is_number_integer()) {
        auto v = value.get<std::int64_t>();
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return static_cast<int>(v);
        return std::nullopt;
    }
    if (value.is_number_float()) {
        double v = value.get<double>();
        if (std::isfinite(v) && std::trunc(v) == v && v >= std::numeric_limits<int>::min() &&
            v <= std::numeric_limits<int>::max())
            return static_cast<int>(v);
    }
    return std::nullopt;
}

} // namespace

bool Settings::LoadFile(const std::filesystem::path& path, std::string& error) {
    const std::string name = "file " + path.string();
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = fmt::format("Settings {} could not be read: it is a directory", name);
        return false;
    }
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (std::filesystem::exists(status) && status.type() != std::filesystem::file_type::regular) {
        error = fmt::format("Settings {} could not be read: it is not a regular file", name);
        return false;
    }
    // Up to one byte past the limit, and only from a regular file: a pipe in its place is not waited for.
    std::optional<std::string> text = ReadRegularFile(path, MaxFileBytes);
    if (!text) {
        error = fmt::format("Settings {} could not be opened: {}", name, std::strerror(errno));
        return false;
    }
    if (text->size() > MaxFileBytes) {
        error = fmt::format("Settings {} is larger than {} bytes", name, MaxFileBytes);
        return false;
    }
    return LoadText(*text, error, name);
}

bool Settings::LoadText(std::string_view json, std::string& error, std::string_view sourceName) {
    Json parsed;
    try {
        parsed = ParseJson(json);
    } catch (const Json::exception& e) { // a syntax error, or a number too large for a double
        error = fmt::format("Settings {} is not valid JSON: {}", sourceName, ParseProblem(e.what()));
        return false;
    }
    if (!parsed.is_object()) {
        error = fmt::format("Settings {} must hold a JSON object at the top level, not {}", sourceName,
                            Described(parsed));
        return false;
    }
    _root = std::move(parsed);
    _warnedKeys.clear();
    return true;
}

const Json* Settings::Find(std::string_view dottedKey) const {
    const Json* found = FindIn(_root, dottedKey);
    if (!found) {
        std::string section;
        if (const Json* blocker = Blocker(_root, dottedKey, section))
            WarnWrongType(section, *blocker, "an object");
    }
    return found;
}

bool Settings::IsMalformedBool(std::string_view dottedKey) const {
    if (const Json* value = FindIn(_root, dottedKey))
        return !value->is_boolean();
    std::string section;
    return Blocker(_root, dottedKey, section) != nullptr;
}

bool Settings::Has(std::string_view dottedKey) const {
    return Find(dottedKey) != nullptr;
}

void Settings::WarnWrongType(std::string_view dottedKey, const Json& value, const char* wanted) const {
    if (!_warnedKeys.emplace(dottedKey).second)
        return;
    // The value itself stays out of the log: some settings are keys or addresses with credentials.
    Log::Warning(fmt::format("Settings: \"{}\" should be {} but is {}; using the default.", dottedKey, wanted,
                             Described(value)));
}

std::string Settings::GetString(std::string_view dottedKey, std::string_view def) const {
    const Json* value = Find(dottedKey);
    if (!value)
        return std::string(def);
    if (!value->is_string()) {
        WarnWrongType(dottedKey, *value, "a string");
        return std::string(def);
    }
    return value->get<std::string>();
}

int Settings::GetInt(std::string_view dottedKey, int def) const {
    const Json* value = Find(dottedKey);
    if (!value)
        return def;
    std::optional<int> v = AsInt(*value);
    if (!v) {
        WarnWrongType(dottedKey, *value, value->is_number() ? "a whole number in int range" : "a number");
        return def;
    }
    return *v;
}

double Settings::GetDouble(std::string_view dottedKey, double def) const {
    const Json* value = Find(dottedKey);
    if (!value)
        return def;
    if (!value->is_number()) {
        WarnWrongType(dottedKey, *value, "a number");
        return def;
    }
    return value->get<double>();
}

bool Settings::GetBool(std::string_view dottedKey, bool def) const {
    const Json* value = Find(dottedKey);
    if (!value)
        return def;
    if (!value->is_boolean()) {
        WarnWrongType(dottedKey, *value, "true or false");
        return def;
    }
    return value->get<bool>();
}

void Settings::Set(std::string_view dottedKey, Json value) {
    _warnedKeys.erase(std::string(dottedKey));
    // Replace what a getter would find, so a flat key stays flat and the new value is the one read.
    if (Json* existing = FindIn(_root, dottedKey)) {
        *existing = std::move(value);
        return;
    }
    Json* node = &_root;
    std::string_view rest = dottedKey;
    for (std::size_t dot = rest.find('.'); dot != std::string_view::npos; dot = rest.find('.')) {
        Json& child = (*node)[std::string(rest.substr(0, dot))];
        if (!child.is_object())
            child = Json::object(); // a scalar in the way gives place to the new branch
        node = &child;
        rest.remove_prefix(dot + 1);
    }
    (*node)[std::string(rest)] = std::move(value);
}

Settings& Settings::Current() {
    static Settings current;
    return current;
}

void Settings::ResetCurrent() {
    Current() = Settings();
}

std::string Settings::ResolveFile(std::optional<std::string> cliPath) {
    if (cliPath && !cliPath->empty())
        return *cliPath;
    const char* env = std::getenv("TESSARY_SETTINGS");
    if (env && *env)
        return env;
    return "";
}

} // namespace engine
