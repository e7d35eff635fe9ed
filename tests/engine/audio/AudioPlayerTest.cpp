/*
 * Drives an AudioPlayer through frames of 0.1 s and compares its play state, clip time, one-shot
 * count and log lines with values worked out from clips of 1 s and 0.25 s. Most tests install no
 * backend, so the player has to keep time without a device; one installs a recorder and compares
 * the exact list of calls it receives. The backend, the time scale and the vibration handler are
 * global state, so a test that changes one puts it back before the next test runs.
 */
#include "support/TestApp.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/Device.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

using namespace engine;
using testing_support::TestApp;

namespace {

// Writes down every call, as the desktop mixer would receive them.
class RecordingBackend : public AudioBackend {
public:
    std::vector<std::string> calls;
    // Letters keep the expected call list independent of the actual id values, which depend on how
    // many voices were made before.
    std::map<AudioVoiceId, char> names; // voices by the order they first appeared: 'a', 'b', ...

    void Play(AudioVoiceId v, const PlayRequest& r) override {
        calls.push_back("play " + Name(v) + " " + r.clip->name + " vol " + Num(r.volume) +
                        (r.loop ? " loop" : ""));
    }
    void Stop(AudioVoiceId v) override { calls.push_back("stop " + Name(v)); }
    void Pause(AudioVoiceId v) override { calls.push_back("pause " + Name(v)); }
    void Resume(AudioVoiceId v) override { calls.push_back("resume " + Name(v)); }
    void SetVolume(AudioVoiceId v, float volume) override {
        calls.push_back("volume " + Name(v) + " " + Num(volume));
    }

private:
    std::string Name(AudioVoiceId v) {
        auto it = names.find(v);
        // The size is read before the insertion, so the first voice gets 'a' and the second 'b';
        // later calls for the same id find the stored letter.
        if (it == names.end())
            it = names.emplace(v, static_cast<char>('a' + names.size())).first;
        return std::string(1, it->second);
    }
    // Two decimals hide float rounding, so 0.8 * 0.5 reads as "0.40" when the strings are
    // compared.
    static std::string Num(float f) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.2f", f);
        return buf;
    }
};

class AudioFixture : public ::testing::Test {
protected:
    AudioFixture() : app(AppOptions{.dt = 0.1}) {
        app.LoadScene("S", R"({"objects": [{"name": "Music", "components": [{"type": "AudioPlayer"}]}]})");
        player = app.Find("Music")->GetComponent<AudioPlayer>();
    }
    // This body runs before the members are destroyed, so the scene goes away with no backend
    // installed and a recorder cannot carry over into the next test.
    ~AudioFixture() override { AudioBackend::Install(nullptr); }

    TestApp app;
    AudioPlayer* player = nullptr;
    std::shared_ptr<AudioClip> song = AudioClip::CreateSilent("Song", 1.0f);
    std::shared_ptr<AudioClip> click = AudioClip::CreateSilent("Click", 0.25f);
};

} // namespace

TEST_F(AudioFixture, HeadlessPlayerRunsPlayPauseResumeAndEnds) {
    EXPECT_FALSE(player->IsPlaying()); // playOnAwake without a clip: silence, no warning
    EXPECT_FALSE(app.Log().ContainsSubstring("no clip"));

    player->clip = song;
    player->Play();
    EXPECT_TRUE(player->IsPlaying());
    app.Step(3);
    EXPECT_NEAR(player->Time(), 0.3f, 1e-4f);

    player->Pause();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_TRUE(player->IsPaused());
    app.Step(20); // paused time does not count
    EXPECT_NEAR(player->Time(), 0.3f, 1e-4f);
    player->Resume();
    EXPECT_TRUE(player->IsPlaying());

    // Sound runs on unscaled time: a paused game still finishes its clip.
    Time::SetTimeScale(0);
    // 0.3 s before the pause plus 6 * 0.1 s makes 0.9 s of the 1 s clip, so it must still be
    // playing.
    app.Step(6);
    EXPECT_TRUE(player->IsPlaying());
    // The end is due on the next frame; the second one leaves room for rounding in the summed
    // steps.
    EXPECT_TRUE(app.StepUntil([&] { return !player->IsPlaying(); }, 2));
    Time::SetTimeScale(1);
    EXPECT_FLOAT_EQ(player->Time(), 0);
    EXPECT_FALSE(player->IsPaused());

    player->loop = true;
    player->Play();
    // 15 frames are 1.5 s: one full pass of the 1 s clip, then 0.5 s into the second.
    app.Step(15);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_NEAR(player->Time(), 0.5f, 1e-3f);
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FLOAT_EQ(player->Time(), 0);
}

