/*
 * Keeps a player's own clock and play state, and mirrors the changes to the installed back-end
 * when there is one. The main clip has one voice and each one-shot has another, with its own
 * countdown. OnUpdate drives everything through Advance, which picks up edits to the authored
 * fields, retires one-shots and then moves the clip's time. The back-end never reports that a
 * sound has ended: the end comes from the clip's length alone, so silent runs behave the same.
 */
#include "engine/audio/AudioPlayer.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"

#include <algorithm>
#include <cmath>

namespace engine {
void AudioPlayer::Fields(FieldTable& t) {
    t.Add("clip", clip);
    t.Add("loop", loop);
    t.Add("volume", volume);
    t.Add("playOnAwake", playOnAwake);
    t.Add("spatialBlend", spatialBlend);
}

AudioBackend::PlayRequest AudioPlayer::Request(const std::shared_ptr<AudioClip>& c, float vol, bool loops,
                                               float start) const {
    AudioBackend::PlayRequest r;
    r.clip = c;
    r.volume = std::clamp(vol, 0.f, 1.f);
    r.loop = loops;
    r.startTime = start;
    r.spatialBlend = std::clamp(spatialBlend, 0.f, 1.f);
    r.position = GetTransform() ? GetTransform()->Position() : Vec3(0, 0, 0);
    return r;
}

void AudioPlayer::StopVoice() {
    // An id of 0 means that there is no voice; the id is cleared even when no back-end is there to
    // be told.
    if (_voice != 0)
        if (AudioBackend* backend = AudioBackend::Current())
            backend->Stop(_voice);
    _voice = 0;
}

void AudioPlayer::Play() {
    if (!clip) {
        Log::Warning("AudioPlayer on \"" + Name() + "\" has no clip to play.");
        return;
    }
    // The old voice goes first, since its id is lost once the new one is stored; calling Play
    // again therefore restarts the clip.
    StopVoice();
    _playing = clip;
    _time = 0;
    _state = State::Playing;
    _voice = AudioBackend::NewVoice();
    // Records what the request below carries, so the next Advance does not send the same volume
    // and loop setting again.
    _appliedVolume = std::clamp(volume, 0.f, 1.f);
    _appliedLoop = loop;
    if (AudioBackend* backend = AudioBackend::Current())
        backend->Play(_voice, Request(_playing, volume, loop, 0));
}

void AudioPlayer::Stop() {
    StopVoice();
    if (AudioBackend* backend = AudioBackend::Current())
        for (auto& shot : _oneShots)
            backend->Stop(shot.voice);
    _oneShots.clear();
    _oneShotsPaused = false;
    _state = State::Stopped;
    _time = 0;
    // `_playing` is held only while the state is not Stopped, which is why Advance can use it
    // without a null check.
    _playing.reset();
}

void AudioPlayer::Pause() {
    AudioBackend* backend = AudioBackend::Current();
    if (backend && !_oneShotsPaused)
        for (auto& shot : _oneShots)
            backend->Pause(shot.voice);
    // Set even if there are no one-shots, so that one started during the pause begins paused too.
    _oneShotsPaused = true;
    if (_state != State::Playing)
        return;
    _state = State::Paused;
    if (backend)
        backend->Pause(_voice);
}

void AudioPlayer::UnPause() {
    AudioBackend* backend = AudioBackend::Current();
    if (backend && _oneShotsPaused)
        for (auto& shot : _oneShots)
            backend->Resume(shot.voice);
    _oneShotsPaused = false;
    if (_state != State::Paused)
        return;
    _state = State::Playing;
    if (backend)
        backend->Resume(_voice);
}

void AudioPlayer::SetTime(float seconds) {
    if (!_playing)
        return;
    _time = std::clamp(static_cast<double>(seconds), 0.0, static_cast<double>(_playing->Length()));
    if (_state == State::Stopped)
        return;
    // The back-end has no seek: restart the voice at the new time.
    StopVoice();
    _voice = AudioBackend::NewVoice();
    if (AudioBackend* backend = AudioBackend::Current()) {
        // Play starts the new voice sounding, so a paused player has to pause it again straight
        // after.
        backend->Play(_voice, Request(_playing, volume, loop, static_cast<float>(_time)));
        if (_state == State::Paused)
            backend->Pause(_voice);
    }
}

void AudioPlayer::SetVolume(float value) {
    volume = std::clamp(value, 0.f, 1.f);
    ApplyVolume();
}

void AudioPlayer::ApplyVolume() {
    float v = std::clamp(volume, 0.f, 1.f);
    // `_appliedVolume` starts at -1, outside the clamped range, so the first call always gets past
    // this test.
    if (v == _appliedVolume)
        return;
    _appliedVolume = v;
    AudioBackend* backend = AudioBackend::Current();
    if (!backend)
        return;
    if (_voice != 0)
        backend->SetVolume(_voice, v);
    // Each one-shot keeps its own scale: a player volume of 0.5 and a scale of 0.8 give 0.4.
    for (auto& shot : _oneShots)
        backend->SetVolume(shot.voice, std::clamp(v * shot.volumeScale, 0.f, 1.f));
}

void AudioPlayer::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) {
        Log::Warning("AudioPlayer on \"" + Name() + "\" was given no clip to play once.");
        return;
    }
    // The clip's length is the countdown that Advance runs down, as no back-end says when the shot
    // is over.
    OneShot shot{AudioBackend::NewVoice(), oneShot, volumeScale, oneShot->Length()};
    if (AudioBackend* backend = AudioBackend::Current()) {
        backend->Play(shot.voice, Request(oneShot, volume * volumeScale, false, 0));
        if (_oneShotsPaused)
            backend->Pause(shot.voice);
    }
    _oneShots.push_back(std::move(shot));
}

// Stops before destroying the owner, so the voices are released first. Advance does nothing more
// after this call.
void AudioPlayer::Finished() {
    Stop();
    if (_destroyWhenFinished && Owner())
        engine::Destroy(Owner());
}

void AudioPlayer::Advance(float seconds) {
    // Replacing the clip of a playing player stops it, as the old sound no longer belongs to it.
    if (_state != State::Stopped && _playing != clip) {
        Stop();
        return;
    }
    ApplyVolume();
    if (_state != State::Stopped && loop != _appliedLoop) {
        _appliedLoop = loop;
        if (AudioBackend* backend = AudioBackend::Current())
            backend->SetLoop(_voice, loop);
    }
    if (!_oneShotsPaused && !_oneShots.empty()) {
        AudioBackend* backend = AudioBackend::Current();
        // The predicate also does the counting down, so each shot loses this frame's time exactly
        // once.
        std::erase_if(_oneShots, [&](OneShot& shot) {
            shot.remaining -= seconds;
            if (shot.remaining > 0)
                return false;
            if (backend)
                backend->Stop(shot.voice);
            return true;
        });
    }
    if (_state != State::Playing)
        return;
    _time += seconds;
    double length = _playing->Length();
    if (_time < length)
        return;
    if (loop && length > 0) {
        // Keeps the overshoot, so loops do not drift: 2.4 seconds into a 2-second clip becomes
        // 0.4. A clip of zero length never gets here and finishes even when set to loop.
        _time = std::fmod(_time, length);
        return;
    }
    Finished();
}

void AudioPlayer::OnEnable() {
    // Testing `clip` here spares a player without one the warning that Play would log.
    if (playOnAwake && clip)
        Play();
}

void AudioPlayer::OnUpdate() {
    Advance(engine::Time::UnscaledDeltaTime());
}

void AudioPlayer::OnDisable() {
    Stop();
}

} // namespace engine
