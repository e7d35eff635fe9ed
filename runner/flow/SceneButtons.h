// Buttons of the menus around the runner.
//
// GetFreeMoney — the side game's free coins: after a rewarded video "TotalCoinsEarned" becomes its value
// from before the request (taken into 0..999999999) + 1000, and `coinText` shows it.
//
// Q1 — scene buttons: `Next` opens "RunningScene", `Next1` the scene at position 5 (the first level).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class TextLabel;
}

namespace runner {

class GetFreeMoney : public engine::Component {
public:
    static constexpr int Gift = 1000;
    static constexpr int MaxCoins = 999999999;

    engine::Ref<engine::TextLabel> coinText; // the side game's coin display (optional)

    void Fields(engine::FieldTable& t) override;

    void AddMoney();
    void ShowCoins() const;

protected:
    void OnCreate() override;
};

class Q1 : public engine::Component {
public:
    static constexpr int FirstLevelPosition = 5;

    void Next();
    void Next1();

protected:
    void OnCreate() override;
};

} // namespace runner
