/*
 * Implements the time helpers, the authored field tables and the JSON forms of the validator's
 * records. For JSON, one generic lambda per record lists its stored fields, and that same list
 * drives both directions: Write runs it with a StoredWriter, Read with a StoredReader. The two
 * visitors add nested results and answer lists to the plain fields, so storing a cache entry
 * descends through its result into the answers. The authored tables are separate lists, so a new
 * field that is both authored and stored has to be entered in each.
 */
#include "location/GeoValidationRecords.h"

#include "location/RecordJson.h"

#include <ctime>
#include <fmt/format.h>

namespace location::precise {

using nlohmann::json;

// ---- date-time ----------------------------------------------------------------------------------------

namespace {

// 100 ns units between 0001-01-01 and 1970-01-01.
constexpr std::int64_t TicksAtUnixEpoch = 621'355'968'000'000'000;

// localtime_r fills the caller's own struct, unlike localtime with its shared buffer, so
// concurrent calls don't overwrite each other's parts.
std::tm LocalParts(DateTime time) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return parts;
}

} // namespace

DateTime Now() {
    return std::chrono::system_clock::now();
}

// The clock's epoch itself counts as unset, so a real time of exactly that instant can't be told
// from a missing one.
bool IsSet(DateTime time) {
    return time != DateTime{};
}

std::int64_t LocalTicks(DateTime time) {
    using namespace std::chrono;
    const auto unixTicks =
        duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(time.time_since_epoch()).count();
    // tm_gmtoff is the offset east of UTC in seconds, with daylight saving included for that
    // moment. At UTC+8 it is 28800, which adds 288'000'000'000 ticks.
    const std::int64_t offsetSeconds = LocalParts(time).tm_gmtoff;
    return TicksAtUnixEpoch + unixTicks + offsetSeconds * 10'000'000;
}

std::string FormatLocalTime(DateTime time) {
    using namespace std::chrono;
    const std::tm parts = LocalParts(time);
    // The milliseconds come from the UTC count, which works because the zone offset is in whole
    // seconds. Times before the epoch can give a negative remainder, printed as 000.
    const auto millis = duration_cast<milliseconds>(time.time_since_epoch()).count() % 1000;
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", parts.tm_year + 1900, parts.tm_mon + 1,
                       parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, millis < 0 ? 0 : millis);
}

// Fractions are kept, so 90 minutes give 1.5, and the value is negative when `to` lies before
// `from`. An unset `from` counts from the clock's epoch and gives a very large age.
double HoursBetween(DateTime from, DateTime to) {
    return std::chrono::duration<double, std::ratio<3600>>(to - from).count();
}

// ---- authored fields ----------------------------------------------------------------------------------

void RequestHeader::Fields(engine::FieldTable& t) {
    t.Add("key", key);
    t.Add("value", value);
}

// `apiKey` is deliberately not an authored field: a key written into scene data would ship inside the
// app and show up in every field dump. It comes from the settings (service H) or from code.
void APIProvider::Fields(engine::FieldTable& t) {
    // `lastUsed` is left out as well, while the running counters and the mean response time are
    // included.
    t.Add("name", name);
    t.Add("urlTemplate", urlTemplate);
    t.Add("requestMethod", requestMethod);
    t.Add("requiresAPIKey", requiresAPIKey);
    t.Add("apiKeyPlaceholder", apiKeyPlaceholder);
    t.Add("isActive", isActive);
    t.Add("priority", priority);
    t.Add("weight", weight);
    t.Add("timeoutSeconds", timeoutSeconds);
    t.Add("maxRetries", maxRetries);
    t.Add("retryDelay", retryDelay);
    t.Add("responseParser", responseParser);
    t.Add("customHeaders", customHeaders);
    t.Add("useProxy", useProxy);
    t.Add("proxyURL", proxyURL);
    t.Add("successCount", successCount);
    t.Add("failureCount", failureCount);
    t.Add("averageResponseTime", averageResponseTime);
}

