// engine::SceneLoader — builds object trees from scene and template JSON.
//
// Node format:
//   {"name": "Board", "tag": "Untagged", "layer": 0, "active": true,
//    "transform": {"position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1]},
//    "rect": {...}                      // instead of "transform": the object gets a RectTransform
//    "dontDestroyOnLoad": false,
//    "components": [{"type": "BoardManager", "moveToTileDuration": 0.3, ...}],
//    "children": [ ...nodes... ]}
//   {"template": "Prefabs/Blocks/Tile", "name": "...", ...}   // an instance with overrides merged in
// Building happens in three passes: create every object and component, fill every authored field
// (so references may point anywhere in the tree), then run OnCreate/OnEnable root by root.
#pragma once

#include "engine/data/SceneCatalog.h"

#include <nlohmann/json.hpp>

#include <string>

namespace engine {

class SceneObject;
struct Scene;

class SceneLoader {
public:
    // Fills `scene` from its source. Errors are logged with the file, the object and the field; the
    // rest of the scene still loads.
    static void Build(const SceneSource& source, Scene& scene);
    // One tree (a template or a clone) under `parent`; its references resolve inside the tree.
    static SceneObject* BuildTree(const nlohmann::json& node, const std::string& source, SceneObject* parent,
                                  bool awaken = true);
    // Runs OnCreate/OnEnable for a tree built with awaken = false (after it was placed).
    static void Awaken(SceneObject* root);
    // The JSON node of a live tree (for cloning and the debug dump).
    static nlohmann::json Describe(SceneObject* root);
    // A template instance node merged over its template (nested instances stay as they are).
    static nlohmann::json ExpandInstance(const nlohmann::json& node, const std::string& source,
                                         int depth = 0);
};

} // namespace engine
