/*
 * Plays a sound at a place in the world by building a temporary object with a fully positional
 * player that destroys its object at the end.
 */
#include "engine/audio/Audio.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

AudioPlayer* Audio::PlayClipAtPoint(const std::shared_ptr<AudioClip>& clip, const Vec3& position,
                                    float volume) {
    if (!clip) {
        Log::Warning("Audio.PlayClipAtPoint was given no clip; nothing plays.");
        return nullptr;
    }
    SceneObject* object = SceneObject::Create("One shot audio");
    object->GetTransform()->SetPosition(position);
    auto* player = object->AddComponent<AudioPlayer>();
    // Cleared before the clip is set, so a later OnEnable does not restart the sound.
    player->playOnAwake = false;
    player->clip = clip;
    player->spatialBlend = 1;
    player->SetVolume(volume);
    player->_destroyWhenFinished = true;
    player->Play();
    return player;
}

} // namespace engine
