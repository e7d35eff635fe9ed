/*
 * Looks a layer's number up by exact name in a small fixed table. MaskOf turns the -1 of an
 * unknown name into an empty mask.
 */
#include "puzzle/core/PhysicsLayers.h"

#include <array>
#include <utility>

namespace Tessary {

int PhysicsLayers::NameToLayer(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, int>, 5> table = {{
        {"Default", Default},
        {"Ignore Raycast", IgnoreRaycast},
        {"UI", UI},
        {"Block", Block},
        {"TransparentFX", 1},
    }};
    for (auto& [layerName, layer] : table)
        if (layerName == name)
            return layer;
    return -1;
}

} // namespace Tessary
