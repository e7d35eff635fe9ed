/*
 * Keeps rotation keys in time order and blends the two around a given time. The constructor sorts
 * and normalises, and Evaluate relies on both. The codec turns a JSON list into such a curve and
 * back, keeping the [time, x, y, z, w] layout.
 */
#include "engine/render/RotationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

RotationCurve::RotationCurve(std::vector<RotationKey> keys) : _keys(std::move(keys)) {
    // Stable, so keys sharing a time keep their authored order and form a jump.
    std::stable_sort(_keys.begin(), _keys.end(),
                     [](const RotationKey& a, const RotationKey& b) { return a.time < b.time; });
    for (auto& key : _keys)
        key.value = glm::normalize(key.value);
}

Quat RotationCurve::Evaluate(float time) const {
    if (_keys.empty())
        return Quat(1, 0, 0, 0);
    // Negated so that a NaN time also returns the first key instead of reaching the search.
    if (!(time > _keys.front().time))
        return _keys.front().value;
    if (time >= _keys.back().time)
        return _keys.back().value;
    // The time is now strictly between the end keys, so next is neither begin nor end. Keys at 0
    // and 0.5 with time 0.125 give u = 0.25.
    auto next = std::upper_bound(_keys.begin(), _keys.end(), time,
                                 [](float t, const RotationKey& key) { return t < key.time; });
    const RotationKey& b = *next;
    const RotationKey& a = *(next - 1);
    const float span = b.time - a.time;
    const float u = span > 0 ? (time - a.time) / span : 1.f;
    // q and -q are the same rotation: take the one nearer the first key, so the turn is the shorter.
    Quat to = glm::dot(a.value, b.value) < 0 ? -b.value : b.value;
    return glm::normalize(glm::slerp(a.value, to, u));
}

bool FieldCodec<RotationCurve>::Read(const Json& j, RotationCurve& v, FieldTable& t) {
    if (!j.is_array()) {
        t.Error("expects a list of rotation keys [time, x, y, z, w], found " + JsonTypeName(j));
        return false;
    }
    std::vector<RotationKey> keys;
    keys.reserve(j.size());
    for (auto& key : j) {
        float n[5] = {0, 0, 0, 0, 0};
        if (!ReadFloats(key, n, 5, t))
            return false;
        // The constructor takes w first; the list holds it last.
        Quat q(n[4], n[1], n[2], n[3]);
        const float length = glm::length(q);
        if (!(length > 1e-6f) || !std::isfinite(length)) {
            t.Error("has a rotation key of no length: " + key.dump());
            return false;
        }
        keys.push_back({n[0], q});
    }
    // Assigned after every key has passed, so a failed read leaves v unchanged.
    v = RotationCurve(std::move(keys));
    return true;
}

Json FieldCodec<RotationCurve>::Write(const RotationCurve& v, FieldTable&) {
    Json out = Json::array();
    for (auto& key : v.Keys())
        out.push_back(Json::array({key.time, key.value.x, key.value.y, key.value.z, key.value.w}));
    return out;
}

} // namespace engine
