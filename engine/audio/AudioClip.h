// engine::AudioClip — a sound resource: where its samples are and how long it lasts.
//
// Loading reads only the file's headers (see AudioFileInfo), so a headless run knows every clip's
// length without decoding; the desktop back-end decodes from `file` when it first plays the clip.
// Resource paths have no extension: "Sounds/Click" finds Sounds/Click.wav or Sounds/Click.ogg.
#pragma once

#include "engine/audio/AudioFileInfo.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class AudioClip {
public:
    std::string name;           // the file name without extension
    std::filesystem::path file; // empty for clips made in code
    AudioFileInfo info;
    std::shared_ptr<void> backendData; // the back-end's decoded sound, made on first play

    float Length() const { return static_cast<float>(info.LengthSeconds()); } // seconds
    int Frequency() const { return info.sampleRate; }
    int Channels() const { return info.channels; }
    std::uint64_t Samples() const { return info.frames; } // per channel

    // Null when there is no such sound; a file that exists but cannot be read is also reported.
    static std::shared_ptr<AudioClip> LoadResource(std::string_view path);
    static std::shared_ptr<AudioClip> FromFile(const std::filesystem::path& file); // warns when unreadable
    // A silent clip of the given length, for tests and sounds made in code.
    static std::shared_ptr<AudioClip> CreateSilent(std::string name, float lengthSeconds,
                                                   int sampleRate = 44100, int channels = 1);
};

} // namespace engine
