// IPLocationAndBlock — the city-vote gate: six geolocation answers, cleaned and voted on, checked
// against the blocked-city list.
//
// It runs by itself: the first one created becomes Instance, survives scene loads and starts one check
// when it starts. A check asks every service entry at once, keeps the answers that name a city in
// Chinese characters, cleans them (CleanCityName) and elects the city with the most votes; ties go to
// the entry that comes first. The outcome is reported through the three hooks and the log only.
#pragma once

#include "engine/core/Component.h"
#include "engine/tasks/Task.h"

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace location {

class IPLocationAndBlock : public engine::Component {
public:
    // One service entry; read-only after set-up.
    struct LocationApiInfo {
        std::string Url;                                          // base address plus path and query
        std::string Name;                                         // result key and log label
        std::function<std::string(const std::string&)> ParseFunc; // body -> city, "" for nothing
    };

    static constexpr int REQUEST_TIMEOUT = 10;       // seconds, per request
    static constexpr int MIN_VALID_RESULT_COUNT = 2; // fewest cleaned results that may vote

    IPLocationAndBlock();

    // ---- the running gate -----------------------------------------------------------------------------
    // The component that won the set-up; empty before that and after it was destroyed.
    static IPLocationAndBlock* Instance();

    // One complete check (a frame task: StartTask(gate->DoMultiVerifyIPLocationAndBlockCheck())).
    // Clears the previous check's results first. With no service entries it ends at once, failed.
    engine::Task DoMultiVerifyIPLocationAndBlockCheck();

    // ---- inspection ------------------------------------------------------------------------------------
    const std::vector<LocationApiInfo>& LocationApis() const { return _locationApis; }
    // Raw outcome per entry Name, in entry order: a status text, "请求失败：..." or the city.
    const std::vector<std::pair<std::string, std::string>>& AllApiResults() const { return _allApiResults; }
    const std::vector<std::string>& ValidCityResults() const { return _validCityResults; }
    const std::set<std::string>& BlockCities() const { return _blockCities; }

    // ---- city extraction (pure; every entry uses it) ----------------------------------------------------
    // The value of the first `"city":"` (else `"City":"`) marker after blanks are removed; "" when there
    // is none, it is empty, "Unknown" or "未知", or it has no character of U+4E00..U+9FFF. No JSON parsing
    // and no unescaping: "\u5317\u4eac" stays Latin text and never counts.
    static std::string GetCityFromJson(std::string_view json);
    static bool IsChinese(std::string_view text); // at least one code point in U+4E00..U+9FFF

protected:
    // The three outcomes; empty by default.
    virtual void OnLocationFailed() {}
    virtual void OnCityBlocked(const std::string& city) { (void)city; }
    virtual void OnCityNormal(const std::string& city) { (void)city; }

    void OnCreate() override;
    void OnStart() override;

private:
    engine::Task RequestLocationApi(LocationApiInfo api);
    void SetResult(const std::string& name, std::string text);
    void PrintAllApiResults() const;
    void FilterAndCleanValidResults();
    std::string VoteForFinalCity() const;

    std::set<std::string> _blockCities;
    std::vector<LocationApiInfo> _locationApis;
    std::vector<std::pair<std::string, std::string>> _allApiResults; // insertion order = entry order
    std::vector<std::string> _validCityResults;
};

} // namespace location
