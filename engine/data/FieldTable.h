// engine::FieldTable — the authored fields of a component or data asset, declared once.
//
//   void Fields(FieldTable& t) override {
//       t.Add("moveToTileDuration", moveToTileDuration);   // member initialiser = the default
//       t.Add("blockPrefab", blockPrefab);                 // a template by resource path
//       t.Add("coinText", coinText);                       // Ref<TextLabel>: "Canvas/Top/Coins"
//   }
//
// The same declaration reads a scene file (Read), writes the current values (Write, for clones and
// the debug dump) and lists the names (List). Values in JSON:
//   bool, numbers, strings, enums (their number, or a name when the enum registers names),
//   Vec2/3/4 [x, y, ...], Color [r, g, b, a] (0..1) or "#RRGGBB" / "#RRGGBBAA", lists [ ... ],
//   records (types with their own Fields) as objects,
//   Ref<SceneObject> / Ref<Component type> as "path/in/scene" or {"ref": "path", "component": "Type"}
//   (null or "" = none), resources (std::shared_ptr<T>) as "Resource/Path" without extension.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Resources.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class SceneObject;
class Component;
class FieldValues;
using Json = nlohmann::json;

// What reading needs besides the JSON: how to resolve references, where to report errors.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    // Resolves a path within the scene or template being built; nullptr (and an error) when nothing.
    virtual SceneObject* ResolveObject(std::string_view path) = 0;
    // For writing: the path that names `object` in the tree being written ("" when outside it).
    virtual std::string PathOf(const SceneObject* object) {
        (void)object;
        return "";
    }
    // An error about the current field.
    virtual void Error(const std::string& message) = 0;
    // For copying (see FieldValues): the copy of the object that had `original`'s id, or the live
    // object itself when it is outside the copied tree (nullptr when it is gone).
    virtual SceneObject* CopyOf(ObjectId original);
    // A value that was read but had to be changed (brought into its range); an error unless told apart.
    virtual void Warning(const std::string& message) { Error(message); }
};

class FieldTable {
public:
    enum class Mode { Read, Write, List };

    FieldTable(Mode mode, Json* json, FieldContext* context) : _mode(mode), _json(json), _context(context) {}
    // Copying without JSON. A capturing table (Write mode) keeps each field's value in `out`; an applying
    // table (Read mode, so the types' after-reading work runs) sets the fields from captured values.
    static FieldTable Capturing(FieldValues& out, FieldContext* context);
    static FieldTable Applying(const FieldValues& values, FieldContext* context);

    template <class T> void Add(std::string_view name, T& field);
    // Like Add for a number with a documented range: a value read outside lo..hi is brought to the
    // nearest end, with a warning naming both (sizes that nothing else bounds, such as the tray's rows).
    template <class T> void AddInRange(std::string_view name, T& field, T lo, T hi);

    Mode GetMode() const { return _mode; }
    FieldContext* Context() const { return _context; }
    const std::vector<std::string>& Names() const { return _names; }
    // Read mode: the keys of the JSON object that no field claimed.
    std::vector<std::string> UnclaimedKeys(const std::set<std::string>& ignore = {}) const;
    const std::string& CurrentField() const { return _current; }
    void Error(const std::string& message);
    void Warning(const std::string& message);

private:
    friend class FieldValues;
    struct CapturedValue;
    const CapturedValue* FindApplied(std::string_view name, const void* type);
    template <class T> void Capture(std::string_view name, T& field);
    template <class T> void Apply(std::string_view name, T& field);

    Mode _mode;
    Json* _json;
    FieldContext* _context;
    FieldValues* _capture = nullptr;
    const FieldValues* _apply = nullptr;
    std::size_t _applyNext = 0; // fields come in the order they were captured
    std::vector<std::string> _names;
    std::set<std::string> _claimed;
    std::string _current;
};

