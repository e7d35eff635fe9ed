// engine::Audio — sounds that belong to no player.
#pragma once

#include "engine/core/Math.h"

#include <memory>

namespace engine {

class AudioClip;
class AudioPlayer;

class Audio {
public:
    // Plays `clip` once at a world position from a temporary object "One shot audio", which removes
    // itself when the clip has finished (on unscaled time). Returns its player; nullptr (and a warning)
    // without a clip.
    static AudioPlayer* PlayClipAtPoint(const std::shared_ptr<AudioClip>& clip, const Vec3& position,
                                        float volume = 1);
};

} // namespace engine
