// Tessary::ViewId — which screen of the puzzle a view stands for in the UI manager's registry.
#pragma once

#include "engine/data/FieldTable.h"

#include <cstdint>

namespace Tessary {

// The numbers are written out, so reordering the lines or inserting a new one does not shift the
// existing values.
enum class ViewId : std::int32_t {
    Game = 0,
    GameWin = 1,
    CoinView = 2,
    Setting = 3,
    Shop = 4,
};

} // namespace Tessary

// A new ViewId needs its own row here to have a name. The specialisation must be declared before
// any code that uses EnumNames for this type.
template <> struct engine::EnumNames<Tessary::ViewId> {
    static const std::vector<std::pair<Tessary::ViewId, const char*>>& Get() {
        using V = Tessary::ViewId;
        static const std::vector<std::pair<V, const char*>> names = {{V::Game, "Game"},
                                                                     {V::GameWin, "GameWin"},
                                                                     {V::CoinView, "CoinView"},
                                                                     {V::Setting, "Setting"},
                                                                     {V::Shop, "Shop"}};
        // A reference is enough, because the static table outlives the call.
        return names;
    }
};
