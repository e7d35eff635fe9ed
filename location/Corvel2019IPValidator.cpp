/*
 * Runs a city lookup as coroutines. StartVerification launches VerificationTask, which tries the
 * cache, then asks the active services through ServiceTask and MakeAPIRequest, side by side or in
 * turn. Valid answers gather in currentResults; ProcessVerificationResults tallies them by weight,
 * and one of two builders turns them into lastResult and raises OnConsensusReached. Failures go
 * through HandleVerificationFailure, which prefers a cached result to reporting an error.
 * isVerifying keeps runs from overlapping, so each exit of VerificationTask has to clear it.
 */
#include "location/Corvel2019IPValidator.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Regex.h"
#include "engine/core/Time.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Prefs.h"
#include "engine/net/WebRequest.h"
#include "location/BlockedCities.h"
#include "location/ServiceAddresses.h"
#include "location/TextRules.h"
#include "location/TimeText.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace location {
namespace {

// Data and time are written and deleted as a pair: IsCacheFresh looks only at the time, ReadCache
// only at the data.
constexpr const char* CacheDataKey = "IPValidation_CacheData";
constexpr const char* CacheTimeKey = "IPValidation_CacheTime";
constexpr const char* LastResultKey = "IPValidation_LastResult";
constexpr const char* LegacyCacheKey = "Corvel2019IPValidator_Cache";

// Durations within a run are counted from startup, whereas the age of the cache uses the wall
// clock because it has to survive a restart.
double SecondsNow() {
    return engine::Time::RealtimeSinceStartup();
}

// totalConfidence already holds confidence × weight, so this is the weighted mean: 0.85 at weight
// 3 and 0.8 at weight 2 give (2.55 + 1.6) / 5 = 0.83. The zero check covers weights that sum to 0.
float Mean(const CityVote& vote) {
    return vote.count != 0 ? vote.totalConfidence / static_cast<float>(vote.count) : 0.f;
}

// Latin names as the services write them, in the order they are tried.
const std::vector<std::pair<std::string, std::string>>& Translations() {
    static const std::vector<std::pair<std::string, std::string>> table{
        {"Beijing", "北京"},  {"Shanghai", "上海"},      {"Guangzhou", "广州"}, {"Shenzhen", "深圳"},
        {"Hangzhou", "杭州"}, {"Chengdu", "成都"},       {"Chongqing", "重庆"}, {"Wuhan", "武汉"},
        {"Nanjing", "南京"},  {"Xi'an", "西安"},         {"Xian", "西安"},      {"Suzhou", "苏州"},
        {"Changsha", "长沙"}, {"Xiamen", "厦门"},        {"Dongguan", "东莞"},  {"Fuzhou", "福州"},
        {"China", "中国"},    {"United States", "美国"},
    };
    return table;
}

// Translation has to come before cleaning, because cleaning removes the spaces that table entries
// may contain. "Beijing" and "北京市" both end as "北京" and so vote together; "New York", which has no
// entry, becomes "NewYork".
std::string LatinToChineseCity(const std::string& city) {
    std::string name = HasChineseCharacter(city) ? city : Corvel2019IPValidator::TranslateToChinese(city);
    return Corvel2019IPValidator::NormalizeCityName(name);
}

// A missing key and an empty value both read as "", which the rules below treat as no value.
std::string Value(const std::string& body, const char* key) {
    return Corvel2019IPValidator::ExtractJsonValue(body, key).value_or("");
}

// The first of `keys` with a value.
std::string FirstValue(const std::string& body, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (auto value = Corvel2019IPValidator::ExtractJsonValue(body, key))
            return *value;
    return "";
}

// Fills the detail by the rule of `parserType`; a city that cleans away to nothing is no answer.
void ReadByRule(const std::string& parserType, const std::string& body, VerificationDetail& d) {
    // This rule needs the literal success marker as well as a city. Names are cleaned but not
    // translated, since the default address for this parser asks for Chinese text.
    if (parserType == "IPAPI") {
        std::string city = Value(body, "city");
        // An early return leaves isValid at the false set by ParseResponse, which ServiceTask
        // takes as a reason to retry.
        if (body.find(R"("status":"success")") == std::string::npos || city.empty())
            return;
        d.city = Corvel2019IPValidator::NormalizeCityName(city);
        d.province = Value(body, "regionName");
        d.country = Value(body, "country");
        d.ip = Value(body, "query");
        d.confidence = 0.85f;
    } else if (parserType == "IPAPICo" || parserType == "IPInfo") {
        std::string city = Value(body, "city");
        if (city.empty())
            return;
        d.city = LatinToChineseCity(city);
        d.province = Value(body, "region");
        d.country = Value(body, parserType == "IPAPICo" ? "country_name" : "country");
        d.ip = Value(body, "ip");
        d.confidence = parserType == "IPAPICo" ? 0.8f : 0.75f;
    } else if (parserType == "MyIP") {
        std::string city = Value(body, "city");
        // Country and ip are read before the city is checked, because a country alone still counts
        // as an answer here, at 0.5 instead of 0.7.
        d.country = Value(body, "country");
        d.ip = Value(body, "ip");
        if (!city.empty()) {
            d.city = Corvel2019IPValidator::NormalizeCityName(city);
            d.confidence = 0.7f;
        } else if (!d.country.empty()) {
            d.city = "未知城市";
            d.confidence = 0.5f;
        } else {
            return;
        }
    } else {
        std::string city = FirstValue(body, {"city", "City", "cityName"});
        if (city.empty())
            return;
        d.city = Corvel2019IPValidator::NormalizeCityName(city);
        d.province = FirstValue(body, {"region", "province"});
        d.country = Value(body, "country");
        d.ip = FirstValue(body, {"ip", "query"});
        d.confidence = 0.65f;
    }
    d.isValid = !d.city.empty();
}

} // namespace

