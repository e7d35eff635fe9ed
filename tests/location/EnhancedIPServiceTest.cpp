/*
 * Runs an IP-based city lookup end to end against a fake HTTP server on this machine. A test
 * scripts the server's answers, loads a scene holding one service, and calls Lookup, which steps
 * the app until a received or failed event arrives. It then compares the event's record with the
 * log, the stored Prefs values and the requests the server saw. The fixture's two event lists are
 * the shared state: Lookup ends when either one grows, so the event handlers must be subscribed
 * before a lookup starts. Only the suffix-removal test needs neither app nor server.
 */
#include "location/EnhancedIPService.h"

#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/data/Prefs.h"
#include "engine/net/WebRequest.h"
#include "support/FakeHttpServer.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using location::EnhancedIPService;
using LocationData = EnhancedIPService::LocationData;
using Strategy = EnhancedIPService::BlockingStrategy;
using test::FakeAnswer;
using test::FakeHttpServer;
using testing_support::TestApp;

using test::PathA;
using test::PathB;

// The arguments are spliced into the JSON as they are, without escaping, so a city or region
// holding a quote or backslash would break the answer. Everything but city, region and country is
// fixed, which lets tests compare the coordinates, time zone and IP with constants.
std::string AnswerWithRegion(const std::string& city, const std::string& region,
                             const std::string& country = "中国") {
    return R"({"query":"1.2.3.4","country":")" + country + R"(","countryCode":"CN","regionName":")" + region +
           R"(","city":")" + city +
           R"(","lat":39.9042,"lon":116.4074,"timezone":"Asia/Shanghai","isp":"电信"})";
}

// One service on a scene object, providers pointed at the fake server; a large frame time lets the
// one-second retry waits pass in a few frames.
class EnhancedIPServiceTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs its lookups without a
    // listening server. The addresses are written before Load creates the service.
    void SetUp() override {
        ASSERT_TRUE(server.IsRunning());
        auto& settings = engine::Settings::Current();
        settings.Set("location.serviceA", server.BaseUrl() + "/A");
        settings.Set("location.serviceB", server.BaseUrl() + "/B");
    }
    // The current settings outlive a single test, so without the reset the next test would start
    // with the address of a server that is already gone.
    void TearDown() override { engine::Settings::ResetCurrent(); }

    // The argument is a JSON fragment without a leading comma, for example "maxRetries": 1, which
    // is joined on after the component type. An empty string adds neither comma nor fields, so the
    // service runs on its defaults.
    EnhancedIPService* Load(const std::string& fields = "") {
        app.LoadScene("Geo", R"({"objects": [{"name": "Geo", "components": [{"type": "EnhancedIPService")" +
                                 (fields.empty() ? "" : ", " + fields) + "}]}]}");
        auto* service = app.Find("Geo")->GetComponent<EnhancedIPService>();
        service->OnLocationReceived.Subscribe([this](const LocationData& d) { received.push_back(d); });
        service->OnLocationFailed.Subscribe([this](const std::string& e) { failures.push_back(e); });
        return service;
    }

    // Runs one lookup to its end; false when it did not end in time.
    bool Lookup(EnhancedIPService* service) {
        // Comparing with the count taken beforehand, not with zero, lets one test run several
        // lookups in a row. Success and failure both raise the sum, so either outcome ends the
        // wait.
        const std::size_t before = received.size() + failures.size();
        service->GetLocation();
        return app.StepRealtimeUntil([&] { return received.size() + failures.size() > before; }, 20);
    }

    int Count(const std::string& line) { return app.Log().Count(line); }

    // Members are destroyed in reverse order, so being declared before the app keeps the server
    // alive until the app has shut down.
    FakeHttpServer server;
    // With a step of 0.25, a one-second retry wait takes four steps.
    TestApp app{engine::AppOptions{.dt = 0.25}};
    std::vector<LocationData> received;
    std::vector<std::string> failures;
};

// ---- blocking strategies ------------------------------------------------------------------------------

