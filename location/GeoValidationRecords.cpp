#include "location/GeoValidationRecords.h"

#include <ctime>
#include <fmt/format.h>

namespace location::precise {

using nlohmann::json;

// ---- date-time ----------------------------------------------------------------------------------------

namespace {

// 100 ns units between 0001-01-01 and 1970-01-01.
constexpr std::int64_t TicksAtUnixEpoch = 621'355'968'000'000'000;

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

bool IsSet(DateTime time) {
    return time != DateTime{};
}

std::int64_t LocalTicks(DateTime time) {
    using namespace std::chrono;
    const auto unixTicks =
        duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(time.time_since_epoch()).count();
    const std::int64_t offsetSeconds = LocalParts(time).tm_gmtoff;
    return TicksAtUnixEpoch + unixTicks + offsetSeconds * 10'000'000;
}

std::string FormatLocalTime(DateTime time) {
    using namespace std::chrono;
    const std::tm parts = LocalParts(time);
    const auto millis = duration_cast<milliseconds>(time.time_since_epoch()).count() % 1000;
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", parts.tm_year + 1900, parts.tm_mon + 1,
                       parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, millis < 0 ? 0 : millis);
}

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
    return "Info";
}

// ---- stored forms: writing ----------------------------------------------------------------------------

json ToJson(const APIDetail& d) {
    return json{{"apiName", d.apiName},           {"city", d.city},     {"province", d.province},
                {"country", d.country},           {"ip", d.ip},         {"confidence", d.confidence},
                {"isValid", d.isValid},           {"status", d.status}, {"rawData", d.rawData},
                {"responseTime", d.responseTime}, {"error", d.error}};
}

json ToJson(const GeoLocationResult& r) {
    json details = json::array();
    for (const auto& d : r.apiDetails)
        details.push_back(ToJson(d));
    json j = json::object();
    j["success"] = r.success;
    j["ip"] = r.ip;
    j["originalCity"] = r.originalCity;
    j["normalizedCity"] = r.normalizedCity;
    j["province"] = r.province;
    j["country"] = r.country;
    j["countryCode"] = r.countryCode;
    j["timezone"] = r.timezone;
    j["isp"] = r.isp;
    j["latitude"] = r.latitude;
    j["longitude"] = r.longitude;
    j["confidence"] = r.confidence;
    j["dataSource"] = r.dataSource;
    j["isConsensusReached"] = r.isConsensusReached;
    j["consensusCount"] = r.consensusCount;
    j["isBlocked"] = r.isBlocked;
    j["accessAllowed"] = r.accessAllowed;
    j["blockedReason"] = r.blockedReason;
    j["alternativeCity"] = r.alternativeCity;
    j["apiDetails"] = std::move(details);
    j["errorMessage"] = r.errorMessage;
    j["rawDataHash"] = r.rawDataHash;
    return j;
}

json ToJson(const ValidationCache& e) {
    return json{{"ip", e.ip},
                {"result", ToJson(e.result)},
                {"cacheDurationHours", e.cacheDurationHours},
                {"hitCount", e.hitCount}};
}

json ToJson(const VerificationStatistics& s) {
    return json{{"totalVerifications", s.totalVerifications},
                {"successfulVerifications", s.successfulVerifications},
                {"blockedVerifications", s.blockedVerifications},
                {"consensusReached", s.consensusReached},
                {"averageConfidence", s.averageConfidence},
                {"averageResponseTime", s.averageResponseTime}};
}

json ToJson(const CityMapping& m) {
    return json{{"originalName", m.originalName},
                {"normalizedName", m.normalizedName},
                {"pinyin", m.pinyin},
                {"aliases", m.aliases},
                {"isMajorCity", m.isMajorCity}};
}

// ---- stored forms: reading ----------------------------------------------------------------------------

namespace {

// Each reader keeps the default when the field is missing or of another kind, so a hand-edited or
// older stored form loads as far as it goes.
void Read(const json& j, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_string())
        out = it->get<std::string>();
}

