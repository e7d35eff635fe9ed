// engine::PhysicsMaterial — how two touching colliders rub and bounce.
//
// Two materials meet with the combine mode of higher priority: Average < Minimum < Multiply < Maximum.
// Static friction holds a contact whose sliding speed is below 0.05 units per second; dynamic friction
// slows one that slides faster. A collider without a material uses the defaults below.
#pragma once

#include "engine/data/FieldTable.h"

#include <memory>
#include <string>

namespace engine {

enum class CombineMode { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

template <> struct EnumNames<CombineMode> {
    static const std::vector<std::pair<CombineMode, const char*>>& Get() {
        static const std::vector<std::pair<CombineMode, const char*>> names{
            {CombineMode::Average, "Average"},
            {CombineMode::Minimum, "Minimum"},
            {CombineMode::Multiply, "Multiply"},
            {CombineMode::Maximum, "Maximum"}};
        return names;
    }
};

struct PhysicsMaterial {
    std::string name;
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0; // 0 = no bounce, 1 = keeps all its speed
    CombineMode frictionCombine = CombineMode::Average;
    CombineMode bounceCombine = CombineMode::Average;

    void Fields(FieldTable& t);

    // The value two materials give together, under the stronger of their two modes.
    static float Combine(float a, CombineMode modeA, float b, CombineMode modeB);
};

// Authored inline on a collider as an object of the fields above, or null for none.
template <> struct FieldCodec<std::shared_ptr<PhysicsMaterial>> {
    static bool Read(const Json& j, std::shared_ptr<PhysicsMaterial>& v, FieldTable& t);
    static Json Write(const std::shared_ptr<PhysicsMaterial>& v, FieldTable& t);
};

} // namespace engine