struct StrategyCase {
    // Becomes the last part of the gtest test name, so it must be unique within the table and made
    // of letters and digits.
    const char* name;
    const char* fields; // extra authored fields
    // City, region and country are what the fake provider answers; the remaining fields are what
    // the service must make of them.
    const char* city;
    const char* region;
    const char* country;
    const char* shownCity;
    // A blocked row shows just the replacement, such as 广东省. An unblocked row shows region and
    // city with a space between them, such as "Zhejiang Hangzhou".
    const char* displayText;
    bool blocked;
};

// Combining the fixture with WithParamInterface gives each table row its own server, app and event
// lists.
class EnhancedIPServiceStrategyTest : public EnhancedIPServiceTest,
                                      public ::testing::WithParamInterface<StrategyCase> {};

TEST_P(EnhancedIPServiceStrategyTest, RecordShowsWhatTheStrategyAllows) {
    const StrategyCase& c = GetParam();
    server.Answer(PathA, 200, AnswerWithRegion(c.city, c.region, c.country));
    auto* service = Load(c.fields);

    ASSERT_TRUE(Lookup(service));
    ASSERT_EQ(received.size(), 1u);
    const LocationData& d = received[0];
    EXPECT_EQ(d.city, c.shownCity);
    EXPECT_EQ(d.displayText, c.displayText);
    // When nothing is blocked, shownCity equals the provider's city, so both branches expect the
    // original name to survive.
    EXPECT_EQ(d.originalCity, c.blocked ? c.city : c.shownCity);
    // Blocking replaces the city and the display text but leaves the province alone:
    // ShowCountryOnly displays 中国 while the province still reads 北京市.
    EXPECT_EQ(d.province, c.region);
    EXPECT_EQ(d.isBlocked, c.blocked);
    EXPECT_EQ(service->IsBlockedCity(), c.blocked);
    // The blocking step writes this cache entry, so its absence proves that the step was skipped
    // and not merely that it found no match.
    auto flag = service->LocationCache().find("isBlocked");
    if (std::string(c.fields).find("enableCityBlocking") != std::string::npos)
        EXPECT_EQ(flag, service->LocationCache().end()) << "the blocking step did not run";
    else
        EXPECT_EQ(flag->second, c.blocked ? "true" : "false");
    // The default of -1 tells a missing value from a stored 0. An unblocked lookup must write 0
    // explicitly, even with blocking switched off.
    EXPECT_EQ(engine::Prefs::GetInt("LastLocation_IsBlocked", -1), c.blocked ? 1 : 0);
    EXPECT_EQ(engine::Prefs::GetString("LastLocation_Display"), c.displayText);
    EXPECT_EQ(engine::Prefs::GetString("LastLocation_City"), c.shownCity);
    // The first usable answer ends the lookup, so provider B must not be contacted.
    EXPECT_EQ(server.RequestCount(PathA), 1);
    EXPECT_EQ(server.RequestCount(PathB), 0);
}

