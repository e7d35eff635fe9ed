/*
 * Runs the validator inside a small test app whose services point at a local fake HTTP server, and
 * checks the verdict, log, counters and stored data it produces. A test scripts the server's
 * answers or switches networking off, calls Load to build a one-object scene and subscribe to the
 * validator's events, then calls Verify to step frames until the run ends. Events collect in a
 * shared Outcome, which the assertions read. Settings and stored preferences have to be in place
 * before Load, because the validator picks them up as the scene loads.
 */
#include "location/PreciseGeoValidator.h"

#include "engine/core/Regex.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/Prefs.h"
#include "engine/net/WebRequest.h"
#include "support/FakeHttpServer.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

namespace {

using location::PreciseGeoValidator;
using location::precise::GeoLocationResult;
using nlohmann::json;
using test::FakeAnswer;
using test::FakeHttpServer;

// Answers of the four default providers (service H has no key and is skipped).
using test::PathA;
using test::PathB;
using test::PathF;
// Has to start with the "/G" that MakeApp appends to the server's address for this service. The
// validator adds "/api/json" itself, so a mismatch here would turn the scripted answers into 404s.
constexpr const char* PathG = "/G/api/json";

// The raw literal stops just after the opening quote of the city value, and the second literal
// starts with its closing quote. The city is pasted in unescaped, so an argument containing a
// quote or backslash would produce broken JSON.
std::string IpApi(const char* city) {
    return std::string(R"({"status":"success","country":"中国","regionName":"某省","city":")") + city +
           R"(","query":"1.2.3.4"})";
}
std::string IpapiCo(const char* city) {
    return std::string(R"({"ip":"1.2.3.4","city":")") + city + R"(","region":"R","country_name":"China"})";
}
std::string IpInfo(const char* city) {
    return std::string(R"({"ip":"1.2.3.4","city":")") + city + R"(","region":"R","country":"CN"})";
}
// Names its fields differently from the other three builders: "cityName" and "countryName" instead
// of "city" and a country field. The validator therefore needs a separate reading for this
// service, and a body from another builder would not stand in for this one.
std::string FreeIpApi(const char* city) {
    return std::string(R"({"ipAddress":"1.2.3.4","cityName":")") + city + R"(","countryName":"China"})";
}

// Record of what one loaded validator reported, in order of arrival. Both frame fields start at
// -1, meaning that the event has not been seen, so a test that compares them first checks that the
// frame is above 0.
struct Outcome {
    std::vector<GeoLocationResult> completed;
    std::vector<std::string> failed;
    std::vector<std::pair<float, std::string>> progress;
    std::int64_t lastAnswerFrame = -1; // the frame of the "all answers in" progress
    std::int64_t completedFrame = -1;
};

// Shared fixture: one fake server and one app per test, plus helpers to load, run and inspect a
// validator. The parameterised suites further down derive from it, so a change to its defaults
// reaches them as well.
class PreciseGeoValidatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here ends SetUp and gtest skips the test body, so nothing runs against a
        // server that has no address. MakeApp needs that address for the service settings.
        ASSERT_TRUE(server.IsRunning());
        MakeApp(0.25);
    }
    void TearDown() override {
        // The app goes first, so the validator is torn down while the network switch and the
        // settings are still as the test left them. The two calls after it undo global state, such
        // as a disabled network or the key for service H, that would otherwise leak into the next
        // test.
        app.reset();
        engine::net::SetEnabled(true);
        engine::Settings::ResetCurrent();
    }

    // Large frames by default, so retry waits of seconds pass in a few frames.
    void MakeApp(double dt) {
        // Destroys the old app before the new one is built. With the assignment alone, make_unique
        // would construct the second app while the first still existed. Tests that want finer
        // frames call MakeApp again, after SetUp has already made one.
        app.reset();
        app = std::make_unique<testing_support::TestApp>(engine::AppOptions{.dt = dt});
        // One setting per service letter, for instance location.serviceA = <server>/A. They are
        // written again for each new app and must precede Load, or the validator would not address
        // the fake server.
        for (char service : std::string("ABFGH"))
            engine::Settings::Current().Set(std::string("location.service") + service,
                                            server.BaseUrl() + "/" + service);
    }

    // Builds a scene with one object that holds the validator. The argument is raw JSON text, such
    // as "cacheDurationHours": 0, pasted after the type, so it needs no leading comma and no
    // braces. Returns null after a recorded failure, because gtest's ASSERT macros cannot be used
    // in a function that returns a value.
    PreciseGeoValidator* Load(const std::string& fields = "") {
        const std::string component =
            R"({"type": "PreciseGeoValidator")" + (fields.empty() ? "" : ", " + fields) + "}";
        app->LoadScene("Geo", R"({"objects": [{"name": "Validator", "components": [)" + component + "]}]}");
        auto* validator = app->Find("Validator")->GetComponent<PreciseGeoValidator>();
        EXPECT_NE(validator, nullptr);
        if (!validator)
            return nullptr;
        // Each Load gets a fresh Outcome, and the callbacks hold their own shared pointer to it.
        // When a test loads a second validator, late events from the first still land in the old
        // record instead of in the new one or in freed memory.
        outcome = std::make_shared<Outcome>();
        auto out = outcome;
        validator->OnVerificationComplete.Subscribe([out](const GeoLocationResult& r) {
            out->completed.push_back(r);
            out->completedFrame = engine::Time::FrameCount();
        });
        validator->OnVerificationFailed.Subscribe([out](const std::string& e) { out->failed.push_back(e); });
        validator->OnVerificationProgress.Subscribe([out](float p, const std::string& status) {
            out->progress.emplace_back(p, status);
            // The share of answers received is reported up to 0.7, which a float may hold slightly
            // low, so the limit sits just beneath it. Earlier answers report smaller values and
            // leave the frame untouched.
            if (status.starts_with("已获取") && p > 0.699f)
                out->lastAnswerFrame = engine::Time::FrameCount();
        });
        return validator;
    }

    bool Verify(PreciseGeoValidator* validator, std::optional<std::string> ip = std::nullopt) {
        validator->StartGeoValidation(std::move(ip));
        return app->StepRealtimeUntil([validator] { return !validator->IsVerificationInProgress(); }, 20);
    }

    // Gives the four default services the same city, which yields a consensus of four. It also
    // replaces an earlier script for those paths, for example a hang.
    void AnswerAll(const char* city) {
        server.Answer(PathA, 200, IpApi(city));
        server.Answer(PathB, 200, IpapiCo(city));
        server.Answer(PathF, 200, IpInfo(city));
        server.Answer(PathG, 200, FreeIpApi(city));
    }

    bool Logged(const std::string& line) const { return app->Log().Contains(line); }
    // Returns copies of the requests whose path matches exactly; the query is held separately. The
    // copies stay valid when the server's record is cleared later.
    std::vector<test::RecordedRequest> RequestsTo(const std::string& path) const {
        std::vector<test::RecordedRequest> out;
        for (auto& r : server.Requests())
            if (r.path == path)
                out.push_back(r);
        return out;
    }
    // Parses without exceptions: unreadable text becomes a discarded value, so a bad store shows
    // up as a failed comparison instead of aborting the test.
    json Stored(const char* key) const { return json::parse(engine::Prefs::GetString(key), nullptr, false); }

    // Members are destroyed in reverse order, so the server outlives the app whose requests may
    // still be open. Keep it declared ahead of the app.
    FakeHttpServer server;
    std::unique_ptr<testing_support::TestApp> app;
    std::shared_ptr<Outcome> outcome;
};

// ---- the consensus, end to end ------------------------------------------------------------------------

TEST_F(PreciseGeoValidatorTest, ThreeWeightedAnswersForABlockedCity) {
    server.Answer(PathA, 200, IpApi("北京市"));
    server.Answer(PathB, 200, IpapiCo("Beijing")); // translated before normalisation
    server.Answer(PathF, 200, IpInfo("北京"));
    // PathG: no answer configured, so 404 for every attempt.
    auto* v = Load();
    ASSERT_TRUE(Verify(v));

    ASSERT_EQ(outcome->completed.size(), 1u);
    const GeoLocationResult& r = outcome->completed[0];
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.ip, "8.8.8.8");
    EXPECT_EQ(r.normalizedCity, "北京");
    EXPECT_TRUE(r.isConsensusReached);
    EXPECT_EQ(r.consensusCount, 3);
    EXPECT_NEAR(r.confidence, 0.46f, 1e-5); // 2.4 × 0.8 = 1.92 wins; 0.8 × 1.15 = 0.92, halved when blocked
    EXPECT_TRUE(r.isBlocked);
    EXPECT_FALSE(r.accessAllowed);
    EXPECT_EQ(r.blockedReason, "城市 北京 在屏蔽列表中");
    // The replacement name is one of three, so the test accepts whichever was picked.
    EXPECT_TRUE(std::set<std::string>({"其他地区", "未指定", "保密地区"}).count(r.alternativeCity));
    EXPECT_EQ(r.dataSource, "MultiAPI");
    EXPECT_TRUE(outcome->failed.empty());

    EXPECT_TRUE(Logged("[GeoValidator] 地理验证器初始化完成"));
    EXPECT_TRUE(Logged("[GeoValidator] API IPGeolocation 需要API密钥但未提供"));
    EXPECT_TRUE(Logged("[GeoValidator] FreeIPAPI 第1次重试，等待1.0秒"));
    EXPECT_TRUE(Logged("[GeoValidator] FreeIPAPI 第2次重试，等待2.0秒"));
    EXPECT_TRUE(Logged("[GeoValidator] API FreeIPAPI 请求失败: HTTP 404: HTTP/1.1 404 Not Found"));
    EXPECT_TRUE(Logged("<color=green>[GeoValidator] 验证成功: 北京, 置信度: 46%, 共识: 3</color>"));
    EXPECT_EQ(RequestsTo(PathG).size(), 3u); // one attempt and two retries

    // At least seven reports: the start, the query notice, one for each of the four services, and
    // the completion.
    ASSERT_GE(outcome->progress.size(), 7u);
    EXPECT_EQ(outcome->progress.front(), std::make_pair(0.05f, std::string("初始化验证...")));
    EXPECT_EQ(outcome->progress[1], std::make_pair(0.1f, std::string("正在查询 4 个API...")));
    EXPECT_EQ(outcome->progress.back(), std::make_pair(1.f, std::string("验证完成")));
    // The failed service counts as answered once its retries are used up, hence 4/4 with only
    // three usable cities. This is the last report before the completion.
    EXPECT_EQ(outcome->progress[outcome->progress.size() - 2].second, "已获取 4/4 个API结果");

    const auto& stats = v->GetStatistics();
    EXPECT_EQ(stats.totalVerifications, 1);
    EXPECT_EQ(stats.successfulVerifications, 1);
    EXPECT_EQ(stats.consensusReached, 1);
    EXPECT_EQ(stats.blockedVerifications, 1);
    ASSERT_TRUE(stats.apiStats.count("FreeIPAPI"));
    // The statistics count a service once per verification, whatever its retries, while
    // failureCount on the provider further down counts each attempt. The same three 404s therefore
    // give 1 here and 3 there.
    EXPECT_EQ(stats.apiStats.at("FreeIPAPI").failedRequests, 1);
    EXPECT_EQ(stats.apiStats.at("FreeIPAPI").successRate, 0.f);
    EXPECT_EQ(stats.apiStats.at("GeoService-A").successRate, 1.f);
    EXPECT_EQ(v->apiProviders[0].successCount, 1);
    EXPECT_EQ(v->apiProviders[3].failureCount, 3);
    ASSERT_TRUE(v->GetLastSuccessfulResult());
    EXPECT_EQ(v->GetLastSuccessfulResult()->normalizedCity, "北京");
}

