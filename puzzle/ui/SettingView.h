// Tessary::SettingView — the puzzle's settings popup: a sound switch, a vibration switch, a replay
// button and a close button. The puzzle is paused while it is open.
//
// The switches and the volumes to bring back when sound returns live in the key-value store. Sound
// off mutes both channels of the audio manager; vibration only decides whether the device buzzes.
// Parts are found by name below the popup: "MusicFrame" and "VibrationFrame", each with its "On" and
// "Off" pictures and its "Frame" hit area, and "Close" and "Replay" anywhere.
#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "puzzle/ui/BasePopup.h"

#include <string>
#include <string_view>

namespace engine {
class Transform;
}

namespace Tessary {

class SettingView : public BasePopup {
public:
    static constexpr const char* MusicFrameName = "MusicFrame";
    static constexpr const char* VibrationFrameName = "VibrationFrame";
    static constexpr const char* OnName = "On";
    static constexpr const char* OffName = "Off";
    static constexpr const char* FrameName = "Frame";
    static constexpr const char* CloseName = "Close";
    static constexpr const char* ReplayName = "Replay";

    // ---- authored ------------------------------------------------------------------------------------
    std::string soundOnKey = "setting_sound_on";
    std::string vibrationOnKey = "setting_vibration_on";
    std::string savedMusicVolumeKey = "setting_music_volume";
    std::string savedSfxVolumeKey = "setting_sfx_volume";
    bool defaultSoundOn = true;     // when the key is absent
    bool defaultVibrationOn = true; // when the key is absent

    void Fields(engine::FieldTable& t) override;

    // ---- showing -------------------------------------------------------------------------------------
    using BasePopup::Show;
    void Show() override; // pauses the puzzle, reads the store again, then the animated show

    // ---- controls ------------------------------------------------------------------------------------
    void OnSoundToggleRequested(bool newState);
    void OnVibrationToggleRequested(bool newState);
    void OnCloseClicked();  // back to the game view
    void OnReplayClicked(); // the same level from its start

    bool SoundOn() const { return _soundOn; }
    bool VibrationOn() const { return _vibrationOn; }
    float SavedMusicVolume() const { return _savedMusicVolume; }
    float SavedSfxVolume() const { return _savedSfxVolume; }

    // ---- lookups -------------------------------------------------------------------------------------
    // Depth first in child order, each child tested before its own children; the first match wins.
    static engine::Transform* FindDeepChild(engine::Transform* parent, std::string_view name);
    static engine::SceneObject* FindDeepChildObject(engine::Transform* parent, std::string_view name);
    // The object's button, added when missing; a button without a target picture takes the object's.
    static engine::Button* EnsureButton(engine::SceneObject* object);

protected:
    void OnCreate() override;
    void OnHidden() override; // resumes the puzzle when it is still paused

private:
    void ReadSwitches();
    void ReadSavedVolumes();
    void ApplySound();
    void ApplyVibration(bool on);
    void ApplyVisuals();
    void Bind(engine::Ref<engine::Button>& button, engine::SceneObject* object,
              void (SettingView::*handler)());
    void SoundHitClicked() { OnSoundToggleRequested(!_soundOn); }
    void VibrationHitClicked() { OnVibrationToggleRequested(!_vibrationOn); }

    bool _soundOn = true;
    bool _vibrationOn = true;
    float _savedMusicVolume = 1.f;
    float _savedSfxVolume = 1.f;

    engine::Ref<engine::SceneObject> _musicFrame, _musicToggleHit, _musicOnObj, _musicOffObj;
    engine::Ref<engine::SceneObject> _vibrationFrame, _vibrationToggleHit, _vibrationOnObj, _vibrationOffObj;
    engine::Ref<engine::Button> _closeButton, _replayButton, _soundButton, _vibrationButton;
};

} // namespace Tessary