// Rows with empty fields pin down the default strategy, which shows the region. ReplaceText
// authors its strategy as the number 1 and other rows use names, so both spellings must load.
INSTANTIATE_TEST_SUITE_P(
    Answers, EnhancedIPServiceStrategyTest,
    ::testing::Values(
        StrategyCase{"HideCityShowsTheRegion", "", "北京", "北京市", "中国", "北京市", "北京市", true},
        StrategyCase{"ShowCountryOnly", R"("blockingStrategy": "ShowCountryOnly")", "北京", "北京市", "中国",
                     "中国", "中国", true},
        StrategyCase{"ReplaceText", R"("blockingStrategy": 1, "replacementText": "某地")", "上海", "上海市",
                     "中国", "某地", "某地", true},
        StrategyCase{"ShowProvinceOnly", R"("blockingStrategy": "ShowProvinceOnly")", "广州市", "广东省",
                     "中国", "广东省", "广东省", true},
        // 长沙县 loses its 县 and is then on the list.
        StrategyCase{"CountySuffixRemoved", "", "长沙县", "湖南省", "中国", "湖南省", "湖南省", true},
        // 苏州工业园区 becomes 苏州工业园, which contains 苏州.
        StrategyCase{"ContainmentMatches", "", "苏州工业园区", "江苏省", "中国", "江苏省", "江苏省", true},
        StrategyCase{"LatinNameIsNotOnTheList", "", "Hangzhou", "Zhejiang", "China", "Hangzhou",
                     "Zhejiang Hangzhou", false},
        StrategyCase{"BlockingOff", R"("enableCityBlocking": false)", "北京", "北京市", "中国", "北京",
                     "北京市 北京", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the record and what is stored ------------------------------------------------------------------

TEST_F(EnhancedIPServiceTest, SuccessLogsTheRecordBlockAndStoresTheSummary) {
    // With default settings this answer is blocked, so the record holds two different names: 北京 as
    // the original city and 北京市 as the shown one.
    server.Answer(PathA, 200, AnswerWithRegion("北京", "北京市"));
    auto* service = Load();
    ASSERT_TRUE(Lookup(service));

    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].ip, "1.2.3.4");
    EXPECT_FLOAT_EQ(received[0].latitude, 39.9042f);
    EXPECT_FLOAT_EQ(received[0].longitude, 116.4074f);
    EXPECT_EQ(received[0].timezone, "Asia/Shanghai");
    EXPECT_EQ(received[0].isp, "电信");
    EXPECT_EQ(received[0].originalProvince, "北京市");

    // The log spells the flag "True", while the location cache stores "true"; the two texts are
    // separate formats and are checked separately.
    for (const char* line :
         {"从 GeoService-A 成功获取位置信息", "城市 北京 被屏蔽，匹配到 北京",
          "=== 位置信息 ===", "IP地址: 1.2.3.4", "原始城市: 北京", "原始省份: 北京市", "显示城市: 北京市",
          "省份: 北京市", "国家: 中国", "是否被屏蔽: True", "显示文本: 北京市", "经纬度: 39.9042, 116.4074",
          "时区: Asia/Shanghai", "运营商: 电信", "位置已保存: 北京市"})
        EXPECT_TRUE(app.Log().Contains(line)) << line;
    EXPECT_TRUE(app.Log().Contains("GeoService-A 响应: " + AnswerWithRegion("北京", "北京市")));

    // Reads the summary back from Prefs through a static call, without the service. The stored
    // city is the shown one, so the blocked name 北京 does not come back as the city.
    auto last = EnhancedIPService::GetLastLocation();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->displayText, "北京市");
    EXPECT_EQ(last->city, "北京市");
    EXPECT_EQ(last->province, "北京市");
    EXPECT_EQ(last->country, "中国");
    EXPECT_TRUE(last->isBlocked);
    // Ten characters of date, one space and eight of time make 19. Only the length is compared
    // because the clock value changes between runs.
    EXPECT_EQ(engine::Prefs::GetString("LastLocation_Time").size(), 19u); // yyyy-MM-dd HH:mm:ss
}

// The display text alone decides whether a last location exists. Once it is set, fields that were
// never stored fall back to an empty string and false instead of making the read fail.
TEST_F(EnhancedIPServiceTest, NothingStoredReadsAsNoLastLocation) {
    EXPECT_FALSE(EnhancedIPService::GetLastLocation());
    engine::Prefs::SetString("LastLocation_Display", "x");
    auto last = EnhancedIPService::GetLastLocation();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->city, "");
    EXPECT_FALSE(last->isBlocked);
}

// Neither 1.2.3 nor a lone minus sign is a JSON number, so the body as a whole is not valid JSON,
// yet city and region must still be read. A bad coordinate becomes 0 as a whole: 1.2.3 must not be
// read as 1.2.
TEST_F(EnhancedIPServiceTest, CoordinatesThatAreNotNumbersReadAsZero) {
    server.Answer(PathA, 200, R"({"city":"拉萨","regionName":"西藏","lat":1.2.3,"lon":-})");
    auto* service = Load();
    ASSERT_TRUE(Lookup(service));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].latitude, 0.f);
    EXPECT_EQ(received[0].longitude, 0.f);
    EXPECT_EQ(received[0].displayText, "西藏 拉萨");
    EXPECT_EQ(received[0].ip, "");
}

// ---- retries and providers ----------------------------------------------------------------------------

TEST_F(EnhancedIPServiceTest, AnswerWithoutRegionDoesNotCountAndTheNextAttemptFollows) {
    // The first answer has status 200 but lacks regionName, so it uses up an attempt just as an
    // HTTP error would. The second attempt goes to the same provider before any switch to B.
    server.ServeSequence(
        PathA, {FakeAnswer{200, R"({"city":"北京"})"}, FakeAnswer{200, AnswerWithRegion("成都", "四川")}});
    auto* service = Load();
    ASSERT_TRUE(Lookup(service));

    EXPECT_EQ(server.RequestCount(PathA), 2);
    EXPECT_TRUE(app.Log().Contains("第 1 次重试 GeoService-A"));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].originalCity, "成都");
}

