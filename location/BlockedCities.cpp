/*
 * Holds a fixed list of city names and the text helpers for cleaning up names and other UTF-8
 * input. IsBlockedCityName compares bytes exactly, so a decorated name has to go through
 * CleanCityName first. The helpers work on bytes but respect character boundaries: trimming
 * decodes whole characters, and ToValidUtf8 replaces whatever is not well-formed.
 */
#include "location/BlockedCities.h"

#include <algorithm>
#include <cstdint>

namespace location {

const std::array<std::string_view, BlockedCityCount>& BlockedCityNames() {
    // BlockedCityCount has to match this list: extra names do not compile, and missing ones leave
    // empty entries.
    static constexpr std::array<std::string_view, BlockedCityCount> names = {
        "广州", "厦门", "北京", "西安", "深圳", "苏州", "长沙", "南京",
        "东莞", "杭州", "重庆", "成都", "武汉", "福州", "上海"};
    return names;
}

std::vector<std::string> BlockedCityList() {
    const auto& names = BlockedCityNames();
    return {names.begin(), names.end()};
}

bool IsBlockedCityName(std::string_view city) {
    const auto& names = BlockedCityNames();
    // "北京" matches, "北京市" does not.
    return std::find(names.begin(), names.end(), city) != names.end();
}

std::string CleanCityName(std::string_view city) {
    std::string cleaned(TrimWhiteSpace(city));
    // The words are removed wherever they occur, not just at the end: "广东省广州市" becomes "广东广州".
    for (std::string_view word : {"市", "省", "自治区", "直辖市", "特别行政区"}) {
        cleaned = RemoveAll(cleaned, word);
    }
    return cleaned;
}

namespace {

// Decodes the code point at `pos` when it is well-formed UTF-8 of at most three bytes (every Unicode
// space lives in the BMP); `length` 0 means "not a character we trim".
char32_t DecodeBmp(std::string_view text, std::size_t pos, std::size_t& length) {
    length = 0;
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    // `pos` must lie inside the text; only the bytes after it are checked against the end.
    const std::uint8_t lead = byte(pos);
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0 && pos + 1 < text.size() && (byte(pos + 1) & 0xC0) == 0x80) {
        length = 2;
        return (char32_t(lead & 0x1F) << 6) | (byte(pos + 1) & 0x3F);
    }
    if ((lead & 0xF0) == 0xE0 && pos + 2 < text.size() && (byte(pos + 1) & 0xC0) == 0x80 &&
        (byte(pos + 2) & 0xC0) == 0x80) {
        length = 3;
        return (char32_t(lead & 0x0F) << 12) | (char32_t(byte(pos + 1) & 0x3F) << 6) | (byte(pos + 2) & 0x3F);
    }
    // Callers must test `length`, not the result, because a NUL character also decodes to 0 but
    // with length 1.
    return 0;
}

bool IsWhiteSpace(char32_t c) {
    // Zero-width characters such as U+200B are not in the set, so trimming stops at them.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Length in bytes of the white-space character that ends at `end` (exclusive), or 0.
std::size_t WhiteSpaceBefore(std::string_view text, std::size_t end) {
    // Tries starts one to three bytes back and accepts the one whose character ends exactly at
    // `end`. For U+3000 (E3 80 80) the first two tries land on continuation bytes and give length
    // 0; the third decodes all three bytes.
    for (std::size_t back = 1; back <= 3 && back <= end; ++back) {
        std::size_t length = 0;
        const char32_t c = DecodeBmp(text, end - back, length);
        if (length == back) {
            return IsWhiteSpace(c) ? back : 0;
        }
    }
    return 0;
}

} // namespace

std::string_view TrimWhiteSpace(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t length = 0;
        const char32_t c = DecodeBmp(text, begin, length);
        if (length == 0 || !IsWhiteSpace(c)) {
            break;
        }
        begin += length;
    }
    std::size_t end = text.size();
    // Text made up of white space has begin at its end already, so this loop does not run and the
    // result is empty. The returned view points into the caller's text.
    while (end > begin) {
        const std::size_t length = WhiteSpaceBefore(text, end);
        if (length == 0 || end - length < begin) {
            break;
        }
        end -= length;
    }
    return text.substr(begin, end - begin);
}

std::string RemoveAll(std::string_view text, std::string_view what) {
    // An empty `what` would be found at every position without moving forward, and the loop below
    // would not end.
    if (what.empty()) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    // A single pass over the input: text joined by a removal is not searched again, so removing
    // "ab" from "aabb" leaves "ab".
    while (true) {
        const std::size_t hit = text.find(what, pos);
        if (hit == std::string_view::npos) {
            out.append(text.substr(pos));
            return out;
        }
        out.append(text.substr(pos, hit - pos));
        pos = hit + what.size();
    }
}

namespace {

// Length of the well-formed UTF-8 sequence at `pos`, or 0.
std::size_t ValidSequenceLength(std::string_view text, std::size_t pos) {
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(pos);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF; // the allowed range of the second byte
    // C0 and C1 could only begin overlong forms and are left out. The second byte carries the
    // remaining limits: ED A0 80 would be the surrogate U+D800, so after ED it may not exceed 9F.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing past U+10FFFF
    } else {
        return 0;
    }
    // The length is tested first, so a sequence cut off by the end of the text is rejected before
    // its missing bytes are read.
    if (pos + length > text.size() || byte(pos + 1) < low || byte(pos + 1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

} // namespace

std::string ToValidUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t length = ValidSequenceLength(bytes, pos);
        if (length == 0) {
            // One U+FFFD per bad byte, after which checking resumes at the next byte; a lone E4 B8
            // gives two. The output can therefore be longer than the input.
            out.append("\xEF\xBF\xBD");
            ++pos;
            continue;
        }
        out.append(bytes.substr(pos, length));
        pos += length;
    }
    return out;
}

// Lowers ASCII and the Latin-1 capitals in place, so the byte length does not change; other
// letters are left as they are.
std::string ToLowerText(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c + 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            // U+00C0..U+00DE (not U+00D7, the multiplication sign) are the second bytes 0x80..0x9E.
            const auto next = static_cast<std::uint8_t>(out[i + 1]);
            if (next >= 0x80 && next <= 0x9E && next != 0x97) {
                // É is C3 89 and becomes C3 A9, which is é.
                out[i + 1] = static_cast<char>(next + 32);
            }
            // Steps over the second byte, which has been dealt with.
            ++i;
        }
    }
    return out;
}

} // namespace location
