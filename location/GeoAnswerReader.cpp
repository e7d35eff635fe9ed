/*
 * Turns the raw text of a geolocation answer into an APIDetail and matches city names against a
 * block list. ReadAnswer picks a rule by name, pulls values out with ExtractJSONValue, may
 * translate a Latin city name, and ends in ValidateAPIDetail, which normalises the city before
 * judging it. The text helpers walk UTF-8 through DecodeAt, so lengths and cuts are in characters,
 * and broken bytes are stepped over one at a time. The compiled key patterns are the one piece of
 * state kept between calls.
 */
#include "location/GeoAnswerReader.h"

#include "engine/core/Regex.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <map>
#include <utility>

namespace location::precise {

namespace {

// ---- UTF-8 --------------------------------------------------------------------------------------------

// Decodes the code point at text[pos]; false (with `length` 1) for a malformed or overlong sequence, a
// surrogate or a value past U+10FFFF, so that every byte of a broken answer is looked at exactly once.
bool DecodeAt(std::string_view text, std::size_t pos, char32_t& cp, std::size_t& length) {
    // The cast matters because plain char may be signed, and a byte such as 0xE5 would then be
    // negative in the range tests.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const unsigned char lead = byte(0);
    length = 1;
    if (lead < 0x80) {
        cp = lead;
        return true;
    }
    // The lead byte gives the number of continuation bytes, its own payload bits, and the smallest
    // value that length may encode. For 市, the bytes E5 B8 82, the lead leaves 5, the next byte
    // makes 0x178 and the last makes 0x5E02.
    std::size_t need = 0;
    char32_t min = 0;
    if ((lead & 0xE0) == 0xC0) {
        need = 1;
        cp = lead & 0x1F;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        need = 2;
        cp = lead & 0x0F;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        need = 3;
        cp = lead & 0x07;
        min = 0x10000;
    } else {
        // A continuation byte with no lead before it, or a byte of 0xF8 and above. The code point
        // is left unset here, so callers must look at the result before using it.
        return false;
    }
    // pos + need is the index of the last byte required, so a sequence cut off by the end of the
    // text is refused before it is read.
    if (pos + need >= text.size())
        return false;
    for (std::size_t i = 1; i <= need; ++i) {
        const unsigned char next = byte(i);
        if ((next & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (next & 0x3F);
    }
    // The minimum catches overlong forms: C0 80 decodes to 0, which is below 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    length = need + 1;
    return true;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp;
        std::size_t length;
        if (!DecodeAt(text, pos, cp, length))
            return false;
        pos += length;
    }
    return true;
}

// The white space a trim removes: the Unicode separators and the ASCII/Latin-1 control spaces.
bool IsWhiteSpace(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

// Covers the main CJK ideograph block, Extension A and the compatibility ideographs. Kana, Hangul
// and ideographs beyond U+FFFF do not count.
bool IsChinese(char32_t cp) {
    return (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF);
}

std::string RemoveWhiteSpace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp;
        std::size_t length;
        const bool ok = DecodeAt(text, pos, cp, length);
        // Malformed bytes are kept, so only real white space disappears. The test of ok comes
        // first because cp may be unset after a failure.
        if (!ok || !IsWhiteSpace(cp))
            out.append(text.substr(pos, length));
        pos += length;
    }
    return out;
}

// ---- value extraction ---------------------------------------------------------------------------------

std::string EscapeForPattern(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Bytes of 0x80 and above pass through untouched, since a backslash inside a multi-byte
        // character would break it. An ASCII character that is neither letter nor digit gets one:
        // "state_prov" becomes "state\_prov".
        if (!std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80)
            out += '\\';
        out += c;
    }
    return out;
}

// Two readings of one key: a quoted text with at least one character, and anything else up to the
// next comma or closing brace, such as a number.
struct KeyPatterns {
    engine::Regex quoted;
    engine::Regex bare;
};

// Compiled once per key; the keys are the readers' fixed names, so the table stays small.
const KeyPatterns& PatternsFor(std::string_view key) {
    // References handed out stay valid while the table grows, because map nodes do not move.
    // std::less<> allows a lookup by string_view without building a string.
    static std::map<std::string, KeyPatterns, std::less<>> table;
    if (auto it = table.find(key); it != table.end())
        return it->second;
    const std::string head = "\"" + EscapeForPattern(key);
    KeyPatterns patterns{engine::Regex(head + R"re("\s*:\s*"([^"]+)")re", true),
                         engine::Regex(head + R"re("\s*:\s*([^,\}]+))re", true)};
    return table.emplace(std::string(key), std::move(patterns)).first->second;
}

