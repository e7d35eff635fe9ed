/*
 * Supports the tables that a type's Fields call runs against, whether they read JSON or replay
 * values captured in memory. A capturing table stores values in a FieldValues and an applying one
 * looks them up again by name and type. The codecs below turn JSON into colours and object
 * references, reporting problems through the table, which adds the current field's name and
 * forwards them to its context. A separate locked map remembers which path each resource address
 * came from.
 */
#include "engine/data/FieldTable.h"

#include "engine/core/SceneObject.h"

#include <limits>
#include <mutex>
#include <unordered_map>

namespace engine {

std::string JsonTypeName(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::string:
        return "a text";
    case Json::value_t::array:
        return "a list";
    case Json::value_t::object:
        return "an object";
    case Json::value_t::number_float:
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "a number";
    default:
        return "an unsupported value";
    }
}

// Tables without JSON, such as capturing and applying ones, give an empty list. With keys "speed",
// "sped" and "comment", where "speed" was claimed and "comment" is ignored, only "sped" comes
// back.
std::vector<std::string> FieldTable::UnclaimedKeys(const std::set<std::string>& ignore) const {
    std::vector<std::string> out;
    if (!_json || !_json->is_object())
        return out;
    for (auto& [key, _] : _json->items())
        if (!_claimed.count(key) && !ignore.count(key))
            out.push_back(key);
    return out;
}

// Hands back the original object itself, or null when the id resolves to something other than a
// SceneObject.
SceneObject* FieldContext::CopyOf(ObjectId original) {
    return dynamic_cast<SceneObject*>(Object::Resolve(original));
}

// The table keeps only a pointer to `out`, which must outlive it.
FieldTable FieldTable::Capturing(FieldValues& out, FieldContext* context) {
    FieldTable table(Mode::Write, nullptr, context);
    table._capture = &out;
    return table;
}

FieldTable FieldTable::Applying(const FieldValues& values, FieldContext* context) {
    FieldTable table(Mode::Read, nullptr, context);
    table._apply = &values;
    return table;
}

// Fields are normally asked for in the order they were captured, so the entry at the cursor is
// tried first and a full pass costs one comparison per field. Null means no entry has both this
// name and this type; the cursor then stays put.
const FieldTable::CapturedValue* FieldTable::FindApplied(std::string_view name, const void* type) {
    const auto& entries = _apply->_entries;
    if (_applyNext < entries.size() && entries[_applyNext].type == type && entries[_applyNext].name == name)
        return entries[_applyNext++].value.get();
    // A type whose fields depend on its state may declare them in another order.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].type == type && entries[i].name == name) {
            // Continuing after the match makes later lookups fast again: with a, b, c captured,
            // asking for b first scans and sets the cursor to 2, so c then hits directly.
            _applyNext = i + 1;
            return entries[i].value.get();
        }
    return nullptr;
}

// Without a context the message is dropped.
void FieldTable::Error(const std::string& message) {
    if (_context)
        _context->Error("field \"" + _current + "\" " + message);
}

void FieldTable::Warning(const std::string& message) {
    if (_context)
        _context->Warning("field \"" + _current + "\" " + message);
}

namespace {
// A JSON number that fits a float; 1e300 does not, and converting it would be undefined.
bool FloatOf(const Json& j, float& out) {
    if (!j.is_number())
        return false;
    double d = j.get<double>();
    // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
    if (!(d >= -std::numeric_limits<float>::max() && d <= std::numeric_limits<float>::max()))
        return false;
    out = static_cast<float>(d);
    return true;
}
} // namespace

// Elements are written as they are read, so after a false return the first few of `out` may
// already have changed.
bool ReadFloats(const Json& j, float* out, int count, FieldTable& t) {
    if (!j.is_array() || static_cast<int>(j.size()) != count) {
        t.Error("expects a list of " + std::to_string(count) + " numbers, found " + JsonTypeName(j));
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (!FloatOf(j[static_cast<std::size_t>(i)], out[i])) {
            t.Error("expects numbers in its list");
            return false;
        }
    }
    return true;
}

bool FieldCodec<Color>::Read(const Json& j, Color& v, FieldTable& t) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#')
            s.erase(0, 1);
        // Checking length and digits first means stoul below cannot throw, and `v` stays unchanged
        // on bad input.
        if ((s.size() != 6 && s.size() != 8) ||
            s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            t.Error("expects a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + j.get<std::string>() + "\"");
            return false;
        }
        // Six digits mean opaque: "#FF8000" becomes "FF8000FF", read as 0xFF8000FF.
        if (s.size() == 6)
            s += "FF";
        v = Color::FromHex(static_cast<std::uint32_t>(std::stoul(s, nullptr, 16)));
        return true;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Alpha starts at 1 for three-number lists, so [1, 0.5, 0] gives {1, 0.5, 0, 1}. Filling a
        // local array keeps `v` intact if a later element fails.
        float c[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!FloatOf(j[i], c[i])) {
                t.Error("expects numbers in its colour");
                return false;
            }
        }
        v = {c[0], c[1], c[2], c[3]};
        return true;
    }
    t.Error("expects a colour [r, g, b, a] or \"#RRGGBBAA\", found " + JsonTypeName(j));
    return false;
}

// Takes a plain path or an object with "ref" and an optional "component". `componentType` may be
// null and is left as it was when no component is named.
SceneObject* ReadObjectRef(const Json& j, FieldTable& t, std::string* componentType) {
    std::string path;
    if (j.is_string()) {
        path = j.get<std::string>();
    } else if (j.is_object() && j.contains("ref") && j["ref"].is_string()) {
        path = j["ref"].get<std::string>();
        if (componentType && j.contains("component") && j["component"].is_string())
            *componentType = j["component"].get<std::string>();
    } else {
        t.Error("expects a reference (an object path), found " + JsonTypeName(j));
        return nullptr;
    }
    if (!t.Context()) {
        t.Error("cannot resolve references here");
        return nullptr;
    }
    SceneObject* o = t.Context()->ResolveObject(path);
    if (!o)
        t.Error("names \"" + path + "\", which is not an object of this scene");
    return o;
}

Json WriteObjectRef(const SceneObject* object, FieldTable& t) {
    if (!object)
        return nullptr;
    // The context's own path for the object wins; the object's full path is the fallback when
    // there is no context or it gives an empty one.
    std::string path = t.Context() ? t.Context()->PathOf(object) : std::string();
    if (path.empty())
        path = object->Path();
    return path;
}

namespace {
std::mutex& PathMutex() {
    static std::mutex m;
    return m;
}
std::unordered_map<const void*, std::string>& Paths() {
    static std::unordered_map<const void*, std::string> paths;
    return paths;
}
} // namespace

// Returns a copy made under the lock, so the caller's text stays valid if another thread changes
// the map. An unknown address gives an empty string.
std::string ResourcePathOf(const void* resource) {
    std::lock_guard lock(PathMutex());
    auto it = Paths().find(resource);
    return it == Paths().end() ? std::string() : it->second;
}

void RememberResourcePath(const void* resource, std::string path) {
    std::lock_guard lock(PathMutex());
    // Remembering the same address again replaces its earlier path.
    Paths()[resource] = std::move(path);
}

} // namespace engine