// One verification's bookkeeping, shared by its service tasks.
struct Corvel2019IPValidator::Run {
    // On the SecondsNow scale. The time limit is counted from here for all services together,
    // retries included.
    double start = 0;
    int completed = 0;
    int total = 0;
};

// ---- set-up --------------------------------------------------------------------------------------------

std::vector<APIConfig> Corvel2019IPValidator::DefaultAPIs() {
    // The names are more than labels: the tally looks up a service's weight by name, and
    // MakeAPIRequest chooses a User-Agent by name.
    return {
        {"GeoService-A", ServiceUrl('A', "/json/?lang=zh-CN&fields=status,country,regionName,city,query"),
         false, "", true, 3, 5, "IPAPI"},
        {"GeoService-B", ServiceUrl('B', "/json/"), false, "", true, 2, 5, "IPAPICo"},
        {"IPEcho-Service", IpEchoUrl(), false, "", true, 1, 5, "MyIP"},
        {"GeoService-F", ServiceUrl('F', "/json"), false, "", true, 2, 5, "IPInfo"},
    };
}

std::vector<std::string> Corvel2019IPValidator::DefaultBlockedCities() {
    return BlockedCityList();
}

void Corvel2019IPValidator::Fields(engine::FieldTable& t) {
    t.Add("freeAPIs", freeAPIs);
    t.Add("blockedCities", blockedCities);
    t.Add("requiredConsensus", requiredConsensus);
    t.Add("maxRetries", maxRetries);
    t.Add("verificationTimeout", verificationTimeout);
    t.Add("enableParallelRequests", enableParallelRequests);
    t.Add("showDebugLogs", showDebugLogs);
    t.Add("enableCache", enableCache);
    t.Add("cacheDurationHours", cacheDurationHours);
}

void Corvel2019IPValidator::OnCreate() {
    // Restoring raises no event; the stored result is available through GetLastResult. Text that
    // does not parse leaves lastResult empty.
    if (engine::Prefs::Has(LastResultKey))
        if (auto stored = ParseVerification(engine::Prefs::GetString(LastResultKey, "")))
            lastResult = std::move(stored);
    if (!engine::Prefs::Has(LegacyCacheKey)) {
        engine::Prefs::SetString(LegacyCacheKey, "{}");
        engine::Prefs::Save();
    }
}

void Corvel2019IPValidator::OnDisable() {
    // The engine has just stopped the verification's tasks; without this the flag would refuse every
    // later StartVerification.
    isVerifying = false;
}