// Checks the exact query text, so a change to the field list or to the order of parameters shows
// up here. The changing _t parameter comes last, which is why the test compares a prefix and not
// the whole query.
TEST_F(PreciseGeoValidatorTest, RequestsCarryTheirHeadersAndAFreshQuery) {
    AnswerAll("拉萨");
    ASSERT_TRUE(Verify(Load()));

    auto a = RequestsTo(PathA);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_TRUE(
        a[0].query.starts_with("fields=status,message,country,countryCode,region,regionName,city,district,"
                               "zip,lat,lon,timezone,isp,org,as,query&lang=zh-CN&_t="))
        << a[0].query;
    EXPECT_EQ(a[0].Header("Accept"), "application/json");
    EXPECT_EQ(a[0].Header("User-Agent"), "Corvel2019-GeoValidator/1.0");
    // B's own User-Agent is replaced, not sent twice.
    auto b = RequestsTo(PathB);
    ASSERT_EQ(b.size(), 1u);
    const auto names = b[0].HeaderNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "User-Agent"), 1);
    EXPECT_EQ(b[0].Header("User-Agent"), "Corvel2019-GeoValidator/1.0");
    EXPECT_TRUE(b[0].query.starts_with("_t=")); // the target address is never sent to these services
}

TEST_F(PreciseGeoValidatorTest, ServiceHJoinsWhenItsKeyIsSet) {
    // Has to be set before Load, since the validator decides at start whether the service has a
    // key. TearDown's settings reset removes it again.
    engine::Settings::Current().Set("location.serviceHKey", "k3y");
    AnswerAll("拉萨");
    server.Answer("/H/ipgeo", 200,
                  R"({"ip":"1.2.3.4","city":"拉萨","state_prov":"西藏","country_name":"中国"})");
    auto* v = Load();
    ASSERT_TRUE(Verify(v));

    auto h = RequestsTo("/H/ipgeo");
    ASSERT_EQ(h.size(), 1u);
    // This template names neither the address nor "/json", so the target address is added.
    EXPECT_TRUE(h[0].query.starts_with("apiKey=k3y&ip=8.8.8.8&_t=")) << h[0].query;
    EXPECT_FALSE(app->Log().ContainsSubstring("需要API密钥但未提供"));
    // The key travels in the request's query, but must not appear in the app's log or in the
    // validator's exported log.
    EXPECT_FALSE(app->Log().ContainsSubstring("k3y"));
    EXPECT_FALSE(v->ExportLogs().find("k3y") != std::string::npos);
    ASSERT_EQ(outcome->completed.size(), 1u);
    // Five agreeing services, so the extra one is counted on equal terms with the four defaults.
    EXPECT_EQ(outcome->completed[0].consensusCount, 5);
}

