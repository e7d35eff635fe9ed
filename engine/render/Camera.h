// engine::Camera — orthographic or perspective view of the world, looking along its object's +z.
//
// Screen points are pixels with the origin at the bottom left; z of a screen point is the distance in
// front of the camera. The main camera is the first enabled camera on an object tagged "MainCamera".
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <vector>

namespace engine {

struct Ray {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    // ---- authored ------------------------------------------------------------------------------------
    bool orthographic = true;
    float orthographicSize = 5; // half the view height in world units
    float fieldOfView = 60;     // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    int depth = 0;               // drawing order among cameras
    bool clearDepthOnly = false; // draw over the cameras before it
    // Perspective cameras that clear: a sky from the horizon up and fog towards the far plane. A colour
    // with alpha 0 is taken from the background: the horizon a paler backgroundColor, the zenith a
    // deeper one, the fog the horizon's colour. Orthographic cameras draw neither.
    bool sky = true;
    Color skyTopColor = Color::Clear();
    Color skyHorizonColor = Color::Clear();
    bool fog = true;
    Color fogColor = Color::Clear();
    float fogStart = -1; // distance along the view where fog begins; < 0: 40% of farClipPlane
    float fogEnd = -1;   // where it hides everything; < 0: farClipPlane

    void Fields(FieldTable& t) override;

    // ---- queries -------------------------------------------------------------------------------------
    static Camera* Main();
    float Aspect() const; // screen width / height
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    Vec3 WorldToViewportPoint(const Vec3& world) const; // 0..1 across the screen
    Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
    Ray ScreenPointToRay(const Vec2& screen) const;
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const; // OpenGL clip space
    bool DrawsSky() const { return !orthographic && sky && !clearDepthOnly; }
    bool DrawsFog() const { return !orthographic && fog; }
    Color SkyTop() const;                         // as drawn (derived when unset)
    Color SkyHorizon() const;                     // as drawn (derived when unset)
    Color FogColor() const;                       // as drawn (the horizon when unset)
    Vec2 FogRange() const;                        // start and end distance as drawn
    static const std::vector<Camera*>& Enabled(); // every enabled camera, in the order they were enabled

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
