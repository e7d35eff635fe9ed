// The precise geo validator's records: providers, per-provider answers, results, cache entries,
// statistics and city mappings, with the JSON forms kept in the key-value store.
//
// They live in `location::precise` because the other location components define records of the same
// names (an `APIProvider` of their own, for one).
//
// Stored forms follow one rule: plain fields by name, lists as arrays; date-time fields and maps are
// left out, so they come back empty (a restored cache entry has no cache time and reads as stale).
// Reading is forgiving: a missing field or one of the wrong type keeps its default.
#pragma once

#include "engine/data/FieldTable.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace location::precise {

// ---- date-time ----------------------------------------------------------------------------------------
using DateTime = std::chrono::system_clock::time_point; // DateTime{} means "never set"

DateTime Now();
bool IsSet(DateTime time);
std::int64_t LocalTicks(DateTime time);     // local time in 100 ns units since 0001-01-01
std::string FormatLocalTime(DateTime time); // "yyyy-MM-dd HH:mm:ss.fff", local time
double HoursBetween(DateTime from, DateTime to);

// ---- provider -----------------------------------------------------------------------------------------
struct RequestHeader {
    std::string key;
    std::string value;

    void Fields(engine::FieldTable& t);
};

struct APIProvider {
    std::string name;        // label; key of statistics and weights
    std::string urlTemplate; // may hold "{IP}" and the key placeholder
    std::string requestMethod = "GET";
    bool requiresAPIKey = false;
    std::string apiKey; // not authored (settings or code only); empty: skipped when a key is required
    std::string apiKeyPlaceholder = "{API_KEY}";
    bool isActive = true;
    int priority = 1; // request order, smaller first
    float weight = 1; // vote weight in the consensus
    int timeoutSeconds = 10;
    int maxRetries = 3;   // extra attempts after a failed one
    float retryDelay = 1; // seconds; the n-th retry waits retryDelay * 2^(n-1)
    std::string
        responseParser; // "IP_API", "IPAPI_CO", "IPINFO", "FREE_IP_API", "IPGEOLOCATION", else generic
    std::vector<RequestHeader> customHeaders;
    bool useProxy = false; // carried, not read
    std::string proxyURL;  // carried, not read
    DateTime lastUsed{};   // of the last successful answer
    int successCount = 0;
    int failureCount = 0;
    float averageResponseTime = 0; // seconds, running mean over successful answers

    void Fields(engine::FieldTable& t);
};

// ---- answers and results ------------------------------------------------------------------------------
struct APIDetail {
    std::string apiName;
    std::string city;
    std::string province;
    std::string country;
    std::string ip;
    float confidence = 0; // set by the reading rule
    bool isValid = false;
    std::string status; // "Success", "RequestError" or "ParseError"
    std::string rawData;
    float responseTime = 0; // seconds
    DateTime timestamp{};
    std::string error;
};

struct GeoLocationResult {
    bool success = false;
    std::string ip;
    std::string originalCity;
    std::string normalizedCity;
    std::string province;
    std::string country;
    std::string countryCode; // never filled
    std::string timezone;    // never filled
    std::string isp;         // never filled
    float latitude = 0;      // never filled
    float longitude = 0;     // never filled
    float confidence = 0;    // 0..1
    std::string dataSource;  // "MultiAPI" or "IPInference"
    bool isConsensusReached = false;
    int consensusCount = 0;
    bool isBlocked = false;
    bool accessAllowed = false;
    std::string blockedReason;
    std::string alternativeCity;
    DateTime timestamp{};
    std::vector<APIDetail> apiDetails;
    std::string errorMessage;
    std::string rawDataHash;
};

struct CityConsensus {
    std::string city;
    std::vector<APIDetail> apiDetails;
    float totalWeight = 0;
    float totalConfidence = 0;
};

struct CityMapping {
    std::string originalName;
    std::string normalizedName;
    std::string pinyin;
    std::vector<std::string> aliases;
    bool isMajorCity = false;

    void Fields(engine::FieldTable& t);
};

std::vector<CityMapping> DefaultCityMappings(); // 北京, 上海, 广州, 深圳

// ---- cache and statistics -----------------------------------------------------------------------------
struct ValidationCache {
    std::string ip; // the key
    GeoLocationResult result;
    DateTime cachedTime{};
    float cacheDurationHours = 0;
    int hitCount = 0;
};

struct APIStats {
    std::string apiName;
    int totalRequests = 0;
    int successfulRequests = 0;
    int failedRequests = 0;
    float averageResponseTime = 0; // seconds
    DateTime lastSuccessfulRequest{};
    float successRate = 0; // 0..1
};

struct VerificationStatistics {
    int totalVerifications = 0;
    int successfulVerifications = 0;
    int blockedVerifications = 0;
    int consensusReached = 0;
    std::map<std::string, APIStats> apiStats; // by provider name
    DateTime firstVerification{};             // never written
    DateTime lastVerification{};
    float averageConfidence = 0;   // never written
    float averageResponseTime = 0; // never written
};

enum class LogType { Info = 0, Warning = 1, Error = 2, Success = 3 };
const char* LogTypeName(LogType type); // "Info", "Warning", "Error", "Success"

// ---- stored forms -------------------------------------------------------------------------------------
nlohmann::json ToJson(const APIDetail& detail);
nlohmann::json ToJson(const GeoLocationResult& result);
nlohmann::json ToJson(const ValidationCache& entry);
nlohmann::json ToJson(const VerificationStatistics& statistics);
nlohmann::json ToJson(const CityMapping& mapping);

APIDetail APIDetailFromJson(const nlohmann::json& j);
GeoLocationResult GeoLocationResultFromJson(const nlohmann::json& j);
ValidationCache ValidationCacheFromJson(const nlohmann::json& j);
VerificationStatistics VerificationStatisticsFromJson(const nlohmann::json& j);
CityMapping CityMappingFromJson(const nlohmann::json& j);

} // namespace location::precise
