/*
 * Converts between clock instants and the texts or tick counts written in local time. Formatting
 * splits an instant into local calendar fields, UTC offset and sub-second ticks, and the writers
 * print or add up those parts. Parsing goes the other way: it reads the fields strictly from left
 * to right, checks their ranges, and turns them into UTC seconds by the offset given or by the
 * device's zone. A tick is 100 ns throughout, so seven fractional digits hold it exactly.
 */
#include "location/TimeText.h"

#include <cstdio>
#include <ctime>

namespace location {

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so a leap day falls at the end of its year; January and
    // February belong to the year before.
    y -= m <= 2;
    // Rounds down for negative years too, which keeps the year within its 400-year era in 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 moves day 0 to 1970-01-01. For that date: y 1969, era 4,
    // yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be in 1..12, because it indexes the table directly.
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

struct LocalClock {
    std::tm tm{};
    long offsetSeconds = 0;    // local minus UTC
    std::int64_t subTicks = 0; // 100 ns units within the second
};

LocalClock Local(WallClock::time_point when) {
    LocalClock parts;
    auto sinceEpoch = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch());
    // Floor, not truncation, keeps the fraction non-negative before 1970: half a second before the
    // epoch becomes second -1 plus 5000000 ticks.
    auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    parts.subTicks = (sinceEpoch - seconds).count() / 100;
    std::time_t t = static_cast<std::time_t>(seconds.count());
    localtime_r(&t, &parts.tm);
    // Seconds east of UTC at this very instant, daylight saving included, so it can differ between
    // two instants in one zone.
    parts.offsetSeconds = parts.tm.tm_gmtoff;
    return parts;
}

// Reads exactly `count` digits at `pos`.
bool Digits(std::string_view text, std::size_t& pos, std::size_t count, int& value) {
    if (pos + count > text.size())
        return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    // The position moves only when all digits were read; on failure the caller's position is
    // unchanged, but `value` may hold a partial number.
    pos += count;
    return true;
}

bool Expect(std::string_view text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

} // namespace

std::string LocalTimestamp(WallClock::time_point when) {
    const LocalClock p = Local(when);
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", p.tm.tm_year + 1900,
                  p.tm.tm_mon + 1, p.tm.tm_mday, p.tm.tm_hour, p.tm.tm_min, p.tm.tm_sec);
    return buffer;
}

std::string RoundTripTimestamp(WallClock::time_point when) {
    const LocalClock p = Local(when);
    // The sign is printed on its own, so the division works on the magnitude: -12600 gives
    // "-03:30".
    const long offset = p.offsetSeconds < 0 ? -p.offsetSeconds : p.offsetSeconds;
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%07lld%c%02ld:%02ld",
                  p.tm.tm_year + 1900, p.tm.tm_mon + 1, p.tm.tm_mday, p.tm.tm_hour, p.tm.tm_min, p.tm.tm_sec,
                  static_cast<long long>(p.subTicks), p.offsetSeconds < 0 ? '-' : '+', offset / 3600,
                  offset % 3600 / 60);
    return buffer;
}

std::optional<WallClock::time_point> ParseTimestamp(std::string_view text) {
    std::size_t pos = 0;
    int year, month, day, hour, minute, second;
    if (!Digits(text, pos, 4, year) || !Expect(text, pos, '-') || !Digits(text, pos, 2, month) ||
        !Expect(text, pos, '-') || !Digits(text, pos, 2, day))
        return std::nullopt;
    if (pos >= text.size() || (text[pos] != 'T' && text[pos] != ' '))
        return std::nullopt;
    ++pos;
    if (!Digits(text, pos, 2, hour) || !Expect(text, pos, ':') || !Digits(text, pos, 2, minute) ||
        !Expect(text, pos, ':') || !Digits(text, pos, 2, second))
        return std::nullopt;
    // The month is checked before DaysInMonth uses it as an index. A leap second (60) is refused.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;

    std::int64_t ticks = 0; // fraction in 100 ns, further digits ignored
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        std::size_t digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            if (digits < 7)
                ticks = ticks * 10 + (text[pos] - '0');
            ++digits, ++pos;
        }
        if (digits == 0)
            return std::nullopt;
        // Scales a short fraction up to ticks: ".5" reads as 5 with one digit, and six more tens
        // make 5000000.
        for (std::size_t d = digits; d < 7; ++d)
            ticks *= 10;
    }

    // The written fields taken as if they were UTC; the branches below correct for the zone.
    const std::int64_t localSeconds =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
        minute * 60 + second;
    std::int64_t utcSeconds;
    if (pos == text.size()) {
        // No offset: local time, as the clock of this device reads it.
        std::tm tm{};
        tm.tm_year = year - 1900, tm.tm_mon = month - 1, tm.tm_mday = day;
        // -1 lets mktime decide whether daylight saving applied on that date.
        tm.tm_hour = hour, tm.tm_min = minute, tm.tm_sec = second, tm.tm_isdst = -1;
        std::time_t t = std::mktime(&tm);
        if (t == static_cast<std::time_t>(-1))
            return std::nullopt;
        utcSeconds = static_cast<std::int64_t>(t);
    } else if (text[pos] == 'Z' && pos + 1 == text.size()) {
        utcSeconds = localSeconds;
    } else if (text[pos] == '+' || text[pos] == '-') {
        const int sign = text[pos] == '-' ? -1 : 1;
        ++pos;
        int offH, offM;
        if (!Digits(text, pos, 2, offH))
            return std::nullopt;
        if (pos < text.size() && text[pos] == ':')
            ++pos;
        if (!Digits(text, pos, 2, offM) || pos != text.size() || offH > 14 || offM > 59)
            return std::nullopt;
        // Local time is UTC plus the offset, so the offset is taken off: 12:00+08:00 is 04:00 UTC.
        utcSeconds = localSeconds - sign * (offH * 3600 + offM * 60);
    } else {
        return std::nullopt;
    }
    // The clock counts nanoseconds in 64 bits: about 292 years either side of 1970. A date beyond that
    // (a corrupt or hostile stored stamp) is no date at all rather than an overflow.
    constexpr std::int64_t ClockLimitSeconds = 9'000'000'000;
    // A signed 64-bit nanosecond count ends near 9223372036 seconds; the lower limit leaves room
    // for the fraction added next.
    if (utcSeconds <= -ClockLimitSeconds || utcSeconds >= ClockLimitSeconds)
        return std::nullopt;
    return WallClock::time_point(std::chrono::duration_cast<WallClock::duration>(
        std::chrono::seconds(utcSeconds) + std::chrono::nanoseconds(ticks * 100)));
}

std::int64_t LocalTicks(WallClock::time_point when) {
    // 0001-01-01 to 1970-01-01 in ticks.
    constexpr std::int64_t EpochTicks = 621355968000000000;
    const LocalClock p = Local(when);
    auto sinceEpoch = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch());
    auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch).count();
    // The offset is added, so the count reads as local time: at +08:00 it is 288000000000 ticks
    // ahead of UTC. When clocks go back, two instants an hour apart give the same value.
    return EpochTicks + (seconds + p.offsetSeconds) * 10000000 + p.subTicks;
}

} // namespace location
