// location consensus records — the plain data of the consensus validator (Corvel2019IPValidator): the
// services it asks, one service's answer, a city's tally and the verification result.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class FieldTable;
}

namespace location {

// One service to ask. `requiresKey` and `apiKey` are carried for the designer but never read.
struct APIConfig {
    std::string name;
    std::string url; // the full request address
    bool requiresKey = false;
    std::string apiKey;
    bool isActive = true;
    int weight = 1;         // votes this service's answer is worth
    int timeout = 5;        // seconds per request
    std::string parserType; // "IPAPI", "IPAPICo", "MyIP", "IPInfo"; anything else reads generically

    void Fields(engine::FieldTable& t);
};

// One service's answer.
struct VerificationDetail {
    std::string source; // the service name
    std::string city;
    std::string province;
    std::string country;
    std::string ip;
    float confidence = 0;
    bool isConsistent = false;
    std::string rawData; // the body, cut to 200 characters and "..."
    bool isValid = false;
    std::string error;
};

// The weighted votes for one (normalised) city.
struct CityVote {
    std::string city;
    int count = 0;             // summed service weights
    float totalConfidence = 0; // summed confidence × weight
    std::vector<std::string> sources;
    std::vector<VerificationDetail> details;
};

struct MultiAPIVerification {
    bool success = false;
    std::string ip;
    std::string city;
    std::string province;
    std::string country;
    float confidence = 0; // 0..1
    std::vector<std::string> sources;
    int voteCount = 0;
    bool consensusReached = false;
    bool isBlocked = false;
    bool accessAllowed = false;
    std::string blockedReason;
    std::string timestamp; // local time "yyyy-MM-dd HH:mm:ss"
    std::string error;
};

// JSON text holding the fields by name, in declaration order.
std::string ToJsonText(const MultiAPIVerification& result);
// Nothing for text that is not a JSON object; fields that are missing or of another type keep defaults.
std::optional<MultiAPIVerification> ParseVerification(std::string_view text);

} // namespace location