// ---- captured values ------------------------------------------------------------------------------------
// The fields of one component (or record), each as its FieldCopy stores it, in declaration order.
struct FieldTable::CapturedValue {
    virtual ~CapturedValue() = default;
};
class FieldValues {
public:
    bool Empty() const { return _entries.empty(); }
    std::size_t Size() const { return _entries.size(); }

private:
    friend class FieldTable;
    template <class S> struct Held final : FieldTable::CapturedValue {
        explicit Held(S v) : value(std::move(v)) {}
        S value;
    };
    struct Entry {
        std::string name;
        const void* type; // FieldTypeTag of the field's type
        std::unique_ptr<FieldTable::CapturedValue> value;
    };
    std::vector<Entry> _entries;
};
template <class T> inline constexpr char FieldTypeTag = 0;

// ---- codecs: one per field type ------------------------------------------------------------------------
// Read returns false after reporting through the table; Write produces the JSON value.
template <class T, class Enable = void> struct FieldCodec; // no codec: a compile error naming the type

template <class T> struct EnumNames {
    // Specialise with `static const std::vector<std::pair<T, const char*>>& Get()` to allow names.
    static const std::vector<std::pair<T, const char*>>& Get() {
        static const std::vector<std::pair<T, const char*>> none;
        return none;
    }
};

template <class T>
concept HasFields = requires(T& t, FieldTable& table) {
    t.Fields(table);
};

template <class T>
concept IsResource = requires(std::string_view path) {
    { T::LoadResource(path) } -> std::same_as<std::shared_ptr<T>>;
};

std::string JsonTypeName(const Json& j);

template <> struct FieldCodec<bool> {
    static bool Read(const Json& j, bool& v, FieldTable& t) {
        if (!j.is_boolean()) {
            t.Error("expects true or false, found " + JsonTypeName(j));
            return false;
        }
        v = j.get<bool>();
        return true;
    }
    static Json Write(const bool& v, FieldTable&) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static bool Read(const Json& j, T& v, FieldTable& t) {
        if (!j.is_number()) {
            t.Error("expects a number, found " + JsonTypeName(j));
            return false;
        }
        // Checked in double: every whole number a field type holds fits, and 1e300 never reaches a cast.
        constexpr double lo = static_cast<double>(std::numeric_limits<T>::lowest());
        constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
        if constexpr (std::is_integral_v<T>) {
            if (j.is_number_unsigned()) {
                if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                    return OutOfRange(j, t);
                v = static_cast<T>(j.get<std::uint64_t>());
                return true;
            }
            if (j.is_number_integer()) {
                auto i = j.get<std::int64_t>();
                if constexpr (std::is_unsigned_v<T>) {
                    if (i < 0 || static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(hi))
                        return OutOfRange(j, t);
                } else if (i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                           i > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
                    return OutOfRange(j, t);
                }
                v = static_cast<T>(i);
                return true;
            }
            double d = j.get<double>();
            if (d != std::trunc(d)) {
                t.Error("expects a whole number, found " + j.dump());
                return false;
            }
            if (!(d >= lo && d < hi)) // hi itself may round up past the type's largest value
                return OutOfRange(j, t);
            v = static_cast<T>(d);
        } else {
            double d = j.get<double>();
            if (!(d >= lo && d <= hi))
                return OutOfRange(j, t);
            v = static_cast<T>(d);
        }
        return true;
    }
    static bool OutOfRange(const Json& j, FieldTable& t) {
        t.Error("is " + j.dump() + ", which does not fit its number type");
        return false;
    }
    static Json Write(const T& v, FieldTable&) { return v; }
};

template <class T> struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static bool Read(const Json& j, T& v, FieldTable& t) {
        if (j.is_number_integer()) {
            v = static_cast<T>(j.get<long long>());
            return true;
        }
        if (j.is_string()) {
            for (auto& [value, name] : EnumNames<T>::Get())
                if (j.get<std::string>() == name) {
                    v = value;
                    return true;
                }
            t.Error("has no value named \"" + j.get<std::string>() + "\"");
            return false;
        }
        t.Error("expects an enumeration value (number or name), found " + JsonTypeName(j));
        return false;
    }
    static Json Write(const T& v, FieldTable&) {
        for (auto& [value, name] : EnumNames<T>::Get())
            if (value == v)
                return name;
        return static_cast<long long>(v);
    }
};

