// Tessary::BoosterButton — one booster button of the game view: its uses left (kept in the key-value
// store under "Booster_{Type}_Uses"), the price of one more use, and its lock by level.
//
// A click with a use left spends it first and then asks for the booster (the board may still refuse;
// the use is not given back). A click with no use left buys one for buyOneUsePrice coins, or opens the
// shop when the coins do not reach; a bought use is not activated, the next click spends it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldTable.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Button;
class Image;
class RectTransform;
class SceneObject;
class Sprite;
class TextLabel;
} // namespace engine

namespace Tessary {

class BoosterButton : public engine::Component {
public:
    enum class BoosterType : std::int32_t { Magic = 0, Brush = 1, Magnet = 2 };
    using Action = std::function<void()>;

    static constexpr int FallbackInitialUses = 3; // without a game configuration
    static constexpr const char* LockTextFormat = "第{0}关";

    // ---- authored ------------------------------------------------------------------------------------
    BoosterType boosterType = BoosterType::Magic;
    engine::Ref<engine::Image> boosterIcon;
    engine::Ref<engine::TextLabel> boosterValue;         // uses left
    engine::Ref<engine::RectTransform> boosterValueRoot; // the badge around boosterValue
    engine::Ref<engine::RectTransform> coinBar;          // the price badge, shown with no use left
    engine::Ref<engine::TextLabel> coinPriceValue;       // the price text; the scene's text stays
    engine::Ref<engine::SceneObject> lockObject;         // the lock overlay
    engine::Ref<engine::TextLabel> levelLockTxt;         // the unlock level on the lock
    engine::Ref<engine::Button> button;                  // unset: the button on this object
    int buyOneUsePrice = 250;                            // coins; 0 or less: a free use per click

    void Fields(engine::FieldTable& t) override;

    // ---- readable ------------------------------------------------------------------------------------
    BoosterType Type() const { return boosterType; }
    int RemainingUses() const { return _remainingUses; }
    bool IsLocked() const { return _isLocked; }
    std::string UsesKey() const; // "Booster_Magic_Uses"
    static std::string UsesKey(BoosterType type);
    static const char* TypeName(BoosterType type); // "Magic", "Brush", "Magnet"; the number otherwise

    // ---- looks -------------------------------------------------------------------------------------
    void SetIcon(const std::shared_ptr<engine::Sprite>& picture); // ignored without icon or picture
    void SetCount(int count);                                     // text only
    void SetPrice(int price);                                     // text only
    void SetCoinBarVisible(bool visible);
    void SetLocked(bool isLocked, int unlockLevel); // the lock text shows max(unlockLevel, 1)
    void SetInteractable(bool interactable);
    void SetClickListener(Action action); // what a spent use triggers (replaces the previous one)

    // ---- the click (the button calls it; tests and tools may too) -------------------------------------
    void OnClick();

protected:
    void OnCreate() override;

private:
    int InitialUses() const;
    void RefreshVisual();
    void SaveUses() const;
    void BuyOneUseOrOpenShop();
    static void SetShown(engine::RectTransform* rect, bool shown);

    int _remainingUses = 0;
    bool _isLocked = false;
    Action _onBoosterActivated;
};

} // namespace Tessary

template <> struct engine::EnumNames<Tessary::BoosterButton::BoosterType> {
    static const std::vector<std::pair<Tessary::BoosterButton::BoosterType, const char*>>& Get() {
        using B = Tessary::BoosterButton::BoosterType;
        static const std::vector<std::pair<B, const char*>> names = {
            {B::Magic, "Magic"}, {B::Brush, "Brush"}, {B::Magnet, "Magnet"}};
        return names;
    }
};
