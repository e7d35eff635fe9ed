/*
 * Finds the city behind an IP address by asking several geolocation services, merges their answers
 * into one result and decides whether that city is blocked. StartGeoValidation launches
 * VerificationTask, which serves a fresh cache entry or runs RequestFromAPI for the usable
 * providers; CollectResult gathers their reports in a Run, GeoConsensus merges them and
 * ApplyBlockingLogic adds the verdict before the completion event. RunFallbacks steps in when no
 * request brought a valid answer. OnCreate must come first, since it loads the stored cache,
 * statistics, mappings and blocked cities, which OnDestroy writes back. _isVerificationInProgress
 * admits one verification at a time, so each way out of the task has to clear it.
 */
#include "location/PreciseGeoValidator.h"

#include "engine/core/Format.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Prefs.h"
#include "engine/net/WebRequest.h"
#include "engine/platform/Platform.h"
#include "location/BlockedCities.h"
#include "location/GeoAnswerReader.h"
#include "location/GeoConsensus.h"
#include "location/ServiceAddresses.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>

namespace location {

using namespace precise;
using nlohmann::json;
namespace {

// These four keys name the records in the preferences store. Renaming one leaves the data saved
// under the old name unread, so the next start behaves as if that record had never been written.
constexpr const char* CacheKey = "GeoValidator_Cache";
constexpr const char* StatisticsKey = "GeoValidator_Statistics";
constexpr const char* BlockedCitiesKey = "GeoValidator_BlockedCities";
constexpr const char* CityMappingsKey = "GeoValidator_CityMappings";
// Used by StartGeoValidation when the caller gives no address. An empty string that is passed in
// counts as given and is not replaced by this.
constexpr const char* DefaultTargetIP = "8.8.8.8";
// The shortest time-out a request gets, as in the other location components.
constexpr int MinimumTimeoutSeconds = 1;

// An empty method means GET.
bool IsSupportedMethod(std::string_view method) {
    // RequestFromAPI sends anything that is not POST as a GET, so a method added here also needs
    // its own branch there, or it would go out as a GET.
    return method.empty() || GeoAnswerReader::EqualsIgnoringCase(method, "GET") ||
           GeoAnswerReader::EqualsIgnoringCase(method, "POST");
}

// Replaces in place and continues after the inserted text, so a replacement that itself contains
// the pattern is not expanded again.
void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    // An empty pattern is found at any position, so without this check the loop would insert text
    // without end.
    if (what.empty())
        return;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// The address and the key go into the query as data: a caller's "IP" can never add parameters or paths.
std::string EncodeQueryValue(std::string_view value) {
    // Escapes byte by byte: the high four bits pick the first hex digit and the low four the
    // second. '&' is 0x26, so it becomes "%26", and a three-byte UTF-8 character becomes three
    // such groups. The colon stays as it is, which keeps IPv6 addresses readable.
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a plain char may be negative for bytes above 127, which is
    // undefined for isalnum and would give a bad index into Hex after the shift.
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == ':') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += Hex[c >> 4];
            out += Hex[c & 15];
        }
    }
    return out;
}

// Looks at the address as built so far, so it can be called repeatedly: the first parameter of
// "/json" gets '?', the next one gets '&'.
void AppendQuerySeparator(std::string& url) {
    url += url.find('?') != std::string::npos ? "&" : "?";
}

// Sets a header the way a request's own header setter does: an existing one of that name (any case)
// takes the new value in place, else it is added at the end.
void SetHeader(std::vector<std::pair<std::string, std::string>>& headers, const std::string& name,
               const std::string& value) {
    for (auto& header : headers)
        if (GeoAnswerReader::EqualsIgnoringCase(header.first, name)) {
            header.second = value;
            return;
        }
    headers.emplace_back(name, value);
}

