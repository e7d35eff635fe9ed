/*
 * Builds animation clips in code or from JSON resources and maps playback time onto a clip's own
 * time range. Create with the chained AddTrack and AddRotationTrack calls is one way in,
 * LoadResource the other, and both fill the same fields. Length gives a clip's duration, and
 * WrapTime turns a running time into one inside it.
 */
#include "engine/render/AnimationClip.h"

#include "engine/core/Log.h"
#include "engine/data/JsonResource.h"

#include <algorithm>
#include <cmath>

namespace engine {

ENGINE_DATA_ASSET(AnimationClip)

void AnimationTrack::Fields(FieldTable& t) {
    t.Add("path", path);
    t.Add("component", component);
    t.Add("property", property);
    t.Add("curve", curve);
    t.Add("rotationCurve", rotationCurve);
}

void AnimationClip::Fields(FieldTable& t) {
    t.Add("name", name);
    t.Add("length", length);
    t.Add("wrapMode", wrapMode);
    t.Add("tracks", tracks);
}

std::shared_ptr<AnimationClip> AnimationClip::Create(std::string name, float length,
                                                     AnimationWrapMode wrapMode) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = std::move(name);
    clip->length = length;
    clip->wrapMode = wrapMode;
    return clip;
}

AnimationClip& AnimationClip::AddTrack(std::string path, std::string property, Curve curve,
                                       std::string component) {
    // Filled in member order, where component comes before property, unlike the parameters. Both
    // are strings, so a swap would still compile.
    tracks.push_back({std::move(path), std::move(component), std::move(property), std::move(curve)});
    return *this;
}

AnimationClip& AnimationClip::AddRotationTrack(std::string path, RotationCurve rotation) {
    AnimationTrack track;
    track.path = std::move(path);
    track.property = "rotation";
    track.rotationCurve = std::move(rotation);
    tracks.push_back(std::move(track));
    return *this;
}

float AnimationClip::Length() const {
    // An explicit length wins, even if shorter than the curves; otherwise the latest end among
    // both curves of each track counts, and a clip without tracks gives 0.
    if (length > 0)
        return length;
    float end = 0;
    for (auto& track : tracks)
        end = std::max({end, track.curve.EndTime(), track.rotationCurve.EndTime()});
    return end;
}

float AnimationClip::WrapTime(float time, float length, AnimationWrapMode mode) {
    // Written as a negation so that a NaN length is caught along with zero and negative ones.
    if (!(length > 0) || !std::isfinite(time))
        return 0;
    switch (mode) {
    case AnimationWrapMode::Loop: {
        float t = std::fmod(time, length);
        // fmod keeps the sign of time: with length 2, -0.5 becomes 1.5, while 2 itself wraps to 0.
        return t < 0 ? t + length : t;
    }
    case AnimationWrapMode::PingPong: {
        // One cycle is there and back, twice the length. With length 2, time 3 lies on the way
        // back and gives 4 - 3 = 1.
        float t = std::fmod(time, 2 * length);
        if (t < 0)
            t += 2 * length;
        return t > length ? 2 * length - t : t;
    }
    case AnimationWrapMode::Once:
    case AnimationWrapMode::ClampForever:
        break;
    }
    return std::clamp(time, 0.f, length);
}

std::shared_ptr<AnimationClip> AnimationClip::LoadResource(std::string_view path) {
    auto resource = JsonResource::Load(path);
    if (!resource)
        return nullptr;
    Json& data = resource->data;
    const std::string& file = resource->file;
    if (!data.is_object()) {
        Log::Error(file + ": an animation clip is a JSON object.");
        return nullptr;
    }
    // The type entry is optional, but one that names another type rejects the file.
    if (data.contains("type") && data["type"] != "AnimationClip") {
        Log::Error(file + ": expected an AnimationClip, found \"" + data["type"].dump() + "\".");
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    std::string_view stem = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
    // Set before ReadFields, so it acts as the default that a "name" field in the file can
    // replace: "clips/walk" gives "walk".
    clip->name = std::string(stem);
    DataAsset::ReadFields(*clip, std::move(data), file);
    return clip;
}

} // namespace engine
