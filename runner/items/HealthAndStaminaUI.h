// runner::HealthAndStaminaUI — the health and stamina bars. Both fill by the value over a fixed 100,
// not over the player's maxima.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

#include <cstdint>

namespace engine {
class Image;
}

namespace runner {

class HealthAndStaminaUI : public engine::Component {
public:
    static constexpr float Divisor = 100;

    engine::Ref<engine::Image> HealthBar;
    engine::Ref<engine::Image> StaminaBar;

    void Fields(engine::FieldTable& t) override;

    void UpdateHealthBar(std::int32_t health);
    void UpdateStaminaBar(std::int32_t stamina);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::EventToken _health = 0, _stamina = 0;
};

} // namespace runner
