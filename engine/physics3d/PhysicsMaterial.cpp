/*
 * Settles what friction or bounce two touching materials give together, and reads and writes a
 * material held by shared pointer. A JSON null stands for no material, and a failed read leaves
 * the caller's pointer as it was.
 */
#include "engine/physics3d/PhysicsMaterial.h"

#include <algorithm>

namespace engine {

void PhysicsMaterial::Fields(FieldTable& t) {
    t.Add("name", name);
    t.Add("dynamicFriction", dynamicFriction);
    t.Add("staticFriction", staticFriction);
    t.Add("bounciness", bounciness);
    t.Add("frictionCombine", frictionCombine);
    t.Add("bounceCombine", bounceCombine);
}

// The enumerators are numbered by priority, so the larger one names the rule for both values and
// the argument order does not matter. Friction 0.2 under Average against 0.6 under Maximum gives
// 0.6, not 0.4.
float PhysicsMaterial::Combine(float a, CombineMode modeA, float b, CombineMode modeB) {
    switch (std::max(modeA, modeB)) {
    case CombineMode::Minimum:
        return std::min(a, b);
    case CombineMode::Multiply:
        return a * b;
    case CombineMode::Maximum:
        return std::max(a, b);
    case CombineMode::Average:
        break;
    }
    return (a + b) * 0.5f;
}

bool FieldCodec<std::shared_ptr<PhysicsMaterial>>::Read(const Json& j, std::shared_ptr<PhysicsMaterial>& v,
                                                        FieldTable& t) {
    if (j.is_null()) {
        v = nullptr;
        return true;
    }
    auto material = std::make_shared<PhysicsMaterial>();
    if (!FieldCodec<PhysicsMaterial>::Read(j, *material, t))
        return false;
    v = std::move(material);
    return true;
}

Json FieldCodec<std::shared_ptr<PhysicsMaterial>>::Write(const std::shared_ptr<PhysicsMaterial>& v,
                                                         FieldTable& t) {
    return v ? FieldCodec<PhysicsMaterial>::Write(*v, t) : Json(nullptr);
}

} // namespace engine