void Corvel2019IPValidator::OnDestroy() {
    // Without a result there is nothing to write, and whatever the store holds under the key stays
    // as it is.
    if (!lastResult)
        return;
    engine::Prefs::SetString(LastResultKey, ToJsonText(*lastResult));
    engine::Prefs::Save();
}

// ---- operations ----------------------------------------------------------------------------------------

void Corvel2019IPValidator::StartVerification() {
    if (isVerifying) {
        engine::Log::Warning("验证正在进行中...");
        return;
    }
    // The handle may still belong to an earlier run; that task is stopped before its handle is
    // replaced, so that two runs do not write to currentResults together.
    if (verificationTask)
        StopTask(verificationTask);
    verificationTask = StartTask(VerificationTask());
}

void Corvel2019IPValidator::ForceRevalidation() {
    // Clearing makes the new run skip the cache, but also removes the fallback that
    // HandleVerificationFailure would use. It happens even while a verification is running, in
    // which case StartVerification only warns.
    ClearCache();
    StartVerification();
}

void Corvel2019IPValidator::TestForceValidation() {
    ClearCache();
    StartVerification();
}

void Corvel2019IPValidator::ClearCache() {
    // lastResult and its own stored entry are not part of the cache and are kept.
    engine::Prefs::Delete(CacheDataKey);
    engine::Prefs::Delete(CacheTimeKey);
    engine::Prefs::Save();
    if (showDebugLogs)
        engine::Log::Info("缓存已清除");
}

void Corvel2019IPValidator::AddBlockedCity(const std::string& city) {
    // Entries are stored as given, while IsCityInBlockList cleans only the name it looks up. To
    // match, an entry must be in cleaned form: "北京", not "北京市".
    if (std::find(blockedCities.begin(), blockedCities.end(), city) != blockedCities.end())
        return;
    blockedCities.push_back(city);
    engine::Log::Info("已添加屏蔽城市: " + city);
}

void Corvel2019IPValidator::RemoveBlockedCity(const std::string& city) {
    auto it = std::find(blockedCities.begin(), blockedCities.end(), city);
    if (it != blockedCities.end())
        blockedCities.erase(it);
    engine::Log::Info("已移除屏蔽城市: " + city);
}

void Corvel2019IPValidator::ShowCacheStatus() const {
    if (!IsCacheFresh()) {
        engine::Log::Info("缓存无效或已过期");
        return;
    }
    // Freshness was judged from the time entry alone, so the data may still be absent or
    // unreadable.
    auto cached = ReadCache();
    auto time = ParseTimestamp(engine::Prefs::GetString(CacheTimeKey, ""));
    if (!cached || !time)
        return;
    auto hours = std::chrono::duration_cast<std::chrono::hours>(WallClock::now() - *time).count();
    engine::Log::Info(engine::Format("缓存有效: {0} ({1:F1}小时前)", cached->city, hours));
}

void Corvel2019IPValidator::TestCityBlocking() const {
    for (const char* city : {"北京", "上海", "广州", "深圳", "杭州", "成都", "重庆", "武汉"})
        engine::Log::Info(std::string(city) + ": " + (IsCityInBlockList(city) ? "已屏蔽" : "未屏蔽"));
}

// ---- the verification ----------------------------------------------------------------------------------

