// engine math: GLM vectors and quaternions, colours, the rounding rule, Euler angles.
//
// Coordinates: x right, y up, z forward (away from a default camera). Euler angles are in degrees and
// applied z first, then x, then y, so a rotation of (x, y, z) equals Ry * Rx * Rz.
#pragma once

#define GLM_FORCE_RADIANS
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <string>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static Color FromHex(std::uint32_t rgba); // 0xRRGGBBAA
    friend bool operator==(const Color&, const Color&) = default;
    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
};
Color Lerp(const Color& a, const Color& b, float t); // t clamped to 0..1

// The one rounding rule for displayed numbers: to the nearest whole number, halves to even.
double RoundHalfEven(double value);
int RoundHalfEvenToInt(double value);
// a + b held at the ends of int instead of wrapping (sums of stored values that a hand-edited file may hold).
int SaturatingAdd(int a, int b);

float Clamp01(float v);
float Lerp(float a, float b, float t); // t clamped to 0..1
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float v); // clamped; 0 when a == b
float MoveTowards(float current, float target, float maxDelta);
bool Approximately(float a, float b);

// Euler angles (degrees) to a quaternion, applied z, x, y.
Quat EulerToQuat(const Vec3& degrees);
// A quaternion back to Euler angles in degrees, each in [0, 360).
Vec3 QuatToEuler(const Quat& q);
// A rotation whose forward (+z) axis points along `forward` with `up` as close to up as possible.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
float AngleBetween(const Quat& a, const Quat& b); // degrees

} // namespace engine
