// location::PreciseGeoValidator — finds the device's city through several IP-geolocation providers,
// elects it by a weighted, confidence-scored consensus, checks it against the blocked-city list and
// reports through three events. Keeps a result cache per IP address, per-provider statistics, a
// city-name mapping table and a text log; stores cache, statistics, blocked cities and mappings in the
// key-value store between runs ("GeoValidator_*" keys).
//
//   auto* validator = object->AddComponent<location::PreciseGeoValidator>();
//   validator->OnVerificationComplete.Subscribe([](const precise::GeoLocationResult& r) { ... });
//   validator->StartGeoValidation();
//
// Creation only loads the stored state; nothing verifies until a caller runs StartGeoValidation.
// When every provider fails, fallbacks deliver the last successful result, else the freshest cached
// one, else a guess from the address (first part 1..126: 北京, which the block list then catches).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "location/GeoValidationRecords.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace location {

class PreciseGeoValidator : public engine::Component {
public:
    using APIProvider = precise::APIProvider;
    using APIDetail = precise::APIDetail;
    using CityMapping = precise::CityMapping;
    using GeoLocationResult = precise::GeoLocationResult;
    using ValidationCache = precise::ValidationCache;
    using VerificationStatistics = precise::VerificationStatistics;
    using LogType = precise::LogType;

    PreciseGeoValidator();

    // ---- authored fields (member initialisers are the defaults) ---------------------------------------
    std::vector<APIProvider> apiProviders;  // empty: the default providers at creation
    std::vector<std::string> blockedCities; // the shared blocked-city list
    std::vector<CityMapping> cityMappings;  // empty: the default table at creation
    int requiredConsensus = 3;              // answers for one city that make a consensus
    float minConfidenceThreshold = 0.7f;    // not read
    float consensusConfidenceBoost = 0.15f; // confidence × (1 + boost) on consensus
    int maxTotalRetries = 5;                // not read
    float overallTimeout = 30;              // seconds the parallel wait lasts at most
    bool enableParallelRequests = true;
    int maxParallelRequests = 4;           // requests in flight at once (at least one)
    bool verifyResponseConsistency = true; // not read
    bool enableCaching = true;
    float cacheDurationHours = 6;
    int maxCacheEntries = 100;
    bool cacheBlockedResults = true;
    bool enableDetailedLogging = true;                // false drops Info lines
    bool logToFile = false;                           // append the log text to logFilePath at teardown
    std::string logFilePath = "GeoValidationLog.txt"; // inside the writable directory
    bool enablePerformanceProfiling = true;           // not read
    bool enableFallbackStrategies = true;
    int maxFallbackAttempts = 3; // not read
    bool useLastSuccessfulResultAsFallback = true;

    void Fields(engine::FieldTable& t) override;

    // ---- events ---------------------------------------------------------------------------------------
    engine::Event<const GeoLocationResult&> OnVerificationComplete;
    engine::Event<const std::string&> OnVerificationFailed;          // the error text
    engine::Event<float, const std::string&> OnVerificationProgress; // 0..1 and a status text

    // ---- verification ---------------------------------------------------------------------------------
    // Starts a verification frame task for `customIP` (none: "8.8.8.8"). The address keys the cache and
    // feeds the address guess; the default providers always answer for the device's own address.
    // While one runs, only logs a warning.
    void StartGeoValidation(std::optional<std::string> customIP = std::nullopt);
    // Stops every parallel request in flight and clears the in-progress flag; a running verification
    // goes on with the answers it has.
    void StopAllVerifications();
    bool IsVerificationInProgress() const { return _isVerificationInProgress; }

    // ---- state ----------------------------------------------------------------------------------------
    void ClearValidationCache();                   // also stored
    const VerificationStatistics& GetStatistics(); // refreshes lastVerification after a success
    const std::string& ExportLogs() const { return _logBuilder; }
    const std::optional<GeoLocationResult>& GetLastSuccessfulResult() const { return _lastSuccessfulResult; }
    // One entry per IP address, oldest insertion first.
    const std::vector<ValidationCache>& ValidationCacheEntries() const { return _validationCache; }

    // ---- blocked cities (normalised names; changes are stored) ----------------------------------------
    bool IsCityBlocked(const std::string& cityName) const;
    void AddBlockedCity(const std::string& cityName);
    void RemoveBlockedCity(const std::string& cityName);

    static std::vector<APIProvider> DefaultProviders(); // A, B, F, G and H (H needs the key setting)

protected:
    void OnCreate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Run; // one verification's collector: answers, counts, progress

    engine::Task VerificationTask(std::string ip);
    engine::Task RequestFromAPI(std::size_t providerIndex, APIProvider provider, std::string ip,
                                std::function<void(const APIDetail&)> report);
    engine::Task RunFallbacks(std::string ip, std::optional<GeoLocationResult>* delivered);
    void CollectResult(Run& run, const APIDetail& detail);

    std::string BuildAPIURL(const APIProvider& provider, const std::string& ip) const;
    bool ReadResponse(const APIProvider& provider, const std::string& body, APIDetail& detail);
    void ApplyBlockingLogic(GeoLocationResult& result) const;
    std::optional<GeoLocationResult> InferFromIP(const std::string& ip) const;
    void HandleVerificationFailure(const std::string& error, const std::string& ip);
    void CacheValidationResult(const std::string& ip, const GeoLocationResult& result);
    void UpdateAPIStatistics(const std::string& name, bool success, float responseTime);
    void UpdateProvider(std::size_t index, const std::string& name, bool success, float responseTime);
    void Progress(float progress, const std::string& status);
    void LogMessage(const std::string& message, LogType type = LogType::Info);
    ValidationCache* FindCacheEntry(const std::string& ip);
    void PruneActiveRequests();
    void StopActiveRequests();

    void LoadPersistentData();
    void SavePersistentData();
    void SaveCache();
    void SaveBlockedCities();
    void WriteLogFile();

    // A list, not a map: it stays small (maxCacheEntries) and keeps insertion order for ties.
    std::vector<ValidationCache> _validationCache;
    VerificationStatistics _statistics;
    std::optional<GeoLocationResult> _lastSuccessfulResult;
    bool _isVerificationInProgress = false;
    std::vector<engine::TaskHandle> _activeRequestTasks;
    std::string _logBuilder;
    std::filesystem::path _persistentDataPath;
};

} // namespace location
