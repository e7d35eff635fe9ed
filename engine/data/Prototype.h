// engine::Prototype — an object tree ready to be copied without JSON: its objects' names, flags and
// placement, and its components with their authored values, captured once.
//
// A template compiles into one at its first Instantiate (see Template.h): that instance is built the
// usual way and captured before it wakes. A clone of a live tree captures that tree. Copies
// are built the way the loader builds: every object and component first, then the values, in the same
// order (each object's placement, then its components, parents before children), so the types' own
// after-reading work sees what it saw before. A reference to an object of the captured tree points at
// its copy (for a component: the copy's first component of that type, as a reference by path would);
// references outside the tree stay as they are.
#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/data/FieldTable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class SceneObject;
class Template;

class Prototype {
public:
    // The template's tree built from JSON under `parent`, not woken yet, and captured into `compiled`
    // unless building it reported anything (an unknown field, a missing resource...): such a template
    // keeps going through JSON and reports it at each instance.
    static SceneObject* BuildAndCompile(const Template& blueprint, SceneObject* parent,
                                        std::shared_ptr<const Prototype>& compiled);
    // A live tree as it is now. Components of unregistered types are left out with a warning.
    static Prototype Capture(SceneObject* root, std::string source);

    // A new tree under `parent` (the active scene when null), not woken yet: the caller may place its
    // root, then wakes it with World::Awaken.
    SceneObject* Build(SceneObject* parent) const;
    std::size_t ObjectCount() const { return _nodes.size(); }

private:
    struct ComponentValues {
        std::string type;
        bool enabled = true;
        FieldValues values;
        mutable ComponentRegistry::Factory factory = nullptr; // `type`'s, as of _factoryGeneration
    };
    struct Node {
        std::string name;
        std::string tag;
        int layer = 0;
        bool active = true;
        bool rect = false;        // a RectTransform, whose placement is in `placement`
        std::int32_t parent = -1; // index into _nodes
        Vec3 position{0, 0, 0};   // a plain Transform's local placement, exactly
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1, 1, 1};
        FieldValues placement;
        std::vector<ComponentValues> components;
    };
    class CaptureContext;
    class CopyContext;
    void CaptureNode(SceneObject* object, std::int32_t parent, CaptureContext& context);

    std::vector<Node> _nodes; // depth first: a parent before its children
    std::unordered_map<std::uint64_t, std::uint32_t> _nodeOfOriginal; // captured object's id -> node
    std::string _source; // for messages: the template's file, or "clone of ..."
    // The registry generation the factories were looked up in: a copy looks up no names.
    mutable std::uint64_t _factoryGeneration = UINT64_MAX;
};

} // namespace engine