engine::Task Corvel2019IPValidator::VerificationTask() {
    // Set before the first suspension, so that another StartVerification is refused while this run
    // waits for its services.
    isVerifying = true;
    // Without this, answers from the previous run would vote again. It also means that
    // CurrentResults() is empty after a cache hit.
    currentResults.clear();
    Progress(0.1f);

    if (enableCache && IsCacheFresh()) {
        // A fresh time with unreadable data, or with a record that was not successful, falls
        // through to a real lookup.
        if (auto cached = ReadCache(); cached && cached->success) {
            engine::Log::Info("使用缓存验证结果");
            // The record is delivered as stored, including its isBlocked and accessAllowed values,
            // which are not worked out again here.
            lastResult = *cached;
            OnConsensusReached.Raise(*lastResult);
            Progress(1.0f);
            isVerifying = false;
            co_return;
        }
    }

    auto run = std::make_shared<Run>();
    run->start = SecondsNow();
    // A copy, so that edits to freeAPIs during the waits do not change which services this run
    // asks. Weights are still looked up in freeAPIs when the votes are counted.
    std::vector<APIConfig> active;
    for (const APIConfig& api : freeAPIs)
        if (api.isActive)
            active.push_back(api);
    run->total = static_cast<int>(active.size());
    // Leaving here also keeps run->total above zero, which CompleteService divides by.
    if (active.empty()) {
        HandleVerificationFailure("没有可用的API");
        isVerifying = false;
        co_return;
    }

    const double limit = verificationTimeout;
    if (enableParallelRequests) {
        std::vector<engine::TaskHandle> tasks;
        for (const APIConfig& api : active)
            tasks.push_back(StartTask(ParallelServiceTask(api, run)));
        // A named awaiter: the compiler destroys a lambda temporary inside a co_await expression twice,
        // which would release the captured handles one time too many.
        auto allDone = engine::Until([tasks, run, limit] {
            // The wait ends when no task is running or the limit has passed, whichever comes
            // first. Answers collected by then are kept and counted.
            bool anyRunning =
                std::any_of(tasks.begin(), tasks.end(), [](const auto& t) { return t.IsRunning(); });
            return !anyRunning || SecondsNow() - run->start > limit;
        });
        co_await allDone;
        // A task left running could add its answer to currentResults after the votes are counted,
        // or even during a later run.
        for (engine::TaskHandle& task : tasks)
            if (task.IsRunning())
                StopTask(task);
    } else {
        for (const APIConfig& api : active) {
            // In turn, the limit is checked only before a service begins: with 20 s, one that
            // starts at 19 s still goes through all its attempts.
            if (SecondsNow() - run->start > limit) {
                engine::Log::Warning("验证超时");
                break;
            }
            auto slot = std::make_shared<std::optional<VerificationDetail>>();
            co_await ServiceTask(api, slot);
            // The slot stays empty when no attempt gave a valid answer. Such a service adds no
            // vote but still counts as completed.
            if (*slot)
                currentResults.push_back(**slot);
            CompleteService(*run);
        }
    }

    ProcessVerificationResults();
    isVerifying = false;
}

// The parameters are taken by value because a coroutine can outlive the expression that started
// it, and a reference could dangle after the first suspension.
engine::Task Corvel2019IPValidator::ParallelServiceTask(APIConfig api, std::shared_ptr<Run> run) {
    auto slot = std::make_shared<std::optional<VerificationDetail>>();
    co_await ServiceTask(api, slot);
    if (*slot)
        currentResults.push_back(**slot);
    CompleteService(*run);
}

engine::Task Corvel2019IPValidator::ServiceTask(APIConfig api,
                                                std::shared_ptr<std::optional<VerificationDetail>> out) {
    // One attempt plus up to maxRetries more. With 2, the attempts are 0, 1 and 2, with waits of
    // 0.5 s and 1 s between them and none after the last; with 0 there is a single attempt.
    for (int attempt = 0;; ++attempt) {
        // A new record for each attempt keeps leftovers of a failed one, such as its error text or
        // country, out of the next.
        auto detail = std::make_shared<VerificationDetail>();
        co_await MakeAPIRequest(api, detail);
        if (detail->isValid) {
            *out = std::move(*detail);
            co_return;
        }
        if (attempt >= maxRetries)
            co_return;
        co_await engine::Delay(0.5 * std::pow(2.0, attempt));
    }
}

