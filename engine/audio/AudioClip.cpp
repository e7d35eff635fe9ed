#include "engine/audio/AudioClip.h"

#include "engine/core/Log.h"
#include "engine/data/Resources.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

namespace engine {

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Warning("The sound " + file.string() + " cannot be opened; it stays silent.");
        return nullptr;
    }
    // One read of the whole file into a buffer that is not zeroed first: copying it character by
    // character, or clearing what the read overwrites, costs more than the parse.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    std::unique_ptr<std::uint8_t[]> buffer;
    std::size_t got = 0;
    if (size > 0) {
        buffer = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(size));
        in.read(reinterpret_cast<char*>(buffer.get()), size);
        got = static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0));
    }
    std::string why;
    auto info = AudioFileInfo::Parse(std::span<const std::uint8_t>(buffer.get(), got), &why);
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
