// engine::DirectionalLight — sunlight along its object's forward (+z) axis, plus an ambient colour.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <vector>

namespace engine {

class DirectionalLight : public Component {
public:
    Color color = Color::White();
    float intensity = 1;
    Color ambient{0.25f, 0.25f, 0.25f, 1}; // light that reaches every face
    bool shadows = true;                   // meshes seen by a perspective camera cast shadows
    float shadowStrength = 0.7f;           // 0: shadows invisible, 1: a shadowed face gets only ambient light
    float shadowDistance = 40;             // how far from a camera shadows reach (world units)

    void Fields(FieldTable& t) override;

    Vec3 Direction() const;          // world direction the light travels in (unit length)
    static DirectionalLight* Main(); // the first active one in scene order, nullptr when none
    static const std::vector<DirectionalLight*>& Enabled(); // every enabled light, in the order enabled

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
