/*
 * Builds small WAV and Ogg files in memory, byte by byte, and checks what the parser and the
 * resource loader make of their headers. The builders write real chunk and page layouts and can
 * bend single fields, so that a case differs from a good file in one respect. Expected lengths
 * follow from frames or granules divided by the sample rate.
 */
#include "support/TestApp.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFileInfo.h"
#include "engine/data/Resources.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace engine;
using testing_support::TestApp;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the lowest n bytes of v, least significant first, as both formats store numbers: 40 in 4
// bytes gives 40, 0, 0, 0.
void Put(Bytes& b, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// The tag must have at least four characters; its terminating zero is not written.
void Put(Bytes& b, const char* tag) {
    b.insert(b.end(), tag, tag + 4);
}

// The defaults describe a plain PCM file: 800 frames at 8000 per second, 0.1 seconds.
struct WavFormat {
    int format = 1, channels = 1, rate = 8000, bits = 16;
    std::uint32_t frames = 800;
    std::int64_t declaredDataSize = -1; // -1: the true size
    bool listChunkFirst = false;        // an odd-sized chunk before "data" (padding must be skipped)
    std::int64_t factFrames = -1;       // -1: no fact chunk
    bool factAfterData = false;
};

Bytes Wav(const WavFormat& s) {
    // Sample widths below 8 bits would round down to 0 bytes, so a block has at least one byte per
    // channel: 4-bit mono gives 1.
    int block = s.channels * std::max(1, s.bits / 8);
    std::uint32_t dataBytes = s.frames * static_cast<std::uint32_t>(block);
    Bytes b;
    Put(b, "RIFF");
    Put(b, 0, 4); // patched below
    Put(b, "WAVE");
    Put(b, "fmt ");
    bool extensible = s.format == 0xFFFE;
    // The extended form adds 24 bytes to the basic 16: a 2-byte size field and the 22 bytes it
    // announces (2 + 4 + 16).
    Put(b, extensible ? 40 : 16, 4);
    Put(b, static_cast<std::uint32_t>(s.format), 2);
    Put(b, static_cast<std::uint32_t>(s.channels), 2);
    Put(b, static_cast<std::uint32_t>(s.rate), 4);
    Put(b, static_cast<std::uint32_t>(s.rate * block), 4);
    Put(b, static_cast<std::uint32_t>(block), 2);
    Put(b, static_cast<std::uint32_t>(s.bits), 2);
    if (extensible) {
        Put(b, 22, 2);
        Put(b, static_cast<std::uint32_t>(s.bits), 2);
        Put(b, 0, 4);
        Put(b, 1, 2); // PCM sub-format
        for (int i = 0; i < 14; ++i)
            b.push_back(0);
    }
    if (s.listChunkFirst) {
        Put(b, "LIST");
        // The size says 3 although 4 bytes follow, because RIFF pads chunks to an even length
        // without counting the padding. A reader that skips only 3 bytes misses the next chunk's
        // tag.
        Put(b, 3, 4);
        b.insert(b.end(), {'a', 'b', 'c', 0}); // 3 bytes + 1 padding
    }
    auto fact = [&] {
        Put(b, "fact");
        Put(b, 4, 4);
        Put(b, static_cast<std::uint64_t>(s.factFrames), 4);
    };
    if (s.factFrames >= 0 && !s.factAfterData)
        fact();
    Put(b, "data");
    // Only the announced size can be bent; the sample bytes added next always have the true
    // length.
    Put(b, s.declaredDataSize >= 0 ? static_cast<std::uint64_t>(s.declaredDataSize) : dataBytes, 4);
    b.resize(b.size() + dataBytes, 0);
    if (s.factFrames >= 0 && s.factAfterData)
        fact();
    // RIFF counts everything after its own first 8 bytes: the default file has 1644 bytes, so 1636
    // goes into bytes 4 to 7.
    std::uint32_t riff = static_cast<std::uint32_t>(b.size() - 8);
    for (int i = 0; i < 4; ++i)
        b[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(riff >> (8 * i));
    return b;
}

// One Ogg page holding one packet (CRC left at zero: the reader does not need it).
void OggPage(Bytes& b, std::uint64_t granule, std::uint32_t serial, const Bytes& packet) {
    Put(b, "OggS");
    b.push_back(0);
    b.push_back(0);
    Put(b, granule, 8);
    Put(b, serial, 4);
    Put(b, 0, 4);
    Put(b, 0, 4);
    std::size_t left = packet.size();
    Bytes lacing;
    // A packet's length is the sum of its lacing values, and a value below 255 ends it: 300
    // becomes 255, 45. An exact 255 needs a closing 0, which the push after the loop supplies.
    while (left >= 255) {
        lacing.push_back(255);
        left -= 255;
    }
    lacing.push_back(static_cast<std::uint8_t>(left));
    b.push_back(static_cast<std::uint8_t>(lacing.size()));
    b.insert(b.end(), lacing.begin(), lacing.end());
    b.insert(b.end(), packet.begin(), packet.end());
}

// Three header and data stages of stream 42, with the half-way granule on the last page but one,
// so that losing the final page gives a different, predictable length.
Bytes VorbisFile(int channels, int rate, std::uint64_t lastGranule) {
    Bytes id{1, 'v', 'o', 'r', 'b', 'i', 's'};
    Put(id, 0, 4);
    id.push_back(static_cast<std::uint8_t>(channels));
    Put(id, static_cast<std::uint32_t>(rate), 4);
    // Pads the 16 bytes written so far to the full size of a Vorbis identification header.
    id.resize(30, 0);
    Bytes b;
    OggPage(b, 0, 42, id);
    OggPage(b, 0, 42, Bytes(40, 7));
    OggPage(b, 999999, 43, Bytes(10, 1)); // another stream: ignored
    OggPage(b, lastGranule / 2, 42, Bytes(300, 3));
    OggPage(b, lastGranule, 42, Bytes(100, 3));
    return b;
}

} // namespace

TEST(AudioFileInfo, WavLengthComesFromTheHeaders) {
    // The streamed and cut-off cases announce more data than the file holds, so the 1600 bytes
    // present count: 800 frames, 0.1 seconds. The compressed case has 100 data bytes, but its fact
    // chunk gives 4000 samples, and 4000 / 8000 is 0.5.
    struct Case {
        const char* name;
        WavFormat format;
        double seconds;
    } cases[] = {
        {"mono 16-bit", {}, 0.1},
        {"stereo 16-bit 44.1 kHz", {.channels = 2, .rate = 44100, .frames = 22050}, 0.5},
        {"8-bit", {.bits = 8, .frames = 4000}, 0.5},
        {"float", {.format = 3, .bits = 32, .frames = 2000}, 0.25},
        {"extensible", {.format = 0xFFFE, .channels = 2, .frames = 8000}, 1.0},
        {"odd chunk before data", {.listChunkFirst = true}, 0.1},
        {"streamed size", {.declaredDataSize = 0xFFFFFFFF}, 0.1},
        {"cut-off file", {.declaredDataSize = 1600 * 4}, 0.1},
        {"compressed with a sample count", {.format = 2, .bits = 4, .frames = 100, .factFrames = 4000}, 0.5},
    };
    for (auto& c : cases) {
        std::string error;
        auto info = AudioFileInfo::Parse(Wav(c.format), &error);
        ASSERT_TRUE(info) << c.name << ": " << error;
        EXPECT_NEAR(info->LengthSeconds(), c.seconds, 1e-9) << c.name;
        EXPECT_EQ(info->channels, c.format.channels) << c.name;
        EXPECT_EQ(info->sampleRate, c.format.rate) << c.name;
    }
}

TEST(AudioFileInfo, BrokenFilesAreRefusedWithAReason) {
    Bytes noData = Wav({});
    // 12 bytes of RIFF header, 8 of chunk header and 16 of format data make 36.
    noData.resize(36); // RIFF header and format chunk only
    Bytes zeroBlock = Wav({});
    zeroBlock[32] = zeroBlock[33] = 0; // block align
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "neither a WAV nor an Ogg file"},
        {"no data chunk", noData, "there is no data chunk"},
        {"zero block size", zeroBlock, "the format chunk gives a block size of 0"},
        {"compressed without a count", Wav({.format = 2, .bits = 4}),
         "the sample format is compressed and the file has no sample count"},
        {"unknown Ogg codec",
         [] {
             Bytes b;
             OggPage(b, 0, 1, Bytes(40, 'x'));
             return b;
         }(),
         "the first Ogg stream is neither Vorbis nor Opus"},
    };
    for (auto& c : cases) {
        std::string error;
        EXPECT_FALSE(AudioFileInfo::Parse(c.bytes, &error)) << c.name;
        EXPECT_EQ(error, c.reason) << c.name;
    }
}

