/*
 * Drives the validator through whole verifications against a local fake server and checks the
 * result, the log, the progress steps, the requests sent and the stored state. A test sets the
 * server's answers, loads a scene with one validator, starts it and steps frames until it stops
 * verifying; callbacks collect what it reports in the fixture. Frame time runs at 0.25 s a frame
 * while the server answers in wall time, and the time-out tests rest on that difference. The later
 * tests call the parsing, naming, record and time functions directly, without a server.
 */
#include "location/Corvel2019IPValidator.h"

#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/Prefs.h"
#include "engine/net/WebRequest.h"
#include "location/TimeText.h"
#include "support/FakeHttpServer.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

using location::APIConfig;
using location::Corvel2019IPValidator;
using location::MultiAPIVerification;
using location::VerificationDetail;
using test::FakeAnswer;
using test::FakeHttpServer;
using testing_support::TestApp;

using test::PathA;
using test::PathB;
// Used both for the address setting and for the server's answers, so the two cannot drift apart.
constexpr const char* PathEcho = "/echo";
using test::PathF;

// The city is pasted into the JSON unescaped, so it must hold no quote or backslash. The text has
// no space after the colons because the IPAPI reader looks for the status in exactly this form.
std::string AnswerA(const std::string& city) {
    return R"({"status":"success","country":"中国","regionName":"某省","city":")" + city +
           R"(","query":"1.2.3.4"})";
}

// With success false the entry still parses but is no usable result, which separates "cache
// present" from "cache usable".
std::string StoredResult(const std::string& city, bool success = true) {
    MultiAPIVerification r;
    r.success = success;
    r.city = city;
    r.confidence = 0.9f;
    r.accessAllowed = true;
    r.sources = {"GeoService-A"};
    return location::ToJsonText(r);
}

// One validator on a scene object, its four services pointed at the fake server. Every service fails
// (404) unless a test answers for it; a large frame time lets the retry waits pass in a few frames.
class Corvel2019IPValidatorTest : public ::testing::Test {
protected:
    // Without these settings the validator would ask the public default services. The first three
    // are base addresses to which a path is added; the echo setting is the complete address.
    void SetUp() override {
        ASSERT_TRUE(server.IsRunning());
        auto& settings = engine::Settings::Current();
        settings.Set("location.serviceA", server.BaseUrl() + "/A");
        settings.Set("location.serviceB", server.BaseUrl() + "/B");
        settings.Set("location.serviceF", server.BaseUrl() + "/F");
        settings.Set("location.ipEcho", server.BaseUrl() + PathEcho);
    }
    // The settings outlive the fixture, and later tests would otherwise ask a server that is gone.
    void TearDown() override { engine::Settings::ResetCurrent(); }

    // The fields are raw JSON members, joined behind the type with a comma, so they are passed
    // without braces or a leading comma. The returned pointer belongs to the scene object and is
    // invalid once that is destroyed. Events are recorded from here on, and the three lists are
    // not cleared between runs of the same test.
    Corvel2019IPValidator* Load(const std::string& fields = "") {
        app.LoadScene("Gate",
                      R"({"objects": [{"name": "Gate", "components": [{"type": "Corvel2019IPValidator")" +
                          (fields.empty() ? "" : ", " + fields) + "}]}]}");
        auto* v = app.Find("Gate")->GetComponent<Corvel2019IPValidator>();
        v->OnConsensusReached.Subscribe([this](const MultiAPIVerification& r) { results.push_back(r); });
        v->OnVerificationFailed.Subscribe([this](const std::string& e) { failures.push_back(e); });
        v->OnProgressUpdate.Subscribe([this](float p) { progress.push_back(p); });
        return v;
    }

    // True means only that the verification ended, with a result or a failure; the callers check
    // which. It also holds when everything ended inside StartVerification.
    bool Verify(Corvel2019IPValidator* v) {
        v->StartVerification();
        return app.StepRealtimeUntil([v] { return !v->IsVerifying(); }, 30);
    }

    // A cache entry written `hoursAgo` hours ago.
    static void StoreCache(const std::string& json, double hoursAgo) {
        // A floating-point count of 3600-second units lets callers ask for part hours: 5.5 becomes
        // 19800 s before now.
        auto when =
            location::WallClock::now() - std::chrono::duration_cast<location::WallClock::duration>(
                                             std::chrono::duration<double, std::ratio<3600>>(hoursAgo));
        // Data and time are separate keys, and an entry has an age only when both are written.
        engine::Prefs::SetString("IPValidation_CacheData", json);
        engine::Prefs::SetString("IPValidation_CacheTime", location::RoundTripTimestamp(when));
    }

    int Count(const std::string& line) { return app.Log().Count(line); }

    // Declared before the app, so it is destroyed after it and requests still open at the end of a
    // test do not outlive their server.
    FakeHttpServer server;
    // At 0.25 s a frame, the validator's 20 s time-out is over after 80 frames, however little
    // wall time they take.
    TestApp app{engine::AppOptions{.dt = 0.25}};
    std::vector<MultiAPIVerification> results;
    std::vector<std::string> failures;
    std::vector<float> progress;
};

