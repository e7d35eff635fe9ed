/*
 * Runs an IP location lookup from request to stored result. Active providers are asked in list
 * order, an answer body is read with regular expressions into locationCache, the blocked-city
 * rules are applied to that map, and a LocationData built from it is raised as an event and saved
 * as a summary. The map is the hand-over between these steps: if it is empty after a request, the
 * attempt failed and a retry or the next provider follows. ProcessBlocking has to run after
 * reading and before CreateLocationData, because it sets both isBlockedCity and the display keys
 * that the record is built from.
 */
#include "location/EnhancedIPService.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Regex.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Prefs.h"
#include "engine/net/WebRequest.h"
#include "location/BlockedCities.h"
#include "location/ServiceAddresses.h"
#include "location/TimeText.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <memory>

// Pairs the five BlockingStrategy values with their text names. The list is written by hand, so a
// new enumerator needs its own row here as well as a case in the two switches further down.
template <> struct engine::EnumNames<location::EnhancedIPService::BlockingStrategy> {
    using S = location::EnhancedIPService::BlockingStrategy;
    static const std::vector<std::pair<S, const char*>>& Get() {
        static const std::vector<std::pair<S, const char*>> names{{S::HideCity, "HideCity"},
                                                                  {S::ReplaceText, "ReplaceText"},
                                                                  {S::ShowProvinceOnly, "ShowProvinceOnly"},
                                                                  {S::ShowCountryOnly, "ShowCountryOnly"},
                                                                  {S::CustomMessage, "CustomMessage"}};
        return names;
    }
};

