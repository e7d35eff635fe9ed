/*
 * Asks the configured endpoints for a location at the same time, counts how many name the same
 * city and region, and turns the count into an allow or block decision. The requests fill a map of
 * records and a list of successful names; the analysis reads both and writes a decision text; the
 * last step translates that text into the access flag and raises the event. Whether a city is
 * blocked is judged for each record while it is parsed, using the keys its endpoint name selects.
 * A flag refuses a second check while one is running on the same lists.
 */
#include "location/MultiAPILocationBlocker.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/data/FieldTable.h"
#include "engine/net/WebRequest.h"
#include "location/BlockedCities.h"
#include "location/JSONHelper.h"
#include "location/ServiceAddresses.h"

#include <algorithm>
#include <exception>

namespace engine {
template <> struct EnumNames<location::MultiAPILocationBlocker::DefaultAction> {
    using Action = location::MultiAPILocationBlocker::DefaultAction;
    // The list is built on the first call and lives until the program ends, so the returned
    // reference stays valid. A new action needs its own row here to have a name.
    static const std::vector<std::pair<Action, const char*>>& Get() {
        static const std::vector<std::pair<Action, const char*>> names = {
            {Action::AllowAccess, "AllowAccess"},
            {Action::BlockAccess, "BlockAccess"},
            {Action::AskUser, "AskUser"}};
        return names;
    }
};
} // namespace engine

