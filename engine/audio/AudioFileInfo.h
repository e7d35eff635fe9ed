// engine::AudioFileInfo — what a sound file holds (rate, channels, length), read from its headers.
//
// Read without decoding, so a headless run knows every clip's length: WAV (PCM, float, or any
// compressed format with a "fact" chunk) from its RIFF chunks; Ogg Vorbis and Ogg Opus from the first
// stream's identification header and its last page's granule position.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace engine {

struct AudioFileInfo {
    enum class Container { Wav, Ogg };

    Container container = Container::Wav;
    int sampleRate = 0; // frames per second
    int channels = 0;
    int bitsPerSample = 0;        // 0 for compressed data
    std::uint64_t frames = 0;     // samples per channel
    std::uint64_t dataOffset = 0; // WAV: where the sample data starts in the file
    std::uint64_t dataBytes = 0;  // WAV: how many bytes of sample data the file really holds

    double LengthSeconds() const { return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0; }

    // Null with the reason in `error` when the bytes are not a sound this can read. `fileBytes`, when
    // given, is the size of the whole file of which `bytes` is the start: enough for a WAV whose chunks
    // up to its data's header lie within them (the samples themselves need not be read).
    static std::optional<AudioFileInfo> ParseWav(std::span<const std::uint8_t> bytes,
                                                 std::string* error = nullptr, std::uint64_t fileBytes = 0);
    static std::optional<AudioFileInfo> ParseOgg(std::span<const std::uint8_t> bytes,
                                                 std::string* error = nullptr);
    // Picks the parser from the bytes' signature ("RIFF" or "OggS").
    static std::optional<AudioFileInfo> Parse(std::span<const std::uint8_t> bytes,
                                              std::string* error = nullptr);
};

} // namespace engine
