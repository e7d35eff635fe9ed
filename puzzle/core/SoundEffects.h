// Tessary::SoundEffects — where the core's sound effects go. The interface's audio manager implements it
// and provides it while it is the app's audio manager (engine::Provided<SoundEffects>).
#pragma once

#include <memory>

namespace engine {
class AudioClip;
}

namespace Tessary {

class SoundEffects {
public:
    virtual void PlaySfx(const std::shared_ptr<engine::AudioClip>& clip, float volumeScale = 1.f) = 0;

protected:
    ~SoundEffects() = default;
};

} // namespace Tessary
