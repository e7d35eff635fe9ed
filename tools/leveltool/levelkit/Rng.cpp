#include "levelkit/Rng.h"

namespace levelkit {

uint64_t Rng::Next() {
    _state += 0x9E3779B97F4A7C15ull;
    uint64_t z = _state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int Rng::Below(int bound) {
    if (bound < 1) {
        return 0;
    }
    // Rejection keeps every value equally likely; the modulo alone would favour the low ones.
    const uint64_t range = static_cast<uint64_t>(bound);
    const uint64_t limit = UINT64_MAX - UINT64_MAX % range;
    uint64_t value = Next();
    while (value >= limit) {
        value = Next();
    }
    return static_cast<int>(value % range);
}

bool Rng::Chance(double probability) {
    return static_cast<double>(Next() >> 11) * 0x1.0p-53 < probability;
}

} // namespace levelkit