// The stored JSON text; invalid UTF-8 (a caller's odd address, say) is replaced instead of failing.
std::string Dump(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A stored record: false, with `error` set, when the text is not a JSON object.
bool ParseStored(const std::string& text, json& out, std::string& error) {
    // Reports bad text through the return value instead of throwing, so that one damaged record
    // does not keep LoadPersistentData from reading the others. `out` is overwritten even on
    // failure and must not be used then.
    out = engine::ParseJsonOrDiscard(text);
    if (out.is_discarded()) {
        error = "stored text is not valid JSON";
        return false;
    }
    if (!out.is_object()) {
        error = "stored text is not a JSON object";
        return false;
    }
    return true;
}

// Writes one stored record and flushes the store.
void Store(const char* key, const json& value, const char* errorPrefix) {
    // Errors end here as a log line, so a failing save does not interrupt the caller, and
    // SavePersistentData goes on to its next record. The line goes straight to the engine log and
    // not into the validator's own log text.
    try {
        engine::Prefs::SetString(key, Dump(value));
        engine::Prefs::Save();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[GeoValidator] ") + errorPrefix + e.what());
    }
}

// A whole number the way a lenient integer parser reads it: surrounding white space and a sign allowed.
std::optional<long long> ParseInteger(std::string_view text) {
    // std::from_chars accepts neither leading white space nor a plus sign, so both are cut off
    // beforehand. " +8 " is thus read as 8.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "8x" stops at the x and yields nothing. A value too
    // large for long long sets ec and yields nothing as well.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

} // namespace

// One verification's collector. The request tasks report into it while the verification task waits.
struct PreciseGeoValidator::Run {
    // Holds valid answers only, in order of arrival. Failed providers show up just in `completed`.
    std::vector<APIDetail> answers;
    int completed = 0;
    // Set before the first request starts and at least 1, because CollectResult divides by it.
    int total = 0;
};

// Starts with the shared city list; a stored list found by LoadPersistentData replaces it as a
// whole.
PreciseGeoValidator::PreciseGeoValidator() : blockedCities(BlockedCityList()) {}

// Lists the settings only. Run-time state, the members with a leading underscore, is left out on
// purpose of the table and goes through the preferences store where it has to last.
void PreciseGeoValidator::Fields(engine::FieldTable& t) {
    t.Add("apiProviders", apiProviders);
    t.Add("blockedCities", blockedCities);
    t.Add("cityMappings", cityMappings);
    t.Add("requiredConsensus", requiredConsensus);
    t.Add("minConfidenceThreshold", minConfidenceThreshold);
    t.Add("consensusConfidenceBoost", consensusConfidenceBoost);
    t.Add("maxTotalRetries", maxTotalRetries);
    t.Add("overallTimeout", overallTimeout);
    t.Add("enableParallelRequests", enableParallelRequests);
    t.Add("maxParallelRequests", maxParallelRequests);
    t.Add("verifyResponseConsistency", verifyResponseConsistency);
    t.Add("enableCaching", enableCaching);
    t.Add("cacheDurationHours", cacheDurationHours);
    t.Add("maxCacheEntries", maxCacheEntries);
    t.Add("cacheBlockedResults", cacheBlockedResults);
    t.Add("enableDetailedLogging", enableDetailedLogging);
    t.Add("logToFile", logToFile);
    t.Add("logFilePath", logFilePath);
    t.Add("enablePerformanceProfiling", enablePerformanceProfiling);
    t.Add("enableFallbackStrategies", enableFallbackStrategies);
    t.Add("maxFallbackAttempts", maxFallbackAttempts);
    t.Add("useLastSuccessfulResultAsFallback", useLastSuccessfulResultAsFallback);
}

// The set used when a scene authors no providers. ServiceUrl joins a service letter with a path,
// which keeps host names out of this code; the last argument of each entry names the reading rule
// that ReadResponse hands to GeoAnswerReader.
std::vector<APIProvider> PreciseGeoValidator::DefaultProviders() {
    auto make = [](std::string name, std::string url, int priority, float weight, int timeout, int retries,
                   std::string parser) {
        APIProvider p;
        p.name = std::move(name);
        p.urlTemplate = std::move(url);
        p.priority = priority;
        p.weight = weight;
        p.timeoutSeconds = timeout;
        p.maxRetries = retries;
        p.responseParser = std::move(parser);
        return p;
    };
    std::vector<APIProvider> providers;
    providers.push_back(
        make("GeoService-A",
             ServiceUrl('A', "/json/?fields=status,message,country,countryCode,region,regionName,"
                             "city,district,zip,lat,lon,timezone,isp,org,as,query&lang=zh-CN"),
             1, 0.9f, 8, 2, "IP_API"));
    providers.push_back(make("GeoService-B", ServiceUrl('B', "/json/"), 2, 0.8f, 10, 2, "IPAPI_CO"));
    providers.back().customHeaders.push_back({"User-Agent", "CorvelGeoValidator/1.0"});
    providers.push_back(make("GeoService-F", ServiceUrl('F', "/json"), 3, 0.7f, 10, 2, "IPINFO"));
    providers.push_back(make("FreeIPAPI", ServiceUrl('G', "/api/json"), 4, 0.6f, 8, 2, "FREE_IP_API"));
    providers.push_back(
        make("IPGeolocation", ServiceUrl('H', "/ipgeo?apiKey={API_KEY}"), 5, 0.95f, 10, 3, "IPGEOLOCATION"));
    // This provider takes part only when a key is configured. With an empty key VerificationTask
    // skips it with a warning and asks the others.
    providers.back().requiresAPIKey = true;
    providers.back().apiKey = ServiceHKey();
    return providers;
}

// ---- life-cycle ---------------------------------------------------------------------------------------

void PreciseGeoValidator::OnCreate() {
    // Must be set before WriteLogFile can run, which builds its path from it.
    _persistentDataPath = engine::Platform::WritableDirectory();
    // Loading comes before the checks for empty lists: a stored mapping list wins over the
    // authored one, and if the stored list is empty the defaults still fill it in afterwards.
    LoadPersistentData();
    if (apiProviders.empty())
        apiProviders = DefaultProviders();
    if (cityMappings.empty())
        cityMappings = DefaultCityMappings();
    LogMessage("地理验证器初始化完成");
}

void PreciseGeoValidator::OnDisable() {
    // The engine has stopped every task of ours, the verification included: nothing is left in flight
    // that could ever clear the flag, so clear it here or no later verification could start.
    _activeRequestTasks.clear();
    _isVerificationInProgress = false;
}

void PreciseGeoValidator::OnDestroy() {
    SavePersistentData();
    if (logToFile)
        WriteLogFile();
    StopActiveRequests();
}

// ---- the log ------------------------------------------------------------------------------------------

void PreciseGeoValidator::LogMessage(const std::string& message, LogType type) {
    // With detailed logging off, Info lines are dropped from both the engine log and the text kept
    // for the log file. Warning, Error and Success lines still get through.
    if (type == LogType::Info && !enableDetailedLogging)
        return;
    _logBuilder += engine::Format("[{0}] [{1}] {2}\n", FormatLocalTime(Now()), LogTypeName(type), message);
    switch (type) {
    case LogType::Info:
        engine::Log::Info("[GeoValidator] " + message);
        break;
    case LogType::Warning:
        engine::Log::Warning("[GeoValidator] " + message);
        break;
    case LogType::Error:
        engine::Log::Error("[GeoValidator] " + message);
        break;
    case LogType::Success:
        engine::Log::Info("<color=green>[GeoValidator] " + message + "</color>");
        break;
    }
}

void PreciseGeoValidator::WriteLogFile() {
    const std::filesystem::path relative(logFilePath);
    // The file is the validator's own: a path that would leave the writable directory is refused.
    const bool escapes =
        relative.empty() || relative.is_absolute() || relative.has_root_name() ||
        std::any_of(relative.begin(), relative.end(), [](const auto& p) { return p == ".."; });
    // The test works on path components, so "logs/../geo.txt" is refused although it would end up
    // inside the directory, while a name such as "a..b.txt" passes.
    if (escapes) {
        engine::Log::Error(
            "保存日志失败: the log file must be a relative path inside the writable directory: " +
            logFilePath);
        return;
    }
    const std::filesystem::path path = _persistentDataPath / relative;
    // Opened for appending, so earlier sessions stay in the file. The stream creates no
    // directories: a folder named in logFilePath must already exist.
    std::ofstream file(path, std::ios::app | std::ios::binary);
    if (file)
        file << _logBuilder;
    // Covers a failed open as well as a failed write. The collected text is kept in that case, so
    // a later call can try again.
    if (!file) {
        engine::Log::Error("保存日志失败: " + path.string() + ": " + std::strerror(errno));
        return;
    }
    // Emptied only after a successful write; otherwise the next append would repeat the same
    // lines.
    _logBuilder.clear();
}

void PreciseGeoValidator::Progress(float progress, const std::string& status) {
    OnVerificationProgress.Raise(progress, status);
}

// ---- public operations --------------------------------------------------------------------------------

void PreciseGeoValidator::StartGeoValidation(std::optional<std::string> customIP) {
    // A second start is refused, not queued. Listeners run before the flag is cleared, so one that
    // starts a new verification from inside the event ends up here too.
    if (_isVerificationInProgress) {
        LogMessage("验证正在进行中，请等待完成", LogType::Warning);
        return;
    }
    StartTask(VerificationTask(customIP ? std::move(*customIP) : std::string(DefaultTargetIP)));
}

void PreciseGeoValidator::StopAllVerifications() {
    StopActiveRequests();
    _isVerificationInProgress = false;
    LogMessage("所有验证已停止", LogType::Warning);
}

void PreciseGeoValidator::ClearValidationCache() {
    // The empty list is stored at once, or the old entries would come back with the next
    // LoadPersistentData.
    _validationCache.clear();
    SaveCache();
    LogMessage("验证缓存已清除");
}

const VerificationStatistics& PreciseGeoValidator::GetStatistics() {
    if (_statistics.successfulVerifications > 0)
        _statistics.lastVerification = Now();
    return _statistics;
}

bool PreciseGeoValidator::IsCityBlocked(const std::string& cityName) const {
    return GeoAnswerReader::IsCityInBlockList(cityName, blockedCities, cityMappings);
}

void PreciseGeoValidator::AddBlockedCity(const std::string& cityName) {
    // Entries are stored in normalised form, so two spellings that map to the same city make one
    // entry and the duplicate check below can compare plain strings.
    const std::string normalized = GeoAnswerReader::NormalizeCityName(cityName, cityMappings);
    // An empty entry would be contained in every name and block every city.
    if (normalized.empty())
        return;
    if (std::find(blockedCities.begin(), blockedCities.end(), normalized) != blockedCities.end())
        return;
    blockedCities.push_back(normalized);
    SaveBlockedCities();
    LogMessage("已添加屏蔽城市: " + cityName + " -> " + normalized);
}

void PreciseGeoValidator::RemoveBlockedCity(const std::string& cityName) {
    const std::string normalized = GeoAnswerReader::NormalizeCityName(cityName, cityMappings);
    // Looks for an exact match with the normalised name, unlike IsCityBlocked, which leaves the
    // matching to GeoAnswerReader. An unknown city is ignored without a log line.
    auto it = std::find(blockedCities.begin(), blockedCities.end(), normalized);
    if (it == blockedCities.end())
        return;
    blockedCities.erase(it);
    SaveBlockedCities();
    LogMessage("已移除屏蔽城市: " + cityName);
}

// ---- verification -------------------------------------------------------------------------------------

engine::Task PreciseGeoValidator::VerificationTask(std::string ip) {
    const double started = engine::Time::RealtimeSinceStartup();
    _isVerificationInProgress = true;
    _statistics.totalVerifications++;
    Progress(0.05f, "初始化验证...");

    if (enableCaching) {
        if (ValidationCache* entry = FindCacheEntry(ip)) {
            // An entry without a valid time counts as expired. The entry's own duration applies,
            // so changing cacheDurationHours affects only entries written later.
            if (IsSet(entry->cachedTime) &&
                HoursBetween(entry->cachedTime, Now()) < entry->cacheDurationHours) {
                // Only the result's timestamp is renewed. cachedTime stays, so frequent hits do
                // not extend an entry's life.
                entry->result.timestamp = Now();
                entry->hitCount++;
                const GeoLocationResult cached = entry->result; // a listener may clear the cache
                Progress(1, "使用缓存结果");
                OnVerificationComplete.Raise(cached);
                _isVerificationInProgress = false;
                co_return;
            }
            // Drops the expired entry so that a new answer can take its place. `entry` points into
            // this vector and must not be used after this line.
            std::erase_if(_validationCache, [&](const ValidationCache& e) { return e.ip == ip; });
        }
    }

    // The providers are copied: the list is authored data and may be edited while requests run.
    std::vector<std::pair<std::size_t, APIProvider>> selected;
    // The index into the authored list is kept beside each copy, because sorting changes the order
    // and UpdateProvider needs the original position to write its counters.
    for (std::size_t i = 0; i < apiProviders.size(); ++i) {
        const APIProvider& provider = apiProviders[i];
        if (!provider.isActive)
            continue;
        if (provider.requiresAPIKey && provider.apiKey.empty()) {
            LogMessage("API " + provider.name + " 需要API密钥但未提供", LogType::Warning);
            continue;
        }
        // Refused here, once per verification, rather than failing every attempt of its retries.
        if (!IsSupportedMethod(provider.requestMethod)) {
            LogMessage("API " + provider.name + " 的请求方法 " + provider.requestMethod +
                           " 不受支持（只支持 GET 和 POST），已跳过",
                       LogType::Error);
            continue;
        }
        selected.emplace_back(i, provider);
    }
    // Smaller priority numbers are asked first; the stable sort keeps providers of equal priority
    // in their authored order.
    std::stable_sort(selected.begin(), selected.end(),
                     [](const auto& a, const auto& b) { return a.second.priority < b.second.priority; });
    // With nobody to ask the verification fails at once. The fallbacks are reserved for requests
    // that were sent and failed.
    if (selected.empty()) {
        HandleVerificationFailure("没有可用的API提供商", ip);
        co_return;
    }

    Progress(0.1f, engine::Format("正在查询 {0} 个API...", selected.size()));
    // Shared ownership lets the report callback in each request task keep the collector alive for
    // as long as that task exists.
    auto run = std::make_shared<Run>();
    run->total = static_cast<int>(selected.size());
    auto report = [this, run](const APIDetail& detail) { CollectResult(*run, detail); };

    if (enableParallelRequests) {
        const int limit = std::max(1, maxParallelRequests); // 0 would wait for a free slot for ever
        std::vector<engine::TaskHandle> requests;
        auto running = [&requests] {
            return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                                  [](const engine::TaskHandle& h) { return h.IsRunning(); }));
        };
        for (auto& [index, provider] : selected) {
            // Holds back the next provider until a slot is free. With a limit of 2 and five
            // providers, the third starts only once one of the first two has finished, its retries
            // and waits included.
            while (running() >= limit)
                co_await engine::NextFrame();
            // RequestFromAPI takes its provider, address and callback by value, so each task owns
            // what it needs and does not depend on `selected` while it is suspended.
            engine::TaskHandle handle = StartTask(RequestFromAPI(index, provider, ip, report));
            requests.push_back(handle);
            // The handle is kept twice: `requests` serves this run's counting and time-out, while
            // _activeRequestTasks lets StopActiveRequests reach the task from outside.
            _activeRequestTasks.push_back(handle);
            PruneActiveRequests();
            co_await engine::NextFrame();
        }
        // The overall time-out is measured from the moment the last request was started, so time
        // spent waiting for free slots is not part of it. It applies to this parallel branch only;
        // one-by-one requests rely on their own time-outs.
        const double waitStart = engine::Time::RealtimeSinceStartup();
        while (running() > 0 && engine::Time::RealtimeSinceStartup() - waitStart < overallTimeout) {
            PruneActiveRequests();
            co_await engine::NextFrame();
        }
        // A stopped request never reports, so the analysis below works with the answers that
        // arrived in time and the progress may stay short of its last step.
        for (auto& handle : requests)
            if (handle.IsRunning())
                handle.Stop();
        PruneActiveRequests();
    } else {
        for (auto& [index, provider] : selected)
            co_await RequestFromAPI(index, provider, ip, report);
    }

    std::optional<GeoLocationResult> result;
    if (!run->answers.empty()) {
        // One valid answer is enough to get here. If the analysis then finds no location, the
        // verification fails without trying the fallbacks.
        result = GeoConsensus::AnalyzeAndReachConsensus(run->answers, ip, apiProviders, cityMappings,
                                                        {requiredConsensus, consensusConfidenceBoost});
    } else {
        const std::string error = "所有API请求都失败了";
        if (enableFallbackStrategies) {
            std::optional<GeoLocationResult> fallback;
            co_await RunFallbacks(ip, &fallback);
            if (fallback && fallback->success)
                result = std::move(fallback);
        }
        if (!result) {
            HandleVerificationFailure(error, ip);
            co_return;
        }
    }

    if (result->success) {
        // Has to run before the result is cached and remembered, because a cache hit is delivered
        // as stored, without a new check. A city added to the list later therefore does not change
        // an already cached verdict until the entry expires or the cache is cleared.
        ApplyBlockingLogic(*result);
        _statistics.successfulVerifications++;
        if (result->isConsensusReached)
            _statistics.consensusReached++;
        if (result->isBlocked)
            _statistics.blockedVerifications++;
        // Fallback results come this way too, so they are counted, cached and remembered like
        // answers from the services.
        if (enableCaching && (!result->isBlocked || cacheBlockedResults))
            CacheValidationResult(ip, *result);
        _lastSuccessfulResult = *result;
        Progress(1, "验证完成");
        OnVerificationComplete.Raise(*result);
        LogMessage(engine::Format("验证成功: {0}, 置信度: {1:P0}, 共识: {2}", result->normalizedCity,
                                  result->confidence, result->consensusCount),
                   LogType::Success);
    } else {
        HandleVerificationFailure("无法确定地理位置", ip);
    }

    LogMessage(engine::Format("验证耗时: {0:F2}秒", engine::Time::RealtimeSinceStartup() - started));
    _isVerificationInProgress = false;
}

