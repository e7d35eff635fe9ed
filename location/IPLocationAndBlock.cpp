/*
 * Finds the current city by letting the answers of several geolocation entries vote, then looks
 * the winner up in a set of blocked cities and calls one hook for the outcome. Each request writes
 * its progress, its failure or its city into its own row of a shared result table. Once the
 * requests have ended, the table is filtered and cleaned into a list of votes, from which the
 * winner is elected. Status texts and cities share one column, so the wording a request writes and
 * the wording the filter rejects must change together.
 */
#include "location/IPLocationAndBlock.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Singleton.h"
#include "engine/net/WebRequest.h"
#include "location/BlockedCities.h"
#include "location/ServiceAddresses.h"

#include <algorithm>
#include <cstdint>
#include <exception>

namespace location {
namespace {

// The separator goes between items only, so one item comes back unchanged and an empty list gives
// an empty text.
std::string Join(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            out.append(separator);
        }
        out.append(items[i]);
    }
    return out;
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

} // namespace

// Fills the set before OnCreate decides which component wins, so a copy that loses the claim has
// it too. The later lookup is an exact text match against the elected city.
IPLocationAndBlock::IPLocationAndBlock() {
    for (std::string_view city : BlockedCityNames()) {
        _blockCities.emplace(city);
    }
}

IPLocationAndBlock* IPLocationAndBlock::Instance() {
    return engine::Singleton<IPLocationAndBlock>::Get();
}

void IPLocationAndBlock::OnCreate() {
    if (!engine::Singleton<IPLocationAndBlock>::Claim(this)) {
        return; // a later copy stays inert: no entries, so its checks fail at once
    }
    Owner()->DontDestroyOnLoad();

    auto parse = [](const std::string& body) { return GetCityFromJson(body); };
    // The order of this list is the priority used to break ties. Names must differ, because
    // SetResult finds a row by name and stops at the first match. Service A has two entries, and
    // each one casts its own vote.
    _locationApis = {
        {ServiceUrl('A', "/json/?lang=zh-CN&fields=city,status"), "ip-api-1", parse},
        {ServiceUrl('B', "/json/?lang=zh-CN"), "ipapi-1", parse},
        {ServiceUrl('A', "/json/?lang=zh-CN&fields=city,status&timeout=5000"), "ip-api-2", parse},
        {ServiceUrl('C', "/geoip?lang=zh-CN"), "ip-sb-1", parse},
        {ServiceUrl('D', "/json/"), "ipwhois-1", parse},
        {ServiceUrl('E', "/json/"), "geoip-db-1", parse},
    };
}

void IPLocationAndBlock::OnStart() {
    StartTask(DoMultiVerifyIPLocationAndBlockCheck());
}

// ---- the check ---------------------------------------------------------------------------------------

engine::Task IPLocationAndBlock::DoMultiVerifyIPLocationAndBlockCheck() {
    // The check may run as another component's task; the request tasks are ours and end with us.
    const engine::Ref<IPLocationAndBlock> self(this);
    engine::Log::Info("=====【WebGL多重IP定位验证】开始执行=====");
    // Both lists are members and outlive a check. Without clearing, old cities would vote again,
    // and a second row with the same name would never leave its first status.
    _allApiResults.clear();
    _validCityResults.clear();
    // Every key goes in before any request starts: the tie-break walks the results in entry order.
    for (const auto& api : _locationApis) {
        _allApiResults.emplace_back(api.Name, "待请求");
    }
    std::vector<engine::TaskHandle> requests;
    requests.reserve(_locationApis.size());
    // Every request is started before the first one is awaited, so the time-outs overlap: six
    // silent services cost about 10 seconds, not 60.
    for (const auto& api : _locationApis) {
        requests.push_back(StartTask(RequestLocationApi(api)));
    }
    for (auto& request : requests) {
        co_await request;
    }
    // The component may have been destroyed during the wait. Everything below uses its members, so
    // the check must stop here.
    if (!self) {
        co_return;
    }

    PrintAllApiResults();
    // Must come before the count, since this call fills the list of votes.
    FilterAndCleanValidResults();
    const int count = static_cast<int>(_validCityResults.size());
    // One usable answer is not enough: 1 is less than 2, so the check fails even though a city is
    // known.
    if (count < MIN_VALID_RESULT_COUNT) {
        engine::Log::Error(
            engine::Format("=====【WebGL多重IP定位验证】失败：有效结果仅{0}个，低于最小要求{1}个=====", count,
                           MIN_VALID_RESULT_COUNT));
        OnLocationFailed();
        co_return;
    }
    const std::string city = VoteForFinalCity();
    // An empty city here means a tie that no entry could settle, because the count above already
    // rules out an empty list of votes.
    if (city.empty() || city == "未知") {
        engine::Log::Error("=====【WebGL多重IP定位验证】失败：投票无有效结果=====");
        OnLocationFailed();
        co_return;
    }
    engine::Log::Info("=====【WebGL多重IP定位验证】完成：最终投票城市→" + city + "=====");
    if (_blockCities.contains(city)) {
        engine::Log::Info("=====【城市屏蔽】当前城市" + city + "属于屏蔽列表，执行屏蔽逻辑=====");
        OnCityBlocked(city);
    } else {
        engine::Log::Info("=====【城市验证】当前城市" + city + "正常，执行业务逻辑=====");
        OnCityNormal(city);
    }
}

