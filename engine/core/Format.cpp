/*
 * Turns values into text and fills numbered placeholders. FormatList scans the pattern once,
 * copies plain text and hands each placeholder's style to the matching argument's Render, which
 * picks a layout by the style's first letter and otherwise falls back to plain text. Inserted text
 * is not scanned again, so braces inside an argument stay as they are.
 */
#include "engine/core/Format.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

namespace engine {

std::string ToText(double value) {
    // Handled apart because fmt would write "nan" and "inf".
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    return fmt::format("{}", value);
}

std::string ToText(float value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    return fmt::format("{}", value);
}

namespace {

// Walks the integer part from the right and adds a comma after each three digits that have more to
// their left: "-1234567.89" becomes "-1,234,567.89". The sign is set aside first, or "-123" would
// come out as "-,123".
std::string GroupThousands(const std::string& digits) {
    // digits: optional '-', integer part, optional fraction.
    std::size_t start = digits.empty() || digits[0] != '-' ? 0 : 1;
    std::size_t dot = digits.find('.');
    std::size_t intEnd = dot == std::string::npos ? digits.size() : dot;
    std::string out = digits.substr(0, start);
    std::string intPart = digits.substr(start, intEnd - start);
    int count = 0;
    std::string grouped;
    for (auto it = intPart.rbegin(); it != intPart.rend(); ++it) {
        if (count && count % 3 == 0)
            grouped.insert(grouped.begin(), ',');
        grouped.insert(grouped.begin(), *it);
        ++count;
    }
    return out + grouped + digits.substr(intEnd);
}

std::string Fixed(double v, int decimals) {
    std::string s = fmt::format("{:.{}f}", v, decimals);
    // "-0.00" prints as "0.00", as a reader expects.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);
    return s;
}

} // namespace

std::string FormatArg::Render(std::string_view style) const {
    char kind = style.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(style[0])));
    // -1 means no precision was given: "F" then uses two decimals, while "F0" uses none.
    int precision = -1;
    if (style.size() > 1)
        precision = std::atoi(std::string(style.substr(1)).c_str());

    if (auto* b = std::get_if<bool>(&_value))
        return BoolText(*b);
    if (auto* s = std::get_if<std::string>(&_value))
        return *s;

    bool isInt = std::holds_alternative<std::int64_t>(_value);
    double number = 0;
    if (auto* i = std::get_if<std::int64_t>(&_value))
        number = static_cast<double>(*i);
    else if (auto* f = std::get_if<float>(&_value))
        number = *f;
    else if (auto* d = std::get_if<double>(&_value))
        number = *d;

    switch (kind) {
    case 'F':
        return Fixed(number, precision < 0 ? 2 : precision);
    case 'N':
        return GroupThousands(Fixed(number, precision < 0 ? 2 : precision));
    case 'P':
        // 0.256 with "P0" becomes 25.6 and prints as "26%".
        return Fixed(number * 100.0, precision < 0 ? 2 : precision) + "%";
    case 'D':
        // Padding counts the digits without the sign, so -7 with "D3" gives "-007". A float or
        // double leaves the switch and prints as plain text.
        if (isInt) {
            auto v = std::get<std::int64_t>(_value);
            std::string digits = std::to_string(v < 0 ? -v : v);
            while (precision > 0 && static_cast<int>(digits.size()) < precision)
                digits.insert(digits.begin(), '0');
            return (v < 0 ? "-" : "") + digits;
        }
        break;
    default:
        break;
    }
    // Read from the variant and not from number, as a double cannot hold every integer beyond
    // 2^53.
    if (isInt)
        return std::to_string(std::get<std::int64_t>(_value));
    // Printed as a float, 0.1f gives "0.1"; widened to double it would give "0.10000000149011612".
    if (auto* f = std::get_if<float>(&_value))
        return ToText(*f);
    return ToText(number);
}

std::string FormatList(std::string_view pattern, const std::vector<FormatArg>& args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        // Tested before placeholders, so "{{0}}" comes out as "{0}".
        if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
            out += '}';
            ++i;
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        std::size_t close = pattern.find('}', i);
        // An unclosed brace ends the scan, and the rest is copied as written.
        if (close == std::string_view::npos) {
            out.append(pattern.substr(i));
            break;
        }
        std::string_view inner = pattern.substr(i + 1, close - i - 1);
        std::string_view indexText = inner.substr(0, inner.find(':'));
        std::string_view style = inner.find(':') == std::string_view::npos
                                     ? std::string_view{}
                                     : inner.substr(inner.find(':') + 1);
        // strtoul alone would accept "+1" or a leading space and read other text as 0, so only
        // bare digits count as an index.
        bool digits =
            !indexText.empty() && indexText.find_first_not_of("0123456789") == std::string_view::npos;
        std::size_t index = digits ? std::strtoul(std::string(indexText).c_str(), nullptr, 10) : 0;
        if (!digits || index >= args.size()) {
            out.append(pattern.substr(i, close - i + 1));
        } else {
            out += args[index].Render(style);
        }
        // Lands on the closing brace; the loop's ++i then steps past it.
        i = close;
    }
    return out;
}

} // namespace engine