// Two answers for 上海, one for 杭州 and one rejected. Two votes win, but they are too few for a
// consensus, so the bonus of 1.15 is not applied.
TEST_F(PreciseGeoValidatorTest, TwoAgainstOneWithoutConsensus) {
    server.Answer(PathA, 200, IpApi("上海市"));
    server.Answer(PathB, 200, IpapiCo("Hangzhou"));
    server.Answer(PathF, 200, IpInfo("上海"));
    server.Answer(PathG, 200, FreeIpApi("京市")); // one character after the ending: rejected on every attempt
    auto* v = Load();
    ASSERT_TRUE(Verify(v));

    ASSERT_EQ(outcome->completed.size(), 1u);
    const GeoLocationResult& r = outcome->completed[0];
    EXPECT_EQ(r.normalizedCity, "上海");
    EXPECT_FALSE(r.isConsensusReached);
    EXPECT_EQ(r.consensusCount, 2);
    EXPECT_NEAR(r.confidence, 0.4f, 1e-6); // the plain mean 0.8, halved: 上海 is blocked too
    EXPECT_TRUE(Logged("[GeoValidator] API FreeIPAPI 请求失败: 解析响应失败"));
    EXPECT_TRUE(Logged("<color=green>[GeoValidator] 验证成功: 上海, 置信度: 40%, 共识: 2</color>"));
    EXPECT_EQ(v->GetStatistics().successfulVerifications, 1);
    // Success and consensus are counted apart: a majority of two is a successful verification that
    // leaves this counter at zero.
    EXPECT_EQ(v->GetStatistics().consensusReached, 0);
}

// A JSON null is turned into the four-letter text "null" instead of being treated as a missing
// city. It passes as a name, four services agree on it, and it is not on the blocked list. The
// test pins that behaviour, so stricter parsing would change the result here.
TEST_F(PreciseGeoValidatorTest, NullCityIsTakenAsAName) {
    server.Answer(PathA, 200, R"({"status":"success","city":null})");
    server.Answer(PathB, 200, R"({"city":null})");
    server.Answer(PathF, 200, R"({"city":null})");
    server.Answer(PathG, 200, R"({"cityName":null})");
    ASSERT_TRUE(Verify(Load()));
    ASSERT_EQ(outcome->completed.size(), 1u);
    EXPECT_EQ(outcome->completed[0].normalizedCity, "null");
    EXPECT_EQ(outcome->completed[0].consensusCount, 4);
    EXPECT_FALSE(outcome->completed[0].isBlocked);
}

// ---- the cache ----------------------------------------------------------------------------------------

TEST_F(PreciseGeoValidatorTest, CacheHitSendsNothingAndSkipsBlocking) {
    AnswerAll("拉萨");
    auto* v = Load();
    ASSERT_TRUE(Verify(v));
    ASSERT_EQ(outcome->completed.size(), 1u);
    EXPECT_FALSE(outcome->completed[0].isBlocked);

    // The list holds normalised names: 拉萨市 is stored as 拉萨, which makes the second call a
    // duplicate.
    v->AddBlockedCity("拉萨市");
    v->AddBlockedCity("拉萨"); // already listed: nothing happens
    EXPECT_EQ(app->Log().Count("[GeoValidator] 已添加屏蔽城市: 拉萨市 -> 拉萨"), 1);
    EXPECT_FALSE(app->Log().ContainsSubstring("已添加屏蔽城市: 拉萨 -> "));
    server.ClearRequests();
    // Cleared so that the last progress entry belongs to the cached run. The completed list is
    // kept, so its size goes from 1 to 2.
    outcome->progress.clear();

    v->StartGeoValidation(); // the cached path has no waits: done inside the call
    EXPECT_FALSE(v->IsVerificationInProgress());
    ASSERT_EQ(outcome->completed.size(), 2u);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(outcome->completed[1].isBlocked); // the cached verdict, not a new blocking step
    EXPECT_EQ(outcome->progress.back(), std::make_pair(1.f, std::string("使用缓存结果")));
    ASSERT_EQ(v->ValidationCacheEntries().size(), 1u);
    // An entry starts with a count of 1 when it is stored, and the one cache hit makes it 2.
    EXPECT_EQ(v->ValidationCacheEntries()[0].hitCount, 2);
    EXPECT_EQ(app->Log().Count("<color=green>[GeoValidator] 验证成功: 拉萨, 置信度: 89%, 共识: 4</color>"),
              1);
    // A cache hit raises the total but not the number of successes, and does not log the success
    // line a second time.
    EXPECT_EQ(v->GetStatistics().totalVerifications, 2);
    EXPECT_EQ(v->GetStatistics().successfulVerifications, 1);

    // Another address is not in the cache, and meets the new list.
    ASSERT_TRUE(Verify(v, "1.2.3.4"));
    EXPECT_EQ(RequestsTo(PathA).size(), 1u);
    EXPECT_TRUE(outcome->completed.back().isBlocked);
    EXPECT_EQ(v->ValidationCacheEntries().size(), 2u);
    // Removal normalises its argument too: 拉萨市 takes out the stored 拉萨, as the check below shows.
    v->RemoveBlockedCity("拉萨市");
    EXPECT_TRUE(Logged("[GeoValidator] 已移除屏蔽城市: 拉萨市"));
    EXPECT_FALSE(v->IsCityBlocked("拉萨"));

    v->ClearValidationCache();
    EXPECT_TRUE(Logged("[GeoValidator] 验证缓存已清除"));
    // Clearing reaches the stored copy immediately, without waiting for the validator to be
    // destroyed.
    EXPECT_EQ(Stored("GeoValidator_Cache"), json::parse(R"({"cache": []})"));
}

