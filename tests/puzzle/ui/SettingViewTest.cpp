/*
 * Drives the settings popup inside a small puzzle scene built from JSON, then checks what a user
 * or the rest of the game would notice: stored preferences, the audio manager's volumes, the On
 * and Off marks, the log and the game state. LoadSettings has to run first, because it builds the
 * scene and fills the pointers the helpers use. Preferences that should influence the popup must
 * be written before that call, as they are read at creation. Two tests work without the fixture:
 * one for the child lookup on a bare tree, one for the shipped prefab and its language buttons.
 */
#include "../core/PuzzleScene.h"

#include "engine/core/Transform.h"
#include "engine/data/Prefs.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "puzzle/ui/AudioManager.h"
#include "puzzle/ui/BasePanel.h"
#include "puzzle/ui/SettingView.h"
#include "puzzle/ui/UIManager.h"

#include <gtest/gtest.h>

using namespace Tessary;
using puzzle_testing::PuzzleScene;
using Cells = std::vector<std::pair<int, int>>;

namespace {

// The popup's parts as the prefab lays them out, plus a registered game view.
const char* SettingChildren = R"(
  {"name": "GameView", "rect": {}, "components": [{"type": "BasePanel"}]},
  {"name": "SettingView", "rect": {}, "components": [{"type": "SettingView" %FIELDS%}], "children": [
    {"name": "Content", "rect": {}, "children": [
      {"name": "MusicFrame", "rect": {}, "children": [
        {"name": "Frame", "rect": {}, "components": [{"type": "Image"}]},
        {"name": "On", "rect": {}}, {"name": "Off", "rect": {}}]},
      {"name": "VibrationFrame", "rect": {}, "children": [
        {"name": "Frame", "rect": {}, "components": [{"type": "Image"}]},
        {"name": "On", "rect": {}}, {"name": "Off", "rect": {}}]},
      {"name": "Replay", "rect": {}, "components": [{"type": "Image"}]},
      {"name": "Close", "rect": {}}]}]})";

// The scene owns the view, so the pointer is good for one load only; LoadSettings fetches it again
// each time, which lets a test load several scenes in a row.
struct SettingPopup : PuzzleScene {
    SettingView* view = nullptr;

    // `audio`: the AudioManager's JSON fields, or nullptr for a scene without one. The audio manager is
    // a root of its own that comes first, as in the game's scene: it survives loads with its whole
    // root, and the popup applies the sound at its creation.
    void LoadSettings(const char* audio = R"("musicVolume": 1, "sfxVolume": 1)",
                      const std::string& fields = "") {
        // The marker sits right after the component's type and is 8 characters long, so non-empty
        // fields must begin with a comma. An empty string simply removes the marker.
        std::string children = SettingChildren;
        children.replace(children.find("%FIELDS%"), 8, fields);
        std::string json = puzzle_testing::PuzzleSceneJson(
            R"(, "testMode": true, "testLevelIndex": 902, "defaultCoin": 300)",
            R"(, "views": [{"id": "Game", "view": {"ref": "UI/GameView", "component": "BasePanel"}}])",
            children);
        // Inserting behind the first '[' makes the audio object the first root. The text ends in a
        // comma because the other roots follow it.
        if (audio)
            json.insert(json.find('[') + 1,
                        std::string(R"({"name": "Audio", "components": [{"type": "AudioManager", )") + audio +
                            "}]},");
        // Registered before the load, so that whatever the scene requests while starting up can
        // already be found there.
        engine::Resources::AddRoot(TESSARY_TESTS_DIR "/fixtures/puzzle/resources", true);
        app.LoadScene("Settings", json);
        board = engine::FindObjectOfType<BoardManager>();
        tray = engine::FindObjectOfType<TrayManager>();
        gm = GameManager::Instance();
        app.Step();
        view = app.Find("UI/SettingView")->GetComponent<SettingView>();
    }
    // Paths are relative to Content, for example "MusicFrame/Frame", and are resolved from the
    // view's own object.
    engine::SceneObject* Part(const char* path) {
        return view->Owner()->FindChild(std::string("Content/") + path);
    }
    // The prefab text gives Frame, Replay and Close no Button, so the one found here was added by
    // the popup. A failed ASSERT leaves only this helper; the test that called it goes on.
    void Click(const char* path) { ASSERT_TRUE(Part(path)->GetComponent<engine::Button>()->Click()) << path; }
    // Reads the object's own flag and not that of its parents, so the marks can be checked while
    // the popup itself is closed.
    bool Active(const char* path) { return Part(path)->ActiveSelf(); }
    AudioManager* Audio() { return AudioManager::Instance(); }
    // The extra second lets the opening animation run out before the next click.
    void Reopen() {
        view->Show();
        app.StepSeconds(1.0);
    }
};