// Takes the entry by value, so the coroutine frame owns its copy of the name, address and parser
// across the wait.
engine::Task IPLocationAndBlock::RequestLocationApi(LocationApiInfo api) {
    SetResult(api.Name, "请求中...");
    engine::net::RequestDef def;
    def.url = api.Url;
    def.timeoutSeconds = REQUEST_TIMEOUT;
    def.redirectLimit = 0; // a redirect answer is a failure, never followed
    // Chinese is requested as the language because GetCityFromJson drops a city without a Chinese
    // character.
    def.headers = {
        {"User-Agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64) Chrome/128.0.0.0 Safari/537.36"},
        {"Accept-Language", "zh-CN,zh;q=0.9"},
        {"Accept", "application/json,text/plain,*/*"},
        {"Content-Type", "application/json;charset=utf-8"},
    };
    auto request = engine::net::WebRequest::Get(std::move(def));
    // The frame's shared_ptr keeps the request alive; the predicate holds a plain pointer because
    // GCC 12 destroys a closure in a co_await operand twice, which would release a captured
    // shared_ptr once too often.
    co_await engine::Until([pending = request.get()] { return pending->IsDone(); });

    const auto kind = request->Result();
    if (kind == engine::net::ResultKind::NetworkError || kind == engine::net::ResultKind::HttpError) {
        const std::string error = ToValidUtf8(request->Error());
        // The filter recognises this row by the word 失败 in it, whatever error text follows.
        SetResult(api.Name, "请求失败：" + error);
        engine::Log::Warning("接口" + api.Name + "请求失败：" + error + "，URL：" + api.Url);
    } else {
        const std::string body = ToValidUtf8(request->Body());
        // The parser is tested first because calling an empty std::function throws; without a
        // parser the answer counts as having no city.
        const std::string city =
            api.ParseFunc ? api.ParseFunc(std::string(TrimWhiteSpace(body))) : std::string();
        SetResult(api.Name, city.empty() ? std::string("解析无城市") : city);
    }
    request.reset();
}

// Writes the text into the first row with this name. An unknown name changes nothing and adds no
// row.
void IPLocationAndBlock::SetResult(const std::string& name, std::string text) {
    // Only existing keys change, so the entry order set at the start of the check holds.
    for (auto& [key, value] : _allApiResults) {
        if (key == name) {
            value = std::move(text);
            return;
        }
    }
}

void IPLocationAndBlock::PrintAllApiResults() const {
    engine::Log::Info("-----【所有定位接口原始返回结果】-----");
    for (const auto& [name, value] : _allApiResults) {
        engine::Log::Info(name + "：" + value);
    }
    engine::Log::Info(std::string(38, '-'));
}

// Appends one vote per usable row, in entry order. It does not empty the list itself, so the
// caller has to clear it before each check.
void IPLocationAndBlock::FilterAndCleanValidResults() {
    for (const auto& [name, value] : _allApiResults) {
        // A request that was stopped before it finished leaves its status text behind: not a city.
        if (value.empty() || Contains(value, "失败") || Contains(value, "无城市") || value == "未知" ||
            value == "null" || value == "待请求" || value == "请求中...") {
            continue;
        }
        std::string cleaned = CleanCityName(value);
        // Tested again because cleaning can leave nothing of a text that passed the first test.
        if (cleaned.empty() || cleaned == "未知") {
            continue;
        }
        _validCityResults.push_back(std::move(cleaned));
    }
    engine::Log::Info(engine::Format("-----【清洗后有效投票结果】（共{0}个）：{1}-----",
                                     _validCityResults.size(), Join(_validCityResults, "，")));
}