// The default is three attempts per provider, the first one included: 2 × 3 = 6 requests. Waits
// fall between attempts on the same provider, two each, so 2 × 2 waits of one second give the
// lower bound of 4.0 checked below.
TEST_F(EnhancedIPServiceTest, BothProvidersFailingMakeSixRequestsWithFourWaits) {
    server.Answer(PathA, 500, "busy");
    FakeAnswer notFound{404, "none"};
    notFound.reason = "Not\xFF Found"; // a status line that is not UTF-8 is logged repaired
    server.Serve(PathB, notFound);
    auto* service = Load();
    const double start = engine::Time::Elapsed();
    ASSERT_TRUE(Lookup(service));

    EXPECT_EQ(server.RequestCount(PathA), 3);
    EXPECT_EQ(server.RequestCount(PathB), 3);
    for (const char* line : {"第 1 次重试 GeoService-A", "第 2 次重试 GeoService-A",
                             "第 1 次重试 GeoService-B", "第 2 次重试 GeoService-B"})
        EXPECT_EQ(Count(line), 1) << line;
    // The third attempt is already the second retry, so a third retry line would mean one request
    // too many.
    EXPECT_EQ(Count("第 3 次重试 GeoService-A"), 0);
    EXPECT_GE(engine::Time::Elapsed() - start, 4.0);
    EXPECT_EQ(Count("GeoService-A 请求失败: HTTP/1.1 500 Internal Server Error"), 3);
    EXPECT_EQ(Count("GeoService-B 请求失败: HTTP/1.1 404 Not\xEF\xBF\xBD Found"), 3);
    EXPECT_EQ(Count("所有IP查询服务都失败了"), 1);
    // Six failed requests still raise a single failure event, and only after both providers are
    // used up.
    EXPECT_EQ(failures, (std::vector<std::string>{"所有IP查询服务都失败了"}));
    EXPECT_TRUE(received.empty());
    // A failed lookup must not write a summary, or GetLastLocation would return a place that was
    // never found.
    EXPECT_FALSE(engine::Prefs::Has("LastLocation_Display"));
}

// Provider B names its fields differently: ip, region, country_name, latitude, longitude and org,
// the last of which ends up as the ISP. Latitude is quoted here and longitude is bare, and both
// must be read as numbers.
TEST_F(EnhancedIPServiceTest, ProviderBIsReadWithItsOwnFieldsAndHeader) {
    server.Answer(PathA, 404, "none");
    server.Answer(PathB, 200,
                  R"({"ip":"5.6.7.8","city":"Lhasa","region":"Tibet","country_name":"China",)"
                  R"("latitude":"29.65","longitude":91.1,"timezone":"Asia/Shanghai","org":"AS4134"})");
    auto* service = Load(R"("maxRetries": 1)");
    ASSERT_TRUE(Lookup(service));

    ASSERT_EQ(received.size(), 1u);
    const LocationData& d = received[0];
    EXPECT_EQ(d.ip, "5.6.7.8");
    EXPECT_EQ(d.country, "China");
    EXPECT_EQ(d.isp, "AS4134");
    EXPECT_FLOAT_EQ(d.latitude, 29.65f);
    EXPECT_FLOAT_EQ(d.longitude, 91.1f);
    EXPECT_EQ(d.displayText, "Tibet Lhasa");
    EXPECT_EQ(Count("第 1 次重试 GeoService-A"), 0) << "one attempt leaves nothing to retry";

    // Requests are listed in order of arrival, so index 0 is the failed call to A and index 1 the
    // call to B. The custom User-Agent belongs to B's request only.
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].query,
              "fields=country,countryCode,region,regionName,city,lat,lon,timezone,isp,query"
              "&lang=zh-CN");
    EXPECT_NE(requests[0].Header("User-Agent"), "CorvelIPLocation/1.0");
    EXPECT_EQ(requests[1].Header("User-Agent"), "CorvelIPLocation/1.0");
}

