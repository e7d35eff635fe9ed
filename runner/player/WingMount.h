// runner::WingMount — how a wing is worn on the runner's body.
//
// A wing hangs from the body's child "Back_skart1" at (0, -0.45, -0.1), turned -90 degrees about x;
// wing index 2 hangs right at the mount, (0, 0, -0.1), turned -180 degrees about z. A body without
// the mount carries the wing itself, at (0, 0.5, -0.1), or (0, 1, -0.2) for wing index 2.
#pragma once

#include "engine/core/Math.h"

#include <memory>
#include <string_view>

namespace engine {
class SceneObject;
class Template;
} // namespace engine

namespace runner {

inline constexpr std::string_view WingMountName = "Back_skart1";

struct WingPlacement {
    engine::Vec3 position;
    engine::Vec3 rotation; // Euler degrees
};

// Where wing `wingIndex` sits under its parent, on the mount or (onMount false) on the body itself.
WingPlacement WingPlacementFor(int wingIndex, bool onMount);

// The first object named "Back_skart1" in `body`'s tree (the body itself included), inactive ones too.
engine::SceneObject* FindWingMount(engine::SceneObject* body);

// Creates `wing` on `body` as described above; nullptr when either is missing.
engine::SceneObject* AttachWing(engine::SceneObject* body, const std::shared_ptr<engine::Template>& wing,
                                int wingIndex);

} // namespace runner
