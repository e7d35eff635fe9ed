// GeoAnswerReader — reads one geolocation service's answer the way the precise geo validator trusts it:
// regular expressions on the raw text (no JSON parsing, so a half-broken answer still yields what it
// can), Latin city names translated, suffixes and known aliases normalised, and a plausibility check
// of the name. Pure functions: no state, no log lines.
//
// Texts are UTF-8. Lengths and "characters" count code points.
#pragma once

#include "location/GeoValidationRecords.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace location::precise {

class GeoAnswerReader {
public:
    // ---- one answer -----------------------------------------------------------------------------------
    // Fills city, province, country, ip and confidence of `detail` by the reading rule (`rule`:
    // "IP_API", "IPAPI_CO", "IPINFO", "FREE_IP_API", "IPGEOLOCATION", anything else generic), then runs
    // the detail check. False, with `detail.error` set, when the answer gives no usable city.
    static bool ReadAnswer(std::string_view rule, std::string_view body, APIDetail& detail,
                           const std::vector<CityMapping>& mappings);

    // The detail check: a city must be present, is replaced by its normalised name, must be 2..20
    // characters long and made of letters, digits, white space, hyphens and middle dots.
    static bool ValidateAPIDetail(APIDetail& detail, const std::vector<CityMapping>& mappings);

    // ---- pieces ---------------------------------------------------------------------------------------
    // The value of `"key": ...` (key matched case-insensitively, first occurrence in the text): a quoted
    // value as it stands, else the bare text up to the next comma or brace, trimmed and unquoted once.
    // Numbers and literals such as null come back as their text; nothing when the key is absent.
    static std::optional<std::string> ExtractJSONValue(std::string_view json, std::string_view key);

    // At least one character in U+3400..U+4DBF, U+4E00..U+9FFF or U+F900..U+FAFF.
    static bool ContainsChinese(std::string_view text);

    // The Chinese name of a major city written in Latin letters (exact, then ignoring case); other
    // names come back unchanged.
    static std::string TranslateCityToChinese(std::string_view city);

    // Trims, drops one ending (市, 县, 区, 自治州, 特别行政区 — the first that matches, so 特别行政区 loses
    // only its 区), then takes the first mapping that knows the name, else removes all white space.
    static std::string NormalizeCityName(std::string_view name, const std::vector<CityMapping>& mappings);

    // Empty names never block; otherwise the normalised name blocks when it equals a listed city, contains
    // one or is contained in one. Empty list entries are ignored (they would be contained in every name).
    static bool IsCityInBlockList(std::string_view cityName, const std::vector<std::string>& blockedCities,
                                  const std::vector<CityMapping>& mappings);

    // ---- text helpers ---------------------------------------------------------------------------------
    static std::string ToValidUtf8(std::string_view text); // invalid sequences become U+FFFD
    static std::string Trim(std::string_view text);        // Unicode white space at both ends
    static std::size_t CharacterCount(std::string_view text);
    static bool EqualsIgnoringCase(std::string_view a, std::string_view b); // ASCII letters fold
    static std::string FirstCharacters(std::string_view text, std::size_t count);
};

} // namespace location::precise
