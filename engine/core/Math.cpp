/*
 * Implements the number, colour and rotation helpers as free functions that keep no state between
 * calls. The rotation code shares one convention: EulerToQuat composes the three axis turns, and
 * QuatToEuler reads the angles back out of the matrix that this order produces, so the two must
 * change together. Several inputs with no meaningful answer, such as a zero-length forward or an
 * empty interpolation range, get a fixed result instead of a division by zero.
 */
#include "engine/core/Math.h"

#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

Color Color::FromHex(std::uint32_t rgba) {
    // 0xFF000080 gives r = 1, g = 0, b = 0 and a = 128/255, about 0.502.
    return {((rgba >> 24) & 0xFF) / 255.f, ((rgba >> 16) & 0xFF) / 255.f, ((rgba >> 8) & 0xFF) / 255.f,
            (rgba & 0xFF) / 255.f};
}

Color Lerp(const Color& a, const Color& b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

double RoundHalfEven(double value) {
    if (!std::isfinite(value))
        return value;
    // So 2.5 becomes 2 and 3.5 becomes 4.
    return std::nearbyint(value); // the default rounding mode is to nearest, ties to even
}

int SaturatingAdd(int a, int b) {
    const long long sum = static_cast<long long>(a) + static_cast<long long>(b);
    return static_cast<int>(
        std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int RoundHalfEvenToInt(double value) {
    double r = RoundHalfEven(value);
    // NaN and out-of-range values are handled before the cast, since converting them to int is
    // undefined behaviour.
    if (std::isnan(r))
        return 0;
    if (r >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}

float InverseLerp(float a, float b, float v) {
    if (a == b)
        return 0;
    // Also works when a > b: a = 10, b = 0, v = 2.5 gives -7.5 / -10 = 0.75.
    return Clamp01((v - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
    // Landing on the target when it is within reach prevents overshoot: from 9 towards 10 with a
    // step of 3 gives 10, not 12.
    if (std::fabs(target - current) <= maxDelta)
        return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

bool Approximately(float a, float b) {
    // The tolerance scales with the larger magnitude, about 0.001 at 1000, and has a floor of 1e-6
    // so values near zero can still match.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}

Quat EulerToQuat(const Vec3& degrees) {
    Vec3 r = glm::radians(degrees);
    Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return qy * qx * qz;
}

namespace {
float Wrap360(float deg) {
    float w = std::fmod(deg, 360.f);
    if (w < 0)
        w += 360.f;
    // Values just under a full turn read as 0: -0.00005 wraps to about 359.99995, then becomes 0.
    if (w >= 360.f - 1e-4f)
        w = 0;
    return w;
}
} // namespace

Vec3 QuatToEuler(const Quat& qIn) {
    // R = Ry * Rx * Rz. Its third column's y component is -sin(x).
    Quat q = glm::normalize(qIn);
    glm::mat3 m = glm::mat3_cast(q);
    // glm is column-major: m[col][row].
    float sx = -m[2][1];
    // Rounding can push sx slightly past 1, where asin would return NaN.
    sx = std::clamp(sx, -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    // Near x = 90 or -90 degrees cos(x) is almost 0, so both atan2 calls below would work on
    // little more than rounding noise.
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the whole remaining rotation into y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    float len = glm::length(forward);
    if (len < 1e-6f)
        return Quat(1, 0, 0, 0);
    Vec3 f = forward / len;
    Vec3 u = up;
    // An up nearly parallel to f makes the cross product vanish, so another axis stands in: y, or
    // z when f itself is close to vertical.
    if (std::fabs(glm::dot(glm::normalize(u), f)) > 0.9999f)
        u = std::fabs(f.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
    Vec3 r = glm::normalize(glm::cross(u, f));
    Vec3 realUp = glm::cross(f, r);
    glm::mat3 m(r, realUp, f); // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

float AngleBetween(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, so the absolute value picks the shorter way and the result
    // stays within 0 to 180.
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    d = std::min(d, 1.f);
    return glm::degrees(2.f * std::acos(d));
}

} // namespace engine