// With a lifetime of zero hours, the entry is already stale at the second run. The services are
// asked again, and the new entry takes the old one's place with its count back at 1, so one
// address never occupies two slots.
TEST_F(PreciseGeoValidatorTest, ExpiredEntryIsReplaced) {
    AnswerAll("拉萨");
    auto* v = Load(R"("cacheDurationHours": 0)");
    ASSERT_TRUE(Verify(v));
    ASSERT_TRUE(Verify(v));
    EXPECT_EQ(RequestsTo(PathA).size(), 2u);
    ASSERT_EQ(v->ValidationCacheEntries().size(), 1u);
    EXPECT_EQ(v->ValidationCacheEntries()[0].hitCount, 1);
}

TEST_F(PreciseGeoValidatorTest, FullCacheDropsItsOldestEntry) {
    AnswerAll("拉萨");
    auto* v = Load(R"("maxCacheEntries": 2)");
    for (const char* ip : {"1.1.1.1", "2.2.2.2", "3.3.3.3"})
        ASSERT_TRUE(Verify(v, ip));
    ASSERT_EQ(v->ValidationCacheEntries().size(), 2u);
    EXPECT_EQ(v->ValidationCacheEntries()[0].ip, "2.2.2.2");
    EXPECT_EQ(v->ValidationCacheEntries()[1].ip, "3.3.3.3");
}

// ---- fallbacks ----------------------------------------------------------------------------------------

TEST_F(PreciseGeoValidatorTest, EveryProviderFailsAndTheAddressGivesBeijing) {
    engine::net::SetEnabled(false);
    auto* v = Load();
    ASSERT_TRUE(Verify(v));

    ASSERT_EQ(outcome->completed.size(), 1u);
    const GeoLocationResult& r = outcome->completed[0];
    EXPECT_EQ(r.dataSource, "IPInference");
    EXPECT_EQ(r.normalizedCity, "北京");
    EXPECT_EQ(r.province, "北京");
    EXPECT_EQ(r.country, "中国");
    EXPECT_FALSE(r.isConsensusReached);
    EXPECT_TRUE(r.isBlocked);
    EXPECT_NEAR(r.confidence, 0.05f, 1e-7);
    EXPECT_TRUE(Logged("[GeoValidator] GeoService-A 第1次重试，等待1.0秒"));
    EXPECT_TRUE(Logged("[GeoValidator] API GeoService-A 请求失败: HTTP 0: network disabled"));
    EXPECT_TRUE(Logged("<color=green>[GeoValidator] 验证成功: 北京, 置信度: 5%, 共识: 0</color>"));
    // Searched for instead of being read at a fixed position, because the failed services report
    // progress before it.
    EXPECT_NE(std::find(outcome->progress.begin(), outcome->progress.end(),
                        std::make_pair(0.8f, std::string("尝试备用策略..."))),
              outcome->progress.end());
}

TEST_F(PreciseGeoValidatorTest, EveryProviderFailsAndTheLastResultIsReusedAtHalfConfidence) {
    AnswerAll("拉萨");
    auto* v = Load();
    ASSERT_TRUE(Verify(v));
    engine::net::SetEnabled(false);
    // A different address is needed here: the first one would be answered from the cache, and the
    // fallback would not run.
    ASSERT_TRUE(Verify(v, "1.2.3.4"));

    ASSERT_EQ(outcome->completed.size(), 2u);
    EXPECT_EQ(outcome->completed[1].normalizedCity, "拉萨");
    // 0.775 × 1.15 = 0.891 was the first result's confidence, so about 0.446 remains. The
    // consensus flag is cleared as well, although the reused result had one.
    EXPECT_NEAR(outcome->completed[1].confidence, 0.775f * 1.15f / 2, 1e-6); // the first result's, halved
    EXPECT_FALSE(outcome->completed[1].isConsensusReached);
    EXPECT_TRUE(Logged("[GeoValidator] 使用上次成功的结果作为备用"));
    // A run saved by a fallback counts as a success, and no failure event is raised.
    EXPECT_EQ(v->GetStatistics().successfulVerifications, 2);
    EXPECT_TRUE(outcome->failed.empty());
}

TEST_F(PreciseGeoValidatorTest, WithoutALastResultTheFreshestUnblockedCacheEntryIsUsed) {
    // Restored entries carry no cache time; blocked ones never serve as a fallback.
    engine::Prefs::SetString("GeoValidator_Cache", R"({"cache": [
        {"ip": "5.5.5.5", "result": {"success": true, "normalizedCity": "拉萨", "confidence": 0.5}},
        {"ip": "6.6.6.6", "result": {"success": true, "normalizedCity": "北京", "isBlocked": true}}]})");
    engine::net::SetEnabled(false);
    auto* v = Load(R"("useLastSuccessfulResultAsFallback": false)");
    ASSERT_TRUE(Verify(v, "7.7.7.7"));
    ASSERT_EQ(outcome->completed.size(), 1u);
    EXPECT_EQ(outcome->completed[0].normalizedCity, "拉萨");
    EXPECT_NEAR(outcome->completed[0].confidence, 0.2f, 1e-6); // × 0.4
    EXPECT_FALSE(outcome->completed[0].isConsensusReached);
    EXPECT_FALSE(Logged("[GeoValidator] 使用上次成功的结果作为备用"));

    // Now 7.7.7.7's entry, cached just now, is the freshest.
    ASSERT_TRUE(Verify(v, "9.9.9.9"));
    ASSERT_EQ(outcome->completed.size(), 2u);
    // The factor of 0.4 applies again to the result that was already reduced: 0.2 × 0.4 = 0.08.
    // Had the restored 0.5 entry been chosen, this would be 0.2 again.
    EXPECT_NEAR(outcome->completed[1].confidence, 0.08f, 1e-6);
}

// One way to end without a result: extra scene fields for Load, the address to look up, and the
// error text that both the event and the log must carry.
struct FailureCase {
    const char* fields;
    const char* ip;
    const char* error;
};

class PreciseGeoValidatorFailureTest : public PreciseGeoValidatorTest,
                                       public ::testing::WithParamInterface<FailureCase> {};

