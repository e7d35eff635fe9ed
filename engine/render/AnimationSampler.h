// engine::AnimationSampler — writes one clip's tracks onto an object tree at a given clip time.
//
// Shared by AnimationPlayer and Animator. Binding resolves each track once (child path, then the
// component that owns the property, else the transform and activity properties); sampling only
// evaluates curves and writes. Targets destroyed after binding are skipped.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/AnimationClip.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class SceneObject;
class Component;

class AnimationSampler {
public:
    // Resolves the tracks of `clip` below `root`. A track whose object or property cannot be found is
    // reported with a warning that starts with `who`, on the first binding only, and skipped.
    void Bind(SceneObject* root, std::shared_ptr<AnimationClip> clip, const std::string& who);
    void Unbind();
    bool IsBound() const { return _clip != nullptr; }
    const std::shared_ptr<AnimationClip>& Clip() const { return _clip; }
    std::size_t BoundTrackCount() const { return _bindings.size(); }

    // Writes every bound property at `clipTime` (seconds, already wrapped by the caller).
    void Sample(float clipTime);

private:
    enum class Target { Property, Position, Scale, Rotation, Active, Quaternion };
    struct Binding {
        std::size_t track = 0;
        Target target = Target::Property;
        int axis = 0;
        Ref<SceneObject> object;
        Ref<Component> component; // Target::Property: the AnimatableProperties owner
        int rotation = -1;        // Target::Rotation: index into _rotations
    };
    struct RotationTarget {
        Ref<SceneObject> object;
        Vec3 base{0, 0, 0};    // Euler angles at binding time, for the axes no track drives
        Vec3 current{0, 0, 0}; // scratch while sampling
    };

    std::shared_ptr<AnimationClip> _clip;
    std::vector<Binding> _bindings;
    std::vector<RotationTarget> _rotations;
    bool _reported = false;
};

} // namespace engine
