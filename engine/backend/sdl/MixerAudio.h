// engine::MixerAudio — the desktop sound back-end: audio players' voices played on SDL_mixer channels.
//
// A clip is decoded once (WAV or OGG, by Mix_LoadWAV) into the device's format and kept with the clip.
// Each voice gets a channel of its own; a voice whose sound has ended gives its channel back at the next
// Poll(), and calls for it afterwards are ignored, as AudioBackend asks. SDL_mixer cannot seek or switch
// looping on a playing channel, so a start time plays the clip's tail, and a voice that must loop
// again from the start (a late SetLoop, or a tail that loops) is restarted by Poll() when its pass ends.
// Spatial voices are panned by where their position appears across the main camera's view.
#pragma once

#include "engine/audio/AudioBackend.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;

namespace engine {

class MixerAudio : public AudioBackend {
public:
    // Opens the audio device. Null with a reason when there is none (the game then runs silent).
    static std::shared_ptr<MixerAudio> Open(std::string& error);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // ---- AudioBackend ------------------------------------------------------------------------------------
    void Play(AudioVoiceId voice, const PlayRequest& request) override;
    void Stop(AudioVoiceId voice) override;
    void Pause(AudioVoiceId voice) override;
    void Resume(AudioVoiceId voice) override;
    void SetVolume(AudioVoiceId voice, float volume) override;
    void SetLoop(AudioVoiceId voice, bool loop) override;

    // Once a frame: frees the channels of ended voices and restarts the ones that loop from the start.
    void Poll();

    // ---- inspection ----------------------------------------------------------------------------------
    bool IsPlaying(AudioVoiceId voice) const; // sounding or paused, not ended
    bool IsPaused(AudioVoiceId voice) const;
    std::size_t VoiceCount() const { return _voices.size(); }
    int Channels() const { return static_cast<int>(_owners.size()); }

private:
    struct Decoded;
    struct Voice {
        int channel = -1;
        std::shared_ptr<Mix_Chunk> chunk; // the whole clip
        Mix_Chunk* tail = nullptr;        // the part after a start time, while it plays (owned)
        bool loop = false;
        bool looping = false;       // the channel was started with endless repeats
        bool restartLooped = false; // when this pass ends, play the whole clip looping
        bool paused = false;
        double length = 0;          // seconds of the whole clip
        double startOffset = 0;     // seconds into the clip where the first pass began
        std::uint64_t playedMs = 0; // playing time before the last start or resume
        std::uint64_t resumedAt = 0;
    };

    MixerAudio() = default;
    std::shared_ptr<Mix_Chunk> Decode(AudioClip& clip);
    int FreeChannel();
    bool Ended(const Voice& v) const;
    void Release(AudioVoiceId id);
    double Position(const Voice& v) const; // seconds into the clip
    void ApplyPan(int channel, const PlayRequest& request);
    Voice* Find(AudioVoiceId id);
    const Voice* Find(AudioVoiceId id) const;

    std::unordered_map<AudioVoiceId, Voice> _voices;
    std::vector<AudioVoiceId> _owners; // channel -> voice, 0 = free
    std::uint64_t _generation = 0;     // decoded clips belong to one opening of the device
    int _frequency = 44100, _channelsOut = 2, _bytesPerFrame = 4;
    bool _warnedFull = false;
};

} // namespace engine
