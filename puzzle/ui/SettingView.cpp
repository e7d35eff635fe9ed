/*
 * Runs the settings popup over two switches that are kept in Prefs. OnCreate finds the parts by
 * name, binds the buttons, and then reads and applies the stored settings; Show pauses the game
 * and repeats the reading and applying, so the popup opens on what the store holds. A click on a
 * switch goes through its toggle request, which saves the new state, applies it and swaps the
 * pictures. Once the popup is hidden, OnHidden resumes a game that is still paused.
 */
#include "puzzle/ui/SettingView.h"

#include "engine/audio/Device.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Prefs.h"
#include "engine/ui/Image.h"
#include "puzzle/core/BoardManager.h"
#include "puzzle/core/GameAudio.h"
#include "puzzle/core/GameManager.h"
#include "puzzle/ui/AudioManager.h"
#include "puzzle/ui/UIManager.h"

namespace Tessary {

void SettingView::Fields(engine::FieldTable& t) {
    BasePopup::Fields(t);
    t.Add("soundOnKey", soundOnKey);
    t.Add("vibrationOnKey", vibrationOnKey);
    t.Add("savedMusicVolumeKey", savedMusicVolumeKey);
    t.Add("savedSfxVolumeKey", savedSfxVolumeKey);
    t.Add("defaultSoundOn", defaultSoundOn);
    t.Add("defaultVibrationOn", defaultVibrationOn);
}

// ---- lookups ---------------------------------------------------------------------------------------------

engine::Transform* SettingView::FindDeepChild(engine::Transform* parent, std::string_view name) {
    // A null parent gives null, so a lookup can be chained on one that found nothing. The parent
    // itself is not a candidate.
    if (!parent)
        return nullptr;
    for (int i = 0; i < parent->ChildCount(); ++i) {
        engine::Transform* child = parent->GetChild(i);
        // The whole name must match: a search for "Frame" passes over "MusicFrame".
        if (child->Owner()->Name() == name)
            return child;
        if (engine::Transform* found = FindDeepChild(child, name))
            return found;
    }
    return nullptr;
}

engine::SceneObject* SettingView::FindDeepChildObject(engine::Transform* parent, std::string_view name) {
    engine::Transform* found = FindDeepChild(parent, name);
    return found ? found->Owner() : nullptr;
}

engine::Button* SettingView::EnsureButton(engine::SceneObject* object) {
    if (!object)
        return nullptr;
    auto* button = object->GetComponent<engine::Button>();
    if (!button)
        button = object->AddComponent<engine::Button>();
    // A target picture that is already set is kept; otherwise only an Image on this same object is
    // used, not one on a child.
    if (!button->TargetGraphic())
        if (auto* picture = object->GetComponent<engine::Image>())
            button->SetTargetGraphic(picture);
    return button;
}

// ---- creation --------------------------------------------------------------------------------------------

void SettingView::Bind(engine::Ref<engine::Button>& button, engine::SceneObject* object,
                       void (SettingView::*handler)()) {
    // A null object leaves the reference empty and binds nothing, so a popup that lacks a part
    // still works with the others.
    button = EnsureButton(object);
    engine::Button* b = button.Get();
    if (!b)
        return;
    // Removes whatever was attached before, so one click runs one handler. Listeners added
    // elsewhere before this point are lost too.
    b->onClick.RemoveAllListeners();
    engine::Ref<SettingView> self = this;
    b->onClick.AddListener([self, handler] {
        if (SettingView* view = self.Get())
            (view->*handler)();
    });
}

void SettingView::OnCreate() {
    BasePopup::OnCreate();
    engine::Transform* root = GetTransform();
    _musicFrame = FindDeepChildObject(root, MusicFrameName);
    _vibrationFrame = FindDeepChildObject(root, VibrationFrameName);
    // Both frames use the names "On", "Off" and "Frame", so each set is searched below its own
    // frame. A search from the root would find the same first match for both switches.
    if (engine::SceneObject* frame = _musicFrame.Get()) {
        _musicOnObj = FindDeepChildObject(frame->GetTransform(), OnName);
        _musicOffObj = FindDeepChildObject(frame->GetTransform(), OffName);
        _musicToggleHit = FindDeepChildObject(frame->GetTransform(), FrameName);
    }
    if (engine::SceneObject* frame = _vibrationFrame.Get()) {
        _vibrationOnObj = FindDeepChildObject(frame->GetTransform(), OnName);
        _vibrationOffObj = FindDeepChildObject(frame->GetTransform(), OffName);
        _vibrationToggleHit = FindDeepChildObject(frame->GetTransform(), FrameName);
    }
    Bind(_closeButton, FindDeepChildObject(root, CloseName), &SettingView::OnCloseClicked);
    Bind(_replayButton, FindDeepChildObject(root, ReplayName), &SettingView::OnReplayClicked);
    Bind(_soundButton, _musicToggleHit.Get(), &SettingView::SoundHitClicked);
    Bind(_vibrationButton, _vibrationToggleHit.Get(), &SettingView::VibrationHitClicked);

    // Reading comes before applying: ApplySound needs the switch and the saved volumes, and
    // ApplyVibration writes its value straight back to the store.
    ReadSwitches();
    ReadSavedVolumes();
    ApplySound();
    ApplyVibration(_vibrationOn);
    ApplyVisuals();
}

// ---- store -----------------------------------------------------------------------------------------------

void SettingView::ReadSwitches() {
    // Only a stored 1 means on; 0, 2 or -1 all read as off. The default counts only while the key
    // is absent.
    _soundOn = engine::Prefs::GetInt(soundOnKey, defaultSoundOn ? 1 : 0) == 1;
    _vibrationOn = engine::Prefs::GetInt(vibrationOnKey, defaultVibrationOn ? 1 : 0) == 1;
}

void SettingView::ReadSavedVolumes() {
    AudioManager* audio = AudioManager::Instance();
    // With nothing stored, the channel's present volume is taken, or full volume when there is no
    // audio manager.
    _savedMusicVolume = engine::Prefs::GetFloat(savedMusicVolumeKey, audio ? audio->MusicVolume() : 1.f);
    _savedSfxVolume = engine::Prefs::GetFloat(savedSfxVolumeKey, audio ? audio->SfxVolume() : 1.f);
}

// ---- applying --------------------------------------------------------------------------------------------

void SettingView::ApplySound() {
    AudioManager* audio = AudioManager::Instance();
    if (!audio)
        return;
    if (_soundOn) {
        audio->SetMusicVolume(_savedMusicVolume);
        audio->SetSfxVolume(_savedSfxVolume);
        return;
    }
    // Sound off is volume 0 on both channels. The saved volumes stay untouched, as they are what
    // the branch above needs later.
    audio->SetMusicVolume(0.f);
    audio->SetSfxVolume(0.f);
    engine::Prefs::SetInt(soundOnKey, 0);
    engine::Prefs::Save();
}

void SettingView::ApplyVibration(bool on) {
    _vibrationOn = on;
    engine::Prefs::SetInt(vibrationOnKey, on ? 1 : 0);
    engine::Prefs::Save();
    // Buzzes on each call with on set, so also when the popup is created or shown, not just when
    // the switch is flipped.
    if (on)
        engine::Device::Vibrate();
}

void SettingView::ApplyVisuals() {
    auto set = [](engine::Ref<engine::SceneObject>& object, bool active) {
        // A picture that was not found is skipped.
        if (engine::SceneObject* o = object.Get())
            o->SetActive(active);
    };
    set(_musicOnObj, _soundOn);
    set(_musicOffObj, !_soundOn);
    set(_vibrationOnObj, _vibrationOn);
    set(_vibrationOffObj, !_vibrationOn);
}

// ---- showing ---------------------------------------------------------------------------------------------

void SettingView::Show() {
    if (GameManager* gm = GameManager::Instance())
        gm->SetPause();
    ReadSwitches();
    // Without an audio manager, absent keys would turn the remembered volumes into 1, so the
    // values in memory are kept.
    if (AudioManager::Instance())
        ReadSavedVolumes();
    ApplySound();
    ApplyVibration(_vibrationOn);
    ApplyVisuals();
    // The pictures are already set by now, so the popup does not appear with old switch states.
    BasePopup::Show(false);
}

void SettingView::OnHidden() {
    GameManager* gm = GameManager::Instance();
    // Only a paused game is resumed; if another state was set while the popup was open, it stands.
    if (gm && gm->CurrentState() == GameManager::State::PAUSE)
        gm->SetPlaying();
}

// ---- controls --------------------------------------------------------------------------------------------

void SettingView::OnSoundToggleRequested(bool newState) {
    GameAudio::PlayUiButtonClick();
    AudioManager* audio = AudioManager::Instance();
    // Only the step from on to off remembers the volumes: while muted the channels read 0, and taking
    // those as the volumes to restore would leave the game silent for good.
    if (!newState && _soundOn && audio) {
        // With music at 0.6 and effects at 0.8, switching off stores that pair, ApplySound sets
        // both channels to 0, and switching on sets 0.6 and 0.8 again.
        _savedMusicVolume = audio->MusicVolume();
        _savedSfxVolume = audio->SfxVolume();
        engine::Prefs::SetFloat(savedMusicVolumeKey, _savedMusicVolume);
        engine::Prefs::SetFloat(savedSfxVolumeKey, _savedSfxVolume);
    }
    // Changed only after the test above, which needs the old state, and before ApplySound, which
    // acts on the new one.
    _soundOn = newState;
    engine::Prefs::SetInt(soundOnKey, newState ? 1 : 0);
    engine::Prefs::Save();
    ApplySound();
    ApplyVisuals();
}

void SettingView::OnVibrationToggleRequested(bool newState) {
    GameAudio::PlayUiButtonClick();
    ApplyVibration(newState);
    ApplyVisuals();
}

void SettingView::OnCloseClicked() {
    GameAudio::PlayUiButtonClick();
    Hide();
    if (GameManager* gm = GameManager::Instance())
        if (UIManager* ui = gm->GetUIManager())
            ui->Show(ViewId::Game);
}

void SettingView::OnReplayClicked() {
    GameAudio::PlayUiButtonClick();
    GameManager* gm = GameManager::Instance();
    if (!gm)
        return;
    // Taken before the board is cleaned, so the level loaded again is the one that was current at
    // the click.
    int level = gm->CurrentLevelIndex();
    gm->CleanBoardAndTray();
    gm->OnLevelLoaded(level);
    if (BoardManager* board = gm->GetBoardManager())
        board->InitForCurrentLevel();
    // Play is resumed before the popup hides, so OnHidden does not have to do it.
    gm->SetPlaying();
    Hide();
    if (UIManager* ui = gm->GetUIManager())
        ui->Show(ViewId::Game);
}
} // namespace Tessary
