// runner::ItemEvents — the four item events that level items and item buttons each publish and the
// player controller listens to.
#pragma once

#include "engine/core/Event.h"

#include <cstdint>

namespace runner {

template <class Owner> struct ItemEvents {
    static inline engine::Event<std::int32_t> OnHealthChange;            // health to add
    static inline engine::Event<float, float> OnStaminaChange;           // rate, seconds
    static inline engine::Event<float> OnFlyChange;                      // seconds
    static inline engine::Event<std::int32_t, float> OnTimeFreezeChange; // percent, seconds
};

} // namespace runner