// Networking is off throughout, so the outcome depends only on whether a fallback applies. The
// failure must raise its event exactly once, finish the progress at 1 and leave the completion
// event unraised.
TEST_P(PreciseGeoValidatorFailureTest, EndsInTheFailurePath) {
    engine::net::SetEnabled(false);
    auto* v = Load(GetParam().fields);
    ASSERT_TRUE(Verify(v, GetParam().ip));
    EXPECT_TRUE(outcome->completed.empty());
    EXPECT_EQ(outcome->failed, std::vector<std::string>{GetParam().error});
    EXPECT_EQ(outcome->progress.back(), std::make_pair(1.f, std::string("验证失败")));
    EXPECT_TRUE(
        Logged(std::string("[GeoValidator] 验证失败: ") + GetParam().error + " (IP: " + GetParam().ip + ")"));
    EXPECT_FALSE(app->Log().ContainsSubstring("验证耗时"));
    EXPECT_EQ(v->GetStatistics().totalVerifications, 1); // counted once, not again for the failure
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PreciseGeoValidatorFailureTest,
    ::testing::Values(
        FailureCase{"", "200.1.1.1", "所有API请求都失败了"}, // no address guess above 126
        FailureCase{"", "8.8.8", "所有API请求都失败了"},     // not four parts
        FailureCase{R"("enableFallbackStrategies": false)", "8.8.8.8", "所有API请求都失败了"},
        FailureCase{
            R"("apiProviders": [{"name": "Off", "urlTemplate": "http://127.0.0.1:1/", "isActive": false}])",
            "8.8.8.8", "没有可用的API提供商"}));

// ---- the parallel wait --------------------------------------------------------------------------------

TEST_F(PreciseGeoValidatorTest, ParallelWaitEndsWithTheLastAnswer) {
    // Frames of 0.25 s would be longer than the longest delay here, so small frames are needed for
    // a limit of one frame to mean anything.
    MakeApp(1.0 / 60);
    server.AnswerAfter(PathA, 0.05, 200, IpApi("拉萨"));
    server.AnswerAfter(PathB, 0.1, 200, IpapiCo("拉萨"));
    server.AnswerAfter(PathF, 0.15, 200, IpInfo("拉萨"));
    server.AnswerAfter(PathG, 0.2, 200, FreeIpApi("拉萨"));
    auto* v = Load();
    const double start = engine::Time::Elapsed();
    ASSERT_TRUE(Verify(v));
    ASSERT_EQ(outcome->completed.size(), 1u);
    EXPECT_EQ(outcome->completed[0].consensusCount, 4);
    // Proves that the final answer's progress was seen; the field would otherwise still be -1 and
    // the difference below would be meaningless.
    ASSERT_GT(outcome->lastAnswerFrame, 0);
    EXPECT_LE(outcome->completedFrame - outcome->lastAnswerFrame, 1);
    EXPECT_LT(engine::Time::Elapsed() - start, v->overallTimeout);
}

// Three services answer and one never does. After 3 s the run goes on with the three cities it
// has, which is still enough for a consensus count of 3.
TEST_F(PreciseGeoValidatorTest, HangingProviderIsCutOffByTheOverallTimeout) {
    MakeApp(1.0 / 60);
    server.Answer(PathA, 200, IpApi("拉萨"));
    server.Answer(PathB, 200, IpapiCo("拉萨"));
    server.Answer(PathF, 200, IpInfo("拉萨"));
    server.Hang(PathG);
    auto* v = Load(R"("overallTimeout": 3)");
    ASSERT_TRUE(Verify(v));
    ASSERT_EQ(outcome->completed.size(), 1u);
    EXPECT_EQ(outcome->completed[0].consensusCount, 3);
    EXPECT_FALSE(app->Log().ContainsSubstring("API FreeIPAPI 请求失败")); // stopped, never reported
    EXPECT_EQ(engine::net::ActiveCount(), 0);                             // and its transfer aborted
    // A service that was cut off does not count as answered, unlike one that failed by itself, so
    // the last report stays at 3/4.
    EXPECT_EQ(outcome->progress[outcome->progress.size() - 2].second, "已获取 3/4 个API结果");
}

// Each answer takes 0.05 s, which is three frames at 60 per second, so two overlapping requests
// would be open during a sampled frame. Requiring exactly 1 also shows that the sampling saw a
// request at all.
TEST_F(PreciseGeoValidatorTest, OneRequestAtATimeWhenTheLimitIsOne) {
    MakeApp(1.0 / 60);
    server.AnswerAfter(PathA, 0.05, 200, IpApi("拉萨"));
    server.AnswerAfter(PathB, 0.05, 200, IpapiCo("拉萨"));
    server.AnswerAfter(PathF, 0.05, 200, IpInfo("拉萨"));
    server.AnswerAfter(PathG, 0.05, 200, FreeIpApi("拉萨"));
    auto* v = Load(R"("maxParallelRequests": 0)"); // taken as one, never a wait for ever
    v->StartGeoValidation();
    int most = 0;
    ASSERT_TRUE(app->StepRealtimeUntil([&] {
        most = std::max(most, engine::net::ActiveCount());
        return !v->IsVerificationInProgress();
    }));
    EXPECT_EQ(most, 1);
    EXPECT_EQ(outcome->completed.size(), 1u);
}

// Stopping cancels the requests, not the flow around them. The validator reports idle at once, yet
// a completion event still arrives in the frames that follow, so callers must be ready for a
// result after stopping.
TEST_F(PreciseGeoValidatorTest, StopAllVerificationsLetsTheFlowFinishWithWhatItHas) {
    for (auto path : {PathA, PathB, PathF, PathG})
        server.Hang(path);
    auto* v = Load();
    v->StartGeoValidation();
    // The second start is ignored while the first runs: it logs one notice and does not repeat the
    // opening progress report.
    v->StartGeoValidation();
    EXPECT_EQ(app->Log().Count("[GeoValidator] 验证正在进行中，请等待完成"), 1);
    EXPECT_EQ(outcome->progress.front().second, "初始化验证...");
    EXPECT_EQ(std::count_if(outcome->progress.begin(), outcome->progress.end(),
                            [](auto& p) { return p.second == "初始化验证..."; }),
              1);
    // Starts are spread over frames, so the count of open requests is checked after eight of them,
    // which is 2 s of app time.
    app->Step(8); // every provider started
    EXPECT_EQ(engine::net::ActiveCount(), 4);

    v->StopAllVerifications();
    EXPECT_TRUE(Logged("[GeoValidator] 所有验证已停止"));
    EXPECT_FALSE(v->IsVerificationInProgress());
    EXPECT_EQ(engine::net::ActiveCount(), 0);
    app->Step(4);
    // No answers: the fallbacks guess from 8.8.8.8.
    ASSERT_EQ(outcome->completed.size(), 1u);
    EXPECT_EQ(outcome->completed[0].dataSource, "IPInference");
}

