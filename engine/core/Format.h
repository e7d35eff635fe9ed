// engine::Format — message texts with numbered placeholders, so the system's texts can be pasted as
// they stand: "{0}" (the value's plain text), "{1:F2}" (fixed, two decimals), "{0:P0}" (percentage,
// the value times 100, no decimals, then "%"), "{0:N0}"/"{0:D3}" as well. "{{" and "}}" are braces.
// Booleans print as "True"/"False"; numbers use "." as the decimal point whatever the locale.
// A placeholder with no matching argument is left in the text as written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace engine {

class FormatArg {
public:
    FormatArg(bool v) : _value(v) {}
    FormatArg(const char* v) : _value(std::string(v ? v : "")) {}
    FormatArg(std::string_view v) : _value(std::string(v)) {}
    FormatArg(const std::string& v) : _value(v) {}
    FormatArg(float v) : _value(v) {}
    FormatArg(double v) : _value(v) {}
    template <class T, class = std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>>
    FormatArg(T v) : _value(static_cast<std::int64_t>(v)) {}

    std::string Render(std::string_view style) const;

private:
    std::variant<bool, std::int64_t, float, double, std::string> _value;
};

std::string FormatList(std::string_view pattern, const std::vector<FormatArg>& args);

template <class... Args> std::string Format(std::string_view pattern, Args&&... args) {
    return FormatList(pattern, std::vector<FormatArg>{FormatArg(std::forward<Args>(args))...});
}

// A float or double as plain text, the shortest form that reads back the same ("1.5", "0.1", "3").
std::string ToText(double value);
std::string ToText(float value);
inline const char* BoolText(bool v) {
    return v ? "True" : "False";
}

} // namespace engine
