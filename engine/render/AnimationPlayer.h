// engine::AnimationPlayer — plays animation clips on its object and the object's children.
//
// One clip plays at a time, on scaled time, sampled in OnUpdate (and at once when a clip starts, so
// the first pose shows without a frame's delay). The clip's wrap mode decides what happens at its
// end: Once holds the last pose and stops (time back to 0), Loop and PingPong go on, ClampForever
// holds the last pose and keeps playing.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/AnimationClip.h"
#include "engine/render/AnimationSampler.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AnimationPlayer : public Component {
public:
    // ---- authored ------------------------------------------------------------------------------------
    std::shared_ptr<AnimationClip> clip;               // the default clip ("Animations/..." resource)
    std::vector<std::shared_ptr<AnimationClip>> clips; // every clip Play can name
    bool playAutomatically = true;                     // play the default clip when enabled
    float speed = 1;                                   // multiplies the scaled frame time

    void Fields(FieldTable& t) override;

    // ---- playing -------------------------------------------------------------------------------------
    // Plays the named clip ("" = the default clip, else the first of `clips`) from its start. Asking
    // for the clip that is already playing keeps it going; use Rewind() to restart it. False (and a
    // warning) when there is no such clip.
    bool Play(std::string_view clipName = "");
    void Rewind(); // back to time 0; the pose at 0 shows at once if playing
    void Stop();   // stops and rewinds; the last pose stays
    bool IsPlaying() const { return _playing; }
    bool IsPlaying(std::string_view clipName) const; // that clip is the one playing
    float Time() const { return _time; }             // seconds since the clip started
    void SetTime(float seconds);                     // samples at once while playing
    float NormalizedTime() const;                    // Time() / clip length (past 1 for loops)
    const AnimationClip* CurrentClip() const { return _current.get(); }
    void Sample(); // writes the current clip's pose at Time()

    // ---- clips -----------------------------------------------------------------------------------------
    void AddClip(std::shared_ptr<AnimationClip> newClip); // also the default clip when there is none
    std::shared_ptr<AnimationClip> GetClip(std::string_view clipName) const;
    std::shared_ptr<AnimationClip> DefaultClip() const;

protected:
    void OnEnable() override;
    void OnUpdate() override;
    void OnDisable() override;

private:
    void Advance(float seconds);
    void SampleAt(float clipTime);
    AnimationSampler& SamplerFor(const std::shared_ptr<AnimationClip>& c);
    std::string Who() const;

    std::shared_ptr<AnimationClip> _current;
    float _time = 0;
    bool _playing = false;
    std::map<const AnimationClip*, AnimationSampler> _samplers;
};

} // namespace engine
