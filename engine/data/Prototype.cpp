/*
 * Turns a built object tree into a flat list of nodes and stamps out copies of it without going
 * back to the template data. Capturing walks the tree depth first and stores names, flags,
 * placement and component field values, with parents kept as indices into the list. Building runs
 * over that list twice, first creating the objects and components, then applying the values. Both
 * directions move values through the components' own Fields method, and a context object decides
 * how references to other objects are written and read. A map from original object ids to node
 * indices sends references inside the captured tree to the matching copies.
 */
#include "engine/data/Prototype.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/Template.h"

#include <cstdio>

namespace engine {
namespace {

// Packs both halves of an id into one map key: slot 3, generation 5 gives 0x300000005. The cast
// comes before the shift so that the slot is widened first and its bits are not lost.
std::uint64_t KeyOf(ObjectId id) {
    return (static_cast<std::uint64_t>(id.slot) << 32) | id.generation;
}

} // namespace

// Writing values (only the JSON form of types without a direct copy needs it): paths from the root.
class Prototype::CaptureContext : public FieldContext {
public:
    CaptureContext(SceneObject* root, const std::string& source) : _root(root), _source(source) {}
    SceneObject* ResolveObject(std::string_view) override { return nullptr; }
    // Climbs from the object towards the root and puts each name in front, so B under A under the
    // root gives "A/B". An object whose parents never reach the root gets an "#id:slot:generation"
    // form instead, which CopyContext::ResolveObject reads back.
    std::string PathOf(const SceneObject* object) override {
        if (object == _root)
            return "/";
        std::string path;
        for (const SceneObject* o = object; o; o = o->Parent()) {
            if (o == _root)
                return path;
            path = path.empty() ? o->Name() : o->Name() + "/" + path;
        }
        return "#id:" + std::to_string(object->Id().slot) + ":" + std::to_string(object->Id().generation);
    }
    void Error(const std::string& message) override { Log::Error(_source + ": " + message); }

private:
    SceneObject* _root;
    const std::string& _source;
};

// Reading values into a copy: references into the captured tree go to the copies.
class Prototype::CopyContext : public FieldContext {
public:
    CopyContext(const Prototype& prototype, const std::vector<SceneObject*>& made)
        : _prototype(prototype), _made(made) {}
    // Build sets this before it applies each node's values; it is what "." resolves to and what
    // error messages name.
    SceneObject* current = nullptr;