// ---- the Part's examples ---------------------------------------------------------------------------

TEST_F(Corvel2019IPValidatorTest, OnlyServiceAAnsweringReachesConsensusAndBlocks) {
    // The other three services get no answer and run into 404, so the votes of A have to carry the
    // consensus alone.
    server.Answer(PathA, 200, AnswerA("北京"));
    auto* v = Load();
    ASSERT_TRUE(Verify(v));

    ASSERT_EQ(results.size(), 1u);
    const MultiAPIVerification& r = results[0];
    EXPECT_TRUE(r.success);
    EXPECT_TRUE(r.consensusReached);
    EXPECT_EQ(r.city, "北京");
    // Votes are summed weights, not a number of services: the single answer of A counts 3.
    EXPECT_EQ(r.voteCount, 3);
    EXPECT_NEAR(r.confidence, 0.4675, 1e-6); // min(0.85 × 1.1, 1), halved for the blocked city
    EXPECT_TRUE(r.isBlocked);
    EXPECT_FALSE(r.accessAllowed);
    EXPECT_EQ(r.blockedReason, "城市 北京 在屏蔽列表中");
    EXPECT_EQ(r.sources, (std::vector<std::string>{"GeoService-A"}));
    EXPECT_EQ(r.ip, "1.2.3.4");
    EXPECT_EQ(r.province, "某省");
    // The length of a date and time down to the second, as in 2024-05-01 12:34:56.
    EXPECT_EQ(r.timestamp.size(), 19u);
    ASSERT_TRUE(v->GetLastResult());
    EXPECT_EQ(v->GetLastResult()->city, "北京");
    EXPECT_TRUE(failures.empty());

    // The cache holds the result and a round-trip time stamp.
    auto cached = location::ParseVerification(engine::Prefs::GetString("IPValidation_CacheData"));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->city, "北京");
    EXPECT_TRUE(location::ParseTimestamp(engine::Prefs::GetString("IPValidation_CacheTime")));

    // Three services failed all three attempts; A answered at once.
    EXPECT_EQ(server.RequestCount(PathA), 1);
    // One attempt and two retries. The 404 is logged for each of the three, not once for the
    // service.
    EXPECT_EQ(server.RequestCount(PathB), 3);
    EXPECT_EQ(server.RequestCount(PathEcho), 3);
    EXPECT_EQ(server.RequestCount(PathF), 3);
    EXPECT_EQ(Count("GeoService-B 请求失败: HTTP/1.1 404 Not Found"), 3);
    EXPECT_EQ(Count("GeoService-A 验证成功: 北京"), 1);

    // The whole report is one log entry with line breaks inside. The confidence of 0.4675 is shown
    // rounded, as 47%.
    EXPECT_TRUE(
        app.Log().Contains("=== 验证结果 ===\n城市: 北京\n省份: 某省\n国家: 中国\nIP: 1.2.3.4\n置信度: 47%\n"
                           "投票数: 3\n达成共识: True\n数据源: GeoService-A\n是否屏蔽: True\n"
                           "允许访问: False\n屏蔽原因: 城市 北京 在屏蔽列表中"));

    // Progress: 0.1, one step of 0.7 / 4 per finished service, then 1.
    ASSERT_EQ(progress.size(), 6u);
    // A failed service moves the progress as much as a successful one, so four steps of 0.175 lead
    // from 0.1 to 0.8 although only A answered.
    const std::vector<float> expected{0.1f, 0.275f, 0.45f, 0.625f, 0.8f, 1.0f};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(progress[i], expected[i], 1e-5) << i;
}

TEST_F(Corvel2019IPValidatorTest, OnlyTheEchoServiceWithACountryGivesTheBestSingleAnswer) {
    // The answer names a country but no city. That is still valid, with a placeholder city and a
    // low confidence, while an answer with only an address is rejected (MyIPNothing below).
    server.Answer(PathEcho, 200, R"({"ip":"8.8.8.8","country":"China","cc":"CN"})");
    auto* v = Load();
    ASSERT_TRUE(Verify(v));

    ASSERT_EQ(results.size(), 1u);
    const MultiAPIVerification& r = results[0];
    EXPECT_EQ(r.city, "未知城市");
    // The plain 0.4 of the answer: without consensus there is no factor of 1.1, and the city is
    // not blocked, so nothing is halved.
    EXPECT_NEAR(r.confidence, 0.4, 1e-6);
    EXPECT_FALSE(r.consensusReached);
    // Weight 1 is too little for a consensus, whereas the weight 2 of service B is enough in the
    // next test.
    EXPECT_EQ(r.voteCount, 1);
    EXPECT_TRUE(r.accessAllowed);
    EXPECT_FALSE(r.isBlocked);
    EXPECT_EQ(r.country, "China");
    EXPECT_EQ(r.ip, "8.8.8.8");
    EXPECT_TRUE(app.Log().Contains("使用单个最佳结果: IPEcho-Service - 未知城市"));
    EXPECT_FALSE(engine::Prefs::Has("IPValidation_CacheData")) << "a single answer is not cached";
    EXPECT_FALSE(engine::Prefs::Has("IPValidation_CacheTime"));
}

