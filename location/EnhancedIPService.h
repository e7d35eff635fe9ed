// location::EnhancedIPService — looks up the device's location from IP-geolocation providers, one after
// another, and rewrites what is shown when the city is on the blocked list.
//
//   service->OnLocationReceived.Subscribe([](const EnhancedIPService::LocationData& d) { ... });
//   service->GetLocation();
//
// Nothing starts a lookup by itself: a caller runs GetLocation(). A successful lookup leaves a summary
// under the "LastLocation_*" keys of the key-value store, read back by GetLastLocation().
// The records are nested in the class because the gate's other components own records of the same names.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class FieldTable;
}

namespace location {

class EnhancedIPService : public engine::Component {
public:
    // ---- records -------------------------------------------------------------------------------------
    struct APIProvider {
        std::string name;
        std::string url; // the full request address
        bool requiresKey = false;
        std::string key;
        bool isActive = true;

        void Fields(engine::FieldTable& t);
    };

    enum class BlockingStrategy {
        HideCity = 0,
        ReplaceText = 1,
        ShowProvinceOnly = 2,
        ShowCountryOnly = 3,
        CustomMessage = 4
    };

    struct LocationData {
        std::string ip;
        std::string city; // as shown: the replacement when the real city is blocked
        std::string province;
        std::string country;
        float latitude = 0;
        float longitude = 0;
        std::string timezone;
        std::string isp;
        bool isBlocked = false;
        std::string displayText;
        std::string originalCity;
        std::string originalProvince;
    };

    // ---- authored fields (member initialisers are the defaults) ----------------------------------------
    std::vector<APIProvider> apiProviders = DefaultProviders();
    bool enableCityBlocking = true;
    std::vector<std::string> blockedCities = DefaultBlockedCities();
    BlockingStrategy blockingStrategy = BlockingStrategy::HideCity;
    std::string replacementText = "其他城市";
    bool fuzzyMatching = true;
    bool debugMode = true;
    int maxRetries = 3;   // attempts per provider
    float timeout = 10.f; // seconds; whole seconds reach the request, never less than one

    // ---- events --------------------------------------------------------------------------------------
    engine::Event<const LocationData&> OnLocationReceived;
    engine::Event<const std::string&> OnLocationFailed; // "所有IP查询服务都失败了"

    // ---- lookups -------------------------------------------------------------------------------------
    void GetLocation(); // starts a lookup as a frame task; overlapping lookups are not refused
    // The summary of the last successful lookup, as stored; nothing when none was stored.
    static std::optional<LocationData> GetLastLocation();

    // ---- blocked list (not stored) -------------------------------------------------------------------
    void AddBlockedCity(const std::string& cityName);
    void RemoveBlockedCity(const std::string& cityName);
    void ClearAllBlockedCities();
    bool
    IsCityInBlockedList(const std::string& cityName); // suffix removed first, whatever fuzzyMatching says

    // ---- name rules ----------------------------------------------------------------------------------
    // Cuts the first of 市, 县, 区, 自治州, 特别行政区 the name ends with, once.
    static std::string RemoveCitySuffix(const std::string& name);
    // Contained in, or containing, a listed city (with its suffix removed under fuzzyMatching).
    bool IsCityBlocked(const std::string& name);

    // ---- reading answers -----------------------------------------------------------------------------
    // Refills the answer map from `body` with the provider's reader (by name: GeoService-A, GeoService-B,
    // or the generic keys). An answer without a city or a region does not count: the map is left empty
    // and the result is false.
    bool ReadAnswer(const APIProvider& provider, const std::string& body);

    // ---- run-time state --------------------------------------------------------------------------------
    const std::map<std::string, std::string>& LocationCache() const { return locationCache; }
    bool IsBlockedCity() const { return isBlockedCity; }

    void Fields(engine::FieldTable& t) override;

    static std::vector<APIProvider> DefaultProviders();
    static std::vector<std::string> DefaultBlockedCities();

private:
    engine::Task LookupTask();
    engine::Task RequestTask(APIProvider provider); // leaves the answer map filled only by a counted answer
    void ReadGeoServiceA(const std::string& body);
    void ReadGeoServiceB(const std::string& body);
    void ReadGeneric(const std::string& body);
    void ProcessBlocking();
    LocationData CreateLocationData() const;
    std::string GenerateDisplayText(const LocationData& data) const;
    void LogRecord(const LocationData& data) const;
    void StoreSummary(const LocationData& data) const;
    std::string Cached(std::string_view key) const; // "" when absent

    std::map<std::string, std::string> locationCache; // answer fields, then the blocking step's keys
    bool isBlockedCity = false;
};

} // namespace location
