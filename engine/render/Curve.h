// engine::Curve — a keyframed curve: cubic Hermite segments between (time, value) keys.
//
// Between two keys the curve follows the keys' tangents (value change per unit of time); before the
// first key and after the last it holds the end values. An infinite tangent makes its segment a step
// (the value holds until the next key), which is how on/off tracks are authored.
//
// Scenes and clips author a curve as a list of keys, each [time, value] (flat tangents) or
// [time, value, inTangent, outTangent]:  "curveProfile": [[0, 0], [0.25, 0.18], [0.7, 1], [1, 0]]
// A tangent may be "inf" or "-inf" (a step).
#pragma once

#include "engine/data/FieldTable.h"

#include <initializer_list>
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;  // slope arriving at the key
    float outTangent = 0; // slope leaving the key
};

class Curve {
public:
    Curve() = default;
    Curve(std::initializer_list<Keyframe> keys);
    explicit Curve(std::vector<Keyframe> keys);

    // ---- factories -----------------------------------------------------------------------------------
    static Curve Linear(float t0, float v0, float t1, float v1);    // a straight line between two keys
    static Curve EaseInOut(float t0, float v0, float t1, float v1); // flat tangents: smooth start and end
    static Curve Constant(float value);

    // ---- evaluation ----------------------------------------------------------------------------------
    float Evaluate(float time) const; // 0 for an empty curve
    bool Empty() const { return _keys.empty(); }
    float StartTime() const; // the first key's time, 0 when empty
    float EndTime() const;   // the last key's time, 0 when empty

    // ---- keys ----------------------------------------------------------------------------------------
    const std::vector<Keyframe>& Keys() const { return _keys; }
    void AddKey(const Keyframe& key); // keeps the keys sorted by time
    void Clear() { _keys.clear(); }

    friend bool operator==(const Curve& a, const Curve& b);

private:
    void Sort();
    std::vector<Keyframe> _keys; // sorted by time
};

bool operator==(const Keyframe& a, const Keyframe& b);

// [[t, v], [t, v, in, out], ...]; written with all four numbers.
template <> struct FieldCodec<Curve> {
    static bool Read(const Json& j, Curve& v, FieldTable& t);
    static Json Write(const Curve& v, FieldTable& t);
};
template <> struct FieldCopy<Curve> : PlainFieldCopy<Curve> {};

} // namespace engine