// Deactivating the object drops the run altogether, unlike StopAllVerifications: no completion
// follows from it. The busy mark must be cleared too, or the validator would refuse each later
// start.
TEST_F(PreciseGeoValidatorTest, DeactivatedMidVerificationCanStartAgain) {
    for (auto path : {PathA, PathB, PathF, PathG})
        server.Hang(path);
    auto* v = Load();
    v->StartGeoValidation();
    app->Step(2);
    engine::SceneObject* object = app->Find("Validator");
    object->SetActive(false);
    EXPECT_FALSE(v->IsVerificationInProgress());
    EXPECT_EQ(engine::net::ActiveCount(), 0);
    object->SetActive(true);
    AnswerAll("拉萨");
    ASSERT_TRUE(Verify(v));
    EXPECT_FALSE(Logged("[GeoValidator] 验证正在进行中，请等待完成"));
    // Only the second run's result; the interrupted one contributes nothing.
    EXPECT_EQ(outcome->completed.size(), 1u);
}

// ---- sequential mode and addresses --------------------------------------------------------------------

TEST_F(PreciseGeoValidatorTest, SequentialModeAsksByPriorityAndBuildsAddresses) {
    server.Answer("/p1", 200, R"({"city":"拉萨"})");
    server.Answer("/p2", 200, R"({"city":"拉萨"})");
    server.Answer("/p3", 200, R"({"city":"拉萨"})");
    const std::string base = server.BaseUrl();
    auto* v = Load(R"("enableParallelRequests": false, "apiProviders": [
        {"name": "One", "urlTemplate": ")" +
                   base + R"(/p1?x={IP}", "priority": 3},
        {"name": "Two", "urlTemplate": ")" +
                   base + R"(/p2", "priority": 1},
        {"name": "Three", "urlTemplate": ")" +
                   base + R"(/p3?k={KEY}", "priority": 2,
         "requiresAPIKey": true, "apiKeyPlaceholder": "{KEY}"}])");
    // Set on the loaded component, and before Verify, because the address is built when the
    // request is made.
    v->apiProviders[2].apiKey = "s3cret"; // keys never come from scene data
    ASSERT_TRUE(Verify(v, "1.2.3.4&evil=1"));

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].path, "/p2");
    EXPECT_EQ(requests[1].path, "/p3");
    EXPECT_EQ(requests[2].path, "/p1");
    // The caller's address is data in the query, never extra parameters.
    EXPECT_TRUE(requests[0].query.starts_with("ip=1.2.3.4%26evil%3D1&_t=")) << requests[0].query;
    EXPECT_TRUE(requests[1].query.starts_with("k=s3cret&ip=1.2.3.4%26evil%3D1&_t=")) << requests[1].query;
    EXPECT_TRUE(requests[2].query.starts_with("x=1.2.3.4%26evil%3D1&_t=")) << requests[2].query;
    EXPECT_FALSE(app->Log().ContainsSubstring("s3cret"));
    ASSERT_EQ(outcome->completed.size(), 1u);
    // 0.6 × 1.15 = 0.69, with no halving because 拉萨 is not blocked.
    EXPECT_NEAR(outcome->completed[0].confidence, 0.69f, 1e-6); // generic answers (0.6), consensus of three
}

// ---- bad answers --------------------------------------------------------------------------------------

struct BadAnswerCase {
    const char* name;
    FakeAnswer answer;
    const char* errorPrefix;
};

class PreciseGeoValidatorBadAnswerTest : public PreciseGeoValidatorTest,
                                         public ::testing::WithParamInterface<BadAnswerCase> {};

TEST_P(PreciseGeoValidatorBadAnswerTest, CostsOnlyThatProvider) {
    server.Serve("/bad", GetParam().answer);
    auto* v = Load(R"("apiProviders": [{"name": "P", "urlTemplate": ")" + server.BaseUrl() +
                   R"(/bad", "maxRetries": 0, "timeoutSeconds": 1}], "overallTimeout": 1000)");
    ASSERT_TRUE(Verify(v, "200.1.1.1"));
    EXPECT_TRUE(
        app->Log().ContainsSubstring(std::string("[GeoValidator] API P 请求失败: ") + GetParam().errorPrefix))
        << GetParam().name;
    EXPECT_EQ(outcome->failed, std::vector<std::string>{"所有API请求都失败了"});
}

FakeAnswer AnswerBody(std::string body, int status = 200) {
    FakeAnswer a;
    a.status = status;
    a.body = std::move(body);
    return a;
}
// Neither byte is valid UTF-8 in this place: 0xFF cannot occur at all, and 0xC3 opens a two-byte
// sequence that never continues. The log must show a replacement character for each and keep the
// readable "xy" between them.
FakeAnswer BadReason() {
    FakeAnswer a;
    a.status = 502;
    a.reason = "\xFFxy\xC3";
    return a;
}
FakeAnswer Hanging() {
    FakeAnswer a;
    a.hang = true;
    return a;
}

// A 204 fails by its status, while an empty 200 gets as far as parsing and fails there. The binary
// body needs its explicit length of 9, since its first byte would otherwise end the string, and
// its literal is split so that the "c" of "city" is not read as part of the hex escape before it.
// The oversized body has 1,048,576 filler characters plus the JSON around them, just over the
// limit, and is rejected although its status is 200.
INSTANTIATE_TEST_SUITE_P(
    Answers, PreciseGeoValidatorBadAnswerTest,
    ::testing::Values(
        BadAnswerCase{"server error", AnswerBody("{}", 500), "HTTP 500: HTTP/1.1 500 Internal Server Error"},
        BadAnswerCase{"no content", AnswerBody("", 204), "HTTP 204: "},
        BadAnswerCase{"empty", AnswerBody(""), "解析响应失败"},
        BadAnswerCase{"garbage", AnswerBody("<html>)]}{\"city\":"), "解析响应失败"},
        BadAnswerCase{"binary",
                      AnswerBody(std::string("\0\xFF\xFE\x01"
                                             "city\x80",
                                             9)),
                      "解析响应失败"},
        BadAnswerCase{"over 1 MiB",
                      AnswerBody(R"({"city":"拉萨","pad":")" + std::string(1 << 20, 'x') + "\"}"),
                      "HTTP 200: body too large"},
        BadAnswerCase{"hangs", Hanging(), "HTTP 0: "},
        BadAnswerCase{"status line not UTF-8", BadReason(),
                      "HTTP 502: HTTP/1.1 502 \xEF\xBF\xBDxy\xEF\xBF\xBD"}));

