// GeoConsensus — elects one city from the providers' checked answers: answers are grouped by city,
// each group scored by its summed provider weight times its mean confidence, and the best score wins
// (a near-tie goes to the more confident group). Enough answers for one city count as a consensus and
// raise the confidence.
#pragma once

#include "location/GeoValidationRecords.h"

#include <string>
#include <string_view>
#include <vector>

namespace location::precise {

class GeoConsensus {
public:
    struct Options {
        int requiredConsensus = 3;              // answers for one city that make a consensus
        float consensusConfidenceBoost = 0.15f; // added fraction of the confidence on consensus
    };

    // A failure result ("没有有效的API结果", "无法确定城市") has `success` false and `errorMessage` set.
    // A provider weight is that of the first provider named like the answer's `apiName`, else 1.
    static GeoLocationResult AnalyzeAndReachConsensus(const std::vector<APIDetail>& apiResults,
                                                      const std::string& ip,
                                                      const std::vector<APIProvider>& providers,
                                                      const std::vector<CityMapping>& mappings,
                                                      Options options);

    static GeoLocationResult FailureResult(const std::string& ip, const std::string& error);

    // Single-precision "about equal": the difference is below a millionth of the larger magnitude
    // (or below eight of the smallest positive float, for values at zero).
    static bool Approximately(float a, float b);

    // A 32-bit hash of `text` as eight upper-case hexadecimal digits (informational only).
    static std::string TextHash(std::string_view text);
};

} // namespace location::precise