// The volume to restore lives in the preferences while the audio manager is at 0, so the two are
// checked separately: after the first click the stored values are 1 and the playing ones 0.
TEST_F(SettingPopup, SoundOffRemembersTheVolumesMutesBothAndSoundOnRestoresThem) {
    LoadSettings();
    Reopen();
    Click("MusicFrame/Frame");
    // The fallback of -1 is a value the popup does not store, so a missing key cannot pass for a
    // stored 0.
    EXPECT_EQ(engine::Prefs::GetInt("setting_sound_on", -1), 0);
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("setting_music_volume", -1), 1.f);
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("setting_sfx_volume", -1), 1.f);
    EXPECT_FLOAT_EQ(Audio()->MusicVolume(), 0.f);
    EXPECT_FLOAT_EQ(Audio()->SfxVolume(), 0.f);
    EXPECT_FALSE(Active("MusicFrame/On"));
    EXPECT_TRUE(Active("MusicFrame/Off"));

    Reopen(); // opening again keeps the sound muted
    EXPECT_FALSE(view->SoundOn());
    EXPECT_FLOAT_EQ(Audio()->MusicVolume(), 0.f);
    EXPECT_FLOAT_EQ(Audio()->SfxVolume(), 0.f);

    Click("MusicFrame/Frame");
    EXPECT_EQ(engine::Prefs::GetInt("setting_sound_on", -1), 1);
    EXPECT_FLOAT_EQ(Audio()->MusicVolume(), 1.f);
    EXPECT_FLOAT_EQ(Audio()->SfxVolume(), 1.f);
    EXPECT_TRUE(Active("MusicFrame/On"));
    EXPECT_FALSE(Active("MusicFrame/Off"));
}

// Calls the handler directly, because a click flips the switch and could not ask for "off" twice
// in a row. If the second call stored the current volumes, 0 would replace 0.6 and 0.8 and
// switching on would stay silent.
TEST_F(SettingPopup, AskingForSoundOffWhileMutedKeepsTheVolumesToRestore) {
    LoadSettings(R"("musicVolume": 0.6, "sfxVolume": 0.8)");
    view->OnSoundToggleRequested(false);
    view->OnSoundToggleRequested(false); // a second "off" must not take the muted 0s as the volumes
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("setting_music_volume", -1), 0.6f);
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("setting_sfx_volume", -1), 0.8f);
    view->OnSoundToggleRequested(true);
    EXPECT_FLOAT_EQ(Audio()->MusicVolume(), 0.6f);
    EXPECT_FLOAT_EQ(Audio()->SfxVolume(), 0.8f);
}

// A stored switch wins over the authored default, and the default counts only when the key is
// absent. The volumes show that the result is applied during the load, without opening the popup.
TEST_F(SettingPopup, StoredSwitchesAndDefaultsAreReadAtCreation) {
    struct Case {
        int storedSound; // -1: absent
        const char* fields;
        bool soundOn;
    } cases[] = {{-1, "", true},
                 {-1, R"(, "defaultSoundOn": false)", false},
                 {0, "", false},
                 {1, R"(, "defaultSoundOn": false)", true},
                 {7, "", false}}; // only 1 means on
    for (const Case& c : cases) {
        // Clears what the previous case left behind. The values below must be set before
        // LoadSettings, since nothing rereads them afterwards in this loop.
        engine::Prefs::DeleteAll();
        if (c.storedSound >= 0)
            engine::Prefs::SetInt("setting_sound_on", c.storedSound);
        // Only the music volume is stored. With sound on, music therefore comes from the
        // preference (0.5) while the effects keep the manager's own 1; with sound off both are 0.
        engine::Prefs::SetFloat("setting_music_volume", 0.5f);
        LoadSettings(R"("musicVolume": 1, "sfxVolume": 1)", c.fields);
        EXPECT_EQ(view->SoundOn(), c.soundOn) << c.storedSound << c.fields;
        EXPECT_FLOAT_EQ(Audio()->MusicVolume(), c.soundOn ? 0.5f : 0.f) << c.storedSound << c.fields;
        EXPECT_FLOAT_EQ(Audio()->SfxVolume(), c.soundOn ? 1.f : 0.f) << c.storedSound << c.fields;
        EXPECT_EQ(Active("MusicFrame/On"), c.soundOn);
        engine::Destroy(Audio()->Owner()); // it survives loads: each case brings its own
        app.Step();
    }
}

