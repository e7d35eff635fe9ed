#include "engine/audio/AudioClip.h"

#include "engine/core/Log.h"
#include "engine/data/Resources.h"

#include <cmath>
#include <span>

namespace engine {

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::filesystem::path& file) {
    // Only a regular file: a named pipe or a device in a sound's place would hold the load for ever.
    auto text = Resources::ReadFile(file);
    if (!text) {
        Log::Warning("The sound " + file.string() + " cannot be opened; it stays silent.");
        return nullptr;
    }
    const auto* begin = reinterpret_cast<const std::uint8_t*>(text->data());
    const std::span<const std::uint8_t> bytes(begin, text->size());
    std::string why;
    auto info = AudioFileInfo::Parse(bytes, &why);
    if (!info) {
        Log::Warning("The sound " + file.string() + " cannot be read (" + why + "); it stays silent.");
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = file.stem().string();
    clip->file = file;
    clip->info = *info;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadResource(std::string_view path) {
    auto file = Resources::FindFile(path, {".wav", ".ogg"});
    if (!file)
        return nullptr;
    return FromFile(*file);
}

std::shared_ptr<AudioClip> AudioClip::CreateSilent(std::string name, float lengthSeconds, int sampleRate,
                                                   int channels) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->info.sampleRate = sampleRate > 0 ? sampleRate : 44100;
    clip->info.channels = channels > 0 ? channels : 1;
    clip->info.bitsPerSample = 16;
    double frames = std::max(0.0, static_cast<double>(lengthSeconds)) * clip->info.sampleRate;
    clip->info.frames = static_cast<std::uint64_t>(std::llround(frames));
    return clip;
}

} // namespace engine