namespace location {
namespace {

using LocationData = MultiAPILocationBlocker::LocationData;
using Keys = std::vector<std::string>;

// Which keys fill which field, per reading rule (the lower-cased endpoint name).
struct ReadingRule {
    const char* name; // nullptr: any other endpoint
    // Within each list the order is a preference: the first key that is present wins.
    Keys city, region, country, countryCode, ip;
};

// Services use different names for the same field, so each known endpoint has its own key lists.
// The row without a name must stay last, because RuleFor returns the last row when nothing
// matches. That row has no country code keys, so the code stays empty for such endpoints.
const std::vector<ReadingRule>& ReadingRules() {
    static const std::vector<ReadingRule> rules = {
        {"geoservice-a",
         {"city"},
         {"regionName", "region", "state"},
         {"country"},
         {"countryCode", "country_code"},
         {"query", "ip"}},
        {"geoservice-b",
         {"city"},
         {"region", "regionName", "state"},
         {"country_name", "country"},
         {"country_code", "countryCode"},
         {"ip"}},
        {"geoservice-f",
         {"city"},
         {"region", "state", "regionName"},
         {"country"},
         {"countryCode", "country_code"},
         {"ip"}},
        {"geolocation-db",
         {"city"},
         {"state", "region", "regionName"},
         {"country_name", "country"},
         {"country_code", "countryCode"},
         {"IPv4", "ip"}},
        {"geoip",
         {"city"},
         {"region", "state", "regionName"},
         {"country"},
         {"countryCode", "country_code"},
         {"ip"}},
        {nullptr,
         {"city", "City"},
         {"region", "Region", "state", "State", "regionName"},
         {"country", "Country", "country_name", "countryName"},
         {},
         {"ip", "IP", "query", "IPv4"}},
    };
    return rules;
}

// Only the endpoint's name is lowered, so the names in the table must be written in lower case.
// GeoIP finds the geoip row; an unlisted name gets the general row.
const ReadingRule& RuleFor(const std::string& endpointName) {
    const std::string lowered = ToLowerText(endpointName);
    const auto& rules = ReadingRules();
    for (const auto& rule : rules) {
        // The null test has to come first, since comparing a std::string with a null character
        // pointer is undefined.
        if (rule.name != nullptr && lowered == rule.name) {
            return rule;
        }
    }
    return rules.back();
}

// A missing key and an empty key list both give an empty text, so callers cannot tell absent from
// empty.
std::string ValueOf(const JSONHelper::StringMap& map, const Keys& keys) {
    return keys.empty() ? std::string() : JSONHelper::GetValue(map, keys).value_or("");
}

// Lower case without blanks, dashes and apostrophes: "Xi'an" and "xi an" both read "xian".
std::string NormaliseName(const std::string& name) {
    std::string out;
    for (char c : ToLowerText(name)) {
        // These three are ASCII, and no byte of a multi-byte UTF-8 character has an ASCII value,
        // so Chinese names pass through whole.
        if (c != ' ' && c != '-' && c != '\'') {
            out.push_back(c);
        }
    }
    return out;
}

// "E:/json/" -> the settings' base address of service E plus "/json/"; anything else as it stands.
std::string ResolveEndpointUrl(const std::string& url) {
    // Only a capital letter from A to H followed by a colon is taken as a service letter. An
    // ordinary address such as one starting with https fails the first test and is returned as it
    // is.
    if (url.size() >= 2 && url[0] >= 'A' && url[0] <= 'H' && url[1] == ':') {
        return ServiceUrl(url[0], std::string_view(url).substr(2));
    }
    return url;
}

// Truncated to whole seconds, as authored; but never 0, which would mean "no time-out" to the transport and
// let one silent service hold the check for ever.
int WholeSecondsTimeout(float seconds) {
    constexpr float Longest = 24 * 60 * 60;
    // Written as a negated comparison so that NaN, for which every comparison is false, ends up
    // here along with 0.5 and negative values.
    if (!(seconds >= 1)) {
        return 1;
    }
    // The limit is applied before the cast, because converting a float that does not fit into an
    // int is undefined. 5.9 becomes 5, and infinity becomes 86400.
    return seconds >= Longest ? static_cast<int>(Longest) : static_cast<int>(seconds);
}

// A check without a location has no city to name.
std::string CityText(const std::optional<LocationData>& location) {
    return location ? location->city : std::string("未知");
}

} // namespace

// ---- records -------------------------------------------------------------------------------------------

void MultiAPILocationBlocker::APIEndpoint::Fields(engine::FieldTable& t) {
    // The texts are the names handed to the field table. They are independent of the member names,
    // so renaming a member does not rename its field.
    t.Add("name", name);
    t.Add("url", url);
    t.Add("cityField", cityField);
    t.Add("regionField", regionField);
    t.Add("requiresSSL", requiresSSL);
    t.Add("priority", priority);
    t.Add("timeout", timeout);
}

void MultiAPILocationBlocker::BlockedCity::Fields(engine::FieldTable& t) {
    t.Add("chineseName", chineseName);
    t.Add("alternativeNames", alternativeNames);
}

MultiAPILocationBlocker::APIEndpoint MultiAPILocationBlocker::DefaultEndpoint() {
    APIEndpoint endpoint;
    // This name also selects the reading rule, so changing it changes which JSON keys are read.
    endpoint.name = "geolocation-db";
    endpoint.url = ServiceUrl('E', "/json/");
    endpoint.cityField = "city";
    endpoint.regionField = "state";
    endpoint.requiresSSL = true;
    endpoint.priority = 2;
    endpoint.timeout = 5;
    return endpoint;
}

// The table is built once, but the caller gets a copy, so a component can change its own list
// without affecting another's.
std::vector<MultiAPILocationBlocker::BlockedCity> MultiAPILocationBlocker::DefaultBlockedCities() {
    // In the order of the shared blocked-city list; any match blocks, so the order only matters to readers.
    static const std::vector<BlockedCity> cities = {
        {"广州",
         {"guangzhou", "Guangzhou", "Guang Zhou", "guang zhou", "guang-zhou", "gz", "GZ", "Canton", "canton",
          "GuangZhou", "GUANGZHOU", "廣州", "広州"}},
        {"厦门",
         {"xiamen", "Xiamen", "Xia Men", "xia men", "xia-men", "xm", "XM", "Amoy", "amoy", "XiaMen", "XIAMEN",
          "廈門", "厦門"}},
        {"北京",
         {"beijing", "Beijing", "Bei Jing", "bei jing", "bei-jing", "bj", "BJ", "Peking", "peking", "BeiJing",
          "BEIJING", "北平", "Pekin", "pekín", "京", "京师"}},
        {"西安",
         {"xian", "Xian", "Xi'an", "xi'an", "xi an", "xi-an", "xa", "XA", "Sian", "sian", "XiAn", "XIAN",
          "长安", "chang'an", "Chang'an", "西安府"}},
        {"深圳",
         {"shenzhen", "Shenzhen", "Shen Zhen", "shen zhen", "shen-zhen", "sz", "SZ", "Shumchun", "shumchun",
          "ShenZhen", "SHENZHEN", "深", "鹏城", "深圳墟"}},
        {"苏州",
         {"suzhou", "Suzhou", "Su Zhou", "su zhou", "su-zhou", "sz", "SZ", "Soochow", "soochow", "SuZhou",
          "SUZHOU", "苏", "姑苏", "吴", "吴郡"}},
        {"长沙",
         {"changsha", "Changsha", "Chang Sha", "chang sha", "chang-sha", "cs", "CS", "Ch'ang-sha",
          "Ch'angsha", "ChangSha", "CHANGSHA", "长", "星城", "潭州", "临湘"}},
        {"南京",
         {"nanjing", "Nanjing", "Nan Jing", "nan jing", "nan-jing", "nj", "NJ", "Nanking", "nanking",
          "NanJing", "NANJING", "宁", "金陵", "建康", "江宁", "应天", "天京"}},
        {"东莞",
         {"dongguan", "Dongguan", "Dong Guan", "dong guan", "dong-guan", "dg", "DG", "Tung-kuan", "tung-kuan",
          "DongGuan", "DONGGUAN", "莞", "莞城", "东官", "東莞"}},
        {"杭州",
         {"hangzhou", "Hangzhou", "Hang Zhou", "hang zhou", "hang-zhou", "hz", "HZ", "Hangchow", "hangchow",
          "HangZhou", "HANGZHOU", "杭", "临安", "钱塘", "武林", "余杭"}},
        {"重庆",
         {"chongqing", "Chongqing", "Chong Qing", "chong qing", "chong-qing", "cq", "CQ", "Chungking",
          "chungking", "ChongQing", "CHONGQING", "渝", "山城", "雾都", "巴郡", "江州"}},
        {"成都",
         {"chengdu", "Chengdu", "Cheng Du", "cheng du", "cheng-du", "cd", "CD", "Chengtu", "chengtu",
          "ChengDu", "CHENGDU", "蓉", "锦城", "芙蓉城", "天府", "益州", "蜀郡"}},
        {"武汉",
         {"wuhan", "Wuhan", "Wu Han", "wu han", "wu-han", "wh", "WH", "Wuchang", "wuchang", "WuHan", "WUHAN",
          "汉", "江城", "武昌", "汉口", "汉阳", "鄂", "夏口"}},
        {"福州",
         {"fuzhou", "Fuzhou", "Fu Zhou", "fu zhou", "fu-zhou", "fz", "FZ", "Foochow", "foochow", "FuZhou",
          "FUZHOU", "榕", "榕城", "三山", "闽", "冶城"}},
        {"上海",
         {"shanghai", "Shanghai", "Shang Hai", "shang hai", "shang-hai", "sh", "SH", "Shang-hai", "ShangHai",
          "SHANGHAI", "沪", "申", "魔都", "上海滩", "华亭", "松江府"}},
    };
    return cities;
}

// ---- the component -------------------------------------------------------------------------------------

MultiAPILocationBlocker::MultiAPILocationBlocker()
    : apiEndpoints{DefaultEndpoint()}, blockedCities(DefaultBlockedCities()) {}

void MultiAPILocationBlocker::Fields(engine::FieldTable& t) {
    t.Add("apiEndpoints", apiEndpoints);
    t.Add("blockedCities", blockedCities);
    t.Add("debugMode", debugMode);
    t.Add("minConsensus", minConsensus);
    t.Add("maxAPIAttempts", maxAPIAttempts);
    t.Add("maxRetries", maxRetries);
    t.Add("allAPIFailedAction", allAPIFailedAction);
}

// Only the running flag is reset; the access flag keeps the value of the last finished check.
void MultiAPILocationBlocker::OnDisable() {
    // Disabling stops our tasks mid-check; a flag left set would refuse every later check.
    isChecking = false;
}

// A running check hides the previous outcome. Otherwise the answer follows the access flag alone,
// so allowed also covers a check without consensus.
std::string MultiAPILocationBlocker::GetVerificationStatus() const {
    if (isChecking) {
        return "checking";
    }
    return accessBlocked ? "blocked" : "allowed";
}

void MultiAPILocationBlocker::Revalidate() {
    // The test must come before the clearing, because a running check is still filling these
    // lists.
    if (isChecking) {
        return;
    }
    // RunFullVerification does not empty the lists itself. Starting a repeat check here keeps
    // earlier answers from voting again.
    apiResults.clear();
    successfulAPIs.clear();
    StartTask(RunFullVerification());
}

void MultiAPILocationBlocker::Log(const std::string& message) {
    // The debug switch silences only the engine log; subscribers to the status event receive the
    // message either way.
    if (debugMode) {
        engine::Log::Info("[LocationBlocker] " + message);
    }
    OnStatusUpdate.Raise(message);
}

// ---- the check -----------------------------------------------------------------------------------------

engine::Task MultiAPILocationBlocker::RunFullVerification() {
    if (isChecking) {
        co_return;
    }
    // The check may run as another component's task; the request tasks are ours and end with us.
    const engine::Ref<MultiAPILocationBlocker> self(this);
    // Set before the first wait, with no suspension between the test and this line, so a check
    // started meanwhile sees the flag and ends.
    isChecking = true;
    Log("=== 开始地理位置验证 ===");
    co_await CallMultipleAPIs();
    // The component may be gone after the wait, and the steps below work on its members.
    if (!self) {
        co_return;
    }
    // The order is fixed: this step writes the decision text that the next one reads.
    AnalyzeResults();
    ExecuteFinalDecision();
    // Cleared last, so a handler that runs inside the completion event still finds the check
    // running, and Revalidate does nothing there.
    isChecking = false;
}

engine::Task MultiAPILocationBlocker::CallMultipleAPIs() {
    // Limits the number of calls to the endpoints that exist and turns a negative setting into 0.
    // A maximum of 3 with one endpoint gives 1.
    const int count = std::max(0, std::min(maxAPIAttempts, static_cast<int>(apiEndpoints.size())));
    Log(engine::Format("准备调用 {0} 个API进行验证", count));
    // Sorts a copy, so the configured order stays as it was. Lower numbers come first and equal
    // ones keep their order, which decides who is left out when the maximum is smaller than the
    // list.
    std::vector<APIEndpoint> ordered = apiEndpoints;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const APIEndpoint& a, const APIEndpoint& b) { return a.priority < b.priority; });
    std::vector<engine::TaskHandle> requests;
    for (int i = 0; i < count; ++i) {
        // Every call starts before any is awaited, so a slow endpoint does not delay the others.
        requests.push_back(StartTask(CallSingleAPI(ordered[i])));
    }
    for (auto& request : requests) {
        co_await request;
    }
    Log(engine::Format("API调用完成。成功: {0}, 总计尝试: {1}", successfulAPIs.size(), apiResults.size()));
}

