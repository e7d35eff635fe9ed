// engine::RotationCurve — keyed rotations (quaternions), turned between keys along the shorter arc at
// an even rate.
//
// For jointed characters: limbs turn about any axis without the lock-ups of per-axis Euler tracks.
// Before the first key and after the last the curve holds the end rotations. Clips author it as a list
// of keys [time, x, y, z, w] (a unit quaternion; other lengths are scaled to one):
//   "rotationCurve": [[0, 0, 0, 0, 1], [0.5, 0, 0.7071, 0, 0.7071]]
#pragma once

#include "engine/core/Math.h"
#include "engine/data/FieldTable.h"

#include <vector>

namespace engine {

struct RotationKey {
    float time = 0;
    Quat value{1, 0, 0, 0};
};

class RotationCurve {
public:
    RotationCurve() = default;
    explicit RotationCurve(std::vector<RotationKey> keys); // sorted by time here, values normalised

    Quat Evaluate(float time) const; // the identity for an empty curve
    bool Empty() const { return _keys.empty(); }
    float EndTime() const { return _keys.empty() ? 0 : _keys.back().time; }
    const std::vector<RotationKey>& Keys() const { return _keys; }

private:
    std::vector<RotationKey> _keys;
};

template <> struct FieldCodec<RotationCurve> {
    static bool Read(const Json& j, RotationCurve& v, FieldTable& t);
    static Json Write(const RotationCurve& v, FieldTable& t);
};
template <> struct FieldCopy<RotationCurve> : PlainFieldCopy<RotationCurve> {};

} // namespace engine