template <> struct FieldCodec<std::string> {
    static bool Read(const Json& j, std::string& v, FieldTable& t) {
        if (!j.is_string()) {
            t.Error("expects a text, found " + JsonTypeName(j));
            return false;
        }
        v = j.get<std::string>();
        return true;
    }
    static Json Write(const std::string& v, FieldTable&) { return v; }
};

bool ReadFloats(const Json& j, float* out, int count, FieldTable& t);

template <> struct FieldCodec<Vec2> {
    static bool Read(const Json& j, Vec2& v, FieldTable& t) { return ReadFloats(j, &v.x, 2, t); }
    static Json Write(const Vec2& v, FieldTable&) { return Json::array({v.x, v.y}); }
};
template <> struct FieldCodec<Vec3> {
    static bool Read(const Json& j, Vec3& v, FieldTable& t) { return ReadFloats(j, &v.x, 3, t); }
    static Json Write(const Vec3& v, FieldTable&) { return Json::array({v.x, v.y, v.z}); }
};
template <> struct FieldCodec<Vec4> {
    static bool Read(const Json& j, Vec4& v, FieldTable& t) { return ReadFloats(j, &v.x, 4, t); }
    static Json Write(const Vec4& v, FieldTable&) { return Json::array({v.x, v.y, v.z, v.w}); }
};
template <> struct FieldCodec<Color> {
    static bool Read(const Json& j, Color& v, FieldTable& t);
    static Json Write(const Color& v, FieldTable&) { return Json::array({v.r, v.g, v.b, v.a}); }
};

template <class T> struct FieldCodec<std::vector<T>> {
    static bool Read(const Json& j, std::vector<T>& v, FieldTable& t) {
        if (!j.is_array()) {
            t.Error("expects a list, found " + JsonTypeName(j));
            return false;
        }
        std::vector<T> out;
        out.reserve(j.size());
        bool ok = true;
        for (auto& item : j) {
            T value{};
            if (FieldCodec<T>::Read(item, value, t))
                out.push_back(std::move(value));
            else {
                ok = false;
                out.push_back(T{});
            }
        }
        v = std::move(out);
        return ok;
    }
    static Json Write(const std::vector<T>& v, FieldTable& t) {
        Json out = Json::array();
        for (auto& item : v)
            out.push_back(FieldCodec<T>::Write(item, t));
        return out;
    }
};

// Records: any type with its own Fields(FieldTable&) that is not a component.
template <class T> struct FieldCodec<T, std::enable_if_t<HasFields<T> && !std::is_base_of_v<Component, T>>> {
    static bool Read(const Json& j, T& v, FieldTable& t) {
        if (!j.is_object()) {
            t.Error("expects an object, found " + JsonTypeName(j));
            return false;
        }
        Json copy = j;
        FieldTable inner(FieldTable::Mode::Read, &copy, t.Context());
        v.Fields(inner);
        for (auto& key : inner.UnclaimedKeys())
            t.Error("has an unknown field \"" + key + "\"");
        return true;
    }
    static Json Write(const T& v, FieldTable& t) {
        Json out = Json::object();
        FieldTable inner(FieldTable::Mode::Write, &out, t.Context());
        const_cast<T&>(v).Fields(inner);
        return out;
    }
};

// Reference helpers (implemented in FieldTable.cpp).
SceneObject* ReadObjectRef(const Json& j, FieldTable& t, std::string* componentType);
Component* FindComponentOfType(SceneObject* object, const std::function<Component*(SceneObject*)>& cast);
Json WriteObjectRef(const SceneObject* object, FieldTable& t);