// Repeats the request until an answer is parsed or the retries are used up. The endpoint is taken
// by value, so the frame keeps its own copy through the waits.
engine::Task MultiAPILocationBlocker::CallSingleAPI(APIEndpoint api) {
    // Taken once, before the first attempt, so the reported time includes failed attempts and the
    // pauses between them.
    const double started = engine::Time::RealtimeSinceStartup();
    int attempts = 0;
    while (true) {
        engine::net::RequestDef def;
        def.url = ResolveEndpointUrl(api.url);
        def.timeoutSeconds = WholeSecondsTimeout(api.timeout);
        auto request = engine::net::WebRequest::Get(std::move(def));
        if (debugMode) {
            Log("调用 API: " + api.name);
        }
        // The frame's shared_ptr keeps the request alive; the predicate holds a plain pointer because
        // GCC 12 destroys a closure in a co_await operand twice, which would release a captured
        // shared_ptr once too often.
        co_await engine::Until([pending = request.get()] { return pending->IsDone(); });

        bool succeeded = false;
        const auto kind = request->Result();
        if (kind == engine::net::ResultKind::NetworkError) {
            Log("✗ API " + api.name + " 调用失败: " + "网络错误" + " - " + ToValidUtf8(request->Error()));
        } else if (kind == engine::net::ResultKind::HttpError) {
            Log("✗ API " + api.name + " 调用失败: " + engine::Format("HTTP错误: {0}", request->Status()) +
                " - " + ToValidUtf8(request->Error()));
        } else {
            const auto elapsed = static_cast<float>(engine::Time::RealtimeSinceStartup() - started);
            // Success means the body gave a record. A record without a city counts too and is not
            // retried.
            if (auto record = ParseAPIResponse(ToValidUtf8(request->Body()), api, elapsed)) {
                // Must be logged before the next step moves the record away and leaves its texts
                // unspecified.
                Log(engine::Format("✓ API {0} 成功: {1}, {2} ({3:F2}s)", api.name, record->city,
                                   record->region, elapsed));
                // Records are keyed by endpoint name, so names must differ; a second endpoint with
                // the same name would replace this record.
                apiResults[api.name] = std::move(*record);
                // Names are added as answers arrive, not by priority, and the analysis later walks
                // them in this order.
                successfulAPIs.push_back(api.name);
                succeeded = true;
            } else {
                Log("✗ API " + api.name + " 解析失败");
            }
        }
        // Lets go of the finished request before the pause; the next round creates a new one.
        request.reset();
        ++attempts;
        // The first attempt is not a retry. With maxRetries at 2 the loop ends after attempt 3,
        // having paused 1 and then 2 seconds.
        if (succeeded || attempts > maxRetries) {
            co_return;
        }
        Log(engine::Format("第 {0} 次重试 API: {1}", attempts, api.name));
        co_await engine::Delay(attempts); // 1 s before the first retry, 2 s before the second...
    }
}