engine::Task Corvel2019IPValidator::MakeAPIRequest(APIConfig api, std::shared_ptr<VerificationDetail> out) {
    engine::net::RequestDef def;
    // The changing _t value keeps caches on the way from answering with an old response. It is
    // joined with "&" when the address already has a query, as "/json/?lang=zh-CN" does, and with
    // "?" otherwise.
    def.url =
        api.url + (api.url.find('?') != std::string::npos ? "&" : "?") + "_t=" + std::to_string(LocalTicks());
    // Zero would mean "no time-out" to the transport: a service that never answers would hold its task.
    def.timeoutSeconds = std::max(1, api.timeout);
    def.headers = {{"User-Agent", "Corvel2019-Validator/1.0"}, {"Accept", "application/json"}};
    // Index 0 is the User-Agent entry, so the order of the header list above matters.
    if (api.name == "GeoService-B")
        def.headers[0].second = "Mozilla/5.0";

    out->source = api.name;
    out->isValid = false;

    auto request = engine::net::WebRequest::Get(std::move(def));
    co_await engine::net::Await(request);

    if (request->Result() != engine::net::ResultKind::Success) {
        out->error = ToValidUtf8(request->Error()); // the server's status line comes as sent
        if (showDebugLogs)
            engine::Log::Warning(api.name + " 请求失败: " + out->error);
        co_return;
    }
    // Both rawData and the parser work from this cleaned copy.
    const std::string body = ToValidUtf8(request->Body());
    out->rawData = CutWithEllipsis(body, 200);
    ParseResponse(api, body, *out, showDebugLogs);
    if (!out->isValid) {
        out->error = "解析响应失败";
        if (showDebugLogs)
            engine::Log::Warning(api.name + " 验证失败: 无效响应");
    } else if (showDebugLogs) {
        engine::Log::Info(api.name + " 验证成功: " + out->city);
    }
}

void Corvel2019IPValidator::CompleteService(Run& run) {
    ++run.completed;
    // Progress runs from 0.1 to 0.8 as services finish: the second of 4 gives 2 × 0.7 / 4 + 0.1 =
    // 0.45. The step to 1.0 comes when a result has been built.
    Progress(static_cast<float>(run.completed) * 0.7f / static_cast<float>(run.total) + 0.1f);
    // This only warns; stopping or skipping services is left to VerificationTask.
    if (SecondsNow() - run.start > verificationTimeout)
        engine::Log::Warning("验证超时");
}

// ---- reading answers -----------------------------------------------------------------------------------

void Corvel2019IPValidator::ParseResponse(const APIConfig& api, const std::string& body,
                                          VerificationDetail& detail, bool debugLogs) {
    // ReadByRule sets isValid only as its last step and leaves it alone on an early return, so it
    // has to start as false.
    detail.isValid = false;
    try {
        // Read as text: stray bytes become U+FFFD instead of making every pattern refuse the body.
        ReadByRule(api.parserType, ToValidUtf8(body), detail);
    } catch (const std::exception& e) {
        detail.isValid = false;
        detail.error = std::string("解析异常: ") + e.what();
        if (debugLogs)
            engine::Log::Error(api.name + " 解析异常: " + e.what());
    }
}

// For "city" the pattern finds "city" : "Paris" at any depth of nesting and gives Paris. Numbers,
// null and "" do not match, so the search moves on to a later occurrence of the key. JSON escapes
// come back as written, not decoded.
std::optional<std::string> Corvel2019IPValidator::ExtractJsonValue(const std::string& json,
                                                                   const std::string& key) {
    // One compiled pattern per key; the validator asks for a handful of fixed keys.
    static std::map<std::string, engine::Regex, std::less<>> patterns;
    auto it = patterns.find(key);
    if (it == patterns.end()) {
        // \Q...\E makes the key literal, so a dot in it matches only a dot. A key that contains \E
        // itself would end the quoting early and is used as a pattern instead.
        std::string quoted = key.find("\\E") == std::string::npos ? "\\Q" + key + "\\E" : key;
        it = patterns.emplace(key, engine::Regex("\"" + quoted + R"re("\s*:\s*"([^"]+)")re")).first;
    }
    auto match = it->second.Match(json);
    if (!match)
        return std::nullopt;
    return match->Group(1).text;
}

std::string Corvel2019IPValidator::NormalizeCityName(const std::string& name) {
    if (name.empty())
        return name;
    std::string out = name;
    // Plain spaces go inside names too: "北京市 朝阳区" becomes "北京朝阳". The trim after the loop handles
    // other white space at the ends.
    for (const char* part : {"市", "县", "区", " "})
        out = RemoveAll(out, part);
    return std::string(TrimWhiteSpace(out));
}

std::string Corvel2019IPValidator::TranslateToChinese(const std::string& name) {
    // An exact match anywhere in the table wins before containment is tried. In the second pass
    // "Beijing Shi" gives "北京", and the first entry contained in the name decides, so table order
    // matters. Matching is case-sensitive, and unknown names come back unchanged.
    const auto& table = Translations();
    for (const auto& [latin, chinese] : table)
        if (name == latin)
            return chinese;
    for (const auto& [latin, chinese] : table)
        if (name.find(latin) != std::string::npos)
            return chinese;
    return name;
}