// Merges a missing key and an empty value into "", for callers that treat them alike.
std::string Value(std::string_view json, std::string_view key) {
    return GeoAnswerReader::ExtractJSONValue(json, key).value_or("");
}

// The first of `keys` that gives a non-empty value.
std::string FirstValue(std::string_view json, std::initializer_list<std::string_view> keys) {
    for (auto key : keys) {
        auto value = GeoAnswerReader::ExtractJSONValue(json, key);
        if (value && !value->empty())
            return *value;
    }
    return "";
}

// ---- the reading rules --------------------------------------------------------------------------------

struct Rule {
    // Compared exactly with the name given to ReadAnswer. The next four members are the keys this
    // kind of answer uses for each field.
    std::string_view name;
    std::string_view city, province, country, ip;
    float confidence;
    bool translate; // a city without Chinese characters goes through the translation table
};

// The confidence is copied unchanged into the detail. "IP_API" is also spelled out in ReadAnswer
// for its status test, so a rename here must be made there too.
constexpr std::array<Rule, 5> Rules{{
    {"IP_API", "city", "regionName", "country", "query", 0.85f, false},
    {"IPAPI_CO", "city", "region", "country_name", "ip", 0.8f, true},
    {"IPINFO", "city", "region", "country", "ip", 0.75f, true},
    {"FREE_IP_API", "cityName", "regionName", "countryName", "ipAddress", 0.7f, false},
    {"IPGEOLOCATION", "city", "state_prov", "country_name", "ip", 0.9f, false},
}};

// The size is fixed at 20, so it has to be raised along with any added row. One city may have
// several spellings, as 西安 does.
const std::array<std::pair<std::string_view, std::string_view>, 20> Translations{{
    {"Beijing", "北京"},  {"Shanghai", "上海"}, {"Guangzhou", "广州"}, {"Shenzhen", "深圳"},
    {"Hangzhou", "杭州"}, {"Chengdu", "成都"},  {"Chongqing", "重庆"}, {"Wuhan", "武汉"},
    {"Nanjing", "南京"},  {"Xi'an", "西安"},    {"Xian", "西安"},      {"Suzhou", "苏州"},
    {"Changsha", "长沙"}, {"Xiamen", "厦门"},   {"Dongguan", "东莞"},  {"Fuzhou", "福州"},
    {"Tianjin", "天津"},  {"Ningbo", "宁波"},   {"Qingdao", "青岛"},   {"Dalian", "大连"},
}};

} // namespace

// ---- text helpers -------------------------------------------------------------------------------------

std::string GeoAnswerReader::ToValidUtf8(std::string_view text) {
    // Valid text comes back unchanged. Otherwise each rejected byte becomes one U+FFFD: a lone E5
    // B8, the start of a three-byte character, gives two of them.
    if (IsValidUtf8(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp;
        std::size_t length;
        if (DecodeAt(text, pos, cp, length))
            out.append(text.substr(pos, length));
        else
            out += "\xEF\xBF\xBD";
        pos += length;
    }
    return out;
}

std::string GeoAnswerReader::Trim(std::string_view text) {
    // Goes forward once, noting where the first visible character starts and the last one ends.
    // This also removes wide spaces such as U+3000, which a byte-wise trim would miss. A text of
    // nothing but white space gives an empty string.
    std::size_t begin = 0;
    std::size_t end = 0; // one past the last non-space character
    bool seenText = false;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp;
        std::size_t length;
        const bool ok = DecodeAt(text, pos, cp, length);
        if (!ok || !IsWhiteSpace(cp)) {
            if (!seenText)
                begin = pos;
            seenText = true;
            end = pos + length;
        }
        pos += length;
    }
    return seenText ? std::string(text.substr(begin, end - begin)) : std::string();
}