std::optional<LocationData> MultiAPILocationBlocker::ParseAPIResponse(const std::string& response,
                                                                      const APIEndpoint& api,
                                                                      float elapsedSeconds) {
    try {
        LocationData record;
        record.apiName = api.name;
        record.responseTime = elapsedSeconds;
        record.rawResponse = response;
        const JSONHelper::StringMap map = JSONHelper::ParseSimpleJSON(response);
        // A body without a single readable pair counts as a failed attempt, so the caller may try
        // again.
        if (map.Empty()) {
            Log("API " + api.name + " 返回空数据或解析失败");
            return std::nullopt;
        }
        const ReadingRule& rule = RuleFor(api.name);
        record.city = ValueOf(map, rule.city);
        record.region = ValueOf(map, rule.region);
        record.country = ValueOf(map, rule.country);
        record.countryCode = ValueOf(map, rule.countryCode);
        record.ip = ValueOf(map, rule.ip);
        // A record without a city keeps its initial blocked value and is still returned as an
        // answer.
        if (!record.city.empty()) {
            record.isBlocked = CheckIfBlocked(record.city);
        }
        Log("解析 " + api.name + ": 城市=" + record.city + ", 地区=" + record.region +
            ", 国家=" + record.country + ", IP=" + record.ip);
        return record;
    } catch (const std::exception& e) {
        // An exception becomes an ordinary failed attempt; the raw text is logged because no
        // record will keep it.
        Log("解析API响应时出错 (" + api.name + "): " + e.what());
        Log("原始JSON: " + response);
        return std::nullopt;
    }
}