void PreciseGeoValidator::CollectResult(Run& run, const APIDetail& detail) {
    run.completed++;
    if (detail.isValid) {
        // The copy is needed: `detail` belongs to the request task and is gone once that task
        // ends.
        run.answers.push_back(detail);
        UpdateAPIStatistics(detail.apiName, true, detail.responseTime);
    } else {
        UpdateAPIStatistics(detail.apiName, false, 0);
        LogMessage("API " + detail.apiName + " 请求失败: " + detail.error, LogType::Warning);
    }
    // Requests fill the range from 0.1 to 0.7. With 5 providers, the second report gives 2 * 0.6 /
    // 5 + 0.1 = 0.34. Failed providers move the bar as well.
    Progress(static_cast<float>(run.completed) * 0.6f / static_cast<float>(run.total) + 0.1f,
             engine::Format("已获取 {0}/{1} 个API结果", run.completed, run.total));
}

void PreciseGeoValidator::HandleVerificationFailure(const std::string& error, const std::string& ip) {
    // The verification was counted when it started; counting it again here would report every failure
    // as two verifications.
    Progress(1, "验证失败");
    OnVerificationFailed.Raise(error);
    LogMessage("验证失败: " + error + " (IP: " + ip + ")", LogType::Error);
    _isVerificationInProgress = false;
}

