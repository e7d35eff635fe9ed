// engine::Template — an object blueprint: the JSON of one object tree, as in a scene file.
//
// Instantiate builds a fresh tree from it; references inside the template resolve to the new copies.
//
// How a reference field of the tree is resolved (a string, or {"ref": path, "component": Type}):
//   "."              the object that carries the field;
//   "" or "/"        the root of the template instance the field sits in;
//   "a/b"            first a path below that instance root, then one that starts with the root's own
//                    name ("Root/a/b"), then a path from the roots of the tree being built (for a scene:
//                    its root objects). A leading "/" is ignored;
//   "#id:slot:gen"   a live object outside the tree (written by clones for references that leave the
//                    copied tree; it reads as empty once that object is gone).
// In a scene file each template instance (nested ones too) is its own tree; a tree made by Instantiate
// (or a clone) is one tree from its root, nested instances included. Resources
// ("Sprites/Coin", a template path) are named by resource path and never resolve to copies. A path that
// matches nothing is a load error naming the file, the object and the field; the field stays unset.
//
// The first Instantiate compiles the JSON into a Prototype that later ones copy, so `data` is read
// once: change it before the first instance, or make another template. A template whose build reports
// anything (an unknown field, a missing resource) is not compiled and keeps reporting at each instance.
#pragma once

#include "engine/core/Math.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class SceneObject;
class Prototype;

class Template {
public:
    nlohmann::json data; // one object node
    std::string source;  // file or name, for error messages

    static std::shared_ptr<Template> LoadResource(std::string_view path); // "Prefabs/Blocks/Tile" (.json)
    // The same without a word in the log (null for any fault; LoadResource then reports it). Safe to
    // run on several threads at once.
    static std::shared_ptr<Template> LoadQuietly(std::string_view path);
    static std::shared_ptr<Template> FromJson(nlohmann::json node, std::string source);
    static std::shared_ptr<Template> FromText(std::string_view jsonText, std::string source);

    // The compiled form once an instance has been made; null before, or when it is not compiled.
    const Prototype* Compiled() const { return _compiled.get(); }

private:
    friend SceneObject* BuildTemplateTree(const Template& blueprint, SceneObject* parent);
    mutable std::shared_ptr<const Prototype> _compiled;
    mutable bool _compileTried = false;
};

// The tree of one instance, not woken yet (Instantiate wakes it): copied from the compiled form, or,
// the first time and for templates that are not compiled, built from the JSON.
SceneObject* BuildTemplateTree(const Template& blueprint, SceneObject* parent);

// ---- instantiating --------------------------------------------------------------------------------------
// OnCreate/OnEnable of the new objects run before these return (when the tree is active).
SceneObject* Instantiate(const Template& blueprint, SceneObject* parent = nullptr);
SceneObject* Instantiate(const std::shared_ptr<Template>& blueprint, SceneObject* parent = nullptr);
SceneObject* Instantiate(const std::shared_ptr<Template>& blueprint, const Vec3& position,
                         const Quat& rotation, SceneObject* parent = nullptr);
// A copy of a live object tree; references inside it point at the copies, others stay as they are.
SceneObject* Instantiate(SceneObject* original, SceneObject* parent = nullptr);

} // namespace engine