bool Corvel2019IPValidator::IsCityInBlockList(const std::string& city) const {
    if (city.empty())
        return false;
    // This is the same cleaning the tally applies, so "上海市" and "上海" get the same answer.
    const std::string name = NormalizeCityName(city);
    return std::find(blockedCities.begin(), blockedCities.end(), name) != blockedCities.end();
}

// ---- evaluation ----------------------------------------------------------------------------------------

void Corvel2019IPValidator::ProcessVerificationResults() {
    // Services that failed or were stopped before a valid answer leave no entry, so an empty list
    // means there is nothing to vote with.
    if (currentResults.empty()) {
        HandleVerificationFailure("所有API验证都失败了");
        return;
    }
    std::vector<CityVote> votes;
    for (const VerificationDetail& detail : currentResults) {
        const std::string key = NormalizeCityName(detail.city);
        // A source whose name is not found in freeAPIs votes with weight 1. If several services
        // share a name, the first one's weight counts.
        int weight = 1;
        for (const APIConfig& api : freeAPIs)
            if (api.name == detail.source) {
                weight = api.weight;
                break;
            }
        auto vote =
            std::find_if(votes.begin(), votes.end(), [&](const CityVote& v) { return v.city == key; });
        if (vote == votes.end()) {
            votes.push_back(CityVote{key});
            // push_back may move the elements, so the iterator is taken anew.
            vote = votes.end() - 1;
        }
        vote->count += weight;
        vote->totalConfidence += detail.confidence * static_cast<float>(weight);
        vote->sources.push_back(detail.source);
        vote->details.push_back(detail);
    }

    // There is at least one vote, because currentResults was not empty. The larger summed weight
    // wins, so one service of weight 3 loses to two of weight 2 that agree, 3 to 4. Equal weights
    // are decided by mean confidence, and on a full tie the city that was answered first stays.
    const CityVote* winner = &votes.front();
    for (const CityVote& vote : votes)
        if (vote.count > winner->count || (vote.count == winner->count && Mean(vote) > Mean(*winner)))
            winner = &vote;

    // Too little weight does not fail the verification. The fallback ignores the tally and looks
    // at confidence alone, so it may pick a different city from the winner.
    if (winner->count < requiredConsensus)
        UseBestSingleResult();
    else
        CreateConsensusResult(*winner);
}

void Corvel2019IPValidator::CreateConsensusResult(const CityVote& vote) {
    MultiAPIVerification result;
    result.success = true;
    result.city = vote.city;
    // Consensus raises the mean by a tenth, capped at 1: 0.83 becomes 0.913, and 0.95 would be
    // 1.045 and becomes 1.
    result.confidence = std::min(1.0f, Mean(vote) * 1.1f);
    result.consensusReached = true;
    result.voteCount = vote.count;
    result.timestamp = LocalTimestamp();
    // These come from the first answer that arrived for the city, which depends on timing when
    // requests run in parallel.
    if (!vote.details.empty()) {
        result.ip = vote.details.front().ip;
        result.province = vote.details.front().province;
        result.country = vote.details.front().country;
    }
    result.sources = vote.sources;
    // Has to run before the result is stored, cached and raised, because it sets the access
    // decision and may lower the confidence.
    ApplyBlockingLogic(result);
    lastResult = result;
    if (enableCache)
        WriteCache(result);
    if (showDebugLogs)
        LogResult(result);
    Progress(1.0f);
    OnConsensusReached.Raise(result);
}

