// engine::Bounds — an axis-aligned box in world (or local) space, as drawers and colliders need it.
#pragma once

#include "engine/core/Math.h"

#include <algorithm>
#include <initializer_list>

namespace engine {

struct Bounds {
    Vec3 center{0, 0, 0};
    Vec3 extents{0, 0, 0}; // half the size on each axis

    static Bounds FromMinMax(const Vec3& min, const Vec3& max) {
        return {(min + max) * 0.5f, (max - min) * 0.5f};
    }
    // The smallest box holding every point (an empty list gives a zero box at the origin).
    static Bounds Enclosing(std::initializer_list<Vec3> points);

    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    Vec3 Size() const { return extents * 2.0f; }
    bool Contains(const Vec3& p) const;
    void Encapsulate(const Vec3& p);
    // The box around this box's eight corners after `matrix` (for local bounds under a transform).
    Bounds Transformed(const Mat4& matrix) const;
};

inline Bounds Bounds::Enclosing(std::initializer_list<Vec3> points) {
    if (points.size() == 0)
        return {};
    Vec3 lo = *points.begin(), hi = *points.begin();
    for (const Vec3& p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return FromMinMax(lo, hi);
}

inline bool Bounds::Contains(const Vec3& p) const {
    Vec3 lo = Min(), hi = Max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

inline void Bounds::Encapsulate(const Vec3& p) {
    *this = FromMinMax(glm::min(Min(), p), glm::max(Max(), p));
}

inline Bounds Bounds::Transformed(const Mat4& matrix) const {
    Vec3 lo = Min(), hi = Max();
    Vec3 first = Vec3(matrix * Vec4(lo, 1));
    Bounds out{first, {0, 0, 0}};
    for (int i = 1; i < 8; ++i) {
        Vec3 corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        out.Encapsulate(Vec3(matrix * Vec4(corner, 1)));
    }
    return out;
}

} // namespace engine
