/*
 * Binding turns each track's path and property name into a Binding with a target kind, an axis and
 * weak references; sampling then walks those bindings and writes curve values. Bind must run
 * before Sample, which otherwise writes nothing. Most targets are written as they are met, but
 * Euler axes collect in _rotations and go out together at the end. Bindings hold track indices, so
 * the clip's track list must not shrink or be reordered while bound.
 */
#include "engine/render/AnimationSampler.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/AnimatableProperties.h"

#include <array>

namespace engine {
namespace {

struct BuiltIn {
    std::string_view prefix;
    // The numbers must follow the order of that enum (Position 1, Scale 2, Rotation 3, Active 4,
    // Quaternion 5), because Bind casts them straight back. Reordering the enum would send tracks
    // to the wrong target.
    int target; // AnimationSampler::Target without naming the private type
};

// The transform properties every object has; "local..." spellings are accepted too.
bool ParseBuiltIn(std::string_view property, int& target, int& axis) {
    static constexpr std::array<BuiltIn, 6> names{{{"position.", 1},
                                                   {"localPosition.", 1},
                                                   {"scale.", 2},
                                                   {"localScale.", 2},
                                                   {"rotation.", 3},
                                                   {"localEulerAngles.", 3}}};
    // These names have no axis suffix. A bare "rotation" means the quaternion track, while
    // "rotation.x" falls through to the table and becomes an Euler axis.
    if (property == "active" || property == "rotation" || property == "localRotation") {
        target = property == "active" ? 4 : 5;
        axis = 0;
        return true;
    }
    for (auto& n : names) {
        // Exactly one character must follow the prefix: "position.x" has 9 + 1 characters and
        // passes, "position.xy" does not.
        if (property.size() != n.prefix.size() + 1 || property.substr(0, n.prefix.size()) != n.prefix)
            continue;
        char c = property.back();
        if (c < 'x' || c > 'z')
            return false;
        target = n.target;
        // Gives the Vec3 index: 'x' is 0, 'y' is 1, 'z' is 2.
        axis = c - 'x';
        return true;
    }
    return false;
}

// A component qualifies if it implements AnimatableProperties and GetAnimatedFloat finds the
// property. `owner` is set only on success and is the same object seen as a Component, which is
// the type the binding can reference.
AnimatableProperties* PropertyOwner(SceneObject* object, const AnimationTrack& track, Component** owner) {
    if (!track.component.empty()) {
        Component* c = object->GetComponentByName(track.component);
        auto* props = dynamic_cast<AnimatableProperties*>(c);
        if (props && props->GetAnimatedFloat(track.property)) {
            *owner = c;
            return props;
        }
        // A named component is binding: no other component is tried in its place.
        return nullptr;
    }
    // Without a name, the first match in component order wins.
    for (auto& c : object->Components()) {
        auto* props = dynamic_cast<AnimatableProperties*>(c.get());
        if (props && props->GetAnimatedFloat(track.property)) {
            *owner = c.get();
            return props;
        }
    }
    return nullptr;
}

} // namespace

// Leaves _reported alone, so that Bind can rebind the same clip without repeating its warnings.
void AnimationSampler::Unbind() {
    _clip.reset();
    _bindings.clear();
    _rotations.clear();
}

void AnimationSampler::Bind(SceneObject* root, std::shared_ptr<AnimationClip> clip, const std::string& who) {
    // Compared before Unbind, which clears _clip and would make every clip look new.
    bool sameClip = _clip == clip;
    Unbind();
    if (!sameClip)
        _reported = false;
    _clip = std::move(clip);
    // With a null root the clip is still kept, so IsBound is true though nothing is bound and
    // Sample writes nothing.
    if (!_clip || !root)
        return;
    auto report = [&](const AnimationTrack& track, const char* why) {
        // _reported turns true only after the loop, so the first binding warns about each bad
        // track and not just the first.
        if (_reported)
            return;
        std::string target = track.path.empty() ? root->Name() : track.path;
        Log::Warning(who + ": the clip \"" + _clip->name + "\" animates \"" + track.property + "\" of \"" +
                     target + "\", " + why + "; that track is skipped.");
    };
    for (std::size_t i = 0; i < _clip->tracks.size(); ++i) {
        const AnimationTrack& track = _clip->tracks[i];
        SceneObject* object = track.path.empty() || track.path == "." ? root : root->FindChild(track.path);
        if (!object) {
            report(track, "which does not exist");
            continue;
        }
        Binding b;
        b.track = i;
        b.object = object;
        Component* owner = nullptr;
        int target = 0, axis = 0;
        // Component properties take precedence over the built-in names, so a component that
        // exposes "active" receives that track instead of the object. Built-ins are tried only
        // when the track names no component.
        if (PropertyOwner(object, track, &owner)) {
            b.target = Target::Property;
            b.component = owner;
        } else if (track.component.empty() && ParseBuiltIn(track.property, target, axis)) {
            b.target = static_cast<Target>(target);
            b.axis = axis;
            if (b.target == Target::Quaternion && track.rotationCurve.Empty()) {
                report(track, "which has no rotation keys");
                continue;
            }
        } else {
            report(track, track.component.empty() ? "which has no such property"
                                                  : "whose named component has no such property");
            continue;
        }
        if (b.target == Target::Rotation) {
            // Tracks for one object share an entry. If "rotation.x" and "rotation.z" drive an
            // object bound at (10, 20, 30) and evaluate to 45 and 90, the single write is (45, 20,
            // 90).
            for (std::size_t r = 0; r < _rotations.size(); ++r)
                if (_rotations[r].object.Get() == object)
                    b.rotation = static_cast<int>(r);
            if (b.rotation < 0) {
                Vec3 base = object->GetTransform()->LocalEulerAngles();
                _rotations.push_back({object, base, base});
                b.rotation = static_cast<int>(_rotations.size() - 1);
            }
        }
        _bindings.push_back(b);
    }
    _reported = true;
}

void AnimationSampler::Sample(float clipTime) {
    if (!_clip)
        return;
    // Axes without a track go back to their bind-time angle at each sample, overwriting changes
    // made to them in between.
    for (auto& r : _rotations)
        r.current = r.base;
    for (const Binding& b : _bindings) {
        SceneObject* object = b.object.Get();
        if (!object)
            continue;
        const AnimationTrack& track = _clip->tracks[b.track];
        Transform* t = object->GetTransform();
        if (b.target == Target::Quaternion) {
            t->SetLocalRotation(track.rotationCurve.Evaluate(clipTime));
            continue;
        }
        float v = track.curve.Evaluate(clipTime);
        switch (b.target) {
        case Target::Property:
            // The component can be gone while its object lives on; the cast then gives null and
            // the track is skipped.
            if (auto* props = dynamic_cast<AnimatableProperties*>(b.component.Get()))
                props->SetAnimatedFloat(track.property, v);
            break;
        case Target::Position: {
            // Only one axis is replaced; the others keep whatever the transform holds now, unlike
            // rotation, which uses bind-time values.
            Vec3 p = t->LocalPosition();
            p[b.axis] = v;
            t->SetLocalPosition(p);
            break;
        }
        case Target::Scale: {
            Vec3 s = t->LocalScale();
            s[b.axis] = v;
            t->SetLocalScale(s);
            break;
        }
        case Target::Rotation:
            _rotations[static_cast<std::size_t>(b.rotation)].current[b.axis] = v;
            break;
        case Target::Active:
            // The curve acts as a switch at 0.5: 0.49 is inactive, 0.5 active. SetActive is called
            // only when the state really changes.
            if (object->ActiveSelf() != (v >= 0.5f))
                object->SetActive(v >= 0.5f);
            break;
        case Target::Quaternion:
            break;
        }
    }
    // Rotation axes are gathered first so one object's x, y and z tracks make one rotation.
    for (auto& r : _rotations)
        if (SceneObject* object = r.object.Get())
            object->GetTransform()->SetLocalEulerAngles(r.current);
}

} // namespace engine
