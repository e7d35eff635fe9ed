// runner::JinBiManager — the runner's coin display. The first one becomes `instance` and survives scene
// loads; any later one destroys its own object. The balance itself lives in the store ("New_Money").
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class TextLabel;
}

namespace runner {

class JinBiManager : public engine::Component {
public:
    static constexpr int VideoCoins = 100; // what one rewarded video adds

    static inline engine::Ref<JinBiManager> instance;

    engine::Ref<engine::TextLabel> jinBiText; // unset: a label on this object or below it

    void Fields(engine::FieldTable& t) override;

    void UpdateText();  // shows "New_Money"
    void Ad_GetMoney(); // a rewarded video: "New_Money" + 100 and the display refreshed

    // Refreshes the live display, when there is one.
    static void Refresh();
    // "New_Money" plus `amount` (negative to spend), refreshed at once.
    static void AddMoney(int amount);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

} // namespace runner
