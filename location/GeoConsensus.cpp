/*
 * Groups the providers' answers by normalised city, scores the groups and builds the result from
 * the winning group alone; answers for other cities are dropped. AnalyzeAndReachConsensus takes
 * city names from GeoAnswerReader and weights from the provider list, and both of its failure
 * exits go through FailureResult. Nothing is kept between calls, so apart from the timestamp the
 * outcome follows from the arguments.
 */
#include "location/GeoConsensus.h"

#include "location/GeoAnswerReader.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace location::precise {

namespace {

float WeightOf(const std::string& apiName, const std::vector<APIProvider>& providers) {
    for (const auto& provider : providers)
        if (provider.name == apiName)
            return provider.weight;
    return 1.f;
}

} // namespace

GeoLocationResult GeoConsensus::FailureResult(const std::string& ip, const std::string& error) {
    GeoLocationResult result;
    result.success = false;
    result.ip = ip;
    result.errorMessage = error;
    result.timestamp = Now();
    return result;
}

// The comparison is strict, so two zeros would fail against a purely relative tolerance of 0; the
// denormal floor lets them pass.
bool GeoConsensus::Approximately(float a, float b) {
    const float tolerance = std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)),
                                     std::numeric_limits<float>::denorm_min() * 8);
    return std::fabs(b - a) < tolerance;
}

std::string GeoConsensus::TextHash(std::string_view text) {
    // FNV-1a: cheap, stable across runs and machines.
    std::uint32_t hash = 2166136261u;
    // Reading bytes as unsigned keeps those of multi-byte characters in 128..255; a negative char
    // would flip the upper bits of the hash too.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return fmt::format("{:08X}", hash);
}

GeoLocationResult GeoConsensus::AnalyzeAndReachConsensus(const std::vector<APIDetail>& apiResults,
                                                         const std::string& ip,
                                                         const std::vector<APIProvider>& providers,
                                                         const std::vector<CityMapping>& mappings,
                                                         Options options) {
    if (apiResults.empty())
        return FailureResult(ip, "没有有效的API结果");

    // Groups keep the order in which their city first appeared: the walk below breaks near-ties by it.
    std::vector<CityConsensus> groups;
    for (const auto& detail : apiResults) {
        const std::string city = GeoAnswerReader::NormalizeCityName(detail.city, mappings);
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const CityConsensus& g) { return g.city == city; });
        if (group == groups.end()) {
            groups.push_back(CityConsensus{city, {}, 0, 0});
            // push_back may reallocate and invalidate the iterator, so it is taken again before
            // use.
            group = groups.end() - 1;
        }
        group->apiDetails.push_back(detail);
        group->totalWeight += WeightOf(detail.apiName, providers);
        group->totalConfidence += detail.confidence;
    }

    const CityConsensus* winner = nullptr;
    float winnerScore = 0;
    float winnerMean = 0;
    for (const auto& group : groups) {
        // A group is created together with its first answer, so the divisor is at least 1.
        const float mean = group.totalConfidence / static_cast<float>(group.apiDetails.size());
        const float score = group.totalWeight * mean;
        // Weights 2 and 1.5 with means 0.6 and 0.8 both score about 1.2, and the mean of 0.8 wins.
        // The second test also lets a group of weight 0 win over the initial zeros if its mean is
        // positive.
        if (score > winnerScore || (mean > winnerMean && Approximately(score, winnerScore))) {
            winner = &group;
            winnerScore = score;
            winnerMean = mean;
        }
    }
    // Reached when every mean is 0, since neither test above can then pass.
    if (!winner)
        return FailureResult(ip, "无法确定城市");

    const int count = static_cast<int>(winner->apiDetails.size());
    const bool consensus = count >= options.requiredConsensus;
    const APIDetail& first = winner->apiDetails.front();

    GeoLocationResult result;
    result.success = true;
    result.ip = ip;
    result.originalCity = first.city;
    result.normalizedCity = winner->city;
    result.province = first.province;
    result.country = first.country;
    // With a boost of 0.15, a mean of 0.8 becomes 0.92, while 0.9 would give 1.035 and is cut to
    // 1.
    result.confidence =
        std::clamp(winnerMean * (consensus ? 1.f + options.consensusConfidenceBoost : 1.f), 0.f, 1.f);
    result.isConsensusReached = consensus;
    result.consensusCount = count;
    result.apiDetails = winner->apiDetails;
    result.dataSource = "MultiAPI";
    result.timestamp = Now();

    std::string hashed;
    // The answer times go into the hash, so the same cities fetched at another moment hash
    // differently.
    for (const auto& detail : winner->apiDetails)
        hashed += detail.apiName + detail.city + std::to_string(LocalTicks(detail.timestamp));
    result.rawDataHash = TextHash(hashed);
    return result;
}

} // namespace location::precise
