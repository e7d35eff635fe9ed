#include "location/ConsensusRecords.h"

#include "engine/data/FieldTable.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>

namespace location {

void APIConfig::Fields(engine::FieldTable& t) {
    t.Add("name", name);
    t.Add("url", url);
    t.Add("requiresKey", requiresKey);
    t.Add("apiKey", apiKey);
    t.Add("isActive", isActive);
    t.Add("weight", weight);
    t.Add("timeout", timeout);
    t.Add("parserType", parserType);
}

namespace {

using Json = nlohmann::ordered_json;

void Read(const Json& j, const char* key, bool& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_boolean())
        out = it->get<bool>();
}

void Read(const Json& j, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_string())
        out = it->get<std::string>();
}

void Read(const Json& j, const char* key, float& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number())
        return;
    double v = it->get<double>();
    if (v >= -std::numeric_limits<float>::max() && v <= std::numeric_limits<float>::max())
        out = static_cast<float>(v);
}

void Read(const Json& j, const char* key, int& out) {
    auto it = j.find(key);
    if (it == j.end())
        return;
    // Only values an int can hold; a stored 1e300 must not become undefined behaviour.
    if (it->is_number_integer()) {
        auto v = it->get<long long>();
        if (v >= INT32_MIN && v <= INT32_MAX)
            out = static_cast<int>(v);
    } else if (it->is_number_unsigned()) {
        auto v = it->get<unsigned long long>();
        if (v <= static_cast<unsigned long long>(INT32_MAX))
            out = static_cast<int>(v);
    }
}

void Read(const Json& j, const char* key, std::vector<std::string>& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array())
        return;
    out.clear();
    for (const auto& item : *it)
        if (item.is_string())
            out.push_back(item.get<std::string>());
}

} // namespace

std::string ToJsonText(const MultiAPIVerification& r) {
    Json j = Json::object();
    j["success"] = r.success;
    j["ip"] = r.ip;
    j["city"] = r.city;
    j["province"] = r.province;
    j["country"] = r.country;
    j["confidence"] = r.confidence;
    j["sources"] = r.sources;
    j["voteCount"] = r.voteCount;
    j["consensusReached"] = r.consensusReached;
    j["isBlocked"] = r.isBlocked;
    j["accessAllowed"] = r.accessAllowed;
    j["blockedReason"] = r.blockedReason;
    j["timestamp"] = r.timestamp;
    j["error"] = r.error;
    // Texts come from outside answers; a stray invalid byte is replaced rather than failing the write.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<MultiAPIVerification> ParseVerification(std::string_view text) {
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;
    MultiAPIVerification r;
    Read(j, "success", r.success);
    Read(j, "ip", r.ip);
    Read(j, "city", r.city);
    Read(j, "province", r.province);
    Read(j, "country", r.country);
    Read(j, "confidence", r.confidence);
    Read(j, "sources", r.sources);
    Read(j, "voteCount", r.voteCount);
    Read(j, "consensusReached", r.consensusReached);
    Read(j, "isBlocked", r.isBlocked);
    Read(j, "accessAllowed", r.accessAllowed);
    Read(j, "blockedReason", r.blockedReason);
    Read(j, "timestamp", r.timestamp);
    Read(j, "error", r.error);
    return r;
}

} // namespace location