// An authored provider list replaces the two default providers, as the single request counted
// below shows. The inactive entry is passed over, and the capitalised keys City, Province, Country
// and IP are found by the generic reading.
TEST_F(EnhancedIPServiceTest, OtherProvidersAreReadByTheGenericKeysAndGetTheirKey) {
    auto* service = Load(R"("apiProviders": [{"name": "Inactive", "url": ")" + server.BaseUrl() +
                         R"(/X/json", "isActive": false},
                           {"name": "Custom", "url": ")" +
                         server.BaseUrl() + R"(/C/geo?lang=zh", "requiresKey": true, "key": "k1"}])");
    server.Answer("/C/geo", 200, R"({"City":"西宁","Province":"青海","Country":"中国","IP":"9.9.9.9"})");
    ASSERT_TRUE(Lookup(service));

    EXPECT_EQ(server.RequestCount("/X/json"), 0);
    ASSERT_EQ(server.Requests().size(), 1u);
    // This URL already has a query, so the key must be joined with an ampersand; a second question
    // mark would make it part of the lang value.
    EXPECT_EQ(server.Requests()[0].query, "lang=zh&key=k1");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].displayText, "青海 西宁");
    EXPECT_EQ(received[0].ip, "9.9.9.9");
}

// A provider that never answers is cut off by the time-out, not waited for.
TEST_F(EnhancedIPServiceTest, HangingProviderIsCutOffByItsTimeOut) {
    server.Hang(PathA);
    // City and region alone are enough for an answer to count; the other fields may be missing.
    server.Answer(PathB, 200, R"({"city":"西宁","region":"青海"})");
    auto* service = Load(R"("maxRetries": 1, "timeout": 0.5)"); // below one second still times out
    ASSERT_TRUE(Lookup(service));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].city, "西宁");
    // Only the prefix is compared, because the text of a time-out is not fixed by this test.
    EXPECT_TRUE(app.Log().ContainsSubstring("GeoService-A 请求失败: "));
}

TEST_F(EnhancedIPServiceTest, OversizedAndBrokenAnswersDoNotCount) {
    // The three answers use up the three default attempts. The first is 1,048,576 + 10 bytes long
    // and is refused for its size. The second needs an explicit length of 4, since its zero byte
    // would otherwise end the string early. The third is usable despite one bad byte, which is
    // added through an ordinary literal because raw strings do not process escapes.
    server.ServeSequence(
        PathA, {FakeAnswer{200, std::string((1 << 20) + 10, 'x')},
                FakeAnswer{200, std::string("\xFF\xFE\x00\x01", 4)},
                FakeAnswer{200, std::string(R"({"city":"北)") + "\xFF" + R"(京","regionName":"北京"})"}});
    auto* service = Load();
    ASSERT_TRUE(Lookup(service));

    EXPECT_EQ(Count("GeoService-A 请求失败: body too large"), 1);
    EXPECT_EQ(server.RequestCount(PathA), 3);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].originalCity, "北\xEF\xBF\xBD京") << "a stray byte is read as U+FFFD";
}

// With the network off every request fails at once; the lookup still takes its waits and fails cleanly.
TEST_F(EnhancedIPServiceTest, NetworkOffFailsEveryAttempt) {
    engine::net::SetEnabled(false);
    auto* service = Load();
    // The result is kept and asserted only after the network is back on. A failing ASSERT returns
    // at once and would leave the network off for the tests that follow.
    const bool ended = Lookup(service);
    engine::net::SetEnabled(true);
    ASSERT_TRUE(ended);
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_EQ(Count("GeoService-A 请求失败: network disabled"), 3);
    EXPECT_EQ(Count("GeoService-B 请求失败: network disabled"), 3);
    EXPECT_TRUE(server.Requests().empty());
}

// An earlier lookup's answer must not pass for a later lookup whose requests all fail.
TEST_F(EnhancedIPServiceTest, FailedLookupAfterSuccessFailsInsteadOfReusingTheOldAnswer) {
    server.Answer(PathA, 200, AnswerWithRegion("北京", "北京市"));
    // One attempt per provider keeps the failing second lookup to two requests and no retry waits.
    auto* service = Load(R"("maxRetries": 1)");
    ASSERT_TRUE(Lookup(service));
    ASSERT_EQ(received.size(), 1u);

    server.Answer(PathA, 503, "down");
    server.Answer(PathB, 503, "down");
    ASSERT_TRUE(Lookup(service));
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(failures.size(), 1u);
    // The cache must be emptied as well, or fields of the first answer could be taken for results
    // of the second lookup.
    EXPECT_TRUE(service->LocationCache().empty());
}