TEST_F(AudioFixture, OneShotsOverlapAndEndByThemselves) {
    player->clip = song;
    player->loop = true;
    player->Play();
    player->PlayOneShot(click, 0.5f);
    player->PlayOneShot(click);
    EXPECT_EQ(player->OneShotCount(), 2);
    // After 0.2 s the 0.25 s clicks are still running; the third frame reaches 0.3 s and ends
    // both.
    app.Step(2);
    EXPECT_EQ(player->OneShotCount(), 2);
    app.Step();
    EXPECT_EQ(player->OneShotCount(), 0);
    EXPECT_TRUE(player->IsPlaying()); // the clip itself is not touched

    // One-shots pause and stop with the player.
    player->PlayOneShot(click);
    player->Pause();
    // 0.5 s is twice the click's length, so the count stays at 1 only if the pause holds one-shots
    // too.
    app.Step(5);
    EXPECT_EQ(player->OneShotCount(), 1);
    player->Stop();
    EXPECT_EQ(player->OneShotCount(), 0);

    player->PlayOneShot(nullptr);
    EXPECT_TRUE(app.Log().Contains("AudioPlayer on \"Music\" was given no clip to play once."));
}

TEST_F(AudioFixture, BackendHearsEveryVoiceChange) {
    auto backend = std::make_shared<RecordingBackend>();
    AudioBackend::Install(backend);
    player->clip = song;
    player->volume = 0.5f;
    player->loop = true;
    player->Play();
    // The one-shot's scale multiplies the player's volume: 0.5 * 0.5 is recorded as 0.25, and
    // after the change to 0.8 it becomes 0.40.
    player->PlayOneShot(click, 0.5f);
    player->volume = 0.8f; // a field write reaches the mixer within the frame
    app.Step();
    // Pausing and resuming reach the one-shot b before the main voice a, while the stop below goes
    // to a first; the expected list fixes this order.
    player->Pause();
    player->UnPause();
    player->clip = click; // a new clip stops the old sound
    // The click has run 0.2 s of its 0.25 s here, so "stop b" comes from the clip change and not
    // from its own end. The volume is unchanged since the last frame, so no volume call is
    // repeated.
    app.Step();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(backend->calls,
              (std::vector<std::string>{"play a Song vol 0.50 loop", "play b Click vol 0.25", "volume a 0.80",
                                        "volume b 0.40", "pause b", "pause a", "resume b", "resume a",
                                        "stop a", "stop b"}));
}

TEST_F(AudioFixture, MissingClipsWarnAndStaySilent) {
    player->Play();
    EXPECT_TRUE(app.Log().Contains("AudioPlayer on \"Music\" has no clip to play."));
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(Audio::PlayClipAtPoint(nullptr, {0, 0, 0}), nullptr);
    EXPECT_TRUE(app.Log().Contains("Audio.PlayClipAtPoint was given no clip; nothing plays."));
}

TEST_F(AudioFixture, ClipAtPointPlaysFromATemporaryObject) {
    AudioPlayer* shot = Audio::PlayClipAtPoint(click, {3, 4, 0}, 2);
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(shot->IsPlaying());
    EXPECT_FLOAT_EQ(shot->volume, 1); // clamped
    EXPECT_EQ(shot->GetTransform()->Position(), Vec3(3, 4, 0));
    app.Step();
    ASSERT_NE(app.Find("One shot audio"), nullptr);
    // Five frames make 0.5 s, well past the 0.25 s clip, so the temporary object must be gone;
    // shot is not used after this.
    app.Step(4);
    EXPECT_EQ(app.Find("One shot audio"), nullptr);
}

TEST_F(AudioFixture, DisablingStopsAndPlayOnAwakeRestarts) {
    SceneObject* music = player->Owner();
    player->clip = song;
    player->Play();
    // Both switches act at once: no frame is stepped between SetActive and the checks.
    music->SetActive(false);
    EXPECT_FALSE(player->IsPlaying());
    music->SetActive(true);
    EXPECT_TRUE(player->IsPlaying());
    player->playOnAwake = false;
    music->SetActive(false);
    music->SetActive(true);
    EXPECT_FALSE(player->IsPlaying());
}

TEST(Device, VibrateLogsWithoutAMotor) {
    TestApp app;
    Device::Vibrate();
    EXPECT_TRUE(app.Log().Contains("Vibrate"));
    int buzzes = 0;
    Device::SetVibrationHandler([&] { ++buzzes; });
    Device::Vibrate();
    // The handler holds a reference to the local buzzes, so it has to be removed before this test
    // returns.
    Device::SetVibrationHandler(nullptr);
    EXPECT_EQ(buzzes, 1);
    // Still 1 from the first call: an installed handler takes the place of the log line.
    EXPECT_EQ(app.Log().Count("Vibrate"), 1);
}
