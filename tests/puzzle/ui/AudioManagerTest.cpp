/*
 * Checks the music and effects manager by what it does to its two players and by the play requests
 * that reach a recording backend put in place of the real one. Each test loads a scene with one
 * manager, set up through extra JSON fields, and then calls it directly. Time matters in many of
 * them: clips are silent but have a length, so stepping the app moves the playing position on and
 * lets short effects run out. The manager outlives scene loads, so a test that wants a second one
 * must destroy the first.
 */
#include "support/TestApp.h"

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/core/World.h"
#include "puzzle/ui/AudioManager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Tessary;
using testing_support::TestApp;

namespace {

// Hears what the players send, so the volumes that reach the speakers can be read.
struct RecordingAudio : engine::AudioBackend {
    // Requests in the order they came; tests clear the list or note its size to see what a single
    // call added.
    std::vector<PlayRequest> played;
    std::map<engine::AudioVoiceId, float> volumes;
    // Keeps the request as sent, with the volume already worked out by the player.
    void Play(engine::AudioVoiceId voice, const PlayRequest& request) override {
        played.push_back(request);
        volumes[voice] = request.volume;
    }
    void Stop(engine::AudioVoiceId) override {}
    void Pause(engine::AudioVoiceId) override {}
    void Resume(engine::AudioVoiceId) override {}
    void SetVolume(engine::AudioVoiceId voice, float volume) override { volumes[voice] = volume; }
};

struct AudioManagerScene : ::testing::Test {
    TestApp app;
    std::shared_ptr<RecordingAudio> speakers = std::make_shared<RecordingAudio>();
    // Silent clips need no sound files. Ten seconds outlast the stepping in the tests, while the
    // half second of `ding` lets a test wait for its end.
    std::shared_ptr<engine::AudioClip> song = engine::AudioClip::CreateSilent("Song", 10);
    std::shared_ptr<engine::AudioClip> other = engine::AudioClip::CreateSilent("Other", 10);
    std::shared_ptr<engine::AudioClip> ding = engine::AudioClip::CreateSilent("Ding", 0.5f);

    // Installed before a test loads its scene, so the requests go to the recorder from the start.
    void SetUp() override { engine::AudioBackend::Install(speakers); }
    // Takes the recorder out again, as the installed backend is shared beyond this fixture.
    void TearDown() override { engine::AudioBackend::Install(nullptr); }

