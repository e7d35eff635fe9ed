/*
 * Works out a sound's format and length from the raw bytes of a WAV or Ogg file, without decoding
 * samples. Parse looks at the signature and hands over to one of two walkers: one steps through
 * RIFF chunks, the other through Ogg pages. Both check that a header lies within the bytes before
 * reading its fields, and both report failure as an empty result with an optional reason. The
 * walkers keep all their state in locals, so calls do not affect one another.
 */
#include "engine/audio/AudioFileInfo.h"

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

// Reads a little-endian number of up to four bytes, starting from the highest byte. The bytes 44
// AC 00 00 give 0xAC44, which is 44100. There is no bounds check here, so callers must first make
// sure that the bytes exist.
std::uint32_t Le(std::span<const std::uint8_t> b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

std::uint64_t Le64(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint64_t>(Le(b, at, 4)) | (static_cast<std::uint64_t>(Le(b, at + 4, 4)) << 32);
}

// The length test comes before the comparison, so a buffer that is too short, even an empty one,
// simply does not match.
bool Tag(std::span<const std::uint8_t> b, std::size_t at, const char* tag) {
    std::size_t n = std::strlen(tag);
    return at + n <= b.size() && std::memcmp(b.data() + at, tag, n) == 0;
}

// Returns nullopt so that a parser can record the reason and leave in one statement; a null
// `error` drops the reason.
std::nullopt_t Fail(std::string* error, const char* why) {
    if (error)
        *error = why;
    return std::nullopt;
}

constexpr std::uint32_t FormatPcm = 1, FormatFloat = 3, FormatExtensible = 0xFFFE;

} // namespace

std::optional<AudioFileInfo> AudioFileInfo::ParseWav(std::span<const std::uint8_t> b, std::string* error,
                                                     std::uint64_t fileBytes) {
    // Taking the larger value covers the default of 0, where the buffer itself is the whole file.
    const std::uint64_t total = std::max<std::uint64_t>(fileBytes, b.size());
    if (b.size() < 12 || !Tag(b, 0, "RIFF") || !Tag(b, 8, "WAVE"))
        return Fail(error, "not a RIFF WAVE file");
    AudioFileInfo info;
    info.container = Container::Wav;
    std::uint32_t format = 0, blockAlign = 0;
    std::optional<std::uint64_t> factFrames;
    bool haveFormat = false, haveData = false;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        std::uint32_t size = Le(b, at + 4, 4);
        std::size_t body = at + 8;
        std::size_t available = b.size() - body;
        if (Tag(b, at, "fmt ")) {
            if (size < 16 || available < 16)
                return Fail(error, "the format chunk is too short");
            format = Le(b, body, 2);
            info.channels = static_cast<int>(Le(b, body + 2, 2));
            info.sampleRate = static_cast<int>(Le(b, body + 4, 4));
            blockAlign = Le(b, body + 12, 2);
            info.bitsPerSample = static_cast<int>(Le(b, body + 14, 2));
            if (format == FormatExtensible && size >= 26 && available >= 26)
                format = Le(b, body + 24, 2); // the sub-format's first two bytes name the real format
            haveFormat = true;
        } else if (Tag(b, at, "fact") && size >= 4 && available >= 4) {
            factFrames = Le(b, body, 4);
        } else if (Tag(b, at, "data")) {
            // The loop condition keeps `body` within the buffer, so `total - body` cannot wrap.
            // With the data at byte 44 of a 1044-byte file, a stated size of 0xFFFFFFFF becomes
            // 1000.
            info.dataOffset = body;
            // Streamed writers leave the size at 0xFFFFFFFF; a cut-off file holds less than it says.
            info.dataBytes = std::min<std::uint64_t>(size, total - body);
            haveData = true;
            // A compressed format's sample count may sit in a "fact" chunk after the data.
            bool needFact = haveFormat && format != FormatPcm && format != FormatFloat && !factFrames;
            if (haveFormat && !needFact)
                break;
        }
        // Summed in 64 bits, so a size near 4 GiB cannot wrap round to an earlier chunk. A 5-byte
        // chunk with its body at 20 puts the next one at 26.
        std::uint64_t next =
            static_cast<std::uint64_t>(body) + size + (size & 1u); // chunks are padded to even
        // Sample data reaching past a partial buffer ends the walk here, with what was already
        // found still usable.
        if (next > b.size())
            break;
        at = static_cast<std::size_t>(next);
    }
    if (!haveFormat)
        return Fail(error, "there is no format chunk");
    if (!haveData)
        return Fail(error, "there is no data chunk");
    if (info.channels <= 0 || info.sampleRate <= 0)
        return Fail(error, "the format chunk gives no channels or no sample rate");
    if (format == FormatPcm || format == FormatFloat) {
        if (blockAlign == 0)
            return Fail(error, "the format chunk gives a block size of 0");
        // A block holds one sample for every channel: 176400 bytes in blocks of 4 are 44100
        // frames.
        info.frames = info.dataBytes / blockAlign;
    } else if (factFrames) {
        info.frames = *factFrames;
        info.bitsPerSample = 0;
    } else {
        return Fail(error, "the sample format is compressed and the file has no sample count");
    }
    return info;
}

