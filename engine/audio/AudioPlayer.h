// engine::AudioPlayer — plays a clip (looping or once) and one-shots from its object.
//
// The player's state is its own and runs on unscaled time (a paused game still plays its music):
// Play → playing; Pause → paused (time holds); UnPause/Resume → playing again; a clip that does not
// loop stops by itself when its length has passed; Stop → stopped, time 0. The installed
// AudioBackend, if any, hears about each change; without one everything behaves the same, silently.
// Disabling the player stops it; with `playOnAwake` it plays its clip whenever it is enabled.
#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

#include <memory>
#include <vector>

namespace engine {

class AudioPlayer : public Component {
public:
    // ---- authored ------------------------------------------------------------------------------------
    std::shared_ptr<AudioClip> clip; // "Sounds/..." resource
    bool loop = false;
    float volume = 1; // 0..1; changes reach a playing sound within the frame
    bool playOnAwake = true;
    float spatialBlend = 0; // 0 = plain stereo, 1 = placed at the object

    void Fields(FieldTable& t) override;

    // ---- playing -------------------------------------------------------------------------------------
    void Play();    // `clip` from its start (a warning and silence without a clip)
    void Stop();    // the clip and every one-shot
    void Pause();   // the clip and every one-shot, if playing
    void UnPause(); // continues where Pause left off
    void Resume() { UnPause(); }
    bool IsPlaying() const { return _state == State::Playing; } // the clip, not the one-shots
    bool IsPaused() const { return _state == State::Paused; }
    float Time() const { return static_cast<float>(_time); } // seconds into the clip
    void SetTime(float seconds);                             // clamped to the clip's length
    void SetVolume(float value);                             // clamps to 0..1 and applies at once

    // Plays `oneShot` once at volume x volumeScale, over whatever else this player plays.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);
    int OneShotCount() const { return static_cast<int>(_oneShots.size()); }

    // Advances the state by `seconds` of unscaled time, as each frame does (tests and tools).
    void Advance(float seconds);

protected:
    void OnEnable() override;
    void OnUpdate() override;
    void OnDisable() override;

private:
    friend class Audio;
    enum class State { Stopped, Playing, Paused };
    struct OneShot {
        AudioVoiceId voice = 0;
        std::shared_ptr<AudioClip> clip;
        float volumeScale = 1;
        double remaining = 0;
    };

    AudioBackend::PlayRequest Request(const std::shared_ptr<AudioClip>& c, float vol, bool loops,
                                      float start) const;
    void StopVoice();
    void ApplyVolume();
    void Finished();

    State _state = State::Stopped;
    double _time = 0;
    AudioVoiceId _voice = 0;
    std::shared_ptr<AudioClip> _playing; // the clip the voice plays; a new `clip` stops it
    float _appliedVolume = -1;
    bool _appliedLoop = false;
    std::vector<OneShot> _oneShots;
    bool _oneShotsPaused = false;
    bool _destroyWhenFinished = false; // Audio::PlayClipAtPoint's temporary players
};

} // namespace engine
