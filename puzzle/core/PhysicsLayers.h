// Tessary::PhysicsLayers — the named physics layers of the puzzle's scenes.
//
// Scene files give an object's layer as a number; the board asks for its block layer by name
// ("Block"), so the names live here in one table. A layer mask has bit N set for layer N.
#pragma once

#include <string_view>

namespace Tessary {

class PhysicsLayers {
public:
    static constexpr int Default = 0;
    static constexpr int IgnoreRaycast = 2; // colliders that pointer hit tests skip
    static constexpr int UI = 5;
    static constexpr int Block = 8; // board and tray blocks

    static int NameToLayer(std::string_view name); // -1 for a name without a layer
    static int MaskOf(int layer) { return layer >= 0 && layer < 32 ? (1 << layer) : 0; }
    static int HitMask() { return ~MaskOf(IgnoreRaycast); } // every layer that takes pointer hits
};

} // namespace Tessary
