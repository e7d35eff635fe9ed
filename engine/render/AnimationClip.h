// engine::AnimationClip — keyframed tracks that drive properties of an object and its children.
//
// A track names its target by a child path relative to the animated object ("" is the object itself,
// "Panel/Bar" a grandchild), optionally the component type that owns the property, and the property
// (see AnimatableProperties.h for the names). Clips are resources under "Animations/":
//
//   {"type": "AnimationClip", "length": 0.5, "wrapMode": "Loop", "tracks": [
//     {"path": "Icon", "property": "scale.x", "curve": [[0, 1], [0.25, 1.2], [0.5, 1]]},
//     {"path": "", "component": "FadeGroup", "property": "alpha", "curve": [[0, 0, 2, 2], [0.5, 1, 2, 2]]},
//     {"path": "Body/Arm", "property": "rotation", "rotationCurve": [[0, 0, 0, 0, 1], [0.5, 0, 0, 0.7071,
//     0.7071]]}]}
//
// Rotations come two ways: per-axis Euler tracks ("rotation.x", ...; degrees, as authored data has them),
// gathered so one object's axes make one rotation, or one "rotation" track of quaternion keys (see
// RotationCurve) for limbs that turn freely. Give an object one kind or the other: the Euler tracks
// are written last.
//
// ("type" may be left out in files under Animations/). `name` defaults to the file's name.
#pragma once

#include "engine/data/DataAsset.h"
#include "engine/data/FieldTable.h"
#include "engine/render/Curve.h"
#include "engine/render/RotationCurve.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AnimationWrapMode {
    Once = 0,         // plays to the end, holds the last pose and stops
    Loop = 1,         // starts over at the end
    PingPong = 2,     // runs back and forth
    ClampForever = 3, // holds the last pose and keeps playing
};

template <> struct EnumNames<AnimationWrapMode> {
    static const std::vector<std::pair<AnimationWrapMode, const char*>>& Get() {
        static const std::vector<std::pair<AnimationWrapMode, const char*>> names{
            {AnimationWrapMode::Once, "Once"},
            {AnimationWrapMode::Loop, "Loop"},
            {AnimationWrapMode::PingPong, "PingPong"},
            {AnimationWrapMode::ClampForever, "ClampForever"}};
        return names;
    }
};

struct AnimationTrack {
    std::string path;      // child path from the animated object; "" = the object itself
    std::string component; // registered type name owning the property; "" = the first that has it
    std::string property;  // "position.x", "alpha", "fill", "color.a", "active", "rotation", ...
    Curve curve;
    RotationCurve rotationCurve; // the keys of a "rotation" track

    void Fields(FieldTable& t);
};

class AnimationClip : public DataAssetOf<AnimationClip> {
public:
    // ---- authored ------------------------------------------------------------------------------------
    std::string name;
    float length = 0; // seconds; 0 = the time of the last key of any track
    AnimationWrapMode wrapMode = AnimationWrapMode::Once;
    std::vector<AnimationTrack> tracks;

    void Fields(FieldTable& t) override;

    // ---- building in code ----------------------------------------------------------------------------
    static std::shared_ptr<AnimationClip> Create(std::string name, float length = 0,
                                                 AnimationWrapMode wrapMode = AnimationWrapMode::Once);
    AnimationClip& AddTrack(std::string path, std::string property, Curve curve, std::string component = "");
    AnimationClip& AddRotationTrack(std::string path, RotationCurve rotation); // local rotation of `path`

    // ---- time ----------------------------------------------------------------------------------------
    float Length() const;
    bool Loops() const {
        return wrapMode == AnimationWrapMode::Loop || wrapMode == AnimationWrapMode::PingPong;
    }
    // Clip time for a running time: clamped for Once/ClampForever, repeated for Loop, mirrored for PingPong.
    float WrapTime(float time) const { return WrapTime(time, Length(), wrapMode); }
    static float WrapTime(float time, float length, AnimationWrapMode mode);

    // ---- loading -------------------------------------------------------------------------------------
    // "Animations/Tap" (.json). Null when the file is missing; a broken file is also reported.
    static std::shared_ptr<AnimationClip> LoadResource(std::string_view path);
};

} // namespace engine