    // `fields` is pasted after the component's type, so it must begin with a comma. The returned
    // manager is the living instance, which is an earlier one if that still exists.
    AudioManager* Load(const std::string& fields = "") {
        app.LoadScene("Audio", R"({"objects": [{"name": "Audio", "components": [{"type": "AudioManager")" +
                                   fields + "}]}]}");
        return AudioManager::Instance();
    }
    engine::AudioPlayer* Music(AudioManager* m) { return m->musicSource.Get(); }
};

TEST_F(AudioManagerScene, MakesItsTwoPlayersSurvivesLoadsAndLaterManagersDestroyThemselves) {
    // A volume above the range, to see it cut to 1 on loading and not just in the setter.
    AudioManager* manager = Load(R"(, "musicVolume": 1.7)");
    ASSERT_NE(manager, nullptr);
    engine::AudioPlayer* music = Music(manager);
    engine::AudioPlayer* sfx = manager->sfxSource.Get();
    ASSERT_NE(music, nullptr);
    ASSERT_NE(sfx, nullptr);
    EXPECT_EQ(music->Owner()->Name(), "MusicSource");
    EXPECT_EQ(sfx->Owner()->Name(), "SfxSource");
    EXPECT_TRUE(music->loop);
    EXPECT_FALSE(sfx->loop);
    EXPECT_FALSE(music->IsPlaying()); // no default clip: silence
    EXPECT_FLOAT_EQ(manager->MusicVolume(), 1.f);
    EXPECT_FLOAT_EQ(music->volume, 1.f);

    app.LoadScene("Again", R"({"objects": [{"name": "Audio2", "components": [{"type": "AudioManager"}]}]})");
    // One frame lets the second manager's object go before it is looked up.
    app.Step();
    EXPECT_EQ(AudioManager::Instance(), manager);
    EXPECT_EQ(app.Find("Audio2"), nullptr);
    EXPECT_TRUE(manager->Owner()->SurvivesSceneLoads());
}

TEST_F(AudioManagerScene, DefaultMusicStartsAtTheFirstFrameOnlyWhenAsked) {
    struct Case {
        const char* fields;
        bool plays;
    } cases[] = {{R"(, "defaultMusicClip": "Sounds/Music")", true},
                 {R"(, "defaultMusicClip": "Sounds/Music", "playDefaultMusicOnStart": false)", false},
                 {"", false}};
    for (const Case& c : cases) {
        AudioManager* manager = Load(c.fields);
        // Loading the scene alone must leave the player quiet, also in the case that plays a frame
        // later.
        EXPECT_FALSE(Music(manager)->IsPlaying()) << c.fields; // not before the first frame
        app.Step();
        EXPECT_EQ(Music(manager)->IsPlaying(), c.plays) << c.fields;
        if (c.plays) {
            EXPECT_TRUE(Music(manager)->loop);
        }
        // The manager survives loads, so without this the next case's manager would give way to it
        // and the case's fields would go untested.
        engine::Destroy(manager->Owner());
        // The destruction is carried out by the end of this frame, before the next load.
        app.Step();
    }
}

TEST_F(AudioManagerScene, TheSameSongAlreadyPlayingIsNotRestarted) {
    AudioManager* manager = Load();
    manager->PlayMusic(song, true);
    app.StepSeconds(2.0);
    float time = Music(manager)->Time();
    // Far enough into the song that a restart would show as a drop in the time.
    ASSERT_GT(time, 1.5f);
    std::size_t plays = speakers->played.size();

    // Asks for a different loop setting on purpose: for a song already playing, that is ignored
    // along with the rest.
    manager->PlayMusic(song, false);
    // No new request reached the backend, so the song was not restarted even at the same position.
    EXPECT_EQ(speakers->played.size(), plays);
    EXPECT_FLOAT_EQ(Music(manager)->Time(), time);
    EXPECT_TRUE(Music(manager)->loop); // nothing at all changed

    manager->PlayMusic(other, false); // another song starts from its beginning
    EXPECT_EQ(Music(manager)->clip, other);
    EXPECT_FLOAT_EQ(Music(manager)->Time(), 0.f);
    EXPECT_FALSE(Music(manager)->loop);

    manager->PauseMusic();
    // The same clip is skipped only while it is playing, so after a pause this call acts as a
    // fresh start and not as nothing.
    manager->PlayMusic(other, false); // paused is not playing: it starts over
    EXPECT_TRUE(Music(manager)->IsPlaying());

    manager->PlayMusic(nullptr, true); // no clip: nothing
    // A null clip leaves the current song in place; it does not work as a stop.
    EXPECT_EQ(Music(manager)->clip, other);
}

TEST_F(AudioManagerScene, PauseResumeAndStop) {
    AudioManager* manager = Load();
    manager->ResumeMusic(); // no clip: nothing
    EXPECT_FALSE(Music(manager)->IsPlaying());
    manager->PlayMusic(song, true);
    app.StepSeconds(1.0);
    manager->PauseMusic();
    float time = Music(manager)->Time();
    app.StepSeconds(1.0);
    // A second of stepping leaves the position where the pause caught it.
    EXPECT_FLOAT_EQ(Music(manager)->Time(), time);
    manager->ResumeMusic();
    EXPECT_TRUE(Music(manager)->IsPlaying());
    manager->StopMusic();
    EXPECT_FALSE(Music(manager)->IsPlaying());
    // Stopping also lets go of the clip, which sets it apart from a pause: nothing is left to
    // resume.
    EXPECT_EQ(Music(manager)->clip, nullptr);
    manager->ResumeMusic(); // the clip is gone: stays quiet
    EXPECT_FALSE(Music(manager)->IsPlaying());
}

TEST_F(AudioManagerScene, VolumesClampAndReachTheMusicAtOnceAndLaterEffects) {
    AudioManager* manager = Load();
    manager->PlayMusic(song, true);
    // One value inside the range and one beyond each end: -1 becomes 0 and 3 becomes 1.
    struct Case {
        float set, stored;
    } cases[] = {{0.4f, 0.4f}, {-1.f, 0.f}, {3.f, 1.f}};
    for (const Case& c : cases) {
        manager->SetMusicVolume(c.set);
        EXPECT_FLOAT_EQ(manager->MusicVolume(), c.stored);
        // The playing song changes with the setter itself, without a frame in between.
        EXPECT_FLOAT_EQ(Music(manager)->volume, c.stored);
        manager->SetSfxVolume(c.set);
        EXPECT_FLOAT_EQ(manager->SfxVolume(), c.stored);
    }
}

TEST_F(AudioManagerScene, EffectsOverlapAtTheEffectVolumeTimesTheirScale) {
    AudioManager* manager = Load(R"(, "sfxVolume": 0.5)");
    // The product of volume and scale is what gets clamped: 4 x 0.5 = 2 is heard as 1, and -2 x
    // 0.5 = -1 as 0. Clamping the scale first would give 0.5 for the third case.
    struct Case {
        float scale, heard;
    } cases[] = {{1.f, 0.5f}, {0.5f, 0.25f}, {4.f, 1.f}, {-2.f, 0.f}};
    for (const Case& c : cases) {
        // Clearing first means that the single request left afterwards belongs to this call.
        speakers->played.clear();
        manager->PlaySfx(ding, c.scale);
        ASSERT_EQ(speakers->played.size(), 1u);
        EXPECT_FLOAT_EQ(speakers->played.back().volume, c.heard) << c.scale;
    }
    // No frame has passed since the first effect, so none of the half-second clips has ended; even
    // the one at volume 0 counts.
    EXPECT_EQ(manager->sfxSource->OneShotCount(), 4); // all four still sounding together

    speakers->played.clear();
    // Plays from an object of its own at that point, with the effect volume applied as before: 0.5
    // x 1.
    manager->PlaySfxAt(ding, {3, 4, 0}, 1.f);
    ASSERT_EQ(speakers->played.size(), 1u);
    EXPECT_FLOAT_EQ(speakers->played.back().volume, 0.5f);
    EXPECT_EQ(speakers->played.back().position, engine::Vec3(3, 4, 0));
    EXPECT_NE(app.Find("One shot audio"), nullptr);
    // A second is longer than the clip's half, so the temporary object has had time to go.
    app.StepSeconds(1.0);
    EXPECT_EQ(app.Find("One shot audio"), nullptr); // the temporary player is gone after the clip

    manager->PlaySfx(nullptr, 1.f); // missing clips are ignored
    manager->PlaySfxAt(nullptr, {}, 1.f);
    // The one request is still that of the placed effect above; the two null calls added none.
    EXPECT_EQ(speakers->played.size(), 1u);
}

} // namespace