// Sequential verification: a provider authored with a time-out of 0 (or less) still gets the shortest
// time-out, so a service that never answers costs a second instead of the verification (and every later
// start) for ever.
TEST_F(PreciseGeoValidatorTest, AZeroOrNegativeTimeOutStillEndsAHangingRequest) {
    for (int timeout : {0, -5}) {
        // Adds the value to failure messages, which would otherwise not tell the two rounds apart.
        SCOPED_TRACE(timeout);
        // A new app for each value gives each round an empty log, so the failure line found below
        // cannot come from the round before. Load likewise starts a fresh Outcome, which keeps the
        // count of completions at 1.
        MakeApp(1.0 / 60);
        server.Hang("/silent");
        server.Answer("/p2", 200, R"({"city":"拉萨"})");
        // The silent service has the better priority and is asked first, so the second can answer
        // only after the first has timed out. The large overall limit keeps it from ending the
        // wait instead.
        auto* v = Load(R"("enableParallelRequests": false, "overallTimeout": 1000, "apiProviders": [
            {"name": "Silent", "urlTemplate": ")" +
                       server.BaseUrl() + R"(/silent", "priority": 1, "maxRetries": 0, "timeoutSeconds": )" +
                       std::to_string(timeout) + R"(},
            {"name": "Two", "urlTemplate": ")" +
                       server.BaseUrl() + R"(/p2", "priority": 2}])");
        ASSERT_TRUE(Verify(v, "1.2.3.4"));
        EXPECT_TRUE(app->Log().ContainsSubstring("[GeoValidator] API Silent 请求失败: HTTP 0: "));
        ASSERT_EQ(outcome->completed.size(), 1u);
        EXPECT_EQ(outcome->completed[0].originalCity, "拉萨");
    }
}

// GET (also when left empty) and POST are sent as such, POST with an empty body; any other method is
// refused once when the verification starts, and that provider is never asked.
TEST_F(PreciseGeoValidatorTest, RequestMethodsGetAndPostAreSentAndOthersRefusedAtStart) {
    server.Answer("/m", 200, R"({"city":"拉萨"})");
    const std::string url = server.BaseUrl() + "/m";
    auto* v = Load(R"("enableParallelRequests": false, "apiProviders": [
        {"name": "Get", "urlTemplate": ")" +
                   url + R"(", "priority": 1, "requestMethod": ""},
        {"name": "Post", "urlTemplate": ")" +
                   url + R"(", "priority": 2, "requestMethod": "post"},
        {"name": "Put", "urlTemplate": ")" +
                   url + R"(", "priority": 3, "requestMethod": "PUT", "maxRetries": 3}])");
    ASSERT_TRUE(Verify(v, "1.2.3.4"));

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].Header("Content-Length"), "0");
    // Counts log entries that mention the method; each match adds one. The provider allows three
    // retries, so a refusal treated as an ordinary failure would show up more than once.
    int refusals = 0;
    for (const auto& e : app->Log().Entries())
        refusals += e.line.find("PUT") != std::string::npos;
    EXPECT_EQ(refusals, 1);
    EXPECT_TRUE(Logged("[GeoValidator] API Put 的请求方法 PUT 不受支持（只支持 GET 和 POST），已跳过"));
    ASSERT_EQ(outcome->completed.size(), 1u);
}

// ---- the key-value store and the log ------------------------------------------------------------------

std::set<std::string> KeysOf(const json& j) {
    std::set<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.insert(it.key());
    return keys;
}

// Fixes the exact shape of the four stored texts, then loads a second validator from them. Adding
// a field to a stored type means updating these sets.
TEST_F(PreciseGeoValidatorTest, StoredFormsLeaveOutTimesAndMaps) {
    AnswerAll("拉萨");
    auto* v = Load();
    ASSERT_TRUE(Verify(v));
    v->AddBlockedCity("拉萨市");
    EXPECT_TRUE(Logged("[GeoValidator] 已添加屏蔽城市: 拉萨市 -> 拉萨"));
    const json blocked = Stored("GeoValidator_BlockedCities");
    // The 15 default cities plus the new one, which goes to the end at index 15. This list is read
    // while the validator is still alive, so adding a city must store it immediately.
    ASSERT_EQ(blocked["list"].size(), 16u);
    EXPECT_EQ(blocked["list"][0], "广州");
    EXPECT_EQ(blocked["list"][15], "拉萨");

    // The remaining texts are read once the validator has been destroyed and a frame has run, so
    // they show its final state.
    engine::Destroy(app->Find("Validator"));
    app->Step();

    const json cache = Stored("GeoValidator_Cache");
    ASSERT_EQ(cache["cache"].size(), 1u);
    EXPECT_EQ(KeysOf(cache["cache"][0]),
              (std::set<std::string>{"ip", "result", "cacheDurationHours", "hitCount"}));
    const json& result = cache["cache"][0]["result"];
    EXPECT_EQ(KeysOf(result), (std::set<std::string>{"success",
                                                     "ip",
                                                     "originalCity",
                                                     "normalizedCity",
                                                     "province",
                                                     "country",
                                                     "countryCode",
                                                     "timezone",
                                                     "isp",
                                                     "latitude",
                                                     "longitude",
                                                     "confidence",
                                                     "dataSource",
                                                     "isConsensusReached",
                                                     "consensusCount",
                                                     "isBlocked",
                                                     "accessAllowed",
                                                     "blockedReason",
                                                     "alternativeCity",
                                                     "apiDetails",
                                                     "errorMessage",
                                                     "rawDataHash"}));
    EXPECT_EQ(result["normalizedCity"], "拉萨");
    ASSERT_EQ(result["apiDetails"].size(), 4u);
    EXPECT_EQ(KeysOf(result["apiDetails"][0]),
              (std::set<std::string>{"apiName", "city", "province", "country", "ip", "confidence", "isValid",
                                     "status", "rawData", "responseTime", "error"}));
    // The per-service statistics are not part of the stored form, which is why the second
    // validator below starts with none while its total is restored.
    EXPECT_EQ(KeysOf(Stored("GeoValidator_Statistics")),
              (std::set<std::string>{"totalVerifications", "successfulVerifications", "blockedVerifications",
                                     "consensusReached", "averageConfidence", "averageResponseTime"}));
    const json mappings = Stored("GeoValidator_CityMappings");
    ASSERT_EQ(mappings["mappings"].size(), 4u);
    EXPECT_EQ(mappings["mappings"][2], json::parse(R"({"originalName": "广州市", "normalizedName": "广州",
        "pinyin": "Guangzhou", "aliases": ["Guangzhou", "Canton"], "isMajorCity": true})"));

    // A new validator starts from what was stored; the restored cache entry has no time and is stale.
    auto* again = Load();
    EXPECT_EQ(again->blockedCities.size(), 16u);
    EXPECT_EQ(again->GetStatistics().totalVerifications, 1);
    EXPECT_TRUE(again->GetStatistics().apiStats.empty());
    EXPECT_EQ(again->cityMappings.size(), 4u);
    server.ClearRequests();
    ASSERT_TRUE(Verify(again));
    // The same address is asked for again although its entry was restored: without a cache time it
    // does not count as fresh.
    EXPECT_EQ(RequestsTo(PathA).size(), 1u);
}