namespace location {
namespace {

constexpr const char* AllFailed = "所有IP查询服务都失败了";

// One answer field and the pattern whose first group gives it.
struct FieldPattern {
    // Name under which the value is stored in locationCache, which can differ from the key in the
    // answer: "query" is stored as "ip" and "lat" as "latitude".
    const char* key;
    engine::Regex pattern;
};

// The patterns are built on the first call and reused afterwards. The quotes around a key are part
// of its pattern, so "country" does not match inside "countryCode". Text values need at least one
// character, so an empty string in the answer leaves the field out of the map.
const std::vector<FieldPattern>& GeoServiceAPatterns() {
    static const std::vector<FieldPattern> patterns{
        {"ip", engine::Regex(R"re("query"\s*:\s*"([^"]+)")re")},
        {"city", engine::Regex(R"re("city"\s*:\s*"([^"]+)")re")},
        {"region", engine::Regex(R"re("regionName"\s*:\s*"([^"]+)")re")},
        {"country", engine::Regex(R"re("country"\s*:\s*"([^"]+)")re")},
        {"countryCode", engine::Regex(R"re("countryCode"\s*:\s*"([^"]+)")re")},
        {"latitude", engine::Regex(R"re("lat"\s*:\s*([0-9.\-]+))re")},
        {"longitude", engine::Regex(R"re("lon"\s*:\s*([0-9.\-]+))re")},
        {"timezone", engine::Regex(R"re("timezone"\s*:\s*"([^"]+)")re")},
        {"isp", engine::Regex(R"re("isp"\s*:\s*"([^"]+)")re")},
    };
    return patterns;
}

// Fills the same cache names from differently named keys, such as "country_name" for country and
// "org" for isp. Coordinates are accepted with or without quotes, so both 39.9 and "39.9" give
// 39.9.
const std::vector<FieldPattern>& GeoServiceBPatterns() {
    static const std::vector<FieldPattern> patterns{
        {"ip", engine::Regex(R"re("ip"\s*:\s*"([^"]+)")re")},
        {"city", engine::Regex(R"re("city"\s*:\s*"([^"]+)")re")},
        {"region", engine::Regex(R"re("region"\s*:\s*"([^"]+)")re")},
        {"country", engine::Regex(R"re("country_name"\s*:\s*"([^"]+)")re")},
        {"latitude", engine::Regex(R"re("latitude"\s*:\s*"?([0-9.\-]+)"?)re")},
        {"longitude", engine::Regex(R"re("longitude"\s*:\s*"?([0-9.\-]+)"?)re")},
        {"timezone", engine::Regex(R"re("timezone"\s*:\s*"([^"]+)")re")},
        {"isp", engine::Regex(R"re("org"\s*:\s*"([^"]+)")re")},
    };
    return patterns;
}

// The generic reader: for each field, candidate keys in order; the first key that matches wins.
struct GenericField {
    const char* key;
    std::vector<engine::Regex> candidates;
};

// Builds a pattern for a quoted text value: for city it finds "city" : "X" and captures X. A bare
// number after the key does not match.
engine::Regex KeyPattern(const char* jsonKey) {
    return engine::Regex(std::string("\"") + jsonKey + R"re("\s*:\s*"([^"]+)")re");
}

// Candidate order decides between keys that are present together: an answer with both "region" and
// "province" yields the region. Only city, region, country and ip are read this way, so
// coordinates, time zone and isp stay absent for a provider without a reader of its own.
const std::vector<GenericField>& GenericPatterns() {
    static const std::vector<GenericField> fields{
        {"city", {KeyPattern("city"), KeyPattern("City")}},
        {"region",
         {KeyPattern("region"), KeyPattern("Region"), KeyPattern("province"), KeyPattern("Province")}},
        {"country", {KeyPattern("country"), KeyPattern("Country")}},
        {"ip", {KeyPattern("ip"), KeyPattern("IP"), KeyPattern("query")}},
    };
    return fields;
}

// No value means the pattern did not match, which lets callers leave the key out of the map or try
// another candidate.
std::optional<std::string> FirstGroup(const engine::Regex& pattern, const std::string& body) {
    auto match = pattern.Match(body);
    if (!match)
        return std::nullopt;
    return std::string(TrimWhiteSpace(match->Group(1).text));
}

// The size check comes first because the subtraction is unsigned and would wrap for a text shorter
// than the suffix. Comparing bytes is enough: in valid UTF-8 a whole-character suffix can only
// match at a character boundary.
bool EndsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The whole text must be a number, as a strict parser reads it; anything else is 0.
float ParseCoordinate(const std::string& text) {
    float value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // The second test refuses trailing characters that from_chars would leave unread. The capture
    // class allows digits, dots and minus signs in any mix, so "1.2.3" can arrive here; parsing
    // stops after "1.2" and the result is 0. An empty text fails the first test.
    if (ec != std::errc() || ptr != end)
        return 0;
    return value;
}

} // namespace

// ---- records ------------------------------------------------------------------------------------------

void EnhancedIPService::APIProvider::Fields(engine::FieldTable& t) {
    t.Add("name", name);
    t.Add("url", url);
    t.Add("requiresKey", requiresKey);
    t.Add("key", key);
    t.Add("isActive", isActive);
}

// List order is the order of asking. The names are more than labels: RequestTask and ReadAnswer
// compare them to choose the extra header and the reader, so a renamed entry would fall to the
// generic reader.
std::vector<EnhancedIPService::APIProvider> EnhancedIPService::DefaultProviders() {
    return {
        {"GeoService-A",
         ServiceUrl('A', "/json/?fields=country,countryCode,region,regionName,city,lat,lon,timezone,isp,query"
                         "&lang=zh-CN"),
         false, "", true},
        {"GeoService-B", ServiceUrl('B', "/json/"), false, "", true},
    };
}

std::vector<std::string> EnhancedIPService::DefaultBlockedCities() {
    return BlockedCityList();
}

// Registers the settings under their names. The events, locationCache and isBlockedCity are left
// out because they are run-time state.
void EnhancedIPService::Fields(engine::FieldTable& t) {
    t.Add("apiProviders", apiProviders);
    t.Add("enableCityBlocking", enableCityBlocking);
    t.Add("blockedCities", blockedCities);
    t.Add("blockingStrategy", blockingStrategy);
    t.Add("replacementText", replacementText);
    t.Add("fuzzyMatching", fuzzyMatching);
    t.Add("debugMode", debugMode);
    t.Add("maxRetries", maxRetries);
    t.Add("timeout", timeout);
}

// ---- lookups ------------------------------------------------------------------------------------------

void EnhancedIPService::GetLocation() {
    StartTask(LookupTask());
}

// Tries providers until one attempt leaves locationCache filled. With maxRetries 3 and two active
// providers that both fail, it makes six requests and four one-second waits, then raises
// OnLocationFailed once. No active provider, or a maxRetries of zero or less, leads to the same
// failure event without a request.
engine::Task EnhancedIPService::LookupTask() {
    // An index checked against the current size keeps working when the list changes during a
    // co_await, where an iterator could be left dangling.
    for (std::size_t i = 0; i < apiProviders.size(); ++i) {
        // A copy: the list may be edited while a request is out.
        APIProvider provider = apiProviders[i];
        if (!provider.isActive)
            continue;
        for (int attempt = 0; attempt < maxRetries; ++attempt) {
            co_await RequestTask(provider);
            // RequestTask returns no verdict. It clears the map on a failed request or an answer
            // that does not count, so a non-empty map is the success signal.
            if (!locationCache.empty()) {
                // Must come before CreateLocationData, which takes the verdict and the replacement
                // city from what this step writes.
                ProcessBlocking();
                LocationData data = CreateLocationData();
                if (debugMode)
                    LogRecord(data);
                // Handlers run before the summary is stored, so a GetLastLocation call made inside
                // one still reads the previous summary.
                OnLocationReceived.Raise(data);
                StoreSummary(data);
                if (debugMode)
                    engine::Log::Info("位置已保存: " + data.displayText);
                co_return;
            }
            // No wait after the last attempt: the next provider, or the failure event, follows at
            // once.
            if (attempt < maxRetries - 1) {
                if (debugMode)
                    engine::Log::Info(engine::Format("第 {0} 次重试 {1}", attempt + 1, provider.name));
                co_await engine::Delay(1.0);
            }
        }
    }
    if (debugMode)
        engine::Log::Error(AllFailed);
    OnLocationFailed.Raise(AllFailed);
}

engine::Task EnhancedIPService::RequestTask(APIProvider provider) {
    engine::net::RequestDef def;
    def.url = provider.url;
    // The key is joined with "&", so the url of a provider that needs one must already contain the
    // "?" that opens its query.
    if (provider.requiresKey && !provider.key.empty())
        def.url += "&key=" + provider.key;
    // Zero would mean "no time-out" to the transport, and a provider that never answers would then
    // hold the lookup for ever. The upper bound keeps a wild authored value out of the int conversion.
    def.timeoutSeconds = timeout >= 1.f ? static_cast<int>(std::min(timeout, 86400.f)) : 1;
    if (provider.name == "GeoService-B")
        def.headers.emplace_back("User-Agent", "CorvelIPLocation/1.0");

    auto request = engine::net::WebRequest::Get(std::move(def));
    co_await engine::net::Await(request);

    if (request->Result() == engine::net::ResultKind::Success) {
        // Read as text: stray bytes become U+FFFD instead of making every pattern refuse the body.
        const std::string body = ToValidUtf8(request->Body());
        if (debugMode)
            engine::Log::Info(provider.name + " 响应: " + body);
        ReadAnswer(provider, body);
    } else {
        // Values left from an earlier lookup must not pass for this request's answer.
        locationCache.clear();
        if (debugMode)
            engine::Log::Warning(provider.name + " 请求失败: " + ToValidUtf8(request->Error()));
    }
}

// Empties the map first, so fields of an earlier answer cannot mix with this one, then lets the
// provider's name choose the reader. The result and the state of the map agree: true leaves at
// least city and region in it, false leaves it empty.
bool EnhancedIPService::ReadAnswer(const APIProvider& provider, const std::string& body) {
    locationCache.clear();
    const std::string text = ToValidUtf8(body); // unchanged when the request step already repaired it
    if (provider.name == "GeoService-A")
        ReadGeoServiceA(text);
    else if (provider.name == "GeoService-B")
        ReadGeoServiceB(text);
    else
        ReadGeneric(text);

    // An answer can be well formed and still not count. One with a country but no city is dropped
    // whole, and the lookup goes on as if the request had failed.
    if (!locationCache.count("city") || !locationCache.count("region")) {
        locationCache.clear();
        return false;
    }
    if (debugMode)
        engine::Log::Info("从 " + provider.name + " 成功获取位置信息");
    return true;
}

void EnhancedIPService::ReadGeoServiceA(const std::string& body) {
    try {
        for (const auto& field : GeoServiceAPatterns())
            if (auto value = FirstGroup(field.pattern, body))
                locationCache[field.key] = *value;
    } catch (const std::exception& e) {
        if (debugMode)
            engine::Log::Error(std::string("解析") + "GeoService-A" + "数据失败: " + e.what());
    }
}

void EnhancedIPService::ReadGeoServiceB(const std::string& body) {
    for (const auto& field : GeoServiceBPatterns())
        if (auto value = FirstGroup(field.pattern, body))
            locationCache[field.key] = *value;
}

void EnhancedIPService::ReadGeneric(const std::string& body) {
    for (const auto& field : GenericPatterns())
        for (const auto& candidate : field.candidates)
            if (auto value = FirstGroup(candidate, body)) {
                locationCache[field.key] = *value;
                // Ends the search for this field only; without it a later candidate would
                // overwrite the preferred one.
                break;
            }
}

std::optional<EnhancedIPService::LocationData> EnhancedIPService::GetLastLocation() {
    // The display text doubles as the marker that a summary exists, since StoreSummary writes it
    // on each success.
    if (!engine::Prefs::Has("LastLocation_Display"))
        return std::nullopt;
    LocationData data;
    data.displayText = engine::Prefs::GetString("LastLocation_Display", "");
    // This is the city as shown, so for a blocked lookup it is the replacement. The address,
    // coordinates, time zone, isp and original names are not part of the summary and keep their
    // defaults in the returned record.
    data.city = engine::Prefs::GetString("LastLocation_City", "");
    data.province = engine::Prefs::GetString("LastLocation_Province", "");
    data.country = engine::Prefs::GetString("LastLocation_Country", "");
    data.isBlocked = engine::Prefs::GetInt("LastLocation_IsBlocked", 0) == 1;
    return data;
}

// ---- blocking ----------------------------------------------------------------------------------------

void EnhancedIPService::AddBlockedCity(const std::string& cityName) {
    // Duplicates are found by exact text, so "北京" and "北京市" can both be listed. A change to the
    // list takes effect the next time a city is checked; a record already sent out is not revised.
    if (std::find(blockedCities.begin(), blockedCities.end(), cityName) != blockedCities.end())
        return;
    blockedCities.push_back(cityName);
    if (debugMode)
        engine::Log::Info("已添加屏蔽城市: " + cityName);
}

void EnhancedIPService::RemoveBlockedCity(const std::string& cityName) {
    // Exact text again, unlike the check itself: removing "北京市" does nothing when the entry is
    // "北京".
    auto it = std::find(blockedCities.begin(), blockedCities.end(), cityName);
    if (it == blockedCities.end())
        return;
    blockedCities.erase(it);
    if (debugMode)
        engine::Log::Info("已移除屏蔽城市: " + cityName);
}

void EnhancedIPService::ClearAllBlockedCities() {
    blockedCities.clear();
    if (debugMode)
        engine::Log::Info("已清除所有屏蔽城市");
}

bool EnhancedIPService::IsCityInBlockedList(const std::string& cityName) {
    // With fuzzyMatching off, "北京市" is still found against a listed "北京市": the name is cut to
    // "北京", and the entry contains it.
    return IsCityBlocked(RemoveCitySuffix(cityName));
}

std::string EnhancedIPService::RemoveCitySuffix(const std::string& name) {
    if (name.empty())
        return name;
    // Sizes are in bytes, so cutting 市 removes three of them. The cut happens once: "北京市区" becomes
    // "北京市". A name that is nothing but a suffix becomes empty, which IsCityBlocked answers with
    // false.
    for (std::string_view suffix : {"市", "县", "区", "自治州", "特别行政区"})
        if (EndsWith(name, suffix))
            return name.substr(0, name.size() - suffix.size());
    return name;
}

// Expects the caller to have cut the suffix of the name already where that is wanted; here only
// the listed side is cut, and only under fuzzyMatching.
bool EnhancedIPService::IsCityBlocked(const std::string& name) {
    if (name.empty())
        return false;
    for (const std::string& listed : blockedCities) {
        std::string candidate = fuzzyMatching ? RemoveCitySuffix(listed) : listed;
        // Every name contains the empty text: an empty entry would block every city.
        if (candidate.empty())
            continue;
        // Containment is tested both ways, so a listed "深圳" catches "深圳市" and a listed "深圳市"
        // catches "深圳". The shorter a name or entry is, the more it matches: a listed "海" would
        // catch both "上海" and "海口".
        if (name.find(candidate) != std::string::npos || candidate.find(name) != std::string::npos) {
            if (debugMode)
                engine::Log::Info("城市 " + name + " 被屏蔽，匹配到 " + listed);
            return true;
        }
    }
    return false;
}

void EnhancedIPService::ProcessBlocking() {
    if (!enableCityBlocking || !locationCache.count("city")) {
        // The verdict of an earlier lookup says nothing about this one.
        isBlockedCity = false;
        return;
    }
    // The guard above proved that the key exists, so the subscript does not insert an empty entry.
    const std::string city = locationCache["city"];
    const std::string name = fuzzyMatching ? RemoveCitySuffix(city) : city;
    isBlockedCity = IsCityBlocked(name);
    if (!isBlockedCity) {
        // Not blocked: the city is shown exactly as answered, with its suffix, because the cut
        // name serves only the comparison.
        locationCache["displayCity"] = city;
        locationCache["isBlocked"] = "false";
        return;
    }

    const std::string region = Cached("region");
    const std::string country = Cached("country");
    // Keeps the real names before the display city is chosen. These keys are written only for a
    // blocked city; otherwise CreateLocationData uses the shown city and province as the
    // originals.
    locationCache["originalCity"] = city;
    locationCache["originalProvince"] = region;
    switch (blockingStrategy) {
    case BlockingStrategy::HideCity:
        // With "深圳" listed, an answer of city "深圳市" and region "广东省" shows "广东省" as its city.
        locationCache["displayCity"] = region.empty() ? replacementText : region;
        break;
    case BlockingStrategy::ShowProvinceOnly:
        if (!region.empty())
            locationCache["displayCity"] = region;
        break;
    case BlockingStrategy::ShowCountryOnly:
        if (!country.empty())
            locationCache["displayCity"] = country;
        break;
    case BlockingStrategy::ReplaceText:
    case BlockingStrategy::CustomMessage:
        locationCache["displayCity"] = replacementText;
        break;
    }
    locationCache["isBlocked"] = "true";
}

// ---- the record ---------------------------------------------------------------------------------------

std::string EnhancedIPService::Cached(std::string_view key) const {
    // A lookup through find works on a const map and adds nothing for a missing key, which matters
    // because the presence of keys is tested elsewhere.
    auto it = locationCache.find(std::string(key));
    return it == locationCache.end() ? std::string() : it->second;
}

EnhancedIPService::LocationData EnhancedIPService::CreateLocationData() const {
    LocationData data;
    data.ip = Cached("ip");
    // The blocking step's choice comes before the answered city. With blocking switched off that
    // key is absent and the answered city is used.
    data.city = locationCache.count("displayCity") ? Cached("displayCity") : Cached("city");
    data.province = Cached("region");
    data.country = Cached("country");
    data.originalCity = locationCache.count("originalCity") ? Cached("originalCity") : data.city;
    data.originalProvince =
        locationCache.count("originalProvince") ? Cached("originalProvince") : data.province;
    // A missing coordinate reaches the parser as an empty text and becomes 0, so 0 can mean either
    // an unknown position or a real one.
    data.latitude = ParseCoordinate(Cached("latitude"));
    data.longitude = ParseCoordinate(Cached("longitude"));
    data.timezone = Cached("timezone");
    data.isp = Cached("isp");
    data.isBlocked = isBlockedCity;
    // Has to be last: the text is composed from the province, country, city and verdict filled in
    // above.
    data.displayText = GenerateDisplayText(data);
    return data;
}

std::string EnhancedIPService::GenerateDisplayText(const LocationData& data) const {
    // A blocked record never puts data.city into the text. HideCity falls back from province to
    // country to replacementText; the province and country strategies go straight to
    // replacementText when their field is empty.
    if (data.isBlocked) {
        switch (blockingStrategy) {
        case BlockingStrategy::HideCity:
            if (!data.province.empty())
                return data.province;
            return data.country.empty() ? replacementText : data.country;
        case BlockingStrategy::ShowProvinceOnly:
            return data.province.empty() ? replacementText : data.province;
        case BlockingStrategy::ShowCountryOnly:
            return data.country.empty() ? replacementText : data.country;
        case BlockingStrategy::ReplaceText:
        case BlockingStrategy::CustomMessage:
            return replacementText;
        }
        // Reached only when blockingStrategy holds a number outside the five enumerators; the real
        // city stays out of the text in that case too.
        return replacementText;
    }
    // An unblocked "广东省" and "深圳市" give "广东省 深圳市". If one of the two is empty the other stands
    // alone, and the fixed text appears only when both are.
    if (!data.province.empty() && !data.city.empty())
        return data.province + " " + data.city;
    if (!data.city.empty())
        return data.city;
    if (data.province.empty())
        return "未知地区";
    return data.province;
}

void EnhancedIPService::LogRecord(const LocationData& data) const {
    engine::Log::Info("=== 位置信息 ===");
    engine::Log::Info("IP地址: " + data.ip);
    engine::Log::Info("原始城市: " + data.originalCity);
    engine::Log::Info("原始省份: " + data.originalProvince);
    engine::Log::Info("显示城市: " + data.city);
    engine::Log::Info("省份: " + data.province);
    engine::Log::Info("国家: " + data.country);
    engine::Log::Info(engine::Format("是否被屏蔽: {0}", data.isBlocked));
    engine::Log::Info("显示文本: " + data.displayText);
    engine::Log::Info(engine::Format("经纬度: {0}, {1}", data.latitude, data.longitude));
    engine::Log::Info("时区: " + data.timezone);
    engine::Log::Info("运营商: " + data.isp);
}

// Keys and types must stay in step with GetLastLocation, which reads the flag back as the integer
// 1 or 0.
void EnhancedIPService::StoreSummary(const LocationData& data) const {
    engine::Prefs::SetString("LastLocation_Display", data.displayText);
    engine::Prefs::SetString("LastLocation_City", data.city);
    engine::Prefs::SetString("LastLocation_Province", data.province);
    engine::Prefs::SetString("LastLocation_Country", data.country);
    engine::Prefs::SetInt("LastLocation_IsBlocked", data.isBlocked ? 1 : 0);
    engine::Prefs::SetString("LastLocation_Time", LocalTimestamp());
    engine::Prefs::Save();
}

} // namespace location
