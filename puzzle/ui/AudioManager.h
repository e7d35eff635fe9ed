// Tessary::AudioManager — the app's one audio player, kept across scene loads: a looping music
// channel and a one-shot effects channel. The puzzle's effects reach it through GameAudio.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "puzzle/core/SoundEffects.h"

#include <memory>

namespace engine {
class AudioClip;
class AudioPlayer;
} // namespace engine

namespace Tessary {

class AudioManager : public engine::Component, public SoundEffects {
public:
    static AudioManager* Instance();
    static void SetInstance(AudioManager* manager);

    // ---- authored ------------------------------------------------------------------------------------
    engine::Ref<engine::AudioPlayer> musicSource; // unset: a child "MusicSource" is made (looping)
    engine::Ref<engine::AudioPlayer> sfxSource;   // unset: a child "SfxSource" is made
    float musicVolume = 1.f;                      // 0..1
    float sfxVolume = 1.f;                        // 0..1
    std::shared_ptr<engine::AudioClip> defaultMusicClip;
    bool playDefaultMusicOnStart = true;

    void Fields(engine::FieldTable& t) override;

    // ---- volumes ---------------------------------------------------------------------------------------
    float MusicVolume() const { return musicVolume; }
    void SetMusicVolume(float volume); // clamped; reaches the playing music at once
    float SfxVolume() const { return sfxVolume; }
    void SetSfxVolume(float volume); // clamped; for effects played later

    // ---- music -----------------------------------------------------------------------------------------
    void PlayMusic(const std::shared_ptr<engine::AudioClip>& clip,
                   bool loop); // the same clip playing: nothing
    void StopMusic();          // also clears the clip
    void PauseMusic();
    void ResumeMusic();

    // ---- effects (overlapping, at sfxVolume x volumeScale, clamped to 0..1) -----------------------------
    void PlaySfx(const std::shared_ptr<engine::AudioClip>& clip, float volumeScale = 1.f) override;
    void PlaySfxAt(const std::shared_ptr<engine::AudioClip>& clip, const engine::Vec3& position,
                   float volumeScale = 1.f);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::AudioPlayer* MakePlayer(const char* name, bool loop);
    float EffectVolume(float volumeScale) const;

    bool _inert = false;
};

} // namespace Tessary
