#include "engine/audio/AudioClip.h"

#include "engine/core/Log.h"
#include "engine/core/RegularFile.h"
#include "engine/data/Resources.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>

#include <sys/types.h>

namespace engine {
namespace {

// Enough for the chunks in front of a WAV's samples, however many tags a tool wrote there.
constexpr off_t HeadBytes = 16 * 1024;

} // namespace

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::filesystem::path& file) {
    // Only a regular file: a named pipe or a device in a sound's place would hold the load for ever.
    FileHandle in = OpenRegularFile(file);
    if (!in || ::fseeko(in.get(), 0, SEEK_END) != 0) {
        Log::Warning("The sound " + file.string() + " cannot be opened; it stays silent.");
        return nullptr;
    }
    const off_t size = ::ftello(in.get());
    // A WAV's length is in its first chunks: the samples (most of the file) are left unread. Other
    // files, and a WAV whose data starts further in, are read whole, in one read into a buffer that
    // is not zeroed first.
    std::unique_ptr<std::uint8_t[]> buffer;
    auto readFirst = [&](off_t count) -> std::span<const std::uint8_t> {
        if (count <= 0 || ::fseeko(in.get(), 0, SEEK_SET) != 0)
            return {};
        buffer = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(count));
        return {buffer.get(), std::fread(buffer.get(), 1, static_cast<std::size_t>(count), in.get())};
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
