/*
 * Maps points between world, viewport and screen space, builds the view and projection matrices,
 * and settles the sky and fog colours as drawn. The screen conversions only scale the viewport
 * ones by the Screen's pixel size, and ScreenPointToRay is built on ScreenToWorldPoint. The
 * viewport maths is worked out by hand from fields ProjectionMatrix also reads, so a change to the
 * projection must be made in both. Enabling and disabling cameras keeps up one shared list, which
 * Main searches.
 */
#include "engine/render/Camera.h"

#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Platform.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
void Camera::Fields(FieldTable& t) {
    t.Add("orthographic", orthographic);
    t.Add("orthographicSize", orthographicSize);
    t.Add("fieldOfView", fieldOfView);
    t.Add("nearClipPlane", nearClipPlane);
    t.Add("farClipPlane", farClipPlane);
    t.Add("backgroundColor", backgroundColor);
    t.Add("depth", depth);
    t.Add("clearDepthOnly", clearDepthOnly);
    t.Add("sky", sky);
    t.Add("skyTopColor", skyTopColor);
    t.Add("skyHorizonColor", skyHorizonColor);
    t.Add("fog", fog);
    t.Add("fogColor", fogColor);
    t.Add("fogStart", fogStart);
    t.Add("fogEnd", fogEnd);
}

namespace {
Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}
} // namespace

// Alpha only marks the colour as set: one authored with alpha 0.5 is still drawn opaque.
Color Camera::SkyTop() const {
    if (skyTopColor.a > 0)
        return skyTopColor.WithAlpha(1);
    // A deeper blue of the same sky: darker and more saturated overhead.
    return Mix(backgroundColor, Color{0.16f, 0.38f, 0.78f, 1}, 0.55f);
}

Color Camera::SkyHorizon() const {
    if (skyHorizonColor.a > 0)
        return skyHorizonColor.WithAlpha(1);
    return Mix(backgroundColor, Color::White(), 0.3f);
}

Color Camera::FogColor() const {
    return fogColor.a > 0 ? fogColor.WithAlpha(1) : SkyHorizon();
}

// With only fogEnd set, to 100, and the far plane at 1000, the start would be 400; the minimum
// pulls it back to 100, so the start does not lie beyond the end.
Vec2 Camera::FogRange() const {
    float end = fogEnd >= 0 ? fogEnd : farClipPlane;
    float start = fogStart >= 0 ? fogStart : farClipPlane * 0.4f;
    return {std::min(start, end), end};
}

namespace {
// Holds bare pointers and owns no camera, so OnDisable has to take a camera out before it is
// destroyed.
std::vector<Camera*>& EnabledCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}
} // namespace

const std::vector<Camera*>& Camera::Enabled() {
    return EnabledCameras();
}
void Camera::OnEnable() {
    EnabledCameras().push_back(this);
}
void Camera::OnDisable() {
    std::erase(EnabledCameras(), this);
}

Camera* Camera::Main() {
    // Asked many times a frame; the enabled list is short, so no scene walk is needed.
    Camera* best = nullptr;
    // Filled only once a second candidate turns up, so a scene with one main camera asks for no
    // order key.
    std::vector<int> bestOrder;
    for (Camera* c : EnabledCameras()) {
        if (!c->IsActiveAndEnabled() || !c->Owner()->CompareTag("MainCamera"))
            continue;
        if (!best) {
            best = c;
            continue;
        }
        // Several main cameras: the first in scene order, as a scene search would find it.
        if (bestOrder.empty())
            bestOrder = World::Get().SceneOrderKey(best->Owner());
        auto order = World::Get().SceneOrderKey(c->Owner());
        // Vectors compare element by element: {0, 2} comes before {1}, and {0} before {0, 1}.
        if (order < bestOrder) {
            best = c;
            bestOrder = std::move(order);
        }
    }
    return best;
}

float Camera::Aspect() const {
    // A height of 0 counts as 1, which avoids a division by zero.
    return static_cast<float>(Screen::Width()) / static_cast<float>(std::max(1, Screen::Height()));
}

Mat4 Camera::ViewMatrix() const {
    return glm::inverse(GetTransform()->LocalToWorld());
}

Mat4 Camera::ProjectionMatrix() const {
    // View space looks along +z; OpenGL clip space expects -z, so flip z first.
    Mat4 flip(1.0f);
    flip[2][2] = -1.0f;
    float aspect = Aspect();
    if (orthographic) {
        float h = orthographicSize, w = h * aspect;
        return glm::ortho(-w, w, -h, h, nearClipPlane, farClipPlane) * flip;
    }
    return glm::perspective(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane) * flip;
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    Vec3 v = Vec3(ViewMatrix() * Vec4(world, 1.0f));
    float aspect = Aspect();
    float x, y;
    if (orthographic) {
        x = v.x / (orthographicSize * aspect);
        y = v.y / orthographicSize;
    } else {
        // Half the view height at distance 1. At 60 degrees and z 10 the view reaches 5.77 up, so
        // a point at y 5.77 gets viewport y 1.
        float t = std::tan(glm::radians(fieldOfView) * 0.5f);
        // A point in the camera's own plane would divide by zero, so its depth becomes 1e-6.
        // Behind the camera z is negative and flips x and y, so callers need to check the returned
        // z.
        float z = std::fabs(v.z) < 1e-6f ? 1e-6f : v.z;
        x = v.x / (z * t * aspect);
        y = v.y / (z * t);
    }
    return {(x + 1) * 0.5f, (y + 1) * 0.5f, v.z};
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const {
    float nx = viewport.x * 2 - 1, ny = viewport.y * 2 - 1, z = viewport.z;
    float aspect = Aspect();
    Vec3 view;
    if (orthographic) {
        view = {nx * orthographicSize * aspect, ny * orthographicSize, z};
    } else {
        float t = std::tan(glm::radians(fieldOfView) * 0.5f);
        // Both offsets grow with z, so at z 0 every viewport point lands on the camera's position.
        view = {nx * z * t * aspect, ny * z * t, z};
    }
    return Vec3(GetTransform()->LocalToWorld() * Vec4(view, 1.0f));
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    Vec3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(Screen::Width()), v.y * static_cast<float>(Screen::Height()), v.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    return ViewportToWorldPoint({screen.x / static_cast<float>(Screen::Width()),
                                 screen.y / static_cast<float>(Screen::Height()), screen.z});
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
    Vec3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
    if (orthographic)
        return {nearPoint, GetTransform()->Forward()};
    // In perspective a pixel covers a line through space; a second point one unit deeper gives its
    // direction.
    Vec3 farPoint = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane + 1});
    return {nearPoint, glm::normalize(farPoint - nearPoint)};
}

} // namespace engine
