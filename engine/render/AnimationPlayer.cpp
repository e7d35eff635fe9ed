/*
 * Turns running time into poses: OnUpdate feeds scaled frame time to Advance, which adds it to
 * _time, wraps that by the clip's mode and passes the result to the clip's sampler. Play has to
 * come first, since it sets _current and binds the sampler. Stop clears _playing and _time but
 * keeps _current, so Sample can still write a pose afterwards.
 */
#include "engine/render/AnimationPlayer.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/FieldTable.h"

#include <algorithm>

namespace engine {
void AnimationPlayer::Fields(FieldTable& t) {
    t.Add("clip", clip);
    t.Add("clips", clips);
    t.Add("playAutomatically", playAutomatically);
    t.Add("speed", speed);
}

std::string AnimationPlayer::Who() const {
    return "AnimationPlayer on \"" + Name() + "\"";
}

// Null entries in `clips` are skipped, so the result is null only when there is no clip at all.
std::shared_ptr<AnimationClip> AnimationPlayer::DefaultClip() const {
    if (clip)
        return clip;
    for (auto& c : clips)
        if (c)
            return c;
    return nullptr;
}

// `clips` is searched before the default clip, and the first match wins when names repeat.
std::shared_ptr<AnimationClip> AnimationPlayer::GetClip(std::string_view clipName) const {
    for (auto& c : clips)
        if (c && c->name == clipName)
            return c;
    if (clip && clip->name == clipName)
        return clip;
    return nullptr;
}

void AnimationPlayer::AddClip(std::shared_ptr<AnimationClip> newClip) {
    if (!newClip)
        return;
    // Copied here before the move below empties newClip. Duplicates are told by pointer, so two
    // clips with one name can both be listed.
    if (!clip)
        clip = newClip;
    if (std::find(clips.begin(), clips.end(), newClip) == clips.end())
        clips.push_back(std::move(newClip));
}

AnimationSampler& AnimationPlayer::SamplerFor(const std::shared_ptr<AnimationClip>& c) {
    // Creates an unbound sampler on first use. Once bound, the sampler shares ownership of the
    // clip, so the raw pointer key stays valid.
    return _samplers[c.get()];
}

bool AnimationPlayer::Play(std::string_view clipName) {
    auto next = clipName.empty() ? DefaultClip() : GetClip(clipName);
    if (!next) {
        if (clipName.empty())
            Log::Warning(Who() + " has no clip to play.");
        else
            Log::Warning(Who() + " has no clip named \"" + std::string(clipName) + "\".");
        return false;
    }
    // A stopped or finished clip has _playing false, so asking for it again restarts it.
    if (_playing && _current == next)
        return true;
    _current = next;
    _time = 0;
    _playing = true;
    // Bound afresh at every start, so children made since the last play are found.
    SamplerFor(_current).Bind(Owner(), _current, Who());
    SampleAt(0);
    return true;
}

bool AnimationPlayer::IsPlaying(std::string_view clipName) const {
    return _playing && _current && _current->name == clipName;
}

void AnimationPlayer::Rewind() {
    _time = 0;
    if (_playing)
        SampleAt(0);
}

void AnimationPlayer::Stop() {
    _playing = false;
    _time = 0;
}

void AnimationPlayer::SetTime(float seconds) {
    _time = std::max(0.f, seconds);
    if (_playing)
        Sample();
}

float AnimationPlayer::NormalizedTime() const {
    float length = _current ? _current->Length() : 0;
    return length > 0 ? _time / length : 0;
}

void AnimationPlayer::Sample() {
    if (_current)
        SampleAt(_current->WrapTime(_time));
}

void AnimationPlayer::SampleAt(float clipTime) {
    if (!_current)
        return;
    AnimationSampler& sampler = SamplerFor(_current);
    if (!sampler.IsBound())
        sampler.Bind(Owner(), _current, Who());
    sampler.Sample(clipTime);
}

void AnimationPlayer::Advance(float seconds) {
    if (!_playing || !_current)
        return;
    _time += seconds;
    float length = _current->Length();
    // Tested before wrapping so the exact end pose is written: with length 0.5, a step from 0.48
    // to 0.53 samples at 0.5. Stop writes no pose, so that one stays.
    if (_current->wrapMode == AnimationWrapMode::Once && _time >= length) {
        SampleAt(length);
        Stop();
        return;
    }
    SampleAt(_current->WrapTime(_time));
}

void AnimationPlayer::OnEnable() {
    // Checking DefaultClip first avoids Play's warning on a player without clips.
    if (playAutomatically && DefaultClip())
        Play();
}

void AnimationPlayer::OnUpdate() {
    Advance(engine::Time::DeltaTime() * speed);
}

void AnimationPlayer::OnDisable() {
    Stop();
}

} // namespace engine
