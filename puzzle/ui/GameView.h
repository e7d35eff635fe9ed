// Tessary::GameView — the screen while a level is played: the level number, the settings button, the
// three booster buttons and the first-time guides (zoom, Magic, Brush, Magnet).
//
// It follows the game manager's level: each new level refreshes the text, the booster locks and which
// guide is up. A guide shows only on its configured level (never while the tutorial runs) and goes at
// the first touch anywhere; it comes back only with the next refresh for that level.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "puzzle/ui/BasePanel.h"
#include "puzzle/ui/BoosterButton.h"

#include <functional>
#include <string>

namespace engine {
class Button;
class FadeGroup;
class TextLabel;
} // namespace engine

namespace Tessary {

class BoardManager;
class GameManager;

class GameView : public BasePanel {
public:
    using Action = std::function<void()>;

    GameView() { fadeDuration = 0.25f; }

    // ---- authored ------------------------------------------------------------------------------------
    engine::Ref<BoardManager> boardManager;        // what the boosters act on
    engine::Ref<engine::FadeGroup> zoomGuideView;  // unset: the child "zoomGuideView" or "ZoomGuideView"
    engine::Ref<engine::FadeGroup> magicGuideView; // likewise "magicGuideView" / "MagicGuideView"...
    engine::Ref<engine::FadeGroup> brushGuideView;
    engine::Ref<engine::FadeGroup> magnetGuideView;
    engine::Ref<BoosterButton> boosterMagic;
    engine::Ref<BoosterButton> boosterBrush;
    engine::Ref<BoosterButton> boosterMagnet;
    engine::Ref<engine::Button> settingButton;
    engine::Ref<engine::TextLabel> levelText;
    std::string levelTextFormat = "第{0}关"; // "" shows the bare number

    void Fields(engine::FieldTable& t) override;

    // ---- readable ------------------------------------------------------------------------------------
    BoosterButton* GetBooster(BoosterButton::BoosterType type) const; // none for other values
    BoosterButton* BoosterMagic() const { return boosterMagic.Get(); }
    BoosterButton* BoosterBrush() const { return boosterBrush.Get(); }
    BoosterButton* BoosterMagnet() const { return boosterMagnet.Get(); }
    engine::Button* SettingButton() const;
    bool IsAnyGuideShowing() const;
    bool IsZoomGuideShowing() const { return _zoomGuideShowing; }
    bool IsMagicGuideShowing() const { return _magicGuideShowing; }
    bool IsBrushGuideShowing() const { return _brushGuideShowing; }
    bool IsMagnetGuideShowing() const { return _magnetGuideShowing; }

    // ---- wiring --------------------------------------------------------------------------------------
    void SetSettingClickListener(Action action); // removes the button's run-time listeners first
    void RefreshForLevel(int level);             // text, locks and guides for `level` (below 1 reads 1)
    void HideAllGuides();

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    static GameManager* FindGameManager();
    void FindGuide(engine::Ref<engine::FadeGroup>& guide, const char* name, const char* capitalised);
    void BindBoosters();
    void Refresh(); // for the game manager's current level (1 without one)
    void SetGuide(engine::FadeGroup* guide, bool& flag, bool visible);
    void OnSettingClicked();

    bool _zoomGuideShowing = false;
    bool _magicGuideShowing = false;
    bool _brushGuideShowing = false;
    bool _magnetGuideShowing = false;
    engine::Ref<GameManager> _subscribedTo;
    engine::EventToken _levelToken = 0;
};

} // namespace Tessary