TEST_F(Corvel2019IPValidatorTest, LatinCityOfServiceBIsTranslatedAndBlocked) {
    server.Answer(PathB, 200,
                  R"({"ip":"2.2.2.2","city":"Hangzhou Shi","region":"Zhejiang","country_name":"China"})");
    auto* v = Load();
    ASSERT_TRUE(Verify(v));

    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].city, "杭州");
    EXPECT_TRUE(results[0].consensusReached); // weight 2
    EXPECT_TRUE(results[0].isBlocked);
    EXPECT_NEAR(results[0].confidence, 0.44, 1e-6); // 0.8 × 1.1, halved
    EXPECT_EQ(results[0].country, "China");
    // One request to B, which succeeded at once, and three attempts at each of the other three
    // services.
    EXPECT_EQ(server.Requests().size(), 10u);
}

TEST_F(Corvel2019IPValidatorTest, DistrictNameNormalisesAndIsNotBlocked) {
    // Removing 市 and 区 leaves 广州天河. The blocked list is compared exactly, so the 广州 on it does not
    // match.
    server.Answer(PathA, 200, AnswerA("广州市天河区"));
    auto* v = Load();
    ASSERT_TRUE(Verify(v));

    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].city, "广州天河");
    EXPECT_FALSE(results[0].isBlocked);
    EXPECT_TRUE(results[0].accessAllowed);
    // 0.85 × 1.1, not halved because the city is not blocked.
    EXPECT_NEAR(results[0].confidence, 0.935, 1e-6);
}

// Two tallies of equal weighted count: the higher mean confidence wins even when it came second.
TEST_F(Corvel2019IPValidatorTest, EqualCountsAreDecidedByMeanConfidence) {
    const std::string base = server.BaseUrl();
    // A list in the scene replaces the default services. Both have weight 2, so each city gets 2
    // votes and only the confidence of the reader differs: 0.7 for MyIP with a city, 0.75 for
    // IPInfo.
    auto* v = Load(R"("freeAPIs": [
        {"name": "Echo", "url": ")" +
                   base + R"(/echo", "weight": 2, "parserType": "MyIP"},
        {"name": "Info", "url": ")" +
                   base + R"(/F/json", "weight": 2, "parserType": "IPInfo"}])");
    server.Answer(PathEcho, 200, R"({"ip":"1.1.1.1","country":"中国","city":"拉萨"})");
    server.Answer(PathF, 200, R"({"ip":"1.1.1.2","country":"CN","city":"Xi'an"})");
    ASSERT_TRUE(Verify(v));

    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].city, "西安"); // 0.75 beats 0.7
    // Only services behind the winning city are listed as sources; Echo answered as well but named
    // another city.
    EXPECT_EQ(results[0].sources, (std::vector<std::string>{"Info"}));
    EXPECT_EQ(results[0].voteCount, 2);
}

TEST_F(Corvel2019IPValidatorTest, AgreeingServicesSumTheirWeights) {
    // 成都市 and Chengdu become the same name after cleaning and translation, so their weights 3 and
    // 2 add up to 5 and beat the 2 votes for 拉萨.
    server.Answer(PathA, 200, AnswerA("成都市"));
    server.Answer(PathF, 200, R"({"ip":"3.3.3.3","city":"Chengdu","region":"Sichuan","country":"CN"})");
    server.Answer(PathB, 200, R"({"city":"拉萨"})");
    // In parallel mode F could answer before A, and the check of the address below would then
    // depend on timing.
    auto* v = Load(R"("enableParallelRequests": false)"); // answers in list order
    ASSERT_TRUE(Verify(v));

    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].city, "成都");
    EXPECT_EQ(results[0].voteCount, 5);
    EXPECT_EQ(results[0].ip, "1.2.3.4") << "from the tally's first answer";
    // mean (0.85×3 + 0.75×2) / 5 = 0.81, × 1.1, halved
    EXPECT_NEAR(results[0].confidence, 0.4455, 1e-5);
    // The answer that lost the vote is kept in this list; the failed echo service is not.
    EXPECT_EQ(v->CurrentResults().size(), 3u);
}

TEST_F(Corvel2019IPValidatorTest, AllFailingDeliversADayOldCachedResult) {
    // A day is past the age at which the cache replaces a verification, but the fallback after a
    // complete failure still takes it.
    StoreCache(StoredResult("拉萨"), 24);
    auto* v = Load();
    ASSERT_TRUE(Verify(v));

    EXPECT_TRUE(app.Log().Contains("验证失败: 所有API验证都失败了"));
    EXPECT_TRUE(app.Log().Contains("使用上次缓存的结果"));
    EXPECT_FALSE(app.Log().Contains("使用缓存验证结果")) << "a day-old cache is not fresh";
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].city, "拉萨");
    EXPECT_TRUE(failures.empty());
    // Four services with three attempts each: the old entry is used only after all of them have
    // failed.
    EXPECT_EQ(server.Requests().size(), 12u);
}