TEST(AudioFileInfo, OggLengthIsTheLastGranuleOfTheFirstStream) {
    // 88200 / 44100 gives 2 seconds; counting the foreign stream's 999999 would give over 22.
    auto vorbis = AudioFileInfo::Parse(VorbisFile(2, 44100, 88200));
    ASSERT_TRUE(vorbis);
    EXPECT_EQ(vorbis->container, AudioFileInfo::Container::Ogg);
    EXPECT_EQ(vorbis->channels, 2);
    EXPECT_NEAR(vorbis->LengthSeconds(), 2.0, 1e-9);

    // A truncated final page is ignored: the length is what the complete pages promise.
    Bytes cut = VorbisFile(1, 22050, 22050);
    // The last page takes 128 bytes (27 + 1 + 100), so the cut leaves its header but not its whole
    // packet. The page before ends at 11025, and 11025 / 22050 is 0.5 seconds.
    cut.resize(cut.size() - 50);
    auto partial = AudioFileInfo::Parse(cut);
    ASSERT_TRUE(partial);
    EXPECT_NEAR(partial->LengthSeconds(), 0.5, 1e-9);

    Bytes head{'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, 1};
    Put(head, 312, 2); // pre-skip
    Put(head, 16000, 4);
    head.resize(19, 0);
    Bytes opus;
    OggPage(opus, 0, 5, head);
    // Opus granules count at 48 kHz whatever input rate the header names, and include the
    // pre-skip: (48312 - 312) / 48000 is 1 second.
    OggPage(opus, 48000 + 312, 5, Bytes(20, 1));
    auto info = AudioFileInfo::Parse(opus);
    ASSERT_TRUE(info);
    EXPECT_NEAR(info->LengthSeconds(), 1.0, 1e-9);
}

TEST(AudioClip, ResourcesKnowTheirLengthAndBrokenOnesStaySilent) {
    TestApp app;
    auto root = app.DataDir() / "resources";
    std::filesystem::create_directories(root / "Sounds");
    Resources::AddRoot(root, true);
    auto write = [&](const char* name, const Bytes& bytes) {
        std::ofstream(root / "Sounds" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    write("Beep.wav", Wav({.frames = 2400}));
    write("Theme.ogg", VorbisFile(2, 48000, 96000));
    // A valid RIFF start with no chunks behind it.
    write("Broken.wav", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'});

    auto beep = Resources::Load<AudioClip>("Sounds/Beep");
    ASSERT_TRUE(beep);
    EXPECT_EQ(beep->name, "Beep");
    // 2400 frames at the default 8000 per second.
    EXPECT_FLOAT_EQ(beep->Length(), 0.3f);
    EXPECT_EQ(beep->Samples(), 2400u);
    auto theme = Resources::Load<AudioClip>("Sounds/Theme");
    ASSERT_TRUE(theme);
    EXPECT_FLOAT_EQ(theme->Length(), 2);

    // Long files: the length is known without their samples, whatever lies after them.
    struct Long {
        const char* name;
        WavFormat format;
        double seconds;
    } longs[] = {
        {"Long", {.rate = 44100, .frames = 88200}, 2.0},
        {"LongCutOff", {.rate = 44100, .frames = 44100, .declaredDataSize = 88200 * 2}, 1.0},
        {"LongCompressed",
         {.format = 2, .bits = 8, .frames = 40000, .factFrames = 16000, .factAfterData = true},
         2.0},
    };
    for (auto& c : longs) {
        write((std::string(c.name) + ".wav").c_str(), Wav(c.format));
        auto clip = Resources::Load<AudioClip>(std::string("Sounds/") + c.name);
        ASSERT_TRUE(clip) << c.name;
        EXPECT_FLOAT_EQ(clip->Length(), static_cast<float>(c.seconds)) << c.name;
        // The samples start after 12 + 24 + 8 header bytes; a fact chunk behind the data does not
        // move them.
        EXPECT_EQ(clip->info.dataOffset, 44u) << c.name;
    }

    EXPECT_EQ(Resources::Load<AudioClip>("Sounds/Missing"), nullptr);
    EXPECT_EQ(Resources::Load<AudioClip>("Sounds/Broken"), nullptr);
    // The log has to give the full path and the parser's reason, so the bad file can be found.
    EXPECT_TRUE(app.Log().Contains("The sound " + (root / "Sounds" / "Broken.wav").string() +
                                   " cannot be read (there is no format chunk); it stays silent."));
}