TEST_F(EnhancedIPServiceTest, BlockingOffAfterABlockedLookupReportsNotBlocked) {
    server.Answer(PathA, 200, AnswerWithRegion("北京", "北京市"));
    auto* service = Load();
    ASSERT_TRUE(Lookup(service));
    ASSERT_TRUE(received.back().isBlocked);

    // The switch is changed on the live component, so it has to be read at each lookup and not
    // just at load. The earlier blocked flag must not carry over into the new record or into
    // Prefs.
    service->enableCityBlocking = false;
    ASSERT_TRUE(Lookup(service));
    EXPECT_FALSE(received.back().isBlocked);
    EXPECT_EQ(received.back().city, "北京");
    EXPECT_EQ(engine::Prefs::GetInt("LastLocation_IsBlocked", -1), 0);
}

// ---- names and the blocked list ------------------------------------------------------------------------

TEST(EnhancedIPServiceNames, SuffixRemoval) {
    // A result is the input itself or a shortened start of it: an ending is cut off and nothing is
    // put in its place.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", ""},
        {"北京市", "北京"},
        {"长沙县", "长沙"},
        {"天河区", "天河"},
        {"延边朝鲜族自治州", "延边朝鲜族"},
        {"香港特别行政区", "香港特别行政"}, // 区 comes before 特别行政区 in the order tried
        {"市中心", "市中心"},               // only at the end
        {"北京市市", "北京市"},             // once
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(EnhancedIPService::RemoveCitySuffix(name), expected) << name;
}

// Works on the list directly, without a lookup, so no answers are scripted. The log counts tell a
// real change from a call that had no effect.
TEST_F(EnhancedIPServiceTest, BlockedListOperationsAndMatching) {
    auto* service = Load();
    EXPECT_EQ(service->blockedCities.size(), 15u);
    EXPECT_FALSE(service->IsCityInBlockedList(""));
    EXPECT_TRUE(service->IsCityInBlockedList("深圳市"));
    EXPECT_FALSE(service->IsCityInBlockedList("拉萨"));

    service->AddBlockedCity("拉萨");
    // Adding a city that is already listed changes nothing and logs nothing, hence the count of 1
    // below.
    service->AddBlockedCity("拉萨");
    EXPECT_EQ(Count("已添加屏蔽城市: 拉萨"), 1);
    EXPECT_TRUE(service->IsCityInBlockedList("拉萨市"));

    // An empty entry would be contained in every name; it blocks nothing.
    service->AddBlockedCity("");
    // This name is nothing but an ending, so stripping it leaves the same empty entry.
    service->AddBlockedCity("市");
    EXPECT_FALSE(service->IsCityInBlockedList("西宁"));

    service->RemoveBlockedCity("拉萨");
    // Removing a city that is no longer listed is a silent no-op, mirroring the duplicate add.
    service->RemoveBlockedCity("拉萨");
    EXPECT_EQ(Count("已移除屏蔽城市: 拉萨"), 1);
    EXPECT_FALSE(service->IsCityInBlockedList("拉萨"));

    service->ClearAllBlockedCities();
    EXPECT_TRUE(app.Log().Contains("已清除所有屏蔽城市"));
    EXPECT_FALSE(service->IsCityInBlockedList("北京"));
}

TEST_F(EnhancedIPServiceTest, QuietWithoutDebugMode) {
    server.Answer(PathA, 200, AnswerWithRegion("北京", "北京市"));
    auto* service = Load(R"("debugMode": false)");
    // Clears whatever loading the scene logged, so that the check below covers the lookup alone.
    // Events must still arrive while the log stays silent.
    app.Log().Clear();
    ASSERT_TRUE(Lookup(service));
    EXPECT_TRUE(app.Log().Lines().empty());
    EXPECT_EQ(received.size(), 1u);
}

} // namespace
