/*
 * Gives the easing curves their text names, from one table that SimpleEaseName searches by value.
 */
#include "puzzle/core/SimpleEase.h"

namespace Tessary {

std::string SimpleEaseName(SimpleEase ease) {
    for (auto& [value, name] : engine::EnumNames<SimpleEase>::Get())
        if (value == ease)
            return name;
    return std::to_string(static_cast<std::int32_t>(ease));
}

} // namespace Tessary

const std::vector<std::pair<Tessary::SimpleEase, const char*>>&
engine::EnumNames<Tessary::SimpleEase>::Get() {
    using E = Tessary::SimpleEase;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A new curve needs an entry here, or SimpleEaseName gives its number.
    static const std::vector<std::pair<E, const char*>> names = {
        {E::Linear, "Linear"},     {E::OutQuad, "OutQuad"},     {E::InQuad, "InQuad"},
        {E::OutCubic, "OutCubic"}, {E::OutBounce, "OutBounce"}, {E::InBack, "InBack"},
        {E::OutBack, "OutBack"},
    };
    return names;
}
