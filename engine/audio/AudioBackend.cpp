/*
 * Holds the process's one installed back-end and hands out voice ids.
 */
#include "engine/audio/AudioBackend.h"

namespace engine {
namespace {
std::shared_ptr<AudioBackend>& Installed() {
    static std::shared_ptr<AudioBackend> backend;
    return backend;
}
} // namespace

void AudioBackend::Install(std::shared_ptr<AudioBackend> backend) {
    Installed() = std::move(backend);
}

AudioBackend* AudioBackend::Current() {
    return Installed().get();
}

AudioVoiceId AudioBackend::NewVoice() {
    static AudioVoiceId next = 0;
    // Incrementing first makes 1 the first id, which leaves 0 to mean no voice.
    return ++next;
}

} // namespace engine