// Damaged text for one store key, and the complete log line that loading it must produce.
struct BrokenStoreCase {
    const char* key;
    const char* text;
    const char* line;
};

class PreciseGeoValidatorBrokenStoreTest : public PreciseGeoValidatorTest,
                                           public ::testing::WithParamInterface<BrokenStoreCase> {};

// One store is broken at a time. Loading reports it and goes on, so the validator still finishes
// its start with 15 blocked cities, 4 mappings and an empty cache.
TEST_P(PreciseGeoValidatorBrokenStoreTest, LoadErrorKeepsTheDefaults) {
    engine::Prefs::SetString(GetParam().key, GetParam().text);
    auto* v = Load();
    EXPECT_TRUE(Logged(GetParam().line)) << GetParam().key;
    EXPECT_TRUE(Logged("[GeoValidator] 地理验证器初始化完成"));
    EXPECT_EQ(v->blockedCities.size(), 15u);
    EXPECT_EQ(v->cityMappings.size(), 4u);
    EXPECT_TRUE(v->ValidationCacheEntries().empty());
}

// Covers two kinds of damage: text that is no JSON (cut short, or an invalid byte) and valid JSON
// of the wrong type (an array, or null). Each has its own message. KeysOf is here just the prefix
// of the test names, not the function above.
INSTANTIATE_TEST_SUITE_P(
    KeysOf, PreciseGeoValidatorBrokenStoreTest,
    ::testing::Values(BrokenStoreCase{"GeoValidator_Cache", "{\"cache\": [",
                                      "[GeoValidator] 加载缓存失败: stored text is not valid JSON"},
                      BrokenStoreCase{"GeoValidator_Statistics", "[1, 2]",
                                      "[GeoValidator] 加载统计失败: stored text is not a JSON object"},
                      BrokenStoreCase{"GeoValidator_CityMappings", "\xFF",
                                      "[GeoValidator] 加载城市映射失败: stored text is not valid JSON"},
                      BrokenStoreCase{"GeoValidator_BlockedCities", "null",
                                      "[GeoValidator] 加载屏蔽城市失败: stored text is not a JSON object"}));

TEST_F(PreciseGeoValidatorTest, EmptyStoredListsStand) {
    // A stored empty blocked list is the user's choice; an empty mapping table gets the defaults back.
    engine::Prefs::SetString("GeoValidator_BlockedCities", R"({"list": []})");
    engine::Prefs::SetString("GeoValidator_CityMappings", R"({"mappings": []})");
    auto* v = Load();
    EXPECT_TRUE(v->blockedCities.empty());
    EXPECT_EQ(v->cityMappings.size(), 4u);
    EXPECT_FALSE(v->IsCityBlocked("北京"));
    // Two spaces normalise to an empty name. Storing that would leave an entry that stands for no
    // city, so the call must change nothing.
    v->AddBlockedCity("  "); // nothing to block by
    EXPECT_TRUE(v->blockedCities.empty());
}

// The log is held in memory, where ExportLogs can read it, and the file is checked after the
// validator is gone. Two lines are expected, one from the start and one from the added city.
TEST_F(PreciseGeoValidatorTest, LogTextGoesToTheFileAtTeardown) {
    auto* v = Load(R"("logToFile": true)");
    v->AddBlockedCity("拉萨");
    EXPECT_FALSE(v->ExportLogs().empty());
    engine::Destroy(app->Find("Validator"));
    app->Step();

    std::ifstream file(app->DataDir() / "GeoValidationLog.txt");
    ASSERT_TRUE(file.is_open());
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    // Date, time with milliseconds, level, then the message as group 1. Lines in the file lack the
    // [GeoValidator] prefix that the app's log shows.
    const engine::Regex stamp(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] \[Info\] (.*)$)");
    auto first = stamp.Match(lines[0]);
    ASSERT_TRUE(first) << lines[0];
    EXPECT_EQ(first->Group(1).text, "地理验证器初始化完成");
    auto second = stamp.Match(lines[1]);
    ASSERT_TRUE(second) << lines[1];
    EXPECT_EQ(second->Group(1).text, "已添加屏蔽城市: 拉萨 -> 拉萨");
}

// The path climbs one level above the data directory. Teardown must report the refusal and leave
// no file there, so the test looks at the exact place where the path would lead.
TEST_F(PreciseGeoValidatorTest, LogFileOutsideTheWritableDirectoryIsRefused) {
    Load(R"("logToFile": true, "logFilePath": "../escaped.txt")");
    engine::Destroy(app->Find("Validator"));
    app->Step();
    const auto lines = app->Log().Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.starts_with("保存日志失败: "); // written directly, not through the validator's own log
    }));
    EXPECT_FALSE(std::filesystem::exists(app->DataDir().parent_path() / "escaped.txt"));
}

// A failing run is used because it produces more than information lines: the retry notices and the
// final error must still appear. The exported log is checked too, so the dropped lines are not
// kept there either.
TEST_F(PreciseGeoValidatorTest, QuietLoggingDropsOnlyInfoLines) {
    engine::net::SetEnabled(false);
    auto* v = Load(R"("enableDetailedLogging": false)");
    ASSERT_TRUE(Verify(v, "200.1.1.1"));
    EXPECT_FALSE(Logged("[GeoValidator] 地理验证器初始化完成"));
    EXPECT_TRUE(Logged("[GeoValidator] 验证失败: 所有API请求都失败了 (IP: 200.1.1.1)"));
    EXPECT_TRUE(Logged("[GeoValidator] GeoService-A 第1次重试，等待1.0秒"));
    EXPECT_EQ(v->ExportLogs().find("[Info]"), std::string::npos);
}

} // namespace
