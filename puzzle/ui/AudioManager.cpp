/*
 * Plays music through one player and effects through another, and registers itself both as the
 * app's AudioManager and as the provider of SoundEffects. OnCreate has to win the app-wide claim
 * before it registers, makes missing players and clamps the volumes; a manager that loses stays
 * inert. The music volume is kept on the music player, while an effect's volume is worked out each
 * time one is played.
 */
#include "puzzle/ui/AudioManager.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/core/Singleton.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"

#include <algorithm>

namespace Tessary {

AudioManager* AudioManager::Instance() {
    return engine::Singleton<AudioManager>::Get();
}

// Changes both registrations together, so callers of Instance and users of SoundEffects reach the
// same manager.
void AudioManager::SetInstance(AudioManager* manager) {
    engine::Singleton<AudioManager>::Set(manager);
    engine::Provided<SoundEffects>::Set(manager, manager);
}

void AudioManager::Fields(engine::FieldTable& t) {
    t.Add("musicSource", musicSource);
    t.Add("sfxSource", sfxSource);
    t.AddInRange("musicVolume", musicVolume, 0.f, 1.f);
    t.AddInRange("sfxVolume", sfxVolume, 0.f, 1.f);
    t.Add("defaultMusicClip", defaultMusicClip);
    t.Add("playDefaultMusicOnStart", playDefaultMusicOnStart);
}

engine::AudioPlayer* AudioManager::MakePlayer(const char* name, bool loop) {
    engine::SceneObject* child = engine::SceneObject::Create(name, Owner());
    auto* player = child->AddComponent<engine::AudioPlayer>();
    player->playOnAwake = false; // set before it has a clip, so enabling it never starts a sound
    player->loop = loop;
    return player;
}

void AudioManager::OnCreate() {
    // A duplicate leaves here, before it could replace the SoundEffects provider or make players
    // of its own.
    if (!engine::Singleton<AudioManager>::ClaimForApp(this)) {
        _inert = true;
        return;
    }
    engine::Provided<SoundEffects>::Set(this, this);
    if (!musicSource)
        musicSource = MakePlayer("MusicSource", true);
    if (!sfxSource)
        sfxSource = MakePlayer("SfxSource", false);
    // The volume fields are public and may be set without the setters, so they are brought into
    // range before use: 1.5 becomes 1.
    musicVolume = std::clamp(musicVolume, 0.f, 1.f);
    sfxVolume = std::clamp(sfxVolume, 0.f, 1.f);
    if (engine::AudioPlayer* music = musicSource.Get())
        music->SetVolume(musicVolume);
}

void AudioManager::OnStart() {
    // The inert test keeps a duplicate from starting the default music a second time.
    if (!_inert && playDefaultMusicOnStart && defaultMusicClip)
        PlayMusic(defaultMusicClip, true);
}

void AudioManager::OnDestroy() {
    engine::Singleton<AudioManager>::Release(this);
    engine::Provided<SoundEffects>::Release(this);
}

void AudioManager::SetMusicVolume(float volume) {
    musicVolume = std::clamp(volume, 0.f, 1.f);
    if (engine::AudioPlayer* music = musicSource.Get())
        music->SetVolume(musicVolume);
}

void AudioManager::SetSfxVolume(float volume) {
    // No player needs updating, because EffectVolume reads this value at the next effect.
    sfxVolume = std::clamp(volume, 0.f, 1.f);
}

void AudioManager::PlayMusic(const std::shared_ptr<engine::AudioClip>& clip, bool loop) {
    engine::AudioPlayer* music = musicSource.Get();
    if (!clip || !music)
        return;
    // Asking again for the clip that is playing must not restart it; the loop argument is ignored
    // in that case too.
    if (music->clip == clip && music->IsPlaying())
        return;
    music->clip = clip;
    music->loop = loop;
    music->SetVolume(musicVolume);
    music->Play();
}

void AudioManager::StopMusic() {
    if (engine::AudioPlayer* music = musicSource.Get()) {
        music->Stop();
        // With the clip cleared, ResumeMusic does nothing until PlayMusic sets another one.
        music->clip = nullptr;
    }
}

void AudioManager::PauseMusic() {
    if (engine::AudioPlayer* music = musicSource.Get(); music && music->IsPlaying())
        music->Pause();
}

void AudioManager::ResumeMusic() {
    if (engine::AudioPlayer* music = musicSource.Get(); music && music->clip)
        music->UnPause();
}

float AudioManager::EffectVolume(float volumeScale) const {
    // With sfxVolume 0.5, a scale of 1.5 gives 0.75, while a scale of 3 gives 1.5 and is cut to 1.
    return std::clamp(sfxVolume * volumeScale, 0.f, 1.f);
}

void AudioManager::PlaySfx(const std::shared_ptr<engine::AudioClip>& clip, float volumeScale) {
    engine::AudioPlayer* sfx = sfxSource.Get();
    if (!clip || !sfx)
        return;
    // The one-shot volume multiplies the player's own: keep that at 1 so the effect volume is exact.
    sfx->SetVolume(1.f);
    sfx->PlayOneShot(clip, EffectVolume(volumeScale));
}

void AudioManager::PlaySfxAt(const std::shared_ptr<engine::AudioClip>& clip, const engine::Vec3& position,
                             float volumeScale) {
    if (!clip)
        return;
    // Does not go through sfxSource, so it needs no effects player.
    engine::Audio::PlayClipAtPoint(clip, position, EffectVolume(volumeScale));
}
} // namespace Tessary