void CityMapping::Fields(engine::FieldTable& t) {
    t.Add("originalName", originalName);
    t.Add("normalizedName", normalizedName);
    t.Add("pinyin", pinyin);
    t.Add("aliases", aliases);
    t.Add("isMajorCity", isMajorCity);
}

// The entries are filled by position, so reordering the members of CityMapping would put names in
// the wrong fields or fail to compile.
std::vector<CityMapping> DefaultCityMappings() {
    return {
        {"北京市", "北京", "Beijing", {"Beijing", "Peking"}, true},
        {"上海市", "上海", "Shanghai", {"Shanghai"}, true},
        {"广州市", "广州", "Guangzhou", {"Guangzhou", "Canton"}, true},
        {"深圳市", "深圳", "Shenzhen", {"Shenzhen"}, true},
    };
}

const char* LogTypeName(LogType type) {
    switch (type) {
    case LogType::Info:
        return "Info";
    case LogType::Warning:
        return "Warning";
    case LogType::Error:
        return "Error";
    case LogType::Success:
        return "Success";
    }
    // Reached for a value outside the enumerators, such as one cast from an integer; it is then
    // named like Info.
    return "Info";
}

// ---- stored forms -------------------------------------------------------------------------------------

namespace {

// The record fields and lists of records, on top of the plain fields every writer and reader takes.
using PlainWriter = RecordJson::Writer<json>;

// Adds the two record-valued overloads. Declaring operator() here hides the inherited ones, so the
// using line is needed to keep plain fields writable through the same visitor.
class StoredWriter : public PlainWriter {
public:
    using PlainWriter::PlainWriter;
    using PlainWriter::operator();
    void operator()(const char* key, const GeoLocationResult& result) const {
        PlainWriter::operator()(key, ToJson(result));
    }
    // An empty list is stored as an empty array rather than left out.
    void operator()(const char* key, const std::vector<APIDetail>& details) const {
        json list = json::array();
        for (const auto& d : details)
            list.push_back(ToJson(d));
        PlainWriter::operator()(key, list);
    }
};

// Mirrors StoredWriter for reading; a key that Find doesn't return leaves the target untouched.
class StoredReader : public RecordJson::Reader {
public:
    using RecordJson::Reader::Reader;
    using RecordJson::Reader::operator();
    void operator()(const char* key, GeoLocationResult& out) const {
        // A value that is present but not an object still replaces `out`, with a default result,
        // because Read skips the fields of a non-object.
        if (const json* value = Find(key))
            out = GeoLocationResultFromJson(*value);
    }
    void operator()(const char* key, std::vector<APIDetail>& out) const {
        const json* value = Find(key);
        if (!value || !value->is_array())
            return;
        // Cleared after the type check, so a value of the wrong type keeps the old list. Items are
        // not filtered: a non-object item becomes a default APIDetail, and the length matches the
        // stored array.
        out.clear();
        for (const auto& item : *value)
            out.push_back(APIDetailFromJson(item));
    }
};

// `fields` receives a const record here and a mutable one in Read; the lambdas take it as `auto&`,
// so one list fits both.
template <class Record, class Fields> json Write(const Record& record, Fields fields) {
    json j = json::object();
    fields(record, StoredWriter(j));
    return j;
}

// Anything but an object, null included, yields the record with its member defaults. Record must
// therefore be default-constructible.
template <class Record, class Fields> Record Read(const json& j, Fields fields) {
    Record record;
    if (j.is_object())
        fields(record, StoredReader(j));
    return record;
}

// The stored fields of each record; the fields left out are date-times and maps.

constexpr auto DetailFields = [](auto& d, auto&& field) {
    field("apiName", d.apiName);
    field("city", d.city);
    field("province", d.province);
    field("country", d.country);
    field("ip", d.ip);
    field("confidence", d.confidence);
    field("isValid", d.isValid);
    field("status", d.status);
    field("rawData", d.rawData);
    field("responseTime", d.responseTime);
    field("error", d.error);
};

// The strings are the storage keys: renaming one makes values stored under the old key read back
// as defaults. `rawDataHash` is stored but the answers' timestamps that went into it are not, so
// it can't be recomputed from a restored result.
constexpr auto ResultFields = [](auto& r, auto&& field) {
    field("success", r.success);
    field("ip", r.ip);
    field("originalCity", r.originalCity);
    field("normalizedCity", r.normalizedCity);
    field("province", r.province);
    field("country", r.country);
    field("countryCode", r.countryCode);
    field("timezone", r.timezone);
    field("isp", r.isp);
    field("latitude", r.latitude);
    field("longitude", r.longitude);
    field("confidence", r.confidence);
    field("dataSource", r.dataSource);
    field("isConsensusReached", r.isConsensusReached);
    field("consensusCount", r.consensusCount);
    field("isBlocked", r.isBlocked);
    field("accessAllowed", r.accessAllowed);
    field("blockedReason", r.blockedReason);
    field("alternativeCity", r.alternativeCity);
    field("apiDetails", r.apiDetails);
    field("errorMessage", r.errorMessage);
    field("rawDataHash", r.rawDataHash);
};

// `result` goes through the nested-record overloads, which brings in all of ResultFields and,
// through `apiDetails`, DetailFields.
constexpr auto CacheFields = [](auto& e, auto&& field) {
    field("ip", e.ip);
    field("result", e.result);
    field("cacheDurationHours", e.cacheDurationHours);
    field("hitCount", e.hitCount);
};

// The per-provider `apiStats` and both verification times are not listed, so after a reload the
// totals continue while those start empty.
constexpr auto StatisticsFields = [](auto& s, auto&& field) {
    field("totalVerifications", s.totalVerifications);
    field("successfulVerifications", s.successfulVerifications);
    field("blockedVerifications", s.blockedVerifications);
    field("consensusReached", s.consensusReached);
    field("averageConfidence", s.averageConfidence);
    field("averageResponseTime", s.averageResponseTime);
};

// Covers all members of CityMapping, so a mapping survives storing and reading unchanged.
constexpr auto MappingFields = [](auto& m, auto&& field) {
    field("originalName", m.originalName);
    field("normalizedName", m.normalizedName);
    field("pinyin", m.pinyin);
    field("aliases", m.aliases);
    field("isMajorCity", m.isMajorCity);
};

} // namespace

