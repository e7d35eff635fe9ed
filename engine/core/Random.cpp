/*
 * Shapes the 64-bit output of one process-wide generator into integers, floats and points. The
 * drawing functions share that state, so each draw shifts what later callers get, and repeating a
 * run takes the same calls in the same order after Seed. Before the first Seed the sequence starts
 * from a fixed constant. No lock guards the state, so threads must not draw at the same time.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace engine {
namespace {

// xoshiro256** seeded through splitmix64.
struct Generator {
    std::uint64_t s[4];
    explicit Generator(std::uint64_t seed) { Reseed(seed); }
    void Reseed(std::uint64_t seed) {
        // The mixing turns even seed 0 into usable words; an all-zero state would produce zeros
        // forever.
        for (auto& word : s) {
            seed += 0x9E3779B97F4A7C15ull;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = z ^ (z >> 31);
        }
    }
    static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t Next() {
        std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
        std::uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 45);
        return result;
    }
};

Generator& Gen() {
    static Generator gen(0x5EED);
    return gen;
}

double Unit01Exclusive() {
    // Keeps the top 53 bits, as many as a double holds exactly, and scales by 2^-53, so 1 is never
    // reached.
    return static_cast<double>(Gen().Next() >> 11) * (1.0 / 9007199254740992.0);
}

} // namespace

void Random::Seed(std::uint64_t seed) {
    Gen().Reseed(seed);
}
std::uint64_t Random::Next() {
    return Gen().Next();
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive)
        return minInclusive;
    // Widened first because the span can exceed int: the full int range gives 4294967295.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection sampling keeps the result unbiased.
    std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t r;
    // limit is a multiple of span; for span 10 the top six 64-bit values are redrawn, so one call
    // may use several draws.
    do {
        r = Gen().Next();
    } while (r >= limit);
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(r % span));
}

float Random::Value() {
    // 24 bits give every float step in [0, 1], both ends included.
    return static_cast<float>(Gen().Next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

Vec2 Random::InsideUnitCircle() {
    double angle = Unit01Exclusive() * 2.0 * M_PI;
    // Area grows with the square of the radius, so the root stops points crowding the centre: a
    // draw of 0.25 gives radius 0.5.
    double radius = std::sqrt(Unit01Exclusive());
    return {static_cast<float>(radius * std::cos(angle)), static_cast<float>(radius * std::sin(angle))};
}

Vec3 Random::OnUnitSphere() {
    // Equal-height slices of a sphere have equal area, so a uniform z with a uniform angle covers
    // it evenly.
    double z = Unit01Exclusive() * 2.0 - 1.0;
    double angle = Unit01Exclusive() * 2.0 * M_PI;
    double r = std::sqrt(1.0 - z * z);
    return {static_cast<float>(r * std::cos(angle)), static_cast<float>(r * std::sin(angle)),
            static_cast<float>(z)};
}

Vec3 Random::InsideUnitSphere() {
    // Volume grows with the cube of the radius: a draw of 0.125 gives 0.5.
    double radius = std::cbrt(Unit01Exclusive());
    return OnUnitSphere() * static_cast<float>(radius);
}

} // namespace engine