TEST_F(Corvel2019IPValidatorTest, AllFailingWithoutAUsableCacheRaisesTheFailure) {
    // An unsuccessful entry counts neither as fresh nor as a fallback, so the failure event is
    // raised instead of a result.
    StoreCache(StoredResult("拉萨", false), 1); // fresh but not a success: the services are asked
    auto* v = Load();
    ASSERT_TRUE(Verify(v));
    EXPECT_EQ(failures, (std::vector<std::string>{"所有API验证都失败了"}));
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(server.Requests().size(), 12u);
}

TEST_F(Corvel2019IPValidatorTest, FreshCacheIsUsedWithoutAsking) {
    // Still fresh at 5.5 hours, so no request may reach the server.
    StoreCache(StoredResult("拉萨"), 5.5);
    auto* v = Load();
    ASSERT_TRUE(Verify(v));

    EXPECT_TRUE(app.Log().Contains("使用缓存验证结果"));
    EXPECT_TRUE(server.Requests().empty());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].city, "拉萨");
    // With no services asked, the progress goes straight from the start value to the end.
    EXPECT_EQ(progress, (std::vector<float>{0.1f, 1.0f}));
}

TEST_F(Corvel2019IPValidatorTest, StartWhileVerifyingOnlyWarns) {
    // The delay keeps the first verification open while the second start comes in. 1000 s of frame
    // time are 4000 frames; the default time-out would be used up after 80.
    server.AnswerAfter(PathA, 0.2, 200, AnswerA("北京"));
    auto* v = Load(R"("verificationTimeout": 1000)"); // 0.2 s of wall time are many 0.25 s frames

    v->StartVerification();
    v->StartVerification();
    // The second start leaves the running verification alone: below there is still one result and
    // one request.
    EXPECT_EQ(Count("验证正在进行中..."), 1);
    ASSERT_TRUE(app.StepRealtimeUntil([v] { return !v->IsVerifying(); }, 30));
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(server.RequestCount(PathA), 1);
}

TEST_F(Corvel2019IPValidatorTest, NoActiveServiceFailsAndALaterStartRunsNormally) {
    const std::string base = server.BaseUrl();
    // An inactive service is not asked, and with no other in the list the verification fails
    // before sending anything.
    auto* v = Load(R"("freeAPIs": [{"name": "GeoService-A", "url": ")" + base +
                   R"(/A/json/", "weight": 3, "parserType": "IPAPI", "isActive": false}])");
    ASSERT_TRUE(Verify(v));
    EXPECT_EQ(failures, (std::vector<std::string>{"没有可用的API"}));
    EXPECT_TRUE(app.Log().Contains("验证失败: 没有可用的API"));
    // The early failure must clear the running state too, or the next start would only warn.
    EXPECT_FALSE(v->IsVerifying());

    server.Answer(PathA, 200, AnswerA("西宁"));
    // The list is read again at each start, so a change to the component takes effect without
    // reloading the scene.
    v->freeAPIs[0].isActive = true;
    ASSERT_TRUE(Verify(v));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].city, "西宁");
}

TEST_F(Corvel2019IPValidatorTest, ParallelAnswersAreEvaluatedAtOnce) {
    server.Answer(PathA, 200, AnswerA("西宁"));
    server.Answer(PathB, 200, R"({"city":"西宁"})");
    server.Answer(PathEcho, 200, R"({"ip":"1.1.1.1","country":"中国","city":"西宁"})");
    server.Answer(PathF, 200, R"({"city":"西宁"})");
    auto* v = Load();
    const double start = engine::Time::RealtimeSinceStartup();
    ASSERT_TRUE(Verify(v));
    EXPECT_LT(engine::Time::RealtimeSinceStartup() - start, 20.0);
    ASSERT_EQ(results.size(), 1u);
    // All four agree, so every weight counts: 3 for A, 2 for B, 1 for the echo service and 2 for
    // F.
    EXPECT_EQ(results[0].voteCount, 8);
    EXPECT_EQ(Count("验证超时"), 0);
}

// A service that never answers is stopped when the verification's time runs out; the answers already in
// count.
TEST_F(Corvel2019IPValidatorTest, ParallelTimeOutStopsHangingServicesAndKeepsAnswers) {
    server.Answer(PathA, 200, AnswerA("西宁"));
    server.Hang(PathB);
    server.Hang(PathEcho);
    server.Hang(PathF);
    auto* v = Load(); // 20 s of frame time pass long before the requests' own 5 s
    ASSERT_TRUE(Verify(v));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].city, "西宁");
    // Stopped services add no progress step, unlike failed ones, so the jump from A's step goes
    // directly to 1.
    EXPECT_EQ(progress.size(), 3u) << "0.1, A's completion, the result";
}

TEST_F(Corvel2019IPValidatorTest, SequentialModeAsksNoFurtherServicesAfterTheTimeOut) {
    // The limit of 0.5 s is only two frames, so it has passed when A answers. A's answer still
    // counts; the time-out only keeps B from being asked.
    server.AnswerAfter(PathA, 0.1, 200, AnswerA("西宁")); // takes several 0.25 s frames
    server.Answer(PathB, 200, R"({"city":"拉萨"})");
    auto* v = Load(R"("enableParallelRequests": false, "verificationTimeout": 0.5)");
    ASSERT_TRUE(Verify(v));
    EXPECT_EQ(server.RequestCount(PathB), 0);
    EXPECT_EQ(Count("验证超时"), 2); // A's completion step, then the check before B
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].city, "西宁");
}

