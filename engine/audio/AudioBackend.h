// engine::AudioBackend — where audio players send their sounds. Headless runs install none: players
// keep their state (playing, paused, time) silently and identically.
//
// Each sound playing is a voice with its own id: a player's main clip is one voice, each one-shot
// another, so one-shots overlap. Calls for a voice that has already ended are to be ignored.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <memory>

namespace engine {

class AudioClip;
using AudioVoiceId = std::uint64_t;

class AudioBackend {
public:
    struct PlayRequest {
        std::shared_ptr<AudioClip> clip;
        float volume = 1; // 0..1
        bool loop = false;
        float startTime = 0;    // seconds into the clip
        float spatialBlend = 0; // 0 = plain stereo, 1 = placed at `position`
        Vec3 position{0, 0, 0};
    };

    virtual ~AudioBackend() = default;
    virtual void Play(AudioVoiceId voice, const PlayRequest& request) = 0;
    virtual void Stop(AudioVoiceId voice) = 0;
    virtual void Pause(AudioVoiceId voice) = 0;
    virtual void Resume(AudioVoiceId voice) = 0;
    virtual void SetVolume(AudioVoiceId voice, float volume) = 0; // 0..1
    virtual void SetLoop(AudioVoiceId voice, bool loop) {
        (void)voice;
        (void)loop;
    }

    // ---- the installed back-end ----------------------------------------------------------------------
    static void Install(std::shared_ptr<AudioBackend> backend); // nullptr: silent (headless)
    static AudioBackend* Current();                             // nullptr when silent
    static AudioVoiceId NewVoice();                             // never 0, never repeats
};

} // namespace engine
