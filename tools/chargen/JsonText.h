// JSON text for the character files: the same data always prints the same bytes.
//
// Keys keep the order they were added in; numbers are rounded to four decimals; an object or array
// that fits in 110 columns stays on one line, a longer one gets one entry a line, indented by two
// spaces a level.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace chargen {

using Json = nlohmann::ordered_json;

// `value` rounded to four decimals, with -0 written as 0.
double Round4(double value);
std::string JsonText(const Json& value);

} // namespace chargen