TEST_F(Corvel2019IPValidatorTest, SequentialModeAsksInOrderAndRetries) {
    FakeAnswer broken{500, "x"};
    broken.reason = "Internal\xFF Error"; // a status line that is not UTF-8 is logged repaired
    // One attempt for each outcome: an HTTP error, a 200 whose body is no valid answer, and a
    // success. The second shows that a bad body uses up an attempt and is retried like a failed
    // request.
    server.ServeSequence(PathA,
                         {broken, FakeAnswer{200, R"({"status":"fail"})"}, FakeAnswer{200, AnswerA("西宁")}});
    server.Answer(PathB, 200, R"({"city":"西宁"})");
    auto* v = Load(R"("enableParallelRequests": false)");
    ASSERT_TRUE(Verify(v));

    EXPECT_EQ(server.RequestCount(PathA), 3);
    EXPECT_EQ(Count("GeoService-A 请求失败: HTTP/1.1 500 Internal\xEF\xBF\xBD Error"), 1);
    EXPECT_EQ(Count("GeoService-A 验证失败: 无效响应"), 1);
    auto requests = server.Requests();
    // An assertion, not an expectation, because the next line reads the fourth entry.
    ASSERT_GE(requests.size(), 4u);
    EXPECT_EQ(requests[3].path, PathB) << "B only after A's three attempts";
    ASSERT_EQ(results.size(), 1u);
    // A counts in full with 3 although it needed three attempts; B adds 2.
    EXPECT_EQ(results[0].voteCount, 5);
}

// ---- requests --------------------------------------------------------------------------------------

TEST_F(Corvel2019IPValidatorTest, RequestsCarryAStampAndTheServiceHeaders) {
    server.Answer(PathA, 200, AnswerA("西宁"));
    server.Answer(PathB, 200, R"({"city":"西宁"})");
    server.Answer(PathEcho, 200, R"({"country":"中国"})");
    server.Answer(PathF, 200, R"({"city":"西宁"})");
    auto* v = Load();
    ASSERT_TRUE(Verify(v));

    for (const auto& request : server.Requests()) {
        // A's address already has a query, so the stamp is appended to it with &; for the others
        // it starts the query.
        if (request.path == PathA)
            EXPECT_EQ(request.query.rfind("lang=zh-CN&fields=status,country,regionName,city,query&_t=", 0),
                      0u);
        else
            EXPECT_EQ(request.query.rfind("_t=", 0), 0u) << request.target;
        // Skips the three characters of _t= and takes the rest, which works only while the stamp
        // is the last parameter.
        const std::string stamp = request.query.substr(request.query.find("_t=") + 3);
        // At least 18 digits, the size of a tick count in units of 100 ns since the year 1; a Unix
        // time in milliseconds has only 13.
        EXPECT_GT(stamp.size(), 17u);
        EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos);
        EXPECT_EQ(request.Header("Accept"), "application/json");
        EXPECT_EQ(request.Header("User-Agent"),
                  request.path == PathB ? "Mozilla/5.0" : "Corvel2019-Validator/1.0");
    }
}

TEST_F(Corvel2019IPValidatorTest, OversizedAnswerIsARequestFailure) {
    // The spaces alone are one byte over 1 MiB. JSON allows leading white space, so it is the size
    // and not the content that makes this answer fail.
    server.Answer(PathA, 200, std::string((1 << 20) + 1, ' ') + AnswerA("西宁"));
    // Without retries the failure is logged once and the run ends sooner.
    auto* v = Load(R"("maxRetries": 0)");
    ASSERT_TRUE(Verify(v));
    EXPECT_EQ(Count("GeoService-A 请求失败: body too large"), 1);
    EXPECT_EQ(failures.size(), 1u);
}

// With the network off and no retries, every answer is already in when the services start: the whole
// verification ends inside StartVerification.
TEST_F(Corvel2019IPValidatorTest, NetworkOffEndsAtOnce) {
    // The switch is not part of the fixture, so it is turned on again right after the start. By
    // then the verification is over, which a retry would prevent, since its wait takes frames.
    engine::net::SetEnabled(false);
    auto* v = Load(R"("maxRetries": 0)");
    v->StartVerification();
    engine::net::SetEnabled(true);
    EXPECT_FALSE(v->IsVerifying());
    EXPECT_EQ(failures, (std::vector<std::string>{"所有API验证都失败了"}));
    EXPECT_EQ(Count("GeoService-A 请求失败: network disabled"), 1);
}

// ---- stored state ----------------------------------------------------------------------------------