// ---- one provider -------------------------------------------------------------------------------------

engine::Task PreciseGeoValidator::RequestFromAPI(std::size_t providerIndex, APIProvider provider,
                                                 std::string ip,
                                                 std::function<void(const APIDetail&)> report) {
    // One detail serves all attempts of this provider and is reported exactly once: after the
    // first readable answer or after the last failed attempt.
    APIDetail detail;
    detail.apiName = provider.name;
    detail.isValid = false;
    detail.timestamp = Now();

    for (int attempt = 0;; ++attempt) {
        // Each attempt starts clean, so a failed detail never carries the previous attempt's answer.
        detail.city.clear();
        detail.province.clear();
        detail.country.clear();
        detail.ip.clear();
        detail.confidence = 0;
        detail.rawData.clear();
        detail.error.clear();

        std::vector<std::pair<std::string, std::string>> headers;
        for (const auto& header : provider.customHeaders)
            headers.emplace_back(header.key, header.value);
        SetHeader(headers, "Accept", "application/json");
        SetHeader(headers, "User-Agent", "Corvel2019-GeoValidator/1.0");

        const double attemptStart = engine::Time::RealtimeSinceStartup();
        // A time-out of 0 or less would mean none at all: one silent service would hold the verification
        // (and every later start) for ever.
        engine::net::RequestDef def{.url = BuildAPIURL(provider, ip),
                                    .headers = std::move(headers),
                                    .timeoutSeconds =
                                        std::max(MinimumTimeoutSeconds, provider.timeoutSeconds)};
        // The method was checked when the verification started; POST goes with an empty body.
        std::shared_ptr<engine::net::WebRequest> request =
            GeoAnswerReader::EqualsIgnoringCase(provider.requestMethod, "POST")
                ? engine::net::WebRequest::Post(std::move(def))
                : engine::net::WebRequest::Get(std::move(def));
        // The frame keeps the request alive; the predicate only looks at it.
        co_await engine::Until([pending = request.get()] { return pending->IsDone(); });
        // Timed per attempt: the time of the answer that counts, not of the first failed try.
        detail.responseTime = static_cast<float>(engine::Time::RealtimeSinceStartup() - attemptStart);

        // Only status 200 counts; another success code such as 204 is handled as a failure and
        // retried.
        if (request->Result() != engine::net::ResultKind::Success || request->Status() != 200) {
            detail.error = engine::Format("HTTP {0}: {1}", request->Status(),
                                          GeoAnswerReader::ToValidUtf8(request->Error()));
            detail.status = "RequestError";
        } else {
            // The body is made valid UTF-8 before anything reads it, so the parser and the log
            // lines work on well-formed text.
            detail.rawData = GeoAnswerReader::ToValidUtf8(request->Body());
            if (ReadResponse(provider, detail.rawData, detail)) {
                detail.isValid = true;
                detail.status = "Success";
                UpdateProvider(providerIndex, provider.name, true, detail.responseTime);
                report(detail);
                co_return;
            }
            detail.error = "解析响应失败";
            detail.status = "ParseError";
        }

        // Provider counters follow attempts, whereas UpdateAPIStatistics runs once per report. Two
        // failures followed by a success add 2 to failureCount and 1 to successCount, but just 1
        // to totalRequests.
        UpdateProvider(providerIndex, provider.name, false, 0);
        // maxRetries counts the extra attempts: with 2, attempts 0, 1 and 2 run and the third
        // failure is final.
        if (attempt >= provider.maxRetries) {
            request.reset();
            report(detail);
            co_return;
        }
        // Doubles the wait with each failure: retryDelay * 2^attempt. A delay of 1 second gives
        // waits of 1, 2 and 4 seconds.
        const double wait = std::ldexp(static_cast<double>(provider.retryDelay), attempt);
        LogMessage(engine::Format("{0} 第{1}次重试，等待{2:F1}秒", provider.name, attempt + 1, wait),
                   LogType::Warning);
        co_await engine::Delay(wait);
        request.reset();
    }
}

