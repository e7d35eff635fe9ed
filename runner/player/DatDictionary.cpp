/*
 * Sorts an item record into one kind, picks the running time that belongs to that kind, and lists
 * the record's fields under their asset names. Duration asks GetKind first, so a record with
 * several flags set yields the time of the kind that wins.
 */
#include "runner/player/DatDictionary.h"

namespace runner {

DatDictionary::Kind DatDictionary::GetKind() const {
    if (health >= 1)
        return Kind::Health;
    if (staminaEnabled)
        return Kind::Stamina;
    if (flyEnabled)
        return Kind::Fly;
    if (timeFreezesEnabled)
        return Kind::TimeFreeze;
    return Kind::None;
}

float DatDictionary::Duration() const {
    // A record with health 1, flyEnabled set and flyDuration 5 counts as Health, so 0 comes back
    // and the 5 is ignored.
    switch (GetKind()) {
    case Kind::Stamina:
        return staminaRecoverRateDuration;
    case Kind::Fly:
        return flyDuration;
    case Kind::TimeFreeze:
        return timeFreezesDuration;
    default:
        return 0;
    }
}

void DatDictionary::Fields(engine::FieldTable& t) {
    t.Add("health", health);
    t.Add("staminaEnabled", staminaEnabled);
    t.Add("staminaRecoverRate", staminaRecoverRate);
    t.Add("staminaRecoverRateDuration", staminaRecoverRateDuration);
    t.Add("flyEnabled", flyEnabled);
    t.Add("flyDuration", flyDuration);
    t.Add("timeFreezesEnabled", timeFreezesEnabled);
    t.Add("timeFreezesReduceRate", timeFreezesReduceRate);
    t.Add("timeFreezesDuration", timeFreezesDuration);
}

} // namespace runner
