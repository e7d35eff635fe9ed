// The location gate's shared data: the fifteen blocked city names and the reference city-name cleaning.
//
// Every gate component starts from exactly this list, in this order; the ones that keep their own
// (editable or stored) copy take it from BlockedCityList(). Components whose name cleaning differs say
// how in their own code; this is the cleaning the city-vote gate votes with.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace location {

// ---- the blocked-city list ----------------------------------------------------------------------------
inline constexpr std::size_t BlockedCityCount = 15;

const std::array<std::string_view, BlockedCityCount>& BlockedCityNames(); // in the fixed order
std::vector<std::string> BlockedCityList();                               // a fresh copy, same order
bool IsBlockedCityName(std::string_view city);                            // exact, case-sensitive membership

// ---- the reference cleaning ---------------------------------------------------------------------------
// Trims, then removes every occurrence (anywhere, not only at the end) of "市", "省", "自治区", "直辖市"
// and "特别行政区", in that order. "市" goes first, so "…直辖市" keeps "直辖".
std::string CleanCityName(std::string_view city);

// ---- text helpers shared by the gate --------------------------------------------------------------------
// Strips surrounding white space: ASCII white space and the Unicode spaces a service may send
// (no-break space, ideographic space, line and paragraph separators...). Invalid UTF-8 is left as it is.
std::string_view TrimWhiteSpace(std::string_view text);
// Every occurrence of `what` removed; an empty `what` changes nothing.
std::string RemoveAll(std::string_view text, std::string_view what);
// Answers arrive as bytes; the gate reads them as text. Every byte that does not belong to a well-formed
// UTF-8 sequence becomes U+FFFD, so logs, regular expressions and records only ever see valid text.
std::string ToValidUtf8(std::string_view bytes);
// Lower case for ASCII and Latin-1 letters ("PEKÍN" -> "pekín"); other characters are kept as they are.
std::string ToLowerText(std::string_view text);

} // namespace location