bool PreciseGeoValidator::ReadResponse(const APIProvider& provider, const std::string& body,
                                       APIDetail& detail) {
    try {
        return GeoAnswerReader::ReadAnswer(provider.responseParser, body, detail, cityMappings);
    } catch (const std::exception& e) {
        // Only a failure of the machine itself (memory) ends up here; the reading has no error paths.
        detail.error = std::string("解析异常: ") + e.what();
        LogMessage(provider.name + " 解析异常: " + e.what() +
                       "\nJSON: " + GeoAnswerReader::FirstCharacters(body, 200),
                   LogType::Error);
        return false;
    }
}

std::string PreciseGeoValidator::BuildAPIURL(const APIProvider& provider, const std::string& ip) const {
    std::string url = provider.urlTemplate;
    const std::string address = EncodeQueryValue(ip);
    if (url.find("{IP}") != std::string::npos) {
        ReplaceAll(url, "{IP}", address);
    } else if (url.find("ip=") == std::string::npos && url.find("/json") == std::string::npos) {
        AppendQuerySeparator(url);
        url += "ip=" + address;
    }
    if (provider.requiresAPIKey && !provider.apiKey.empty())
        ReplaceAll(url, provider.apiKeyPlaceholder, EncodeQueryValue(provider.apiKey));
    // A fresh query every time, so that no cache on the way answers for an earlier request.
    AppendQuerySeparator(url);
    url += "_t=" + std::to_string(precise::LocalTicks(precise::Now()));
    return url;
}

