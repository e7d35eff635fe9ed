// engine::PlaceholderResource — a resource field of an interface graphic that never fails a scene.
//
// A missing picture is a warning naming it and the type's placeholder in its place, so the screen shows
// a visible gap instead of nothing; the path stays remembered, so a copy of the object names the same
// picture again. Used through FieldTable::Add with a temporary wrapper:
//   PlaceholderResource<Sprite> field{&_sprite, &_spritePath, this};  t.Add("sprite", field);
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Resources.h"

#include <memory>
#include <string>

namespace engine {

template <class T> struct PlaceholderResource {
    std::shared_ptr<T>* target = nullptr;
    std::string* path = nullptr;
    const Component* owner = nullptr;
    const char* what = "picture"; // for the warning
};

// Loads `path` (cached) or warns and gives the placeholder. Empty path: nothing.
template <class T>
std::shared_ptr<T> LoadOrPlaceholder(const std::string& path, const Component* owner, const char* what) {
    if (path.empty())
        return nullptr;
    if (auto found = Resources::Load<T>(path)) {
        RememberResourcePath(found.get(), path);
        return found;
    }
    std::string where = owner ? owner->TypeName() + " " + (owner->Owner() ? owner->Owner()->Path() : "") : "";
    Log::Warning(where + ": the " + what + " \"" + path + "\" does not exist; a placeholder is shown.");
    return T::Placeholder();
}

template <class T> struct FieldCodec<PlaceholderResource<T>> {
    static bool Read(const Json& j, PlaceholderResource<T>& v, FieldTable& t) {
        if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
            *v.target = nullptr;
            v.path->clear();
            return true;
        }
        if (!j.is_string()) {
            t.Error("expects a resource path, found " + JsonTypeName(j));
            return false;
        }
        *v.path = j.get<std::string>();
        *v.target = LoadOrPlaceholder<T>(*v.path, v.owner, v.what);
        return true;
    }
    static Json Write(const PlaceholderResource<T>& v, FieldTable&) {
        if (!v.path->empty())
            return *v.path;
        if (*v.target) {
            std::string known = ResourcePathOf(v.target->get());
            if (!known.empty())
                return known;
        }
        return nullptr;
    }
};

} // namespace engine
