#include "engine/audio/AudioClip.h"

#include "engine/core/Log.h"
#include "engine/data/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

namespace engine {
namespace {

// Enough for the chunks in front of a WAV's samples, however many tags a tool wrote there.
constexpr std::streamoff HeadBytes = 16 * 1024;

} // namespace

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Warning("The sound " + file.string() + " cannot be opened; it stays silent.");
        return nullptr;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // A WAV's length is in its first chunks: the samples (most of the file) are left unread. Other
    // files, and a WAV whose data starts further in, are read whole, in one read into a buffer that
    // is not zeroed first.
    std::unique_ptr<std::uint8_t[]> buffer;
    auto readFirst = [&](std::streamoff count) -> std::span<const std::uint8_t> {
        if (count <= 0)
            return {};
        buffer = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(count));
        in.clear();
        in.seekg(0, std::ios::beg);
        in.read(reinterpret_cast<char*>(buffer.get()), count);
        return {buffer.get(), static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0))};
    };
    std::string why;
    std::optional<AudioFileInfo> info;
    if (size > HeadBytes) {
        auto head = readFirst(HeadBytes);
        if (head.size() >= 4 && std::memcmp(head.data(), "RIFF", 4) == 0)
            info = AudioFileInfo::ParseWav(head, nullptr, static_cast<std::uint64_t>(size));
    }
    if (!info)
        info = AudioFileInfo::Parse(readFirst(size), &why);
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