void PreciseGeoValidator::UpdateProvider(std::size_t index, const std::string& name, bool success,
                                         float responseTime) {
    // By index, checked by name: the authored list may have changed while the request ran.
    if (index >= apiProviders.size() || apiProviders[index].name != name)
        return;
    APIProvider& provider = apiProviders[index];
    if (!success) {
        provider.failureCount++;
        return;
    }
    // Counted before the average is worked out, so successCount - 1 is the number of earlier
    // successes. An average of 2.0 s over 3 answers and a new one of 4.0 s give (2.0 * 3 + 4.0) /
    // 4 = 2.5 s.
    provider.successCount++;
    provider.lastUsed = Now();
    provider.averageResponseTime =
        (provider.averageResponseTime * static_cast<float>(provider.successCount - 1) + responseTime) /
        static_cast<float>(provider.successCount);
}

void PreciseGeoValidator::UpdateAPIStatistics(const std::string& name, bool success, float responseTime) {
    // Creates the record the first time a name is seen. Providers that share a name share one
    // record.
    APIStats& stats = _statistics.apiStats[name];
    stats.apiName = name;
    stats.totalRequests++;
    if (success) {
        stats.successfulRequests++;
        stats.lastSuccessfulRequest = Now();
        stats.averageResponseTime =
            (stats.averageResponseTime * static_cast<float>(stats.successfulRequests - 1) + responseTime) /
            static_cast<float>(stats.successfulRequests);
    } else {
        stats.failedRequests++;
    }
    // totalRequests was raised above, so the divisor is at least 1. Three successes in four
    // requests give 0.75.
    stats.successRate =
        static_cast<float>(stats.successfulRequests) / static_cast<float>(stats.totalRequests);
}