std::size_t GeoAnswerReader::CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count) {
        char32_t cp;
        std::size_t length;
        // The result can be ignored because length is set even on failure; a malformed byte counts
        // as one character. "北京" is six bytes and counts as 2.
        DecodeAt(text, pos, cp, length);
        pos += length;
    }
    return count;
}

std::string GeoAnswerReader::FirstCharacters(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    // Steps over whole characters so that the cut never splits one. A count larger than the text
    // returns all of it.
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) {
        char32_t cp;
        std::size_t length;
        DecodeAt(text, pos, cp, length);
        pos += length;
    }
    return std::string(text.substr(0, pos));
}

// ---- pieces -------------------------------------------------------------------------------------------

std::optional<std::string> GeoAnswerReader::ExtractJSONValue(std::string_view json, std::string_view key) {
    // The patterns never match a text that is not valid UTF-8; read such an answer as a decoder would.
    std::string repaired;
    if (!IsValidUtf8(json)) {
        repaired = ToValidUtf8(json);
        // The view now points into repaired, which is why that string is declared outside the
        // block and lives to the end of the function.
        json = repaired;
    }
    const KeyPatterns& patterns = PatternsFor(key);
    if (auto m = patterns.quoted.Match(json))
        return m->Group(1).text;
    // Reached for bare values and for empty strings. For "city":"" the quoted pattern fails, this
    // one captures the two quotes, and stripping them gives an empty value. The caller thus sees a
    // key that is present but empty, and not a missing one.
    if (auto m = patterns.bare.Match(json)) {
        std::string value = Trim(m->Group(1).text);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}

bool GeoAnswerReader::ContainsChinese(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp;
        std::size_t length;
        if (DecodeAt(text, pos, cp, length) && IsChinese(cp))
            return true;
        pos += length;
    }
    return false;
}

std::string GeoAnswerReader::TranslateCityToChinese(std::string_view city) {
    // The exact pass goes first, then one that ignores case, so "beijing" still gives 北京. An
    // unlisted name is returned as it came.
    for (const auto& [latin, chinese] : Translations)
        if (latin == city)
            return std::string(chinese);
    for (const auto& [latin, chinese] : Translations)
        if (EqualsIgnoringCase(latin, city))
            return std::string(chinese);
    return std::string(city);
}

std::string GeoAnswerReader::NormalizeCityName(std::string_view name,
                                               const std::vector<CityMapping>& mappings) {
    if (name.empty())
        return std::string(name);
    // Trimmed before the ending is tested, because a trailing space would hide it.
    std::string city = Trim(name);

    static constexpr std::array<std::string_view, 5> Endings{"市", "县", "区", "自治州", "特别行政区"};
    for (auto ending : Endings) {
        if (city.ends_with(ending)) {
            city.erase(city.size() - ending.size());
            break;
        }
    }

    // Runs after the ending is cut, so "北京市" is looked up as "北京" and mapping entries need that
    // short form to match. The first mapping that fits wins, and its normalizedName is returned as
    // written.
    for (const auto& mapping : mappings) {
        if (mapping.originalName == city || mapping.normalizedName == city ||
            std::find(mapping.aliases.begin(), mapping.aliases.end(), city) != mapping.aliases.end())
            return mapping.normalizedName;
    }
    // Only an unmapped name loses its inner white space: "New York" becomes "NewYork".
    return RemoveWhiteSpace(city);
}

