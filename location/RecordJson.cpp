/*
 * Copies single members of a parsed JSON object into C++ variables, with one overload for each
 * supported type. Every overload looks its key up through Find and tests the value's kind before
 * assigning, so get() is not asked for a kind the value lacks. A refused value is not reported, so
 * the caller must put the default into `out` beforehand.
 */
#include "location/RecordJson.h"

#include <cstdint>
#include <limits>

namespace location {

const nlohmann::json* RecordJson::Reader::Find(const char* key) const {
    if (!_j.is_object())
        return nullptr;
    auto it = _j.find(key);
    return it == _j.end() ? nullptr : &*it;
}

void RecordJson::Reader::operator()(const char* key, std::string& out) const {
    if (const nlohmann::json* value = Find(key); value && value->is_string())
        out = value->get<std::string>();
}

void RecordJson::Reader::operator()(const char* key, bool& out) const {
    if (const nlohmann::json* value = Find(key); value && value->is_boolean())
        out = value->get<bool>();
}

void RecordJson::Reader::operator()(const char* key, float& out) const {
    const nlohmann::json* value = Find(key);
    if (!value || !value->is_number())
        return;
    const double v = value->get<double>();
    // NaN fails both comparisons, so it is refused too; 1e39 exceeds the float limit of about
    // 3.4e38.
    if (v >= -std::numeric_limits<float>::max() && v <= std::numeric_limits<float>::max())
        out = static_cast<float>(v);
}

void RecordJson::Reader::operator()(const char* key, int& out) const {
    const nlohmann::json* value = Find(key);
    if (!value)
        return;
    // Integers only, and only those an int can hold: 2.5 or 1e300 is not a count. Unsigned first, as
    // the integer test takes them too and 2^64 - 1 read as a signed value would come back as -1.
    if (value->is_number_unsigned()) {
        const auto v = value->get<unsigned long long>();
        if (v <= static_cast<unsigned long long>(INT32_MAX))
            out = static_cast<int>(v);
    } else if (value->is_number_integer()) {
        // Parsed negative numbers such as -5 arrive here, since the parser stores non-negative
        // ones as unsigned.
        const auto v = value->get<long long>();
        if (v >= INT32_MIN && v <= INT32_MAX)
            out = static_cast<int>(v);
    }
}

void RecordJson::Reader::operator()(const char* key, std::vector<std::string>& out) const {
    const nlohmann::json* value = Find(key);
    if (!value || !value->is_array())
        return;
    // Cleared only once the value is known to be an array; an empty array therefore empties the
    // list.
    out.clear();
    for (const auto& item : *value)
        if (item.is_string())
            out.push_back(item.get<std::string>());
}

} // namespace location
