/*
 * Builds object trees from JSON in separate passes: the objects and components are made first,
 * then their fields are read, and then the tree is woken, so a field can refer to an object that
 * comes later in the file. Templates are merged into the nodes that use them as those nodes are
 * reached, and marks left in the JSON remember which file a part came from. Later instances of a
 * template are copied from a compiled Prototype if its first build gave one, and clones of live
 * trees are captured into a Prototype as well.
 */
#include "engine/data/SceneLoader.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/data/JsonResource.h"
#include "engine/data/Prototype.h"
#include "engine/data/Resources.h"
#include "engine/data/Template.h"

#include <cstdio>
#include <functional>
#include <set>
#include <unordered_map>

namespace engine {
namespace {

// Nodes and component entries that came out of a template carry the file they came from under this
// key, so their faults are reported there and not under the scene that uses the template. A control
// character keeps it apart from any key an author can mean.
const std::string SourceKey = "\x01source";

// BuildNode reports a key outside this set as unknown. "comment" is accepted and has no effect;
// SourceKey must be listed because nodes from templates carry it by the time they are checked.
const std::set<std::string> NodeKeys = {"name",       "tag",       "layer",
                                        "active",     "transform", "rect",
                                        "components", "children",  "dontDestroyOnLoad",
                                        "template",   "comment",   SourceKey};

// The templates a scene names, read and parsed side by side before it is built: the interface's big
// templates would otherwise parse one after another at every start.
void CollectTemplatePaths(const Json& node, std::vector<std::string>& paths) {
    // The walk follows "objects" and "children" of the scene's own JSON. A template named inside
    // another template is not seen here and is loaded when that one is expanded. Repeated paths
    // are harmless, as the preload drops them.
    if (node.is_object()) {
        auto it = node.find("template");
        if (it != node.end() && it->is_string())
            paths.push_back(it->get<std::string>());
        for (const char* list : {"objects", "children"})
            if (auto at = node.find(list); at != node.end())
                CollectTemplatePaths(*at, paths);
    } else if (node.is_array()) {
        for (const Json& entry : node)
            CollectTemplatePaths(entry, paths);
    }
}

void PreloadTemplates(const Json& scene) {
    std::vector<std::string> paths;
    CollectTemplatePaths(scene, paths);
    Resources::Preload<Template>(paths, &Template::LoadQuietly);
}

// A component, or an object's transform, whose fields wait until the tree exists. The JSON is a
// copy because an expanded node is local to its BuildNode call and gone by the time the fields are
// read; the path and the source are kept for messages.
struct Pending {
    Component* component;
    Json fields;
    std::string objectPath;
    std::string source;
};

std::string SourceOf(const Json& node, const std::string& fallback) {
    auto it = node.find(SourceKey);
    return it != node.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Marks what a template brings in (nodes, their component entries, their children) with its file;
// what already carries a mark came from a deeper template and keeps it.
void MarkSource(Json& node, const std::string& source) {
    if (!node.is_object())
        return;
    if (!node.contains(SourceKey))
        node[SourceKey] = source;
    for (const char* list : {"components", "children"}) {
        auto it = node.find(list);
        if (it == node.end() || !it->is_array())
            continue;
        for (auto& entry : *it) {
            // Children are marked all the way down, but a component entry only on itself, because
            // what lies inside it is field values.
            if (std::string(list) == "children")
                MarkSource(entry, source);
            else if (entry.is_object() && !entry.contains(SourceKey))
                entry[SourceKey] = source;
        }
    }
}

// A node or entry that both a template and the file using it wrote: its faults may be in either.
void MarkOverridden(Json& merged, const Json& over, const std::string& overSource) {
    // A node without a mark did not come from a template, so there are no two files to name.
    std::string base = merged.is_object() ? SourceOf(merged, "") : "";
    if (base.empty())
        return;
    std::string by = SourceOf(over, overSource);
    // With base "door.json" and `by` "level.json" the mark becomes "door.json (overridden in
    // level.json)". When both are the same file it stays as it is.
    if (base != by)
        merged[SourceKey] = base + " (overridden in " + by + ")";
}

// What a FieldTable is given to turn paths into objects, objects into paths, and to report faults.
// ReadFields moves `current`, `currentPath` and `currentSource` to the component being read, so
// both the lookups and the messages depend on these being up to date.
class BuildContext : public FieldContext {
public:
    std::string source;
    std::vector<SceneObject*> roots;                           // of the scene or the tree
    // While BuildNode runs, the innermost instance counts. BuildTree then points its objects at
    // the one root of the whole tree.
    std::unordered_map<SceneObject*, SceneObject*> instanceOf; // object -> its template instance root
    SceneObject* current = nullptr;                            // owner of the fields being read
    std::string currentPath;
    std::string currentSource; // the file that holds what is being read; `source` when empty
    bool sceneWide = false;
    int errors = 0;

    // Tries in turn a live handle, the owner itself, the owner's instance and the roots, and
    // returns null when none fits. The instance comes before the roots so that two copies of a
    // template in one scene each find their own "Handle", not the first one in the scene.
    SceneObject* ResolveObject(std::string_view path) override {
        if (path.rfind("#id:", 0) == 0) {
            // A reference out of a cloned tree to a live object: "#id:slot:generation".
            unsigned slot = 0, generation = 0;
            // Both numbers must be read: "#id:12:3" is slot 12, generation 3, while "#id:12" gives
            // null. The cast gives null as well when the handle belongs to something other than a
            // SceneObject.
            if (std::sscanf(std::string(path).c_str(), "#id:%u:%u", &slot, &generation) == 2)
                return dynamic_cast<SceneObject*>(Object::Resolve(ObjectId{slot, generation}));
            return nullptr;
        }
        if (path == "." && current)
            return current;
        // Inside a template instance, paths are relative to the instance root first.
        if (current) {
            auto it = instanceOf.find(current);
            if (it != instanceOf.end()) {
                SceneObject* root = it->second;
                // PathOf writes "/" for the root of a tree, and this reads it back.
                if (path.empty() || path == "/")
                    return root;
                if (SceneObject* found = root->FindChild(path))
                    return found;
                // A path may also begin with the root's own name: in an instance called "Door",
                // "Door/Handle" is first tried as a child path and then as "Handle" below the
                // root.
                if (root->Name() == FirstPart(path)) {
                    std::string_view rest = Rest(path);
                    SceneObject* found = rest.empty() ? root : root->FindChild(rest);
                    if (found)
                        return found;
                }
            }
        }
        std::string_view p = path;
        if (!p.empty() && p.front() == '/')
            p.remove_prefix(1);
        // Roots may share a name, so one that lacks the rest of the path does not end the search.
        // "/Level/Door" looks for "Door" under the roots called "Level".
        for (SceneObject* root : roots) {
            if (root->Name() != FirstPart(p))
                continue;
            std::string_view rest = Rest(p);
            SceneObject* found = rest.empty() ? root : root->FindChild(rest);
            if (found)
                return found;
        }
        return nullptr;
    }

    // Climbs from the object towards each root to learn whether it lies inside the tree. The
    // object must not be null, since one that is not found inside is asked for its id.
    std::string PathOf(const SceneObject* object) override {
        // Inside the tree being written: a path from its root; outside: a live handle.
        for (SceneObject* root : roots) {
            for (const SceneObject* o = object; o; o = o->Parent())
                if (o == root) {
                    if (object == root)
                        return "/";
                    std::string path;
                    // Built from the object upwards: for B under A under the root it is "B", then
                    // "A/B". The root's own name is left out, because ResolveObject looks below
                    // the instance root first.
                    for (const SceneObject* p = object; p != root; p = p->Parent())
                        path = path.empty() ? p->Name() : p->Name() + "/" + path;
                    return path;
                }
        }
        // The same form that ResolveObject takes apart, slot first and then generation.
        return "#id:" + std::to_string(object->Id().slot) + ":" + std::to_string(object->Id().generation);
    }

    void Error(const std::string& message) override {
        ++errors;
        Log::Error(Where() + message);
    }
    void Warning(const std::string& message) override { Log::Warning(Where() + message); }
    std::string Where() const {
        return (currentSource.empty() ? source : currentSource) + ": object \"" + currentPath + "\": ";
    }

    static std::string_view FirstPart(std::string_view p) { return p.substr(0, p.find('/')); }
    // "a/b/c" gives "b/c", and "a" gives an empty rest, which ResolveObject takes to mean the root
    // itself.
    static std::string_view Rest(std::string_view p) {
        auto slash = p.find('/');
        return slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
    }
};

// Lays `over` on `base` key by key. Components are matched by type, children by name, and a
// placement is patched field by field; other keys replace the base's value. An entry that finds no
// partner is appended, so an override can add to the template's lists but not shorten them by
// leaving entries out.
void MergeNode(Json& base, const Json& over, const std::string& overSource) {
    for (auto& [key, value] : over.items()) {
        // The mark of `over` must not replace the base's, which MarkOverridden may just have
        // extended to name both files.
        if (key == "template" || key == SourceKey)
            continue;
        if (key == "components" && value.is_array()) {
            if (!base.contains("components") || !base["components"].is_array())
                base["components"] = Json::array();
            auto& list = base["components"];
            // Base entries that were already patched. With two components of one type in both
            // lists, the first patches the first and the second patches the second, instead of
            // both landing on the first.
            std::set<std::size_t> used;
            for (auto& entry : value) {
                bool merged = false;
                if (entry.is_object() && entry.contains("type"))
                    for (std::size_t i = 0; i < list.size(); ++i)
                        if (!used.count(i) && list[i].is_object() && list[i].contains("type") &&
                            list[i]["type"] == entry["type"]) {
                            MarkOverridden(list[i], entry, overSource);
                            // The entry's mark comes off the patch, or merge_patch would write it
                            // over the one set just above. A null in the patch removes that field
                            // from the template's entry.
                            Json patch = entry;
                            patch.erase(SourceKey);
                            list[i].merge_patch(patch);
                            used.insert(i);
                            merged = true;
                            break;
                        }
                if (!merged)
                    list.push_back(entry);
            }
        } else if (key == "children" && value.is_array()) {
            if (!base.contains("children") || !base["children"].is_array())
                base["children"] = Json::array();
            auto& list = base["children"];
            for (auto& entry : value) {
                bool merged = false;
                // An entry with a template of its own is a new child, not a change to the child of
                // the same name.
                if (entry.is_object() && entry.contains("name") && !entry.contains("template"))
                    for (auto& child : list)
                        if (child.is_object() && child.contains("name") && child["name"] == entry["name"]) {
                            MarkOverridden(child, entry, overSource);
                            MergeNode(child, entry, SourceOf(entry, overSource));
                            merged = true;
                            break;
                        }
                if (!merged)
                    list.push_back(entry);
            }
        } else if ((key == "transform" || key == "rect") && value.is_object() && base.contains(key) &&
                   base[key].is_object()) {
            base[key].merge_patch(value);
        } else {
            // A placement that the base lacks lands here too, as does a "components" or "children"
            // that is not a list, which BuildNode then reports.
            base[key] = value;
        }
    }
}

// Used in a fixed order: BuildNode for the tree, then the roots are set in `context`, then
// ReadFields runs once. Waking the objects is left to the caller.
class TreeBuilder {
public:
    BuildContext context;
    std::vector<Pending> pending;

    SceneObject* BuildNode(const Json& nodeIn, SceneObject* parent, Scene* scene, SceneObject* instanceRoot,
                           int depth) {
        // The outermost object is at depth 0, and depth 64 is still built. A template with itself
        // among its children would go on without end, so this is what stops it; the object past
        // the limit is dropped and those above it stay.
        if (depth > 64) {
            Log::Error(context.source +
                       ": objects are nested too deeply (a template that includes itself?).");
            return nullptr;
        }
        if (!nodeIn.is_object()) {
            Log::Error(context.source + ": an object entry is not a JSON object.");
            return nullptr;
        }
        const std::string nodeSource = SourceOf(nodeIn, context.source);
        // Only an instance needs a node of its own (its template merged in); any other node is read where
        // it is, so a tree is not copied once per level of its depth.
        bool isInstance = nodeIn.contains("template") && nodeIn["template"].is_string();
        // `expanded` holds the merged copy until this call returns, so `node` may refer to it,
        // also while the children are being built.
        const Json expanded = isInstance ? SceneLoader::ExpandInstance(nodeIn, nodeSource) : Json();
        const Json& node = isInstance ? expanded : nodeIn;

        auto nameIt = node.find("name");
        // A missing name is no fault and gives "Object"; a name of the wrong kind gives the same
        // name but is reported.
        bool goodName = nameIt == node.end() || nameIt->is_string();
        std::string name = goodName && nameIt != node.end() ? nameIt->get<std::string>() : "Object";
        std::string path = parent ? parent->Path() + "/" + name : name;
        // Set before the first check, because Error builds the start of its message from these
        // two.
        context.currentPath = path;
        context.currentSource = SourceOf(node, context.source);
        if (!goodName)
            context.Error("\"name\" must be a text, found " + JsonTypeName(*nameIt) + "; it is called \"" +
                          name + "\"");
        if (node.contains("template") && !node["template"].is_string()) {
            // Where the instance came from, not the template's file: it was never read.
            context.currentSource = nodeSource;
            context.Error("\"template\" must be a template's resource path, found " +
                          JsonTypeName(node["template"]) + "; the object is built without a template");
            context.currentSource = SourceOf(node, context.source);
        }
        for (auto& [key, _] : node.items())
            if (!NodeKeys.count(key))
                context.Error("has an unknown key \"" + key + "\"");
        // Reports a key of the wrong kind and changes nothing: the code that applies the value
        // tests its kind again. `ok` is false for an absent key as well, so the presence test
        // keeps that case silent.
        auto wrongKind = [&](const char* key, bool ok, const char* wanted) {
            if (node.contains(key) && !ok)
                context.Error("\"" + std::string(key) + "\" must be " + wanted + ", found " +
                              JsonTypeName(node[key]) + "; it is ignored");
        };
        wrongKind("tag", node.contains("tag") && node["tag"].is_string(), "a text");
        wrongKind("layer", node.contains("layer") && node["layer"].is_number_integer(), "a whole number");
        wrongKind("active", node.contains("active") && node["active"].is_boolean(), "true or false");
        wrongKind("dontDestroyOnLoad",
                  node.contains("dontDestroyOnLoad") && node["dontDestroyOnLoad"].is_boolean(),
                  "true or false");

        // The key alone decides the kind of transform, before its value is looked at. When both
        // keys are present, "rect" is used and "transform" is not read.
        const bool hasRect = node.contains("rect");
        SceneObject* object =
            World::Get().CreateObject(name, parent, hasRect ? "RectTransform" : "Transform", scene, false);
        // From here down the objects belong to this instance. The root is passed by value, so a
        // nested instance changes it for its own branch and not for its siblings.
        if (isInstance)
            instanceRoot = object;
        if (instanceRoot)
            context.instanceOf[object] = instanceRoot;
        if (node.contains("tag") && node["tag"].is_string())
            object->SetTag(node["tag"].get<std::string>());
        if (node.contains("layer") && node["layer"].is_number_integer())
            object->SetLayer(node["layer"].get<int>());
        // Objects stay switched off until the whole tree exists; the flag is restored before waking.
        bool active = !node.contains("active") || !node["active"].is_boolean() || node["active"].get<bool>();
        object->SetActive(active); // not awake yet either way: the flag only
        // Taken from roots alone, and merely noted here: Build moves them once the fields have
        // been read.
        auto persistent = node.find("dontDestroyOnLoad");
        if (persistent != node.end() && persistent->is_boolean() && persistent->get<bool>() && !parent)
            pendingPersistent.push_back(object);

        const char* placementKey = hasRect ? "rect" : "transform";
        if (node.contains(placementKey)) {
            // Queued ahead of the object's components, so its placement is already read when their
            // fields are.
            if (node[placementKey].is_object())
                pending.push_back({object->GetTransform(), node[placementKey], path, context.currentSource});
            else
                context.Error("\"" + std::string(placementKey) + "\" must be an object, found " +
                              JsonTypeName(node[placementKey]) + "; the object keeps its default placement");
        }

        if (node.contains("components")) {
            if (!node["components"].is_array()) {
                context.Error("\"components\" must be a list");
            } else {
                for (auto& entry : node["components"]) {
                    context.currentPath = path;
                    // The entries of a merged node may come from different files, so the source is
                    // set for each one and falls back to the node's.
                    context.currentSource = SourceOf(entry, SourceOf(node, context.source));
                    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
                        context.Error("has a component entry without a \"type\"");
                        continue;
                    }
                    std::string type = entry["type"].get<std::string>();
                    auto component = ComponentRegistry::Create(type);
                    if (!component) {
                        context.Error("has an unknown component type \"" + type + "\"");
                        continue;
                    }
                    // The object got its transform when it was created, so a second one is
                    // refused. The cast also catches types derived from Transform.
                    if (dynamic_cast<Transform*>(component.get())) {
                        context.Error("lists a Transform as a component; use \"transform\" or \"rect\"");
                        continue;
                    }
                    // The object takes ownership in the next step, so the plain pointer is kept
                    // for the queue.
                    Component* c = component.get();
                    object->AddComponent(std::move(component)); // inactive: no calls yet
                    // What remains in this copy is offered to the component, and a key it does not
                    // claim is reported as unknown. The keys handled here must therefore be taken
                    // out first.
                    Json fields = entry;
                    fields.erase("type");
                    fields.erase(SourceKey);
                    if (fields.contains("enabled")) {
                        if (fields["enabled"].is_boolean())
                            c->SetEnabled(fields["enabled"].get<bool>());
                        else
                            context.Error("component " + type +
                                          ": \"enabled\" must be true or false, found " +
                                          JsonTypeName(fields["enabled"]) + "; it is ignored");
                        fields.erase("enabled");
                    }
                    pending.push_back({c, std::move(fields), path, context.currentSource});
                }
            }
        }
        // The loop above left the source at the last component's file.
        context.currentSource = SourceOf(node, context.source);
        // Children follow this object's own entries in the queue, so fields are read from parents
        // down to children.
        if (node.contains("children")) {
            if (!node["children"].is_array())
                context.Error("\"children\" must be a list");
            else
                for (auto& child : node["children"])
                    BuildNode(child, object, scene, instanceRoot, depth + 1);
        }
        return object;
    }

    // Reads the fields in the order they were queued. The tree is complete by now, so a path can
    // lead to an object that was built after the one being read. The queue is not emptied, so a
    // second call would read it all again.
    void ReadFields() {
        for (auto& p : pending) {
            // Paths in these fields are resolved relative to this object, and to its instance if
            // it has one.
            context.current = p.component->Owner();
            context.currentPath = p.objectPath;
            context.currentSource = p.source;
            std::string what = dynamic_cast<Transform*>(p.component) ? std::string("its placement")
                                                                     : "component " + p.component->TypeName();
            FieldTable table(FieldTable::Mode::Read, &p.fields, &context);
            try {
                p.component->Fields(table);
            } catch (const std::exception& e) {
                // A field codec that met a value it did not expect: that component keeps its defaults from
                // there on, and the load goes on.
                context.Error(what + " could not be read (" + e.what() + ")");
                // The check for unknown fields is passed over, since fields after the failure were
                // not claimed and would be reported wrongly.
                continue;
            }
            for (auto& key : table.UnclaimedKeys({"comment"}))
                context.Error(what + " has an unknown field \"" + key + "\"");
        }
        // Leaves no trace of the last component, so a later lookup or message does not use its
        // place.
        context.current = nullptr;
        context.currentSource.clear();
    }

    std::vector<SceneObject*> pendingPersistent;
};

} // namespace

// Returns the template's node with the using node merged over it; a node without a usable
// "template" comes back unchanged. `source` is the file `node` came from. A template may itself be
// based on another: the deepest one is the ground, and the nearer ones lay their changes on top.
Json SceneLoader::ExpandInstance(const Json& node, const std::string& source, int depth) {
    if (!node.contains("template") || !node["template"].is_string())
        return node;
    std::string path = node["template"].get<std::string>();
    auto blueprint = Resources::Load<Template>(path);
    if (!blueprint) {
        Log::Error(source + ": the template \"" + path + "\" does not exist.");
        // The object is still built from what its own node says, without the template's parts.
        Json copy = node;
        copy.erase("template");
        return copy;
    }
    // A copy, because the cached template is shared by its other instances.
    Json base = blueprint->data;
    // Stops a template that is based on itself: counting from 0, sixteen further levels are
    // followed, and then the erase below drops the key.
    if (base.contains("template") && base["template"].is_string() && depth < 16)
        base = ExpandInstance(base, blueprint->source, depth + 1);
    base.erase("template");
    // Marked before the merge, so what the using file adds is not put down to the template.
    MarkSource(base, blueprint->source);
    // One real change is enough to name both files. A node that merely picks the template keeps
    // the template's mark alone.
    for (auto& [key, _] : node.items())
        if (key != "template" && key != "comment" && key != SourceKey) {
            MarkOverridden(base, node, source);
            break;
        }
    MergeNode(base, node, source);
    return base;
}

void SceneLoader::Build(const SceneSource& source, Scene& scene) {
    PreloadTemplates(source.data);
    TreeBuilder builder;
    builder.context.source = source.file.empty() ? source.name : source.file;
    builder.context.sceneWide = true;
    // A scene file that did not parse passes this test, because SceneCatalog hands it over with an
    // empty "objects" list after logging the fault.
    if (!source.data.is_object() || !source.data.contains("objects") || !source.data["objects"].is_array()) {
        Log::Error(builder.context.source + ": a scene file needs an \"objects\" list.");
        return;
    }
    std::vector<SceneObject*> roots;
    for (auto& node : source.data["objects"])
        if (SceneObject* o = builder.BuildNode(node, nullptr, &scene, nullptr, 0))
            roots.push_back(o);
    builder.context.roots = roots;
    builder.ReadFields();
    // Moved before the roots are woken, so code that runs on waking finds them already there.
    for (SceneObject* o : builder.pendingPersistent)
        World::Get().MoveToPersistent(o);
    for (SceneObject* o : roots)
        if (Ref<SceneObject>(o))
            World::Get().Awaken(o);
}

// Builds a single node as a tree of its own. With `awaken` false the caller can still change the
// root, for instance place it, and wakes it afterwards.
SceneObject* SceneLoader::BuildTree(const Json& node, const std::string& source, SceneObject* parent,
                                    bool awaken) {
    TreeBuilder builder;
    builder.context.source = source;
    // The whole tree counts as one instance, so its paths are relative to its root.
    SceneObject* object = builder.BuildNode(node, parent, nullptr, nullptr, 0);
    if (!object)
        return nullptr;
    // Walks the finished tree with a stack of its own and overwrites the nearer roots that
    // BuildNode noted for nested instances.
    std::vector<SceneObject*> all;
    std::vector<SceneObject*> stack{object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        builder.context.instanceOf[o] = object;
        for (auto* c : o->Children())
            stack.push_back(c);
    }
    builder.context.roots = {object};
    builder.ReadFields();
    if (awaken)
        SceneLoader::Awaken(object);
    return object;
}

// The reverse of BuildNode: writes a live tree as one node that BuildTree can read. References
// inside the tree become paths from its root and those outside become live handles. Children and
// components that are about to be destroyed are left out.
Json SceneLoader::Describe(SceneObject* root) {
    BuildContext context;
    context.source = "clone of " + root->Path();
    context.roots = {root};
    // A std::function, because the lambda has to call itself for the children.
    std::function<Json(SceneObject*)> describe = [&](SceneObject* o) {
        Json node = Json::object();
        node["name"] = o->Name();
        node["tag"] = o->Tag();
        node["layer"] = o->Layer();
        node["active"] = o->ActiveSelf();
        Json placement = Json::object();
        {
            FieldTable table(FieldTable::Mode::Write, &placement, &context);
            o->GetTransform()->Fields(table);
        }
        const std::string& transformType = o->GetTransform()->TypeName();
        // A transform type without a name counts as a plain one. Other names are written under
        // "rect", the key that makes BuildNode create a RectTransform.
        node[transformType == "Transform" || transformType.empty() ? "transform" : "rect"] = placement;
        Json components = Json::array();
        for (auto& c : o->Components()) {
            // The transform is among the components too, but it was already written above as the
            // placement.
            if (c.get() == o->GetTransform() || c->IsDestroyPending())
                continue;
            if (c->TypeName().empty()) {
                Log::Warning("A component of " + o->Path() + " has no registered type and is not copied.");
                continue;
            }
            Json entry = Json::object();
            entry["type"] = c->TypeName();
            // Written when false alone, since BuildNode leaves a component as it was created when
            // the key is absent.
            if (!c->IsEnabled())
                entry["enabled"] = false;
            // The fields go beside "type" and "enabled" in the same object, the flat form
            // BuildNode expects, so a component's field cannot use either of those names.
            FieldTable table(FieldTable::Mode::Write, &entry, &context);
            c->Fields(table);
            components.push_back(entry);
        }
        node["components"] = components;
        Json children = Json::array();
        for (SceneObject* child : o->Children())
            if (!child->IsDestroyPending())
                children.push_back(describe(child));
        node["children"] = children;
        return node;
    };
    return describe(root);
}

// ---- Template --------------------------------------------------------------------------------------------

std::shared_ptr<Template> Template::LoadResource(std::string_view path) {
    auto resource = JsonResource::Load(path);
    if (!resource)
        return nullptr;
    return FromJson(std::move(resource->data), std::move(resource->file));
}

// The loader that preloading runs on several threads at once. It fills the template itself instead
// of going through FromJson, which logs. A null result is not cached, so the ordinary Load meets
// the fault again and can report it.
std::shared_ptr<Template> Template::LoadQuietly(std::string_view path) {
    auto resource = JsonResource::Read(path);
    if (!resource)
        return nullptr;
    Json data = ParseJsonOrDiscard(resource->text);
    if (!data.is_object())
        return nullptr;
    auto t = std::make_shared<Template>();
    t->data = std::move(data);
    t->source = std::move(resource->file);
    return t;
}

// Merging and building look up keys in `data`, so it is settled here that it is an object.
std::shared_ptr<Template> Template::FromJson(Json node, std::string source) {
    if (!node.is_object()) {
        Log::Error(source + ": a template must be one JSON object.");
        return nullptr;
    }
    auto t = std::make_shared<Template>();
    t->data = std::move(node);
    t->source = std::move(source);
    return t;
}

std::shared_ptr<Template> Template::FromText(std::string_view jsonText, std::string source) {
    auto data = JsonResource::Parse(jsonText, source);
    if (!data)
        return nullptr;
    return FromJson(std::move(*data), std::move(source));
}

// Takes one of three routes: a compiled template is copied, one that was tried without success is
// built from its JSON again, and the first use builds the tree while trying to compile it. The
// tree is not woken on any of them, so the caller can place the root first and must then wake it.
SceneObject* BuildTemplateTree(const Template& blueprint, SceneObject* parent) {
    if (const Prototype* prototype = blueprint.Compiled())
        return prototype->Build(parent);
    if (blueprint._compileTried)
        return SceneLoader::BuildTree(blueprint.data, blueprint.source, parent, false);
    // Set whatever the outcome, so a template that cannot be compiled is not tried again at each
    // instance.
    blueprint._compileTried = true;
    return Prototype::BuildAndCompile(blueprint, parent, blueprint._compiled);
}

SceneObject* Instantiate(const Template& blueprint, SceneObject* parent) {
    SceneObject* object = BuildTemplateTree(blueprint, parent);
    if (object)
        SceneLoader::Awaken(object);
    return object;
}

SceneObject* Instantiate(const std::shared_ptr<Template>& blueprint, SceneObject* parent) {
    if (!blueprint) {
        Log::Error("Instantiate was given no template.");
        return nullptr;
    }
    return Instantiate(*blueprint, parent);
}

void SceneLoader::Awaken(SceneObject* root) {
    World::Get().Awaken(root);
}

SceneObject* Instantiate(const std::shared_ptr<Template>& blueprint, const Vec3& position,
                         const Quat& rotation, SceneObject* parent) {
    if (!blueprint) {
        Log::Error("Instantiate was given no template.");
        return nullptr;
    }
    // Place the root before it wakes, so OnCreate sees its final placement.
    SceneObject* object = BuildTemplateTree(*blueprint, parent);
    if (!object)
        return nullptr;
    // These replace the position and rotation the template gave the root; its scale stays as
    // authored.
    object->GetTransform()->SetPosition(position);
    object->GetTransform()->SetRotation(rotation);
    SceneLoader::Awaken(object);
    return object;
}

// Captures the original as it is now into a prototype that serves for this one copy. Changes made
// to the original later do not reach the copy's authored values.
SceneObject* Instantiate(SceneObject* original, SceneObject* parent) {
    if (!original) {
        Log::Error("Instantiate was given no object.");
        return nullptr;
    }
    SceneObject* copy = Prototype::Capture(original, "clone of " + original->Path()).Build(parent);
    if (!copy)
        return nullptr;
    // Renamed after the build, when references within the copy are settled, and before waking, so
    // code that runs then sees the new name.
    copy->SetName(original->Name() + "(Clone)");
    // With a parent given, the copy keeps the captured local placement, which now counts from that
    // parent.
    if (!parent) {
        // Keep the original's world placement.
        copy->GetTransform()->SetPosition(original->GetTransform()->Position());
        copy->GetTransform()->SetRotation(original->GetTransform()->Rotation());
    }
    SceneLoader::Awaken(copy);
    return copy;
}

} // namespace engine
