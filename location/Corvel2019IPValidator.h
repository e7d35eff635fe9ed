// location::Corvel2019IPValidator — asks several IP-location services for the device's city, retries
// each, tallies weighted votes per city and reports a MultiAPIVerification (city, confidence, votes,
// blocked or allowed) through events.
//
//   validator->OnConsensusReached.Subscribe([](const MultiAPIVerification& r) { ... });
//   validator->StartVerification();
//
// Nothing starts a verification by itself: creation only reads the stored last result. A result reached
// by consensus is cached in the key-value store for `cacheDurationHours`; when every service fails, the
// cached result is delivered whatever its age.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "location/ConsensusRecords.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace location {

class Corvel2019IPValidator : public engine::Component {
public:
    // ---- authored fields (member initialisers are the defaults) ----------------------------------------
    std::vector<APIConfig> freeAPIs = DefaultAPIs();
    std::vector<std::string> blockedCities = DefaultBlockedCities();
    int requiredConsensus = 2; // summed weights a city needs; one answer of weight 2 or 3 already has it
    int maxRetries = 2;        // retries after the first attempt, waiting 0.5 s, 1 s, 2 s...
    float verificationTimeout = 20.f; // seconds from the start; limits waiting, never discards answers
    bool enableParallelRequests = true;
    bool showDebugLogs = true;
    bool enableCache = true;
    float cacheDurationHours = 6.f;

    // ---- events --------------------------------------------------------------------------------------
    engine::Event<const MultiAPIVerification&> OnConsensusReached;
    engine::Event<const std::string&> OnVerificationFailed;
    engine::Event<float> OnProgressUpdate; // 0..1

    // ---- verification --------------------------------------------------------------------------------
    void StartVerification(); // a warning only while one runs
    void ForceRevalidation(); // ClearCache(), then StartVerification()
    void ClearCache();
    bool IsVerifying() const { return isVerifying; }
    const MultiAPIVerification* GetLastResult() const { return lastResult ? &*lastResult : nullptr; }
    const std::vector<VerificationDetail>& CurrentResults() const { return currentResults; }

    // ---- blocked list (not stored) -------------------------------------------------------------------
    bool IsCityBlocked(const std::string& city) const { return IsCityInBlockList(city); }
    void AddBlockedCity(const std::string& city);
    void RemoveBlockedCity(const std::string& city);
    std::vector<std::string> GetBlockedCities() const { return blockedCities; }

    // ---- for a designer: nothing in the app calls these ------------------------------------------------
    void TestValidation() { StartVerification(); }
    void TestForceValidation();
    void ShowCacheStatus() const;
    void TestCityBlocking() const;

    // ---- reading answers -------------------------------------------------------------------------------
    // Fills city, province, country, ip, confidence and isValid from `body` by the service's parserType;
    // `detail.error` tells why an answer is invalid. Logs as the validator does when `debugLogs`.
    static void ParseResponse(const APIConfig& api, const std::string& body, VerificationDetail& detail,
                              bool debugLogs);
    // The first non-empty string value of "key" in `json` (a pattern search, not a JSON parse).
    static std::optional<std::string> ExtractJsonValue(const std::string& json, const std::string& key);
    // Without 市, 县, 区 and spaces anywhere, then trimmed.
    static std::string NormalizeCityName(const std::string& name);
    static std::string TranslateToChinese(const std::string& name);
    // The normalised name equals a listed city exactly.
    bool IsCityInBlockList(const std::string& city) const;

    void Fields(engine::FieldTable& t) override;

    static std::vector<APIConfig> DefaultAPIs();
    static std::vector<std::string> DefaultBlockedCities();

    struct CachedRecord {
        MultiAPIVerification result;
        std::string timestamp;
        float durationHours = 0;
    };

protected:
    void OnCreate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Run; // the shared state of one verification

    engine::Task VerificationTask();
    engine::Task ServiceTask(APIConfig api, std::shared_ptr<std::optional<VerificationDetail>> out);
    engine::Task ParallelServiceTask(APIConfig api, std::shared_ptr<Run> run);
    engine::Task MakeAPIRequest(APIConfig api, std::shared_ptr<VerificationDetail> out);
    void CompleteService(Run& run);
    void ProcessVerificationResults();
    void CreateConsensusResult(const CityVote& vote);
    void UseBestSingleResult();
    void ApplyBlockingLogic(MultiAPIVerification& result) const;
    void LogResult(const MultiAPIVerification& result) const;
    void HandleVerificationFailure(const std::string& error);
    void Progress(float value) { OnProgressUpdate.Raise(value); }

    bool IsCacheFresh() const;
    std::optional<MultiAPIVerification> ReadCache() const;
    void WriteCache(const MultiAPIVerification& result) const;

    bool isVerifying = false;
    std::optional<MultiAPIVerification> lastResult;
    std::vector<VerificationDetail> currentResults;
    engine::TaskHandle verificationTask;
    std::map<std::string, CachedRecord> resultCache; // kept for the designer; nothing fills it
};

} // namespace location
