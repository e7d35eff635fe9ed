// location text rules — UTF-8 helpers of the consensus validator and the location service, beside the
// gate-wide ones in BlockedCities.h (trimming, removal, repairing invalid UTF-8).
//
// Neither function splits a character; bytes that are not valid UTF-8 count as one character each.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace location {

// A character in U+3400..U+4DBF, U+4E00..U+9FFF or U+F900..U+FAFF.
bool HasChineseCharacter(std::string_view text);

// The first `count` characters, then "..." when the text was longer.
std::string CutWithEllipsis(std::string_view text, std::size_t count);

} // namespace location