TEST_F(Corvel2019IPValidatorTest, LastResultSurvivesTheComponent) {
    EXPECT_FALSE(engine::Prefs::Has("Corvel2019IPValidator_Cache"));
    server.Answer(PathA, 200, AnswerA("西宁"));
    auto* v = Load();
    // Loading writes this key when it is missing; the next test shows that an existing value is
    // left alone.
    EXPECT_EQ(engine::Prefs::GetString("Corvel2019IPValidator_Cache"), "{}");
    EXPECT_FALSE(v->GetLastResult());
    ASSERT_TRUE(Verify(v));

    // The object is given a frame to go away, so that the second Load can get its result only from
    // the store.
    engine::Destroy(app.Find("Gate"));
    app.Step();
    // The last result has its own key, apart from the data and time of the cache.
    auto stored = location::ParseVerification(engine::Prefs::GetString("IPValidation_LastResult"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->city, "西宁");

    auto* again = Load();
    ASSERT_TRUE(again->GetLastResult());
    EXPECT_EQ(again->GetLastResult()->city, "西宁");
    EXPECT_EQ(again->GetLastResult()->sources, (std::vector<std::string>{"GeoService-A"}));
}

TEST_F(Corvel2019IPValidatorTest, UnreadableStoredLastResultIsIgnored) {
    // Broken JSON under this key must leave the validator without a last result and must not
    // disturb loading.
    engine::Prefs::SetString("IPValidation_LastResult", "{not json");
    engine::Prefs::SetString("Corvel2019IPValidator_Cache", "kept");
    auto* v = Load();
    EXPECT_FALSE(v->GetLastResult());
    EXPECT_EQ(engine::Prefs::GetString("Corvel2019IPValidator_Cache"), "kept");
}

TEST_F(Corvel2019IPValidatorTest, CacheStatusAndClearing) {
    auto* v = Load();
    v->ShowCacheStatus();
    EXPECT_TRUE(app.Log().Contains("缓存无效或已过期"));

    StoreCache(StoredResult("拉萨"), 2.5);
    v->ShowCacheStatus();
    // The age is cut to whole hours before it is printed with one decimal, so 2.5 hours show as
    // 2.0.
    EXPECT_TRUE(app.Log().Contains("缓存有效: 拉萨 (2.0小时前)"));

    v->ClearCache();
    EXPECT_TRUE(app.Log().Contains("缓存已清除"));
    EXPECT_FALSE(engine::Prefs::Has("IPValidation_CacheData"));
    EXPECT_FALSE(engine::Prefs::Has("IPValidation_CacheTime"));

    engine::Prefs::SetString("IPValidation_CacheTime", "yesterday");
    // The line expected below was already logged at the start of this test, so an older copy must
    // not satisfy the check.
    app.Log().Clear();
    v->ShowCacheStatus();
    EXPECT_TRUE(app.Log().Contains("缓存无效或已过期"));
}

TEST_F(Corvel2019IPValidatorTest, ForceRevalidationIgnoresAFreshCache) {
    // Six minutes old, which an ordinary start would accept without asking a service.
    StoreCache(StoredResult("拉萨"), 0.1);
    server.Answer(PathA, 200, AnswerA("西宁"));
    auto* v = Load();
    v->ForceRevalidation();
    // The forced run has started by itself; Verify would call StartVerification again and only
    // cause the warning.
    ASSERT_TRUE(app.StepRealtimeUntil([v] { return !v->IsVerifying(); }, 30));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].city, "西宁");
}

// Deactivating the object stops the verification; the validator must accept a new start afterwards.
TEST_F(Corvel2019IPValidatorTest, DeactivatedMidVerificationCanStartAgain) {
    server.Hang(PathA);
    auto* v = Load();
    v->StartVerification();
    // Two frames leave the request to A open, so the object is switched off in the middle of the
    // verification.
    app.Step(2);
    ASSERT_TRUE(v->IsVerifying());
    engine::SceneObject* gate = app.Find("Gate");
    gate->SetActive(false);
    EXPECT_FALSE(v->IsVerifying());

    // Replaces the hanging answer before the object is active again, so the second run can
    // succeed.
    server.Answer(PathA, 200, AnswerA("西宁"));
    gate->SetActive(true);
    ASSERT_TRUE(Verify(v));
    EXPECT_EQ(Count("验证正在进行中..."), 0);
    ASSERT_EQ(results.size(), 1u);
}

// ---- the blocked list --------------------------------------------------------------------------------

TEST_F(Corvel2019IPValidatorTest, BlockedListOperations) {
    auto* v = Load();
    EXPECT_EQ(v->GetBlockedCities().size(), 15u);
    // The name is cleaned before the comparison, so the form with 市 matches the entry without it.
    EXPECT_TRUE(v->IsCityBlocked("北京市"));
    EXPECT_FALSE(v->IsCityBlocked(""));
    EXPECT_FALSE(v->IsCityBlocked("北京海淀")); // exact match only

    v->AddBlockedCity("拉萨");
    v->AddBlockedCity("拉萨");
    // Adding a city that is already listed changes nothing and logs nothing.
    EXPECT_EQ(Count("已添加屏蔽城市: 拉萨"), 1);
    EXPECT_TRUE(v->IsCityBlocked("拉萨"));
    v->RemoveBlockedCity("拉萨");
    v->RemoveBlockedCity("拉萨");
    EXPECT_EQ(Count("已移除屏蔽城市: 拉萨"), 2); // logged whether listed or not
    EXPECT_FALSE(v->IsCityBlocked("拉萨"));

    v->RemoveBlockedCity("深圳");
    // The next check compares the complete log, so earlier lines have to go.
    app.Log().Clear();
    v->TestCityBlocking();
    // The eight cities are tested in an order of their own, not that of the blocked list. Only 深圳,
    // removed above, is reported as not blocked.
    EXPECT_EQ(app.Log().Lines(),
              (std::vector<std::string>{"北京: 已屏蔽", "上海: 已屏蔽", "广州: 已屏蔽", "深圳: 未屏蔽",
                                        "杭州: 已屏蔽", "成都: 已屏蔽", "重庆: 已屏蔽", "武汉: 已屏蔽"}));
}

