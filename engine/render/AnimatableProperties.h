// engine::AnimatableProperties — float properties a component lets animation clips drive by name.
//
// An animation track names a target object and a property. The players first ask the target's
// components that implement this interface (in component order, or only the one of the type the track
// names), then fall back to the transform and activity properties they know themselves:
//   "position.x|y|z", "scale.x|y|z" (local), "rotation.x|y|z" (local Euler degrees), "active" (>= 0.5 is on).
// Names in use: "alpha" (fade groups; the colour's alpha elsewhere), "fill" (images),
// "color.r|g|b|a" (images, sprite views, mesh views).
//
//   class FadeGroup : public Component, public AnimatableProperties {
//       bool SetAnimatedFloat(std::string_view p, float v) override { if (p != "alpha") return false; ...;
//       return true; } std::optional<float> GetAnimatedFloat(std::string_view p) const override { ... }
//   };
#pragma once

#include "engine/core/Math.h"

#include <optional>
#include <string_view>

namespace engine {

class AnimatableProperties {
public:
    virtual ~AnimatableProperties() = default;
    // Writes the property; false when this component has no property of that name.
    virtual bool SetAnimatedFloat(std::string_view property, float value) = 0;
    // The current value; empty when this component has no property of that name.
    virtual std::optional<float> GetAnimatedFloat(std::string_view property) const = 0;
};

// The channel of `color` that "color.r|g|b|a" (or "alpha") names; nullptr for other names.
inline float* AnimatedColorChannel(Color& color, std::string_view property) {
    if (property == "color.r")
        return &color.r;
    if (property == "color.g")
        return &color.g;
    if (property == "color.b")
        return &color.b;
    if (property == "color.a" || property == "alpha")
        return &color.a;
    return nullptr;
}

} // namespace engine