bool GeoAnswerReader::IsCityInBlockList(std::string_view cityName,
                                        const std::vector<std::string>& blockedCities,
                                        const std::vector<CityMapping>& mappings) {
    if (cityName.empty())
        return false;
    // Only the asked name is normalised; list entries are compared as written. A listed "北京市"
    // still catches "北京" through the containment test below.
    const std::string city = NormalizeCityName(cityName, mappings);
    if (std::find(blockedCities.begin(), blockedCities.end(), city) != blockedCities.end())
        return true;
    for (const auto& blocked : blockedCities) {
        if (blocked.empty())
            continue;
        // A name can be empty after normalising, for example when it was only "市". Without the
        // guard, each entry would count as containing it.
        if ((!city.empty() && city.find(blocked) != std::string::npos) ||
            (!city.empty() && blocked.find(city) != std::string::npos))
            return true;
    }
    return false;
}

// ---- one answer ---------------------------------------------------------------------------------------

bool GeoAnswerReader::ValidateAPIDetail(APIDetail& detail, const std::vector<CityMapping>& mappings) {
    // Each failure sets both error and isValid. Success returns true without touching either, so
    // they keep what the caller put there.
    if (detail.city.empty()) {
        detail.error = "城市信息为空";
        detail.isValid = false;
        return false;
    }
    // Writes the normalised name back, and the tests below judge that form: "京市" becomes "京" and
    // fails on length.
    detail.city = NormalizeCityName(detail.city, mappings);

    // Limits are in characters, inclusive at 2 and 20. A byte count would let a single Chinese
    // character, three bytes long, pass the lower limit.
    const std::size_t length = CharacterCount(detail.city);
    if (length < 2 || length > 20) {
        detail.error = "城市名长度异常: " + detail.city;
        detail.isValid = false;
        return false;
    }

    // Allows letters and digits of any script, white space, hyphen and middle dot. U+FFFD is none
    // of these, so a city name that had to be repaired is rejected here.
    static const engine::Regex CityCharacters(R"re(^[\p{L}\p{N}\s\-·]+$)re");
    if (!CityCharacters.IsMatch(detail.city)) {
        detail.error = "城市名包含无效字符: " + detail.city;
        detail.isValid = false;
        return false;
    }
    return true;
}

bool GeoAnswerReader::ReadAnswer(std::string_view rule, std::string_view body, APIDetail& detail,
                                 const std::vector<CityMapping>& mappings) {
    std::string repaired;
    if (!IsValidUtf8(body)) {
        repaired = ToValidUtf8(body);
        body = repaired;
    }

    const auto found =
        std::find_if(Rules.begin(), Rules.end(), [&](const Rule& r) { return r.name == rule; });
    // An unknown rule name is not an error: common keys are tried in order, and the confidence of
    // 0.6 is below the table's lowest, 0.7. No translation takes place on this path.
    if (found == Rules.end()) {
        detail.city = FirstValue(body, {"city", "City", "cityName"});
        detail.province = FirstValue(body, {"region", "province", "state"});
        detail.country = FirstValue(body, {"country", "country_name", "countryName"});
        detail.ip = FirstValue(body, {"ip", "query", "ipAddress"});
        detail.confidence = 0.6f;
        return ValidateAPIDetail(detail, mappings);
    }

    // This answer reports failure inside its body, so the status is checked before any field is
    // read. On failure the detail receives only the error text.
    if (found->name == "IP_API") {
        auto status = ExtractJSONValue(body, "status");
        if (!status || *status != "success") {
            auto message = ExtractJSONValue(body, "message");
            detail.error = message ? *message : "API返回失败状态";
            return false;
        }
    }
    detail.city = Value(body, found->city);
    detail.province = Value(body, found->province);
    detail.country = Value(body, found->country);
    detail.ip = Value(body, found->ip);
    detail.confidence = found->confidence;
    // Must precede validation: "Xi'an" would be refused for its apostrophe, while its translation
    // 西安 passes with two characters.
    if (found->translate && !ContainsChinese(detail.city))
        detail.city = TranslateCityToChinese(detail.city);
    return ValidateAPIDetail(detail, mappings);
}

bool GeoAnswerReader::EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // Sizes are compared first because std::equal is given no end for b and would otherwise read
    // past it. The cast keeps bytes of 0x80 and above in the range tolower accepts.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace location::precise
