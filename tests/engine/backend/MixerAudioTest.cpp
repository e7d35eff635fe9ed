// The SDL_mixer sound back-end on SDL's dummy audio device (plays in real time, makes no sound):
// voices, their channels, pause, loops, start times and clips that cannot be decoded.
#include "support/TestApp.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/backend/sdl/MixerAudio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

using namespace engine;
using testing_support::TestApp;

namespace {

// Opens a fresh mixer for each test and plays a generated click through it. The device runs in
// real time, so tests wait by polling instead of stepping frames, and the waits are chosen well
// above the 90 ms clip.
struct MixerFixture : ::testing::Test {
    TestApp app;
    std::shared_ptr<MixerAudio> mixer;
    std::shared_ptr<AudioClip> click; // 0.09 s
    void SetUp() override {
        // Must come before Open: SDL picks its audio driver from this variable when the audio
        // system starts.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        mixer = MixerAudio::Open(error);
        // A fatal failure in SetUp skips the test body, so the tests can use mixer and click
        // without checking them; TearDown still runs.
        ASSERT_TRUE(mixer) << error;
        click = AudioClip::LoadResource("Sounds/Click");
        ASSERT_TRUE(click) << "the generated sounds are missing: build the project first";
    }
    void TearDown() override {
        // Uninstalls first, so that players no longer reach the mixer once the fixture lets go of
        // it.
        AudioBackend::Install(nullptr);
        mixer.reset();
        unsetenv("SDL_AUDIODRIVER");
    }
    AudioBackend::PlayRequest Request(bool loop = false, float start = 0) {
        AudioBackend::PlayRequest r;
        r.clip = click;
        r.loop = loop;
        r.startTime = start;
        return r;
    }
    // Real time passes on the device; Poll() as a frame would, until `done` (at most two seconds).
    bool PollUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 200; ++i) {
            // Polls before asking, so that done() sees voices that have just finished.
            mixer->Poll();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Never returns early, which suits checks that something has not happened. The time is rounded
    // up to steps of 10 ms: 25 would give three rounds.
    void PollFor(int milliseconds) {
        for (int t = 0; t < milliseconds; t += 10) {
            mixer->Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
};

TEST_F(MixerFixture, AVoiceEndsByItselfAndCallsForItAfterwardsAreIgnored) {
    AudioVoiceId v = AudioBackend::NewVoice();
    mixer->Play(v, Request());
    EXPECT_TRUE(mixer->IsPlaying(v));
    EXPECT_TRUE(PollUntil([&] { return mixer->VoiceCount() == 0; }));
    EXPECT_FALSE(mixer->IsPlaying(v));
    // The voice is already gone, so none of these may bring it back; SetLoop(true) in particular
    // must not restart it.
    mixer->Pause(v);
    mixer->Resume(v);
    mixer->SetVolume(v, 0.5f);
    mixer->SetLoop(v, true);
    mixer->Stop(v);
    EXPECT_EQ(mixer->VoiceCount(), 0u);
}

TEST_F(MixerFixture, PausedVoicesHoldAndResumeWhereTheyWere) {
    AudioVoiceId v = AudioBackend::NewVoice();
    mixer->Play(v, Request());
    mixer->Pause(v);
    PollFor(300); // far longer than the clip
    // In the mixer a paused voice still counts as playing, unlike AudioPlayer, whose IsPlaying()
    // turns false on Pause().
    EXPECT_TRUE(mixer->IsPlaying(v));
    EXPECT_TRUE(mixer->IsPaused(v));
    mixer->Resume(v);
    EXPECT_FALSE(mixer->IsPaused(v));
    EXPECT_TRUE(PollUntil([&] { return !mixer->IsPlaying(v); }));
}

TEST_F(MixerFixture, EachVoiceHasItsOwnChannelAndChannelsGrowWhenNeeded) {
    std::vector<AudioVoiceId> voices;
    // Looping keeps the early voices alive while later ones start, so all 40 need a channel at the
    // same time.
    for (int i = 0; i < 40; ++i) {
        voices.push_back(AudioBackend::NewVoice());
        mixer->Play(voices.back(), Request(true));
    }
    EXPECT_EQ(mixer->VoiceCount(), 40u);
    EXPECT_GE(mixer->Channels(), 40);
    // Stopping one voice must leave its neighbour running, which would fail if two voices shared a
    // channel.
    mixer->Stop(voices[3]);
    EXPECT_FALSE(mixer->IsPlaying(voices[3]));
    EXPECT_TRUE(mixer->IsPlaying(voices[4]));
    // voices[3] is stopped a second time here, which must do no harm. The count is then 0 without
    // a Poll().
    for (AudioVoiceId v : voices)
        mixer->Stop(v);
    EXPECT_EQ(mixer->VoiceCount(), 0u);
}

TEST_F(MixerFixture, LoopingCanBeSwitchedWhilePlaying) {
    // Looping voices play on; switching the loop off lets the pass finish and then ends.
    AudioVoiceId looped = AudioBackend::NewVoice();
    mixer->Play(looped, Request(true));
    // 300 ms is more than three passes of the 90 ms clip, so a voice that did not loop would have
    // ended.
    PollFor(300);
    EXPECT_TRUE(mixer->IsPlaying(looped));
    mixer->SetLoop(looped, false);
    EXPECT_TRUE(PollUntil([&] { return !mixer->IsPlaying(looped); }));

    // A voice told to loop after it started plays again from the top when its pass ends.
    AudioVoiceId once = AudioBackend::NewVoice();
    mixer->Play(once, Request(false));
    // Set right after the start, while the first 90 ms pass is still running; after that the voice
    // would be gone and the call ignored.
    mixer->SetLoop(once, true);
    PollFor(300);
    EXPECT_TRUE(mixer->IsPlaying(once));
    mixer->Stop(once);
}

TEST_F(MixerFixture, AStartTimePlaysTheRestOfTheClip) {
    // Starts are in seconds: 0.08 leaves about 10 ms of the 90 ms clip, and 5 lies far past its
    // end. playsOn is the state expected after 250 ms, when a single pass would be long over.
    struct Case {
        const char* name;
        float start;
        bool loop;
        bool playsOn;
    } cases[] = {
        {"the tail plays once", 0.08f, false, false},
        {"a looping tail then loops the whole clip", 0.08f, true, true},
        {"a start past the end plays nothing", 5.f, false, false},
    };
    for (auto& c : cases) {
        AudioVoiceId v = AudioBackend::NewVoice();
        mixer->Play(v, Request(c.loop, c.start));
        PollFor(250);
        EXPECT_EQ(mixer->IsPlaying(v), c.playsOn) << c.name;
        mixer->Stop(v);
    }
}

TEST_F(MixerFixture, AClipThatCannotBeDecodedStaysSilentWithOneWarning) {
    auto broken = std::make_shared<AudioClip>();
    broken->name = "Broken";
    broken->file = app.DataDir() / "Broken.wav";
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // Play() reads the file.
    std::ofstream(broken->file) << "RIFF nonsense";
    AudioBackend::PlayRequest r;
    r.clip = broken;
    AudioVoiceId a = AudioBackend::NewVoice(), b = AudioBackend::NewVoice();
    mixer->Play(a, r);
    // A second voice with the same clip must not warn again, so the failed decoding has to be
    // remembered between calls.
    mixer->Play(b, r);
    EXPECT_FALSE(mixer->IsPlaying(a));
    EXPECT_EQ(mixer->VoiceCount(), 0u);
    int warnings = 0;
    // Counts lines that begin with this text. It stops at the bracket because the reason that
    // follows comes from the decoder and may vary.
    for (auto& line : app.Log().Lines())
        warnings += line.find("The sound " + broken->file.string() + " cannot be decoded (") == 0 ? 1 : 0;
    EXPECT_EQ(warnings, 1);
    // Clips made in code have no samples at all: silence, no warning.
    r.clip = AudioClip::CreateSilent("Quiet", 1);
    mixer->Play(AudioBackend::NewVoice(), r);
    EXPECT_EQ(mixer->VoiceCount(), 0u);
}

TEST_F(MixerFixture, AudioPlayersPlayThroughTheInstalledMixer) {
    // Installed before the scene loads, so the player that starts by itself on load already plays
    // through this mixer.
    AudioBackend::Install(mixer);
    app.LoadScene("Sound", R"({"objects": [
      {"name": "Music", "components": [{"type": "AudioPlayer", "clip": "Sounds/Music", "loop": true}]}]})");
    app.Step();
    EXPECT_EQ(mixer->VoiceCount(), 1u);
    auto* player = app.Find("Music")->GetComponent<AudioPlayer>();
    player->Pause();
    app.Step();
    // A paused player keeps its voice, so the count stays at 1 even after another frame.
    EXPECT_EQ(mixer->VoiceCount(), 1u);
    player->Stop();
    // Stop() reaches the mixer directly; no frame or Poll() is needed before the voice is
    // released.
    EXPECT_EQ(mixer->VoiceCount(), 0u);
}

} // namespace
