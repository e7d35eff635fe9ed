/*
 * Keeps keys sorted by time and interpolates between them. The constructors sort and AddKey
 * inserts in place, so Evaluate can find a segment by binary search. The JSON codec builds its
 * curve through the sorting constructor, so keys may be authored in any order.
 */
#include "engine/render/Curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

Curve::Curve(std::initializer_list<Keyframe> keys) : _keys(keys) {
    Sort();
}

Curve::Curve(std::vector<Keyframe> keys) : _keys(std::move(keys)) {
    Sort();
}

void Curve::Sort() {
    // Stable, so two keys at the same time keep their authored order (a jump at that time).
    std::stable_sort(_keys.begin(), _keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
    // With both tangents equal to the slope the cubic becomes a straight line: (0, 0) to (2, 6)
    // has slope 3 and gives 3 at time 1. Equal times take slope 0 instead of dividing by zero.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.f;
    return Curve{{t0, v0, slope, slope}, {t1, v1, slope, slope}};
}

Curve Curve::EaseInOut(float t0, float v0, float t1, float v1) {
    return Curve{{t0, v0, 0, 0}, {t1, v1, 0, 0}};
}

Curve Curve::Constant(float value) {
    return Curve{{0, value, 0, 0}};
}

float Curve::StartTime() const {
    return _keys.empty() ? 0.f : _keys.front().time;
}

float Curve::EndTime() const {
    return _keys.empty() ? 0.f : _keys.back().time;
}

void Curve::AddKey(const Keyframe& key) {
    // Upper bound places a new key after those already at its time, the same order the stable sort
    // keeps.
    auto at = std::upper_bound(_keys.begin(), _keys.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    _keys.insert(at, key);
}

float Curve::Evaluate(float time) const {
    if (_keys.empty())
        return 0;
    // This check and the next leave only times strictly inside the keys, so the search below finds
    // a key that is neither the first nor past the end. NaN gets the first value.
    if (std::isnan(time) || time <= _keys.front().time)
        return _keys.front().value;
    if (time >= _keys.back().time)
        return _keys.back().value;
    // The first key after `time`; the segment starts at the key before it.
    auto next = std::upper_bound(_keys.begin(), _keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    float dt = b.time - a.time;
    if (dt <= 0)
        return b.value;
    // Checked before the cubic, where an infinite tangent times a zero weight would give NaN. One
    // infinite end is enough to make the step.
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent))
        return a.value; // a stepped segment
    float s = (time - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor dt. Flat
    // keys (0, 0) and (2, 4) at time 0.5 give s 0.25, h01 0.15625 and the value 0.625.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

bool operator==(const Keyframe& a, const Keyframe& b) {
    return a.time == b.time && a.value == b.value && a.inTangent == b.inTangent &&
           a.outTangent == b.outTangent;
}

bool operator==(const Curve& a, const Curve& b) {
    return a._keys == b._keys;
}

bool FieldCodec<Curve>::Read(const Json& j, Curve& v, FieldTable& t) {
    if (!j.is_array()) {
        t.Error(
            "expects a curve, a list of keys [time, value] or [time, value, inTangent, outTangent], found " +
            JsonTypeName(j));
        return false;
    }
    // Keys gather here first, so a bad key leaves the caller's curve untouched.
    std::vector<Keyframe> keys;
    keys.reserve(j.size());
    for (auto& key : j) {
        if (!key.is_array() || (key.size() != 2 && key.size() != 4)) {
            t.Error("expects each key as [time, value] or [time, value, inTangent, outTangent], found " +
                    key.dump());
            return false;
        }
        // The zeros stand as flat tangents when a key has only time and value.
        float n[4] = {0, 0, 0, 0};
        for (std::size_t i = 0; i < key.size(); ++i) {
            // Only the tangents, at places 2 and 3, may be infinite; a time or value given as a
            // string is an error.
            if (i >= 2 && key[i].is_string() && (key[i] == "inf" || key[i] == "-inf")) {
                n[i] = key[i] == "inf" ? INFINITY : -INFINITY;
                continue;
            }
            if (!key[i].is_number()) {
                t.Error("expects numbers in its key " + key.dump());
                return false;
            }
            n[i] = key[i].get<float>();
        }
        keys.push_back({n[0], n[1], n[2], n[3]});
    }
    v = Curve(std::move(keys));
    return true;
}

Json FieldCodec<Curve>::Write(const Curve& v, FieldTable&) {
    Json out = Json::array();
    // JSON has no infinity; stepped tangents travel as "inf".
    auto tangent = [](float x) -> Json {
        if (std::isfinite(x))
            return x;
        return x > 0 ? "inf" : "-inf";
    };
    for (auto& k : v.Keys())
        out.push_back(
            Json::array({Json(k.time), Json(k.value), tangent(k.inTangent), tangent(k.outTangent)}));
    return out;
}

} // namespace engine
