// MultiAPILocationBlocker — asks a set of geolocation endpoints, requires agreeing answers, and decides
// "blocked" or "allowed" for the device's city.
//
// Nothing starts a check by itself: a caller runs Revalidate() (or RunFullVerification() as a task).
// Every endpoint is asked at once and retried with growing waits; answers are grouped by city and
// region, and the decision goes out through OnCheckComplete. Status lines go to OnStatusUpdate always and
// to the log ("[LocationBlocker] ...") when debugMode is set.
//
// Endpoint addresses: a full "http(s)://..." address is used as it stands; "X:/path" (a service letter,
// a colon, the path) is the base address of service X from the settings followed by the path, so an
// endpoint list authored in a scene never hard-codes an outside host.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/tasks/Task.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class FieldTable;
}

namespace location {

class MultiAPILocationBlocker : public engine::Component {
public:
    // ---- records (nested: the gate's other components own records of the same names) ----------------
    struct APIEndpoint {
        std::string name;        // picks the reading rule; keys the results
        std::string url;         // full address, or "X:/path" for service X of the settings
        std::string cityField;   // carried, not read
        std::string regionField; // carried, not read
        bool requiresSSL = false;
        int priority = 0;  // request order, smaller first
        float timeout = 8; // seconds; whole seconds are used, at least 1
        void Fields(engine::FieldTable& t);
    };

    struct BlockedCity {
        std::string chineseName;
        std::vector<std::string> alternativeNames; // matched as substrings of the normalised city
        void Fields(engine::FieldTable& t);
    };

    struct LocationData {
        std::string apiName;
        std::string city;
        std::string region;
        std::string country;
        std::string countryCode;
        std::string ip;
        bool isBlocked = false;
        float responseTime = 0; // seconds from the endpoint's first attempt to this answer
        std::string rawResponse;
    };

    enum class DefaultAction { AllowAccess = 0, BlockAccess = 1, AskUser = 2 };

    // (result, location, blocked); the location is absent until a check has reached consensus.
    using LocationCheckHandler =
        std::function<void(const std::string&, const std::optional<LocationData>&, bool)>;

    MultiAPILocationBlocker();

    // ---- settings (authored in a scene; a blocker made at run time has these defaults) ---------------
    std::vector<APIEndpoint> apiEndpoints;  // one endpoint: service E "/json/"
    std::vector<BlockedCity> blockedCities; // the fifteen blocked cities with their other names
    bool debugMode = true;
    int minConsensus = 2;   // fewest answers that must agree on city and region
    int maxAPIAttempts = 5; // most endpoints asked in one check
    int maxRetries = 1;     // extra attempts per endpoint after a failed one
    DefaultAction allAPIFailedAction = DefaultAction::AllowAccess; // AskUser allows: there is no prompt

    // ---- events --------------------------------------------------------------------------------------
    engine::Event<const std::string&, const std::optional<LocationData>&, bool> OnCheckComplete;
    engine::Event<const std::string&> OnStatusUpdate; // every status line, whatever debugMode says

    // ---- checking ------------------------------------------------------------------------------------
    engine::Task RunFullVerification(); // one check; ends at once while another runs
    void Revalidate();                  // clears the previous answers and starts a check, unless one runs
    std::string GetVerificationStatus() const; // "checking", "blocked" or "allowed"

    // ---- state ---------------------------------------------------------------------------------------
    const std::map<std::string, LocationData>& ApiResults() const { return apiResults; }
    const std::vector<std::string>& SuccessfulAPIs() const { return successfulAPIs; }
    bool IsChecking() const { return isChecking; }
    bool AccessBlocked() const { return accessBlocked; }
    const std::string& FinalDecision() const { return finalDecision; }
    const std::optional<LocationData>& FinalLocation() const { return finalLocation; }

    // ---- reading answers (used by the check; public for tests and fuzzing) ---------------------------
    // A record for any answer that reads as a non-empty map, nothing otherwise (with a status line).
    std::optional<LocationData> ParseAPIResponse(const std::string& response, const APIEndpoint& api,
                                                 float elapsedSeconds);
    // Substring match of the city against every blocked name and normalised alternative name.
    bool CheckIfBlocked(const std::string& city) const;

    static std::vector<BlockedCity> DefaultBlockedCities();
    static APIEndpoint DefaultEndpoint(); // reads the service E address from the settings

    void Fields(engine::FieldTable& t) override;

protected:
    void OnDisable() override;

private:
    engine::Task CallMultipleAPIs();
    engine::Task CallSingleAPI(APIEndpoint api);
    void AnalyzeResults();
    void ExecuteFinalDecision();
    void Log(const std::string& message);

    std::map<std::string, LocationData> apiResults;
    std::vector<std::string> successfulAPIs; // in order of success
    bool isChecking = false;
    bool accessBlocked = false;
    std::string finalDecision;
    std::optional<LocationData> finalLocation;
};

} // namespace location
