// engine::Random — the process-wide seedable random source. The same seed gives the same sequence on
// every machine (no standard-library distributions, whose output differs between implementations).
#pragma once

#include "engine/core/Math.h"

#include <cstdint>

namespace engine {

class Random {
public:
    static void Seed(std::uint64_t seed);
    static int Range(int minInclusive, int maxExclusive); // returns min when max <= min
    static float Range(float minInclusive, float maxInclusive);
    static float Value();           // 0..1 inclusive
    static Vec2 InsideUnitCircle(); // uniform in the unit disc
    static Vec3 InsideUnitSphere(); // uniform in the unit ball
    static Vec3 OnUnitSphere();
    static std::uint64_t Next(); // 64 raw bits
};

} // namespace engine