    // An id from the captured tree maps to its node index, and the copy sits at the same index in
    // _made. Any other id is left to the base class, so a reference to something outside the tree
    // is not redirected to a copy.
    SceneObject* CopyOf(ObjectId original) override {
        auto it = _prototype._nodeOfOriginal.find(KeyOf(original));
        if (it != _prototype._nodeOfOriginal.end())
            return _made[it->second];
        return FieldContext::CopyOf(original);
    }
    SceneObject* ResolveObject(std::string_view path) override {
        if (path.rfind("#id:", 0) == 0) {
            unsigned slot = 0, generation = 0;
            // "#id:12:3" reads as slot 12, generation 3. The base CopyOf is called directly
            // because PathOf writes this form only for objects outside the captured tree.
            if (std::sscanf(std::string(path).c_str(), "#id:%u:%u", &slot, &generation) == 2)
                return FieldContext::CopyOf(ObjectId{slot, generation});
            return nullptr;
        }
        if (path == ".")
            return current;
        SceneObject* root = _made.front();
        if (path.empty() || path == "/")
            return root;
        return root->FindChild(path);
    }
    void Error(const std::string& message) override {
        Log::Error(_prototype._source + ": object \"" + (current ? current->Path() : std::string()) +
                   "\": " + message);
    }

private:
    const Prototype& _prototype;
    const std::vector<SceneObject*>& _made;
};

// Leaves `compiled` untouched when the build fails or logs a line; the built tree is returned
// either way.
SceneObject* Prototype::BuildAndCompile(const Template& blueprint, SceneObject* parent,
                                        std::shared_ptr<const Prototype>& compiled) {
    LogLineCounter lines;
    SceneObject* built = SceneLoader::BuildTree(blueprint.data, blueprint.source, parent, false);
    if (built && lines.Lines() == 0)
        compiled = std::make_shared<Prototype>(Capture(built, blueprint.source));
    return built;
}

Prototype Prototype::Capture(SceneObject* root, std::string source) {
    Prototype p;
    p._source = std::move(source);
    // The context keeps a reference to the source string, so it is given the prototype's own
    // member and not the parameter that was just moved from.
    CaptureContext context(root, p._source);
    p.CaptureNode(root, -1, context);
    return p;
}

void Prototype::CaptureNode(SceneObject* object, std::int32_t parent, CaptureContext& context) {
    const auto index = static_cast<std::int32_t>(_nodes.size());
    _nodeOfOriginal[KeyOf(object->Id())] = static_cast<std::uint32_t>(index);
    Node& node = _nodes.emplace_back();
    node.name = object->Name();
    node.tag = object->Tag();
    node.layer = object->Layer();
    node.active = object->ActiveSelf();
    node.parent = parent;
    Transform* t = object->GetTransform();
    const std::string& transformType = t->TypeName();
    // An empty type name counts as a plain Transform, whose three local values are stored
    // directly; any other type is stored through its fields.
    node.rect = !(transformType == "Transform" || transformType.empty());
    if (node.rect) {
        FieldTable table = FieldTable::Capturing(node.placement, &context);
        t->Fields(table);
    } else {
        node.position = t->LocalPosition();
        node.rotation = t->LocalRotation();
        node.scale = t->LocalScale();
    }
    for (auto& c : object->Components()) {
        // The transform is already held in the node itself, and Build gets it from CreateObject,
        // so listing it here would add it twice.
        if (c.get() == t || c->IsDestroyPending())
            continue;
        if (c->TypeName().empty()) {
            Log::Warning("A component of " + object->Path() + " has no registered type and is not copied.");
            continue;
        }
        ComponentValues& values = _nodes[static_cast<std::size_t>(index)].components.emplace_back();
        values.type = c->TypeName();
        values.enabled = c->IsEnabled();
        FieldTable table = FieldTable::Capturing(values.values, &context);
        c->Fields(table);
    }
    // The node was appended before its children, so a parent's index is lower than theirs. A root
    // with children A (holding A1) and B is stored as root 0, A 1, A1 2, B 3, with parents -1, 0,
    // 1, 0.
    for (SceneObject* child : object->Children())
        if (!child->IsDestroyPending())
            CaptureNode(child, index, context);
}

SceneObject* Prototype::Build(SceneObject* parent) const {
    if (_nodes.empty())
        return nullptr;
    World& world = World::Get();
    // Factories are looked up by type name only when the registry's generation has moved since the
    // last build, so repeated builds skip the lookups.
    if (_factoryGeneration != ComponentRegistry::Generation()) {
        for (const Node& node : _nodes)
            for (const ComponentValues& values : node.components)
                values.factory = ComponentRegistry::FactoryOf(values.type);
        _factoryGeneration = ComponentRegistry::Generation();
    }
    std::vector<SceneObject*> made;
    made.reserve(_nodes.size());
    std::vector<Component*> components;
    components.reserve(_nodes.size() * 2);
    // Every object and component first, as the loader does, so values may refer to any of them.
    for (const Node& node : _nodes) {
        // Only the captured root has parent -1 and goes under the caller's parent; the others find
        // theirs already in `made`, because parents come first.
        SceneObject* above = node.parent < 0 ? parent : made[static_cast<std::size_t>(node.parent)];
        SceneObject* o =
            world.CreateObject(node.name, above, node.rect ? "RectTransform" : "Transform", nullptr, false);
        o->SetTag(node.tag);
        o->SetLayer(node.layer);
        o->SetActive(node.active); // the flag only: nothing is awake yet
        o->_components.reserve(1 + node.components.size());
        for (const ComponentValues& values : node.components) {
            Component* c = values.factory ? o->AddComponent(values.factory()) : nullptr;
            if (c && !values.enabled)
                c->SetEnabled(false);
            // A null is kept for a component that could not be made, so this list stays in step
            // with the stored values. With two components on node 0 and one on node 1, node 1's is
            // at index 2 even if an earlier one is null.
            components.push_back(c);
        }
        made.push_back(o);
    }
    CopyContext context(*this, made);
    std::size_t next = 0;
    for (std::size_t i = 0; i < _nodes.size(); ++i) {
        const Node& node = _nodes[i];
        context.current = made[i];
        Transform* t = made[i]->GetTransform();
        if (node.rect) {
            FieldTable table = FieldTable::Applying(node.placement, &context);
            t->Fields(table);
        } else {
            t->_localPosition = node.position;
            t->_localRotation = node.rotation;
            t->_localScale = node.scale;
            t->_dirty = false;
            t->MarkDirty();
        }
        for (const ComponentValues& values : node.components) {
            // `next` advances before the null check; otherwise every later component would receive
            // its neighbour's values.
            Component* c = components[next++];
            if (!c)
                continue;
            FieldTable table = FieldTable::Applying(values.values, &context);
            c->Fields(table);
        }
    }
    return made.front();
}

} // namespace engine
