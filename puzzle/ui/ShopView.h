// Tessary::ShopView — the shop popup: a rewarded video for free coins. The puzzle pauses while it is
// open and resumes when its hide has finished.
//
// Its two buttons are found by name below the popup: "Free" (watch a video) and "Close". The coins
// come only when the host reports the video as watched; they fly into the coin counter. Labels that name
// the amount take it from freeCoins (ShopCoinsText).
#pragma once

#include "engine/core/Ref.h"
#include "puzzle/ui/BasePopup.h"

namespace engine {
class Button;
class Transform;
} // namespace engine

namespace Tessary {

class ShopView : public BasePopup {
public:
    static constexpr const char* FreeName = "Free";
    static constexpr const char* CloseName = "Close";

    // ---- authored ------------------------------------------------------------------------------------
    int freeCoins = 50;
    bool bindButtonsOnAwake = true; // false: the buttons are bound at the first Show

    void Fields(engine::FieldTable& t) override;

    // ---- showing -------------------------------------------------------------------------------------
    using BasePopup::Show;
    void Show() override; // pauses the puzzle (a completed level stays complete), then the animated show

    // ---- buttons -------------------------------------------------------------------------------------
    void WatchAds();      // "Free": a rewarded video through the host bridge
    void OnFreeClicked(); // the reward itself: freeCoins into the counter
    void OnCloseClicked();

    engine::Button* FreeButton() const;
    engine::Button* CloseButton() const;
    bool IsBindingDone() const { return _isBindingDone; }

protected:
    void OnCreate() override;
    void OnHidden() override;

private:
    void BindButtons();
    static engine::Button* PrepareButton(engine::Transform* node);
    void GrantAndReturn(); // what a watched video does: the coins, then back to the game view

    engine::Ref<engine::Button> _freeButton;
    engine::Ref<engine::Button> _closeButton;
    bool _isBindingDone = false;
};

} // namespace Tessary
