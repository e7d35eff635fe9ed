// location time texts — the local-time stamps the gate writes into its records and stored keys.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace location {

using WallClock = std::chrono::system_clock;

// "yyyy-MM-dd HH:mm:ss" in local time.
std::string LocalTimestamp(WallClock::time_point when = WallClock::now());

// Local time with seven fractional digits and the zone offset: "2024-05-01T12:34:56.1234567+08:00".
std::string RoundTripTimestamp(WallClock::time_point when = WallClock::now());

// Reads "yyyy-MM-dd[T| ]HH:mm:ss[.fraction][Z|±HH:MM|±HHMM]"; without an offset the text is local time.
// Nothing for any other text, for a date that does not exist, or for one the clock cannot hold (before
// about 1685 or after about 2255).
std::optional<WallClock::time_point> ParseTimestamp(std::string_view text);

// Local time in 100-nanosecond ticks since 0001-01-01 00:00:00, the form request stamps are written in.
std::int64_t LocalTicks(WallClock::time_point when = WallClock::now());

} // namespace location