// The log stands in for the device: a buzz appears there as "Vibrate".
TEST_F(SettingPopup, VibrationSwitchStoresAndBuzzesOnlyWhenTurnedOn) {
    LoadSettings();
    EXPECT_TRUE(app.Log().Contains("Vibrate")); // on by default: applied at creation
    // Drops the entry written at creation, so the later checks count only what the clicks cause.
    app.Log().Clear();
    Click("VibrationFrame/Frame");
    EXPECT_EQ(engine::Prefs::GetInt("setting_vibration_on", -1), 0);
    EXPECT_FALSE(app.Log().Contains("Vibrate"));
    EXPECT_FALSE(Active("VibrationFrame/On"));
    EXPECT_TRUE(Active("VibrationFrame/Off"));
    EXPECT_FLOAT_EQ(Audio()->MusicVolume(), 1.f); // the vibration switch does nothing else

    Click("VibrationFrame/Frame");
    EXPECT_EQ(engine::Prefs::GetInt("setting_vibration_on", -1), 1);
    // Counted since the clear, so it covers both clicks: none for switching off, one for switching
    // on.
    EXPECT_EQ(app.Log().Count("Vibrate"), 1);
    EXPECT_TRUE(Active("VibrationFrame/On"));
}

// With no manager there are no volumes to remember, so the volume key must stay absent instead of
// receiving a made-up value. The switch and its mark still change.
TEST_F(SettingPopup, WithoutAnAudioManagerTheSoundSwitchOnlyStoresAndShows) {
    LoadSettings(nullptr);
    ASSERT_EQ(Audio(), nullptr);
    Click("MusicFrame/Frame");
    EXPECT_EQ(engine::Prefs::GetInt("setting_sound_on", -1), 0);
    EXPECT_FALSE(engine::Prefs::Has("setting_music_volume"));
    EXPECT_TRUE(Active("MusicFrame/Off"));
}

TEST_F(SettingPopup, OpenPausesAndCloseShowsTheGameAndResumesAfterTheHide) {
    LoadSettings();
    auto* game = app.Find("UI/GameView")->GetComponent<BasePanel>();
    gm->GetUIManager()->Show(ViewId::Setting); // found in the scene by the registry's fallback
    EXPECT_EQ(gm->CurrentState(), GameManager::State::PAUSE);
    app.StepSeconds(1.0);
    EXPECT_TRUE(view->IsVisible());

    Click("Close");
    // Visibility drops with the click itself, whereas the game state waits for the animation,
    // which is why the two are checked before any frame runs.
    EXPECT_FALSE(view->IsVisible());
    EXPECT_EQ(gm->CurrentState(), GameManager::State::PAUSE); // until the hide has finished
    app.StepSeconds(1.0);
    EXPECT_EQ(gm->CurrentState(), GameManager::State::PLAYING);
    EXPECT_TRUE(game->IsVisible());
}

TEST_F(SettingPopup, ReplayRebuildsTheSameLevel) {
    LoadSettings();
    int level = gm->CurrentLevelIndex();
    int levelEvents = 0;
    // Subscribed after the load, so the first level's event is not counted. The replay must raise
    // the event once although the index stays the same. The counter is captured by reference and
    // has to outlive the events.
    gm->OnLevelIndexChanged.Subscribe([&](int) { ++levelEvents; });
    TapBlock(0, 0); // park a group in the tray
    TapSlot(0);
    Settle();
    ASSERT_EQ(board->BlockAt(0, 0), nullptr);
    view->Show();
    app.StepSeconds(1.0);

    Click("Replay");
    EXPECT_EQ(gm->CurrentLevelIndex(), level);
    EXPECT_EQ(levelEvents, 1);
    // Replay resumes at once, with no frame stepped, unlike Close, which keeps the pause until the
    // hide is over.
    EXPECT_EQ(gm->CurrentState(), GameManager::State::PLAYING);
    EXPECT_FALSE(view->IsVisible());
    for (auto [row, column] : Cells{{0, 0}, {0, 4}, {1, 1}, {1, 2}, {1, 3}}) // the starting position again
        EXPECT_NE(board->BlockAt(row, column), nullptr) << row << "," << column;
    app.StepSeconds(1.0);
    EXPECT_TRUE(app.Find("UI/GameView")->GetComponent<BasePanel>()->IsVisible());
}

