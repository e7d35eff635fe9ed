/*
 * Turns the health and stamina values raised by the player's controller into the fill of two
 * images, listening only while the component is enabled.
 */
#include "runner/items/HealthAndStaminaUI.h"

#include "engine/data/FieldTable.h"
#include "engine/ui/Image.h"
#include "runner/player/MonkeyMove.h"

namespace runner {

void HealthAndStaminaUI::Fields(engine::FieldTable& t) {
    t.Add("HealthBar", HealthBar);
    t.Add("StaminaBar", StaminaBar);
}

void HealthAndStaminaUI::OnEnable() {
    engine::Ref<HealthAndStaminaUI> self(this);
    // The callback resolves a Ref at each event instead of keeping a bare `this`, so it does
    // nothing once the component is gone.
    _health = MonkeyMove::OnHealthChange.Subscribe([self](std::int32_t h) {
        if (auto* ui = self.Get())
            ui->UpdateHealthBar(h);
    });
    _stamina = MonkeyMove::OnStaminaChange.Subscribe([self](std::int32_t s) {
        if (auto* ui = self.Get())
            ui->UpdateStaminaBar(s);
    });
}

void HealthAndStaminaUI::OnDisable() {
    MonkeyMove::OnHealthChange.Unsubscribe(_health);
    MonkeyMove::OnStaminaChange.Unsubscribe(_stamina);
}

// A health of 45 fills 45 / 100 = 0.45 of the bar.
void HealthAndStaminaUI::UpdateHealthBar(std::int32_t health) {
    if (engine::Image* bar = HealthBar.Get())
        bar->SetFillAmount(static_cast<float>(health) / Divisor);
}

void HealthAndStaminaUI::UpdateStaminaBar(std::int32_t stamina) {
    if (engine::Image* bar = StaminaBar.Get())
        bar->SetFillAmount(static_cast<float>(stamina) / Divisor);
}

} // namespace runner