// ---- reading answers ---------------------------------------------------------------------------------

struct AnswerParseCase {
    // Becomes part of the test's name, so it has to be unique and may hold only letters, digits
    // and underscores.
    const char* name;
    const char* parserType;
    const char* body;
    // Rows that expect false leave out the remaining members, which are then null pointers and
    // must not be compared.
    bool valid;
    const char* city;
    const char* province;
    // Set by the reader, not by the content of the answer: 0.85 for IPAPI, 0.8 for IPAPICo, 0.75
    // for IPInfo, 0.7 for MyIP with a city and 0.65 for the generic reader.
    float confidence;
};

class Corvel2019ParseTest : public ::testing::TestWithParam<AnswerParseCase> {};

TEST_P(Corvel2019ParseTest, ReadsByParserType) {
    const AnswerParseCase& c = GetParam();
    // The values are given by position, so a member added to or moved in APIConfig shifts them.
    // The address is not contacted, as only the parsing is called.
    APIConfig api{"S", "http://127.0.0.1/", false, "", true, 1, 5, c.parserType};
    VerificationDetail d;
    Corvel2019IPValidator::ParseResponse(api, c.body, d, false);
    EXPECT_EQ(d.isValid, c.valid);
    if (!c.valid)
        return;
    EXPECT_EQ(d.city, c.city);
    EXPECT_EQ(d.province, c.province);
    EXPECT_FLOAT_EQ(d.confidence, c.confidence);
}