void PreciseGeoValidator::PruneActiveRequests() {
    std::erase_if(_activeRequestTasks, [](const engine::TaskHandle& h) { return !h.IsRunning(); });
}

void PreciseGeoValidator::StopActiveRequests() {
    // The list is moved out before the first Stop, so the loop walks a private copy and is not
    // disturbed if _activeRequestTasks changes meanwhile.
    auto tasks = std::move(_activeRequestTasks);
    _activeRequestTasks.clear();
    for (auto& handle : tasks)
        handle.Stop();
}

// ---- blocking, fallbacks, cache -----------------------------------------------------------------------

void PreciseGeoValidator::ApplyBlockingLogic(GeoLocationResult& result) const {
    result.isBlocked = IsCityBlocked(result.normalizedCity);
    result.accessAllowed = !result.isBlocked;
    if (!result.isBlocked)
        return;
    static const char* const Alternatives[] = {"其他地区", "未指定", "保密地区"};
    result.blockedReason = "城市 " + result.normalizedCity + " 在屏蔽列表中";
    // The bounds have to follow the length of Alternatives; adding a name there means raising the
    // upper bound as well.
    result.alternativeCity = Alternatives[engine::Random::Range(0, 3)];
    // A blocked result keeps half its confidence, so 0.8 becomes 0.4, and it is this lowered value
    // that gets cached and remembered.
    result.confidence *= 0.5f;
}

engine::Task PreciseGeoValidator::RunFallbacks(std::string ip, std::optional<GeoLocationResult>* delivered) {
    Progress(0.8f, "尝试备用策略...");
    // The sources are tried in order: the last successful result, the newest unblocked cache
    // entry, then a guess from the address. The first is empty after a start until one
    // verification has succeeded, because loading does not restore it.
    if (useLastSuccessfulResultAsFallback && _lastSuccessfulResult) {
        LogMessage("使用上次成功的结果作为备用", LogType::Warning);
        // The remembered result itself loses confidence, so each reuse trusts it less.
        _lastSuccessfulResult->confidence *= 0.5f;
        // Cleared so that a reused answer is not counted again in consensusReached.
        _lastSuccessfulResult->isConsensusReached = false;
        *delivered = _lastSuccessfulResult;
    } else if (enableCaching && !_validationCache.empty()) {
        const ValidationCache* latest = nullptr;
        // Picks the most recent entry whatever address it was stored for. Blocked and failed
        // entries are passed over.
        for (const auto& entry : _validationCache)
            if (entry.result.success && !entry.result.isBlocked &&
                (!latest || entry.cachedTime > latest->cachedTime))
                latest = &entry;
        if (latest) {
            // Works on a copy, so unlike the remembered result above the cache entry keeps its
            // confidence.
            GeoLocationResult result = latest->result;
            result.confidence *= 0.4f;
            result.isConsensusReached = false;
            *delivered = std::move(result);
        } else {
            *delivered = InferFromIP(ip);
        }
    } else {
        *delivered = InferFromIP(ip);
    }
    co_await engine::NextFrame();
}

std::optional<GeoLocationResult> PreciseGeoValidator::InferFromIP(const std::string& ip) const {
    std::vector<std::string_view> parts;
    std::string_view rest(ip);
    for (std::size_t dot; (dot = rest.find('.')) != std::string_view::npos; rest.remove_prefix(dot + 1))
        parts.push_back(rest.substr(0, dot));
    parts.push_back(rest);
    if (parts.size() != 4)
        return std::nullopt;
    const auto first = ParseInteger(parts[0]);
    if (!first || *first < 1 || *first > 126)
        return std::nullopt;
    GeoLocationResult result;
    result.success = true;
    result.ip = ip;
    result.normalizedCity = "北京";
    result.province = "北京";
    result.country = "中国";
    result.confidence = 0.1f;
    result.isConsensusReached = false;
    result.dataSource = "IPInference";
    result.timestamp = Now();
    return result;
}

ValidationCache* PreciseGeoValidator::FindCacheEntry(const std::string& ip) {
    auto it = std::find_if(_validationCache.begin(), _validationCache.end(),
                           [&](const ValidationCache& e) { return e.ip == ip; });
    return it == _validationCache.end() ? nullptr : &*it;
}

