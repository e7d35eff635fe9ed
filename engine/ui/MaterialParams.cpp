/*
 * Stores a material's named parameters and moves them between memory, inline JSON and resource
 * files. ReadJson is the shared parser: both LoadResource and the field codec run it on a fresh
 * object and hand that object out only if parsing succeeds. The codec's Write mirrors its Read,
 * giving null for no material, a path for one with a known resource path, and the full object
 * otherwise. Materials are shared by pointer, so a Set call is seen by every holder, and the
 * version number lets a holder notice it.
 */
#include "engine/ui/MaterialParams.h"

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/data/JsonResource.h"
#include "engine/data/Resources.h"

namespace engine {

void MaterialParams::SetFloat(std::string_view key, float value) {
    // The maps compare with std::less<>, so a string_view is looked up directly and a std::string
    // is built only for a new key.
    auto it = _floats.find(key);
    if (it == _floats.end())
        _floats.emplace(std::string(key), value);
    else
        it->second = value;
    // Counts up even when the value is unchanged, so a new version means "was set", not "differs".
    ++_version;
}

float MaterialParams::GetFloat(std::string_view key, float fallback) const {
    // Looks up without inserting; reading an unknown parameter leaves the map and the version
    // alone.
    auto it = _floats.find(key);
    return it == _floats.end() ? fallback : it->second;
}

bool MaterialParams::HasFloat(std::string_view key) const {
    return _floats.find(key) != _floats.end();
}

void MaterialParams::SetVector(std::string_view key, const Vec4& value) {
    auto it = _vectors.find(key);
    if (it == _vectors.end())
        _vectors.emplace(std::string(key), value);
    else
        it->second = value;
    ++_version;
}

Vec4 MaterialParams::GetVector(std::string_view key, const Vec4& fallback) const {
    auto it = _vectors.find(key);
    return it == _vectors.end() ? fallback : it->second;
}

bool MaterialParams::HasVector(std::string_view key) const {
    return _vectors.find(key) != _vectors.end();
}

std::shared_ptr<MaterialParams> MaterialParams::Create(std::string name) {
    auto m = std::make_shared<MaterialParams>();
    m->name = std::move(name);
    return m;
}

std::shared_ptr<MaterialParams> MaterialParams::Clone() const {
    auto copy = std::make_shared<MaterialParams>(*this);
    // The copy starts counting afresh, so versions are comparable only within one object: a clone
    // of a material at version 7 reports 1.
    copy->_version = 1;
    return copy;
}

// Values are applied as they are met and nothing is cleared first. Parameters already present
// survive unless named again, and a failure leaves the entries before it in place, which is why
// the callers here parse into a new object. Parsing stops at the first error, so `error` holds one
// reason.
bool MaterialParams::ReadJson(const Json& j, std::string& error) {
    if (!j.is_object()) {
        error = "a material is a resource path or an object, found " + JsonTypeName(j);
        return false;
    }
    for (auto& [key, value] : j.items()) {
        if (key == "name") {
            if (!value.is_string()) {
                error = "the material \"name\" must be a text";
                return false;
            }
            name = value.get<std::string>();
        } else if (key == "floats") {
            if (!value.is_object()) {
                error = "the material \"floats\" must be an object of numbers";
                return false;
            }
            for (auto& [param, number] : value.items()) {
                if (!number.is_number()) {
                    error = "the material float \"" + param + "\" is not a number";
                    return false;
                }
                SetFloat(param, number.get<float>());
            }
        } else if (key == "vectors") {
            if (!value.is_object()) {
                error = "the material \"vectors\" must be an object of lists";
                return false;
            }
            for (auto& [param, list] : value.items()) {
                if (!list.is_array() || list.size() > 4) {
                    error = "the material vector \"" + param + "\" must be a list of up to four numbers";
                    return false;
                }
                // Components the list leaves out stay zero: [0.5, 0.5] gives (0.5, 0.5, 0, 0), and
                // an empty list gives all zeros.
                Vec4 v(0);
                for (std::size_t i = 0; i < list.size(); ++i) {
                    if (!list[i].is_number()) {
                        error = "the material vector \"" + param + "\" holds something other than numbers";
                        return false;
                    }
                    v[static_cast<int>(i)] = list[i].get<float>();
                }
                SetVector(param, v);
            }
        } else if (key != "comment") {
            // Unknown keys are refused, so a misspelt "float" is reported instead of silently
            // losing its parameters.
            error = "a material has no field \"" + key + "\"";
            return false;
        }
    }
    return true;
}

Json MaterialParams::ToJson() const {
    Json out = Json::object();
    out["name"] = name;
    Json floats = Json::object();
    for (auto& [k, v] : _floats)
        floats[k] = v;
    Json vectors = Json::object();
    // Vectors are written with all four components, so a shorter authored list comes back padded
    // with zeros.
    for (auto& [k, v] : _vectors)
        vectors[k] = Json::array({v.x, v.y, v.z, v.w});
    out["floats"] = floats;
    out["vectors"] = vectors;
    return out;
}

std::shared_ptr<MaterialParams> MaterialParams::LoadResource(std::string_view path) {
    auto resource = JsonResource::Read(path);
    // A resource that cannot be read gives null without a warning here; only unusable contents are
    // logged below.
    if (!resource)
        return nullptr;
    Json j = ParseJsonOrDiscard(resource->text);
    auto m = std::make_shared<MaterialParams>();
    std::string error;
    // The discarded test must come first: it keeps ReadJson away from a failed parse, and the
    // message below relies on it to choose its reason.
    if (j.is_discarded() || !m->ReadJson(j, error)) {
        Log::Warning("The material " + resource->file +
                     " cannot be read: " + (j.is_discarded() ? std::string("not valid JSON") : error) + ".");
        return nullptr;
    }
    return m;
}

bool FieldCodec<std::shared_ptr<MaterialParams>, void>::Read(const Json& j,
                                                             std::shared_ptr<MaterialParams>& v,
                                                             FieldTable& t) {
    // Null and an empty path both mean no material, and count as success.
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
        v = nullptr;
        return true;
    }
    if (j.is_string()) {
        std::string path = j.get<std::string>();
        // Assigned before the check, so a path that fails to load also clears the previous
        // material. A malformed inline object, further down, leaves it untouched.
        v = Resources::Load<MaterialParams>(path);
        if (!v) {
            t.Error("names the material \"" + path + "\", which does not exist");
            return false;
        }
        // Write looks this path up again to save the reference instead of the contents.
        RememberResourcePath(v.get(), path);
        return true;
    }
    auto m = std::make_shared<MaterialParams>();
    std::string error;
    if (!m->ReadJson(j, error)) {
        t.Error(error);
        return false;
    }
    v = m;
    return true;
}

Json FieldCodec<std::shared_ptr<MaterialParams>, void>::Write(const std::shared_ptr<MaterialParams>& v,
                                                              FieldTable&) {
    // The nullptr converts to a JSON null, which Read turns back into no material.
    if (!v)
        return nullptr;
    // A shared material file stays shared in a copy; an own material is written out in full.
    std::string path = ResourcePathOf(v.get());
    if (!path.empty())
        return path;
    return v->ToJson();
}

} // namespace engine