void Read(const json& j, const char* key, bool& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_boolean())
        out = it->get<bool>();
}

void Read(const json& j, const char* key, float& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_number())
        out = it->get<float>();
}

void Read(const json& j, const char* key, int& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number())
        return;
    const double value = it->get<double>();
    if (value >= -2147483648.0 && value <= 2147483647.0)
        out = static_cast<int>(value);
}

void Read(const json& j, const char* key, std::vector<std::string>& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array())
        return;
    out.clear();
    for (const auto& item : *it)
        out.push_back(item.is_string() ? item.get<std::string>() : std::string());
}

} // namespace

APIDetail APIDetailFromJson(const json& j) {
    APIDetail d;
    if (!j.is_object())
        return d;
    Read(j, "apiName", d.apiName);
    Read(j, "city", d.city);
    Read(j, "province", d.province);
    Read(j, "country", d.country);
    Read(j, "ip", d.ip);
    Read(j, "confidence", d.confidence);
    Read(j, "isValid", d.isValid);
    Read(j, "status", d.status);
    Read(j, "rawData", d.rawData);
    Read(j, "responseTime", d.responseTime);
    Read(j, "error", d.error);
    return d;
}

GeoLocationResult GeoLocationResultFromJson(const json& j) {
    GeoLocationResult r;
    if (!j.is_object())
        return r;
    Read(j, "success", r.success);
    Read(j, "ip", r.ip);
    Read(j, "originalCity", r.originalCity);
    Read(j, "normalizedCity", r.normalizedCity);
    Read(j, "province", r.province);
    Read(j, "country", r.country);
    Read(j, "countryCode", r.countryCode);
    Read(j, "timezone", r.timezone);
    Read(j, "isp", r.isp);
    Read(j, "latitude", r.latitude);
    Read(j, "longitude", r.longitude);
    Read(j, "confidence", r.confidence);
    Read(j, "dataSource", r.dataSource);
    Read(j, "isConsensusReached", r.isConsensusReached);
    Read(j, "consensusCount", r.consensusCount);
    Read(j, "isBlocked", r.isBlocked);
    Read(j, "accessAllowed", r.accessAllowed);
    Read(j, "blockedReason", r.blockedReason);
    Read(j, "alternativeCity", r.alternativeCity);
    if (auto it = j.find("apiDetails"); it != j.end() && it->is_array())
        for (const auto& item : *it)
            r.apiDetails.push_back(APIDetailFromJson(item));
    Read(j, "errorMessage", r.errorMessage);
    Read(j, "rawDataHash", r.rawDataHash);
    return r;
}

ValidationCache ValidationCacheFromJson(const json& j) {
    ValidationCache e;
    if (!j.is_object())
        return e;
    Read(j, "ip", e.ip);
    if (auto it = j.find("result"); it != j.end())
        e.result = GeoLocationResultFromJson(*it);
    Read(j, "cacheDurationHours", e.cacheDurationHours);
    Read(j, "hitCount", e.hitCount);
    return e;
}

VerificationStatistics VerificationStatisticsFromJson(const json& j) {
    VerificationStatistics s;
    if (!j.is_object())
        return s;
    Read(j, "totalVerifications", s.totalVerifications);
    Read(j, "successfulVerifications", s.successfulVerifications);
    Read(j, "blockedVerifications", s.blockedVerifications);
    Read(j, "consensusReached", s.consensusReached);
    Read(j, "averageConfidence", s.averageConfidence);
    Read(j, "averageResponseTime", s.averageResponseTime);
    return s;
}

CityMapping CityMappingFromJson(const json& j) {
    CityMapping m;
    if (!j.is_object())
        return m;
    Read(j, "originalName", m.originalName);
    Read(j, "normalizedName", m.normalizedName);
    Read(j, "pinyin", m.pinyin);
    Read(j, "aliases", m.aliases);
    Read(j, "isMajorCity", m.isMajorCity);
    return m;
}

} // namespace location::precise
