/*
 * Turns a Json tree into text by recursion. Each value is first laid out as a single line; only
 * when that is too wide are its brackets opened and its entries written one by one, each facing
 * the same choice a level deeper. Floating-point numbers are rounded on the way out, so callers
 * need not do it first.
 */
#include "JsonText.h"

#include <cmath>
#include <cstddef>

namespace chargen {

namespace {

constexpr std::size_t LineWidth = 110;

std::string OneLine(const Json& value) {
    if (!value.is_structured())
        return value.is_number_float() ? Json(Round4(value.get<double>())).dump() : value.dump();
    const bool object = value.is_object();
    std::string out(1, object ? '{' : '[');
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first)
            out += ", ";
        first = false;
        if (object)
            out += Json(it.key()).dump() + ": ";
        out += OneLine(*it);
    }
    out += object ? '}' : ']';
    return out;
}

// `lead`: the characters already on the line before the value (indent and key).
void Write(const Json& value, std::size_t indent, std::size_t lead, std::string& out) {
    std::string line = OneLine(value);
    // The extra 1 leaves room for a following comma: after a lead of 20 the text may take 89
    // columns. Scalars and empty containers have nothing to split, so they stay whole at any
    // width.
    if (!value.is_structured() || value.empty() || lead + line.size() + 1 <= LineWidth) {
        out += line;
        return;
    }
    const bool object = value.is_object();
    const std::string inner(indent + 2, ' ');
    out += object ? '{' : '[';
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first)
            out += ",";
        first = false;
        out += "\n" + inner;
        std::string key = object ? Json(it.key()).dump() + ": " : "";
        out += key;
        Write(*it, indent + 2, inner.size() + key.size(), out);
    }
    out += "\n" + std::string(indent, ' ');
    out += object ? '}' : ']';
}

} // namespace

double Round4(double value) {
    double r = std::round(value * 10000.0) / 10000.0;
    // A tiny negative such as -0.00004 rounds to -0, which compares equal to 0 and leaves here
    // without its sign.
    return r == 0 ? 0.0 : r;
}

std::string JsonText(const Json& value) {
    std::string out;
    Write(value, 0, 0, out);
    out += "\n";
    return out;
}

} // namespace chargen