// A parser type without a reader of its own, such as Other, falls to the generic one, which
// accepts several spellings of the city key.
INSTANTIATE_TEST_SUITE_P(
    Rules, Corvel2019ParseTest,
    ::testing::Values(
        AnswerParseCase{"IPAPI", "IPAPI", R"({"status":"success","city":"北京市","regionName":"北京"})", true,
                        "北京", "北京", 0.85f},
        AnswerParseCase{"IPAPINeedsSuccess", "IPAPI", R"({"status":"fail","city":"北京"})", false},
        AnswerParseCase{"IPAPISpacedStatusIsNotTheExactText", "IPAPI",
                        R"({"status": "success","city":"北京"})", false},
        AnswerParseCase{"IPAPICoChineseIsNotTranslated", "IPAPICo", R"({"city":"上海 市","region":"沪"})",
                        true, "上海", "沪", 0.8f},
        AnswerParseCase{"IPInfoTranslates", "IPInfo", R"({"city":"Shenzhen","region":"Guangdong"})", true,
                        "深圳", "Guangdong", 0.75f},
        AnswerParseCase{"IPInfoUnknownLatinStays", "IPInfo", R"({"city":"Lhasa"})", true, "Lhasa", "", 0.75f},
        AnswerParseCase{"MyIPWithCity", "MyIP", R"({"city":"重庆市"})", true, "重庆", "", 0.7f},
        AnswerParseCase{"MyIPNothing", "MyIP", R"({"ip":"1.1.1.1"})", false},
        AnswerParseCase{"GenericCityName", "Other", R"({"cityName":"武汉","province":"湖北"})", true, "武汉",
                        "湖北", 0.65f},
        AnswerParseCase{"GenericCapitalCity", "", R"({"City":"南京","region":"江苏"})", true, "南京", "江苏",
                        0.65f},
        // A city that cleans away to nothing is no answer.
        AnswerParseCase{"CityOfOnlySuffixes", "IPAPI", R"({"status":"success","city":"市 区"})", false},
        AnswerParseCase{"EmptyCity", "IPInfo", R"({"city":""})", false},
        AnswerParseCase{"Empty", "IPAPI", "", false},
        AnswerParseCase{"Garbage", "Other", "\xFF\xFE\x01 not json {{{", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Corvel2019Names, NormaliseTranslateExtract) {
    EXPECT_EQ(Corvel2019IPValidator::NormalizeCityName(""), "");
    EXPECT_EQ(Corvel2019IPValidator::NormalizeCityName("广州市天河区"), "广州天河");
    // Inner spaces go as well, unlike in CleanCityName, which keeps 深 圳 as it is.
    EXPECT_EQ(Corvel2019IPValidator::NormalizeCityName(" 长沙 县 "), "长沙");
    EXPECT_EQ(Corvel2019IPValidator::NormalizeCityName("\u3000成都\u3000"), "成都");

    EXPECT_EQ(Corvel2019IPValidator::TranslateToChinese("Beijing"), "北京");
    // A key is found inside a longer text, and its translation replaces the whole text, not just
    // the matching part.
    EXPECT_EQ(Corvel2019IPValidator::TranslateToChinese("Hangzhou Shi"), "杭州");
    EXPECT_EQ(Corvel2019IPValidator::TranslateToChinese("Xi'an"), "西安");
    EXPECT_EQ(Corvel2019IPValidator::TranslateToChinese("beijing"), "beijing"); // case-sensitive
    // Table order decides among several keys inside the text.
    EXPECT_EQ(Corvel2019IPValidator::TranslateToChinese("Shanghai near China"), "上海");

    // Spaces around the colon are accepted here, unlike in the IPAPI status check, and the first
    // of two equal keys wins.
    EXPECT_EQ(Corvel2019IPValidator::ExtractJsonValue(R"({"city" : "A","city":"B"})", "city"), "A");
    // An empty value is reported like a missing key, so callers have one case to handle.
    EXPECT_EQ(Corvel2019IPValidator::ExtractJsonValue(R"({"city":""})", "city"), std::nullopt);
    EXPECT_EQ(Corvel2019IPValidator::ExtractJsonValue(R"({"city":1})", "city"), std::nullopt);
    // The dot in the key is taken literally. As a pattern it would match aXb first and give y.
    EXPECT_EQ(Corvel2019IPValidator::ExtractJsonValue(R"({"aXb":"y","a.b":"x"})", "a.b"), "x");
}

TEST(Corvel2019Records, JsonRoundTripAndForgivingReads) {
    MultiAPIVerification r;
    r.success = true;
    r.city = "北京";
    // One half is exact in binary, so it is written as 0.5 without a tail of digits.
    r.confidence = 0.5f;
    r.sources = {"A", "B"};
    r.voteCount = 5;
    r.blockedReason = "x";
    const std::string text = location::ToJsonText(r);
    // Searching backwards from position 0 tests for a prefix, which fixes the names and order of
    // the first fields.
    EXPECT_EQ(text.rfind(
                  R"({"success":true,"ip":"","city":"北京","province":"","country":"","confidence":0.5,)", 0),
              0u);
    auto back = location::ParseVerification(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->city, "北京");
    EXPECT_EQ(back->sources, r.sources);
    EXPECT_EQ(back->voteCount, 5);

    EXPECT_FALSE(location::ParseVerification(""));
    EXPECT_FALSE(location::ParseVerification("[1,2]"));
    // Members of the wrong type or out of range fall back to their defaults and the rest is still
    // read: 1e300 fits neither an int nor a float, and the number among the sources is skipped.
    auto odd = location::ParseVerification(
        R"({"success":"yes","voteCount":1e300,"confidence":1e300,"sources":[1,"a"]})");
    ASSERT_TRUE(odd);
    EXPECT_FALSE(odd->success);
    EXPECT_EQ(odd->voteCount, 0);
    EXPECT_EQ(odd->confidence, 0.f);
    EXPECT_EQ(odd->sources, (std::vector<std::string>{"a"}));
}

TEST(Corvel2019Time, RoundTripStampsReadBack) {
    const auto now = location::WallClock::now();
    const std::string stamp = location::RoundTripTimestamp(now);
    // 19 characters for date and time, 8 for the point and seven decimals, 6 for the offset.
    ASSERT_EQ(stamp.size(), 33u) << stamp; // 2024-05-01T12:34:56.1234567+08:00
    auto back = location::ParseTimestamp(stamp);
    ASSERT_TRUE(back);
    // Seven decimals are steps of 100 ns, so a finer clock loses a little on the way and the
    // values need not be equal.
    EXPECT_LT(std::chrono::abs(*back - now), std::chrono::microseconds(1));

    auto utc = location::ParseTimestamp("2024-02-29T12:00:00Z");
    // 20:00:00.5 at +08:00 is 12:00:00.5 UTC, half a second after the first stamp.
    auto east = location::ParseTimestamp("2024-02-29T20:00:00.5+08:00");
    ASSERT_TRUE(utc && east);
    EXPECT_EQ(*east - *utc, std::chrono::milliseconds(500));
    // Rejected are days, months and hours that do not exist, an unfinished offset, a point without
    // decimals and a year the clock cannot hold. A 64-bit count of nanoseconds since 1970 ends in
    // 2262, so 2200 below still fits.
    for (const char* bad : {"", "2023-02-29T00:00:00Z", "2024-13-01T00:00:00Z", "2024-01-01T00:00:00+0",
                            "now", "2024-01-01T24:00:00", "2024-01-01T00:00:00.", "9999-12-31T23:59:59Z"})
        EXPECT_FALSE(location::ParseTimestamp(bad)) << bad;
    // A space in place of the T and a missing offset are both accepted.
    EXPECT_TRUE(location::ParseTimestamp("2024-01-01 08:00:00"));
    EXPECT_TRUE(location::ParseTimestamp("2200-01-01T00:00:00Z"));

    // Ticks count 100 ns units of local time since the year 1.
    const std::int64_t ticks = location::LocalTicks(now);
    EXPECT_GT(ticks, 638000000000000000); // after 2022
}

} // namespace