// Two objects are called Close: one under A and B, one directly under Root. Going depth first
// reaches the nested one because A is the earlier child; a search level by level would return the
// shallow one.
TEST(SettingViewLookup, FindDeepChildSearchesDepthFirstInChildOrder) {
    testing_support::TestApp app;
    app.LoadScene("Tree", R"({"objects": [{"name": "Root", "children": [
        {"name": "A", "children": [{"name": "B", "children": [{"name": "Close", "tag": "deep"}]}]},
        {"name": "Close", "tag": "shallow"},
        {"name": "Hidden", "active": false, "children": [{"name": "Replay"}]}]}]})");
    engine::Transform* root = app.Find("Root")->GetTransform();
    EXPECT_EQ(SettingView::FindDeepChildObject(root, "Close")->Tag(), "deep");
    EXPECT_NE(SettingView::FindDeepChildObject(root, "Replay"), nullptr); // inactive ones too
    EXPECT_EQ(SettingView::FindDeepChild(root, "Root"), nullptr);         // the parent itself is not searched
    EXPECT_EQ(SettingView::FindDeepChild(nullptr, "Close"), nullptr);
}

} // namespace

namespace {

// The shipped popup: its language buttons switch every label of the popup, and show which is on.
TEST(SettingPopupPrefab, LanguageButtonsSwitchTheTextsAndMarkTheChosenLanguage) {
    testing_support::TestApp app;
    app.LoadScene("Prefab", R"({"objects": [
      {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}],
       "children": [{"template": "Prefabs/UI/SettingView", "name": "SettingView"}]}]})");
    engine::SceneObject* content = app.Find("Canvas/SettingView/Content");
    // A click on a hidden popup is refused, so the language is still the initial one when the
    // texts are read below.
    EXPECT_FALSE(
        content->FindChild("LanguageRow/English")->GetComponent<engine::Button>()->Click()); // hidden
    // Passing true shows the popup without an animation: the buttons accept clicks with no frame
    // stepped in between.
    app.Find("Canvas/SettingView")->GetComponent<SettingView>()->Show(true);
    auto text = [&](const char* path) {
        return content->FindChild(path)->GetComponent<engine::TextLabel>()->Text();
    };
    auto sprite = [&](const char* path) {
        return content->FindChild(path)->GetComponent<engine::Image>()->GetSprite()->name;
    };
    EXPECT_EQ(text("Ribbon/Title"), "设置");
    EXPECT_EQ(text("Replay/Label"), "重玩本关");
    EXPECT_EQ(sprite("LanguageRow/Chinese"), "Button_Green");
    EXPECT_EQ(sprite("LanguageRow/English"), "Button_Blue");

    // No frame runs between the click and the checks, so labels and button pictures must change
    // within the click.
    ASSERT_TRUE(content->FindChild("LanguageRow/English")->GetComponent<engine::Button>()->Click());
    EXPECT_EQ(engine::Prefs::GetString("GameLanguage"), "English");
    EXPECT_EQ(text("Ribbon/Title"), "Settings");
    EXPECT_EQ(text("MusicFrame/Label"), "Sound");
    EXPECT_EQ(text("Replay/Label"), "Replay");
    EXPECT_EQ(sprite("LanguageRow/Chinese"), "Button_Blue");
    EXPECT_EQ(sprite("LanguageRow/English"), "Button_Green");

    ASSERT_TRUE(content->FindChild("LanguageRow/Chinese")->GetComponent<engine::Button>()->Click());
    EXPECT_EQ(text("VibrationFrame/Label"), "振动");
    // The log was not cleared in this test, so this covers the load as well as both language
    // changes.
    for (const auto& entry : app.Log().Entries()) // the template and its pictures load cleanly
        EXPECT_EQ(entry.level, engine::LogLevel::Info) << entry.line;
}

} // namespace