template <class T> struct FieldCodec<Ref<T>> {
    static bool Read(const Json& j, Ref<T>& v, FieldTable& t) {
        if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
            v = nullptr;
            return true;
        }
        std::string componentType;
        SceneObject* object = ReadObjectRef(j, t, &componentType);
        if (!object)
            return false;
        if constexpr (std::is_same_v<T, SceneObject>) {
            v = object;
            return true;
        } else {
            T* found = object->template GetComponent<T>();
            if (!found) {
                t.Error("names \"" + object->Path() + "\", which has no component of the expected type");
                return false;
            }
            v = found;
            return true;
        }
    }
    static Json Write(const Ref<T>& v, FieldTable& t) {
        T* target = v.Get();
        if (!target)
            return nullptr;
        if constexpr (std::is_same_v<T, SceneObject>)
            return WriteObjectRef(target, t);
        else
            return WriteObjectRef(target->Owner(), t);
    }
};

// Resources: std::shared_ptr<T> where T::LoadResource(path) exists; written as the path they came from.
std::string ResourcePathOf(const void* resource);
void RememberResourcePath(const void* resource, std::string path);

template <class T> struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<IsResource<T>>> {
    static bool Read(const Json& j, std::shared_ptr<T>& v, FieldTable& t) {
        if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
            v = nullptr;
            return true;
        }
        if (!j.is_string()) {
            t.Error("expects a resource path, found " + JsonTypeName(j));
            return false;
        }
        std::string path = j.get<std::string>();
        v = Resources::Load<T>(path); // cached: a picture used by a thousand blocks is decoded once
        if (!v) {
            t.Error("names the resource \"" + path + "\", which does not exist");
            return false;
        }
        RememberResourcePath(v.get(), path);
        return true;
    }
    static Json Write(const std::shared_ptr<T>& v, FieldTable&) {
        if (!v)
            return nullptr;
        return ResourcePathOf(v.get());
    }
};

// ---- copying: how a field's value goes from one instance to a copy --------------------------------------
// Plain values are copied; a reference to an object of the copied tree goes to its copy (the context
// knows them); lists and records go item by item, field by field. A type without its own way goes
// through its JSON codec, which is always right, only slower.
template <class T, class Enable = void> struct FieldCopy {
    using Stored = Json;
    static Json Capture(const T& v, FieldTable& t) { return FieldCodec<T>::Write(v, t); }
    static void Apply(const Json& j, T& v, FieldTable& t) {
        T value = v;
        if (FieldCodec<T>::Read(j, value, t))
            v = std::move(value);
    }
};

template <class T> struct PlainFieldCopy {
    using Stored = T;
    static constexpr bool Plain = true;
    static const T& Capture(const T& v, FieldTable&) { return v; }
    static void Apply(const T& s, T& v, FieldTable&) { v = s; }
};
template <class T>
concept IsPlainFieldCopy = requires {
    requires FieldCopy<T>::Plain;
};

template <class T>
struct FieldCopy<T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>>> : PlainFieldCopy<T> {};
template <> struct FieldCopy<std::string> : PlainFieldCopy<std::string> {};
template <> struct FieldCopy<Vec2> : PlainFieldCopy<Vec2> {};
template <> struct FieldCopy<Vec3> : PlainFieldCopy<Vec3> {};
template <> struct FieldCopy<Vec4> : PlainFieldCopy<Vec4> {};
template <> struct FieldCopy<Color> : PlainFieldCopy<Color> {};
template <class T>
struct FieldCopy<std::shared_ptr<T>, std::enable_if_t<IsResource<T>>> : PlainFieldCopy<std::shared_ptr<T>> {};

