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

    void Fields(FieldTable& t) override;

    Vec3 Direction() const;          // world direction the light travels in (unit length)
    static DirectionalLight* Main(); // the first active one in scene order, nullptr when none
    static const std::vector<DirectionalLight*>& Enabled(); // every enabled light, in the order enabled

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
