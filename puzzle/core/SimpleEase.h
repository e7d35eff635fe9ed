// Tessary::SimpleEase — the easing curves of every puzzle motion (see SimpleAnimation::EvaluateEase).
#pragma once

#include "engine/data/FieldTable.h"

#include <cstdint>
#include <string>

namespace Tessary {

enum class SimpleEase : std::int32_t {
    Linear = 0,
    OutQuad = 1,
    InQuad = 2,
    OutCubic = 3,
    OutBounce = 4,
    InBack = 5,
    OutBack = 6,
};

std::string SimpleEaseName(SimpleEase ease); // "OutQuad"; the number as text for values without a name

} // namespace Tessary

template <> struct engine::EnumNames<Tessary::SimpleEase> {
    static const std::vector<std::pair<Tessary::SimpleEase, const char*>>& Get();
};