// Counts equal names and returns the one with the most votes, or an empty text when there is none.
// For 北京, 上海, 北京 the table holds 北京 with 2 and 上海 with 1, the top count is 2, and 北京 is the only
// name at that count.
std::string IPLocationAndBlock::VoteForFinalCity() const {
    if (_validCityResults.empty()) {
        return {};
    }
    std::vector<std::pair<std::string, int>> table; // first-appearance order
    for (const auto& city : _validCityResults) {
        auto it =
            std::find_if(table.begin(), table.end(), [&](const auto& row) { return row.first == city; });
        if (it == table.end()) {
            table.emplace_back(city, 1);
        } else {
            ++it->second;
        }
    }
    // Puts the highest count in front, where it is read next. The stable sort keeps names with
    // equal counts in order of first appearance, which is also the order they are logged in.
    std::stable_sort(table.begin(), table.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });

    const int top = table.front().second;
    std::vector<std::string> tied;
    for (const auto& [city, votes] : table) {
        if (votes == top) {
            tied.push_back(city);
        }
    }
    std::string elected;
    if (tied.size() == 1) {
        elected = tied.front();
    } else {
        engine::Log::Warning(
            engine::Format("-----【投票并列】{0}均为{1}票，按接口优先级兜底-----", Join(tied, "，"), top));
        // Entry priority decides; this lighter cleaning is why a tie of "…自治区" names elects nobody.
        for (const auto& [name, value] : _allApiResults) {
            // The rows hold the raw answers, so each is trimmed and stripped before it is compared
            // with the tied names: 北京市 becomes 北京. The first row that matches decides.
            const std::string candidate = RemoveAll(RemoveAll(TrimWhiteSpace(value), "市"), "省");
            if (std::find(tied.begin(), tied.end(), candidate) != tied.end()) {
                elected = candidate;
                break;
            }
        }
    }
    engine::Log::Info("-----【投票统计结果】-----");
    for (const auto& [city, votes] : table) {
        engine::Log::Info(engine::Format("{0}：{1}票", city, votes));
    }
    engine::Log::Info(std::string(26, '-'));
    return elected;
}

// ---- city extraction -----------------------------------------------------------------------------------

std::string IPLocationAndBlock::GetCityFromJson(std::string_view json) {
    if (json.empty()) {
        return {};
    }
    try {
        // Dropping blanks lets one fixed marker match both compact and spaced JSON. {"city": "北京"}
        // becomes {"city":"北京"}.
        std::string text;
        text.reserve(json.size());
        for (char c : json) {
            if (c != ' ' && c != '\n' && c != '\t' && c != '\r') {
                text.push_back(c);
            }
        }
        std::size_t start = std::string::npos;
        // The lower-case marker is searched through the whole text before the other is tried. In
        // {"city":"北京"} it is found at 1 and is 8 bytes long, so the value starts at 9 and its
        // closing quote is at 15. A null city has no opening quote and does not match.
        for (std::string_view marker : {std::string_view(R"("city":")"), std::string_view(R"("City":")")}) {
            const std::size_t at = text.find(marker);
            if (at != std::string::npos) {
                start = at + marker.size();
                break;
            }
        }
        if (start == std::string::npos) {
            return {};
        }
        const std::size_t end = text.find('"', start);
        if (end == std::string::npos || end == start) {
            return {};
        }
        std::string value = text.substr(start, end - start);
        if (value == "Unknown" || value == "未知" || !IsChinese(value)) {
            return {};
        }
        return value;
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("解析城市异常：") + e.what());
        return {};
    }
}

bool IPLocationAndBlock::IsChinese(std::string_view text) {
    // U+4E00..U+9FFF are exactly the three-byte sequences E4 B8 80 .. E9 BF BF.
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        if (lead < 0xE4 || lead > 0xE9) {
            continue;
        }
        const auto second = static_cast<std::uint8_t>(text[i + 1]);
        const auto third = static_cast<std::uint8_t>(text[i + 2]);
        if ((second & 0xC0) != 0x80 || (third & 0xC0) != 0x80) {
            continue;
        }
        // Joins the payload bits of the three bytes. 北 is E5 8C 97, which gives 0x5000, 0x300 and
        // 0x17, together U+5317.
        const char32_t code = (char32_t(lead & 0x0F) << 12) | (char32_t(second & 0x3F) << 6) | (third & 0x3F);
        // Lead byte E4 also starts U+4000 to U+4DFF, so the lead test alone would let those
        // characters through.
        if (code >= 0x4E00 && code <= 0x9FFF) {
            return true;
        }
    }
    return false;
}

} // namespace location