template <class T> struct FieldCopy<std::vector<T>> {
    using Item = FieldCopy<T>;
    using Stored = std::vector<typename Item::Stored>;
    static Stored Capture(const std::vector<T>& v, FieldTable& t) {
        if constexpr (IsPlainFieldCopy<T>) {
            return v;
        } else {
            Stored out;
            out.reserve(v.size());
            for (auto& item : v)
                out.push_back(Item::Capture(item, t));
            return out;
        }
    }
    static void Apply(const Stored& s, std::vector<T>& v, FieldTable& t) {
        if constexpr (IsPlainFieldCopy<T>) {
            v = s;
        } else {
            std::vector<T> out(s.size()); // fresh items, as reading a list makes them
            for (std::size_t i = 0; i < s.size(); ++i)
                Item::Apply(s[i], out[i], t);
            v = std::move(out);
        }
    }
};

template <class T> struct FieldCopy<T, std::enable_if_t<HasFields<T> && !std::is_base_of_v<Component, T>>> {
    using Stored = FieldValues;
    static FieldValues Capture(const T& v, FieldTable& t) {
        FieldValues out;
        FieldTable inner = FieldTable::Capturing(out, t.Context());
        const_cast<T&>(v).Fields(inner);
        return out;
    }
    static void Apply(const FieldValues& s, T& v, FieldTable& t) {
        FieldTable inner = FieldTable::Applying(s, t.Context());
        v.Fields(inner);
    }
};

// A reference keeps the id of the object it names (a component's: its owner's); the copy finds the same
// type on that object's copy, as a reference by path does.
template <class T> struct FieldCopy<Ref<T>> {
    using Stored = ObjectId;
    static ObjectId Capture(const Ref<T>& v, FieldTable&) {
        T* target = v.Get();
        if (!target)
            return {};
        if constexpr (std::is_same_v<T, SceneObject>)
            return target->Id();
        else
            return target->Owner() ? target->Owner()->Id() : ObjectId{};
    }
    static void Apply(const ObjectId& id, Ref<T>& v, FieldTable& t) {
        if (id == ObjectId{}) {
            v = nullptr;
            return;
        }
        SceneObject* object = t.Context() ? t.Context()->CopyOf(id) : nullptr;
        if constexpr (std::is_same_v<T, SceneObject>) {
            v = object;
        } else if (T* found = object ? object->template GetComponent<T>() : nullptr) {
            v = found;
        }
    }
};

template <class T> void FieldTable::Capture(std::string_view name, T& field) {
    using Stored = typename FieldCopy<T>::Stored;
    _capture->_entries.push_back(
        {std::string(name), &FieldTypeTag<T>,
         std::make_unique<FieldValues::Held<Stored>>(FieldCopy<T>::Capture(field, *this))});
}

template <class T> void FieldTable::Apply(std::string_view name, T& field) {
    using Stored = typename FieldCopy<T>::Stored;
    if (const CapturedValue* value = FindApplied(name, &FieldTypeTag<T>))
        FieldCopy<T>::Apply(static_cast<const FieldValues::Held<Stored>*>(value)->value, field, *this);
}

template <class T> void FieldTable::AddInRange(std::string_view name, T& field, T lo, T hi) {
    bool present = _mode == Mode::Read && _json && _json->is_object() && _json->contains(name);
    Add(name, field);
    if (!present || (field >= lo && field <= hi))
        return;
    T was = field;
    field = field < lo ? lo : hi;
    Warning("is " + Json(was).dump() + ", outside " + Json(lo).dump() + ".." + Json(hi).dump() + "; using " +
            Json(field).dump());
}

template <class T> void FieldTable::Add(std::string_view name, T& field) {
    if (_capture)
        return Capture(name, field);
    if (_apply)
        return Apply(name, field);
    _names.emplace_back(name);
    switch (_mode) {
    case Mode::List:
        return;
    case Mode::Write:
        _current = std::string(name);
        (*_json)[std::string(name)] = FieldCodec<T>::Write(field, *this);
        return;
    case Mode::Read: {
        if (!_json || !_json->is_object())
            return;
        auto it = _json->find(name);
        if (it == _json->end())
            return;
        _claimed.insert(std::string(name));
        _current = std::string(name);
        T value = field;
        if (FieldCodec<T>::Read(*it, value, *this))
            field = std::move(value);
        return;
    }
    }
}

} // namespace engine
