// runner::DatDictionary — the data record of one runner item (health, stamina potion, fly, time freeze).
//
// Authored as a data asset ("Runner/Items/Health" ...). The kind of a record is decided in this order:
// health of 1 or more, else staminaEnabled, else flyEnabled, else timeFreezesEnabled.
#pragma once

#include "engine/data/DataAsset.h"

#include <cstdint>

namespace runner {

class DatDictionary : public engine::DataAssetOf<DatDictionary> {
public:
    enum class Kind : std::int32_t { None = 0, Health = 1, Stamina = 2, Fly = 3, TimeFreeze = 4 };

    std::int32_t health = 0; // health restored; 1 or more marks a health item
    bool staminaEnabled = false;
    float staminaRecoverRate = 1;         // multiplier of the regeneration step
    float staminaRecoverRateDuration = 0; // seconds
    bool flyEnabled = false;
    float flyDuration = 0; // seconds
    bool timeFreezesEnabled = false;
    std::int32_t timeFreezesReduceRate = 100; // percent of the mechanisms' speed
    float timeFreezesDuration = 0;            // seconds

    Kind GetKind() const;
    // The running time of this kind of item; 0 for health and none.
    float Duration() const;

    void Fields(engine::FieldTable& t) override;
};

} // namespace runner