void PreciseGeoValidator::CacheValidationResult(const std::string& ip, const GeoLocationResult& result) {
    // Removes at most one entry per call, so the list stays at its limit but does not shrink to a
    // limit that was lowered later. The check for an empty list protects the erase when
    // maxCacheEntries is 0 or less; one entry is then still kept.
    if (!_validationCache.empty() && static_cast<int>(_validationCache.size()) >= maxCacheEntries) {
        auto oldest = std::min_element(
            _validationCache.begin(), _validationCache.end(),
            [](const ValidationCache& a, const ValidationCache& b) { return a.cachedTime < b.cachedTime; });
        _validationCache.erase(oldest);
    }
    // The current duration is copied into the entry, which VerificationTask later uses to judge
    // its age.
    ValidationCache entry{ip, result, Now(), cacheDurationHours, 1};
    if (ValidationCache* existing = FindCacheEntry(ip))
        *existing = std::move(entry);
    else
        _validationCache.push_back(std::move(entry));
    SaveCache();
}

// ---- the key-value store ------------------------------------------------------------------------------

void PreciseGeoValidator::LoadPersistentData() {
    // The four records are read independently: one that is missing or damaged leaves its member as
    // it was. A stored list replaces the authored one completely, and since OnDestroy writes the
    // lists back, authored cities and mappings no longer take effect once a record exists.
    json j;
    std::string error;
    if (engine::Prefs::Has(CacheKey)) {
        if (!ParseStored(engine::Prefs::GetString(CacheKey), j, error)) {
            LogMessage("加载缓存失败: " + error, LogType::Error);
        } else if (auto it = j.find("cache"); it != j.end() && it->is_array()) {
            std::vector<ValidationCache> loaded;
            for (const auto& item : *it) {
                ValidationCache entry = ValidationCacheFromJson(item);
                // Keeps one entry per address, as FindCacheEntry expects. If the stored text holds
                // duplicates, the later one wins and takes the place of the earlier.
                auto same = std::find_if(loaded.begin(), loaded.end(),
                                         [&](const ValidationCache& e) { return e.ip == entry.ip; });
                if (same != loaded.end())
                    *same = std::move(entry);
                else
                    loaded.push_back(std::move(entry));
            }
            _validationCache = std::move(loaded);
        }
    }
    if (engine::Prefs::Has(StatisticsKey)) {
        if (!ParseStored(engine::Prefs::GetString(StatisticsKey), j, error))
            LogMessage("加载统计失败: " + error, LogType::Error);
        else
            _statistics = VerificationStatisticsFromJson(j);
    }
    if (engine::Prefs::Has(CityMappingsKey)) {
        if (!ParseStored(engine::Prefs::GetString(CityMappingsKey), j, error)) {
            LogMessage("加载城市映射失败: " + error, LogType::Error);
        } else if (auto it = j.find("mappings"); it != j.end() && it->is_array()) {
            std::vector<CityMapping> loaded;
            for (const auto& item : *it)
                loaded.push_back(CityMappingFromJson(item));
            // Replaced only after the whole array has been read, so the old list stays complete
            // until then.
            cityMappings = std::move(loaded);
        }
    }
    if (engine::Prefs::Has(BlockedCitiesKey)) {
        if (!ParseStored(engine::Prefs::GetString(BlockedCitiesKey), j, error)) {
            LogMessage("加载屏蔽城市失败: " + error, LogType::Error);
        } else if (auto it = j.find("list"); it != j.end() && it->is_array()) {
            std::vector<std::string> loaded;
            // Items that are not strings are skipped, because get<std::string> would throw on
            // them.
            for (const auto& item : *it)
                if (item.is_string())
                    loaded.push_back(item.get<std::string>());
            blockedCities = std::move(loaded);
        }
    }
}

void PreciseGeoValidator::SaveCache() {
    json list = json::array();
    for (const auto& entry : _validationCache)
        list.push_back(ToJson(entry));
    // The doubled braces build an object with one key, not an array. ParseStored accepts nothing
    // but an object, and the key must match the one LoadPersistentData looks up.
    Store(CacheKey, json{{"cache", std::move(list)}}, "保存缓存失败: ");
}

void PreciseGeoValidator::SaveBlockedCities() {
    Store(BlockedCitiesKey, json{{"list", blockedCities}}, "保存屏蔽城市失败: ");
}

void PreciseGeoValidator::SavePersistentData() {
    SaveCache();
    // Statistics are written here only, so counts gathered since the last call are lost if the
    // program ends without OnDestroy. The cache and the blocked cities are also saved whenever
    // they change through this class's methods.
    Store(StatisticsKey, ToJson(_statistics), "保存统计失败: ");
    SaveBlockedCities();
    json list = json::array();
    for (const auto& mapping : cityMappings)
        list.push_back(ToJson(mapping));
    Store(CityMappingsKey, json{{"mappings", std::move(list)}}, "保存城市映射失败: ");
}

} // namespace location