// Matches names as parts of the city, not as whole words. The Chinese name is searched in the text
// as received, so 广州市 matches 广州. The alternatives are compared in normalised form, so Guang-Zhou
// City becomes guangzhoucity and contains guangzhou.
bool MultiAPILocationBlocker::CheckIfBlocked(const std::string& city) const {
    if (city.empty()) {
        return false;
    }
    const std::string normalised = NormaliseName(city);
    for (const auto& blocked : blockedCities) {
        // An empty name would be a substring of every city: a blank row must not block everyone.
        if (!blocked.chineseName.empty() && city.find(blocked.chineseName) != std::string::npos) {
            return true;
        }
        for (const auto& alternative : blocked.alternativeNames) {
            const std::string name = NormaliseName(alternative);
            // An alternative made up only of blanks, dashes or apostrophes normalises to nothing,
            // and an empty text is found in every city.
            if (!name.empty() && normalised.find(name) != std::string::npos) {
                return true;
            }
        }
    }
    return false;
}

void MultiAPILocationBlocker::AnalyzeResults() {
    // Leaves before any counting; the decision text set here makes the last step use the
    // configured fallback action.
    if (successfulAPIs.empty()) {
        Log("所有API调用均失败，使用默认行为");
        finalDecision = "all_failed";
        return;
    }
    Log(engine::Format("开始分析 {0} 个API的结果...", successfulAPIs.size()));

    struct Group {
        std::string key;
        int votes = 0;
        // Points into the result map, which is not changed while the analysis runs.
        const LocationData* first = nullptr; // gives the group's city and region
        std::vector<std::string> names;
    };
    std::vector<Group> tally; // in order of first appearance
    int blockedCount = 0;
    int allowedCount = 0;
    for (const auto& name : successfulAPIs) {
        const auto found = apiResults.find(name);
        if (found == apiResults.end()) {
            continue;
        }
        const LocationData& record = found->second;
        // City and region must both agree, letter for letter. Guangzhou with Guangdong and
        // Guangzhou with GD form two groups of one vote each.
        const std::string key = record.city + "|" + record.region;
        auto group = std::find_if(tally.begin(), tally.end(), [&](const Group& g) { return g.key == key; });
        if (group == tally.end()) {
            tally.push_back({key, 0, &record, {}});
            // The iterator is fetched again because push_back may have moved the list. The new
            // group starts at 0 votes and gets its first one below, like any other.
            group = std::prev(tally.end());
        }
        ++group->votes;
        group->names.push_back(name);
        // The conditional picks which counter is incremented, so every record counted here adds to
        // exactly one side.
        ++(record.isBlocked ? blockedCount : allowedCount);
    }

    const Group* winner = nullptr;
    for (const auto& group : tally) {
        // The strict comparison keeps the earlier group: with 2, 2 and 1 votes the first group
        // wins.
        if (winner == nullptr || group.votes > winner->votes) {
            winner = &group; // ties go to the earlier group
        }
    }
    const int best = winner ? winner->votes : 0;
    // The null test still matters when minConsensus is 0 or less, because a best count of 0 would
    // then pass and the winner would be read through a null pointer.
    if (best < minConsensus || winner == nullptr) {
        Log(engine::Format("未达成共识 (最高票数: {0}, 需要: {1})", best, minConsensus));
        // Too little agreement allows access: the last step treats this text like allowed,
        // whatever the blocked count is.
        finalDecision = "allowed_weighted";
    } else {
        LocationData location;
        // Taken from the record rather than by splitting the key, so a "|" inside a name cannot shift it.
        location.city = winner->first->city;
        location.region = winner->first->region;
        // Over every successful answer, not only the winning group.
        location.isBlocked = blockedCount > allowedCount;
        finalLocation = location;
        Log(engine::Format("达成共识: {0} (可信度: {1}/{2}个API支持)", location.city, best,
                           successfulAPIs.size()));
        finalDecision = location.isBlocked ? "blocked" : "allowed";
    }

    // Gathers one line per successful answer into a single text, so subscribers receive the
    // details as one message.
    std::string details = "=== API验证详情 ===";
    for (const auto& name : successfulAPIs) {
        const auto found = apiResults.find(name);
        if (found == apiResults.end()) {
            continue;
        }
        const LocationData& record = found->second;
        details += "\n" + engine::Format("{0}: {1}, {2} - 屏蔽: {3}", name, record.city, record.region,
                                         record.isBlocked);
    }
    Log(details);
}

