// levelkit::Rng — a small seeded random source that gives the same numbers on every platform, so a
// level regenerated from the same plan line comes out the same file.
#pragma once

#include <cstdint>

namespace levelkit {

class Rng {
public:
    explicit Rng(uint64_t seed) : _state(seed) {}

    uint64_t Next();      // SplitMix64
    int Below(int bound); // 0 to bound - 1; 0 for a bound below 1
    int Between(int low, int high) { return low + Below(high - low + 1); } // both ends included
    bool Chance(double probability); // true with that probability, 0 to 1

private:
    uint64_t _state;
};

} // namespace levelkit