// The overloads from here on pair each record type with its field list; the visitors above call
// them for nested records, so a change to a list also changes the records that contain it.
json ToJson(const APIDetail& detail) {
    return Write(detail, DetailFields);
}
json ToJson(const GeoLocationResult& result) {
    return Write(result, ResultFields);
}
json ToJson(const ValidationCache& entry) {
    return Write(entry, CacheFields);
}
json ToJson(const VerificationStatistics& statistics) {
    return Write(statistics, StatisticsFields);
}
json ToJson(const CityMapping& mapping) {
    return Write(mapping, MappingFields);
}

APIDetail APIDetailFromJson(const json& j) {
    return Read<APIDetail>(j, DetailFields);
}
GeoLocationResult GeoLocationResultFromJson(const json& j) {
    return Read<GeoLocationResult>(j, ResultFields);
}
// An entry stored without a `result` still loads, with a default result whose `success` is false.
ValidationCache ValidationCacheFromJson(const json& j) {
    return Read<ValidationCache>(j, CacheFields);
}
VerificationStatistics VerificationStatisticsFromJson(const json& j) {
    return Read<VerificationStatistics>(j, StatisticsFields);
}
CityMapping CityMappingFromJson(const json& j) {
    return Read<CityMapping>(j, MappingFields);
}

} // namespace location::precise