// Compares against the texts AnalyzeResults writes, so both places must be changed together. A
// text that matches none of them leaves access allowed with an unknown state as the reason.
void MultiAPILocationBlocker::ExecuteFinalDecision() {
    bool blocked = false;
    std::string reason;
    if (finalDecision == "blocked") {
        blocked = true;
        reason = "检测到屏蔽地区: " + CityText(finalLocation);
    } else if (finalDecision == "allowed" || finalDecision == "allowed_weighted") {
        reason = "允许访问地区: " + CityText(finalLocation);
    } else if (finalDecision == "all_failed") {
        reason = "所有API调用失败，使用默认策略";
        // The configured action is consulted only when every call failed. Only BlockAccess blocks;
        // AllowAccess and AskUser both leave the flag false.
        blocked = allAPIFailedAction == DefaultAction::BlockAccess;
    } else {
        reason = "未知状态";
    }
    // Stored before the event is raised, so a handler that reads the flag sees the new value.
    accessBlocked = blocked;
    OnCheckComplete.Raise(finalDecision, finalLocation, blocked);
    Log(blocked ? "⛔ 访问被阻止: " + reason : "✅ 访问允许: " + reason);
    Log("最终决定: " + reason + " (状态: " + finalDecision + ")");
}

} // namespace location