void Corvel2019IPValidator::UseBestSingleResult() {
    const VerificationDetail* best = nullptr;
    // Weights play no part here; on equal confidence the earlier answer stays.
    for (const VerificationDetail& detail : currentResults)
        if (!best || detail.confidence > best->confidence)
            best = &detail;
    if (!best) {
        HandleVerificationFailure("没有有效的验证结果");
        return;
    }
    MultiAPIVerification result;
    result.success = true;
    result.city = best->city;
    result.province = best->province;
    result.country = best->country;
    result.ip = best->ip;
    result.voteCount = 1;
    result.consensusReached = false;
    // Without consensus the confidence drops by a fifth: 0.7 becomes 0.56, and ApplyBlockingLogic
    // halves that to 0.28 if the city is blocked.
    result.confidence = best->confidence * 0.8f;
    result.sources = {best->source};
    result.timestamp = LocalTimestamp();
    ApplyBlockingLogic(result);
    // Unlike a consensus result, this one is not written to the cache, so it neither spares the
    // next run its requests nor serves as a fallback.
    lastResult = result;
    if (showDebugLogs)
        engine::Log::Info("使用单个最佳结果: " + best->source + " - " + best->city);
    Progress(1.0f);
    OnConsensusReached.Raise(result);
}

void Corvel2019IPValidator::ApplyBlockingLogic(MultiAPIVerification& result) const {
    // An unsuccessful result keeps the accessAllowed it came with, which is false by default.
    if (!result.success)
        return;
    result.isBlocked = IsCityInBlockList(result.city);
    result.accessAllowed = !result.isBlocked;
    if (result.isBlocked) {
        result.blockedReason = "城市 " + result.city + " 在屏蔽列表中";
        result.confidence *= 0.5f;
    }
}

void Corvel2019IPValidator::LogResult(const MultiAPIVerification& r) const {
    std::string sources;
    for (std::size_t i = 0; i < r.sources.size(); ++i)
        sources += (i ? ", " : "") + r.sources[i];
    std::string block = "=== 验证结果 ===\n城市: " + r.city + "\n省份: " + r.province +
                        "\n国家: " + r.country + "\nIP: " + r.ip + "\n" +
                        engine::Format("置信度: {0:P0}", r.confidence) + "\n" +
                        engine::Format("投票数: {0}", r.voteCount) + "\n" +
                        engine::Format("达成共识: {0}", r.consensusReached) + "\n数据源: " + sources + "\n" +
                        engine::Format("是否屏蔽: {0}", r.isBlocked) + "\n" +
                        engine::Format("允许访问: {0}", r.accessAllowed);
    if (r.isBlocked)
        block += "\n屏蔽原因: " + r.blockedReason;
    engine::Log::Info(block);
}

void Corvel2019IPValidator::HandleVerificationFailure(const std::string& error) {
    engine::Log::Error("验证失败: " + error);
    // Freshness is not asked for here, so an expired record is still used. Listeners get either
    // OnConsensusReached with that record or OnVerificationFailed, not both.
    if (enableCache) {
        if (auto cached = ReadCache(); cached && cached->success) {
            engine::Log::Info("使用上次缓存的结果");
            lastResult = *cached;
            OnConsensusReached.Raise(*lastResult);
            return;
        }
    }
    OnVerificationFailed.Raise(error);
}

// ---- the cache -----------------------------------------------------------------------------------------

bool Corvel2019IPValidator::IsCacheFresh() const {
    if (!engine::Prefs::Has(CacheTimeKey))
        return false;
    auto time = ParseTimestamp(engine::Prefs::GetString(CacheTimeKey, ""));
    if (!time)
        return false;
    // Fractional hours are compared, so with a limit of 6 an entry aged 5.9 hours is fresh and one
    // of exactly 6 is not.
    double hours = std::chrono::duration<double, std::ratio<3600>>(WallClock::now() - *time).count();
    return hours < cacheDurationHours;
}

std::optional<MultiAPIVerification> Corvel2019IPValidator::ReadCache() const {
    if (!engine::Prefs::Has(CacheDataKey))
        return std::nullopt;
    // Age and success are left to the callers; an empty result means the entry is absent or is not
    // a JSON object.
    return ParseVerification(engine::Prefs::GetString(CacheDataKey, ""));
}

void Corvel2019IPValidator::WriteCache(const MultiAPIVerification& result) const {
    engine::Prefs::SetString(CacheDataKey, ToJsonText(result));
    // ParseTimestamp must be able to read this form back, or IsCacheFresh would treat the entry as
    // stale.
    engine::Prefs::SetString(CacheTimeKey, RoundTripTimestamp());
    engine::Prefs::Save();
}

} // namespace location