std::optional<AudioFileInfo> AudioFileInfo::ParseOgg(std::span<const std::uint8_t> b, std::string* error) {
    AudioFileInfo info;
    info.container = Container::Ogg;
    std::optional<std::uint32_t> serial;
    bool opus = false;
    std::uint32_t preSkip = 0;
    std::int64_t lastGranule = -1;
    std::size_t at = 0;
    while (at + 27 <= b.size()) {
        if (!Tag(b, at, "OggS"))
            break;
        std::uint64_t granule = Le64(b, at + 6);
        std::uint32_t pageSerial = Le(b, at + 14, 4);
        std::size_t segments = b[at + 26];
        if (at + 27 + segments > b.size())
            break;
        // The page's body length is the sum of its segment table: entries of 255, 255 and 10 make
        // 520 bytes.
        std::size_t bodySize = 0;
        for (std::size_t i = 0; i < segments; ++i)
            bodySize += b[at + 27 + i];
        std::size_t body = at + 27 + segments;
        if (body + bodySize > b.size())
            break; // a cut-off last page: keep what was read before it
        if (!serial) {
            // The first page picks the stream to measure; pages with another serial number are
            // stepped over.
            serial = pageSerial;
            if (bodySize >= 30 && b[body] == 1 && Tag(b, body + 1, "vorbis")) {
                info.channels = b[body + 11];
                info.sampleRate = static_cast<int>(Le(b, body + 12, 4));
            } else if (bodySize >= 19 && Tag(b, body, "OpusHead")) {
                opus = true;
                info.channels = b[body + 9];
                preSkip = Le(b, body + 10, 2);
                info.sampleRate = 48000; // Opus granules always count 48 kHz frames
            } else {
                return Fail(error, "the first Ogg stream is neither Vorbis nor Opus");
            }
        } else if (pageSerial == *serial && granule != ~0ull) {
            // A granule position of all ones means that no packet ends on the page, so it is left
            // out and the last real position stands.
            lastGranule = static_cast<std::int64_t>(granule);
        }
        at = body + bodySize;
    }
    if (!serial)
        return Fail(error, "not an Ogg file");
    if (info.channels <= 0 || info.sampleRate <= 0)
        return Fail(error, "the stream header gives no channels or no sample rate");
    // Opus counts its pre-skip in the granule position: 96312 less 312 gives 96000 frames, or 2
    // seconds. The floor of 0 also covers a stream where no later page gave a position, as
    // `lastGranule` is then still -1.
    std::int64_t frames =
        std::max<std::int64_t>(0, lastGranule - (opus ? static_cast<std::int64_t>(preSkip) : 0));
    info.frames = static_cast<std::uint64_t>(frames);
    return info;
}

std::optional<AudioFileInfo> AudioFileInfo::Parse(std::span<const std::uint8_t> bytes, std::string* error) {
    if (Tag(bytes, 0, "RIFF"))
        return ParseWav(bytes, error);
    if (Tag(bytes, 0, "OggS"))
        return ParseOgg(bytes, error);
    return Fail(error, "neither a WAV nor an Ogg file");
}

} // namespace engine
