/*
 * Checks a component that asks several location endpoints, lets their answers vote and decides
 * whether access is blocked. The fixture serves the answers from a local fake server and
 * subscribes to the component's two events, so decisions and status lines collect in lists that
 * the tests inspect. A check starts with Revalidate and is over when IsChecking turns false;
 * options such as retries and consensus are set on the component before that call. Further tests
 * call the name matching and the answer parsing directly, without a request, and the last ones
 * cover GameController, which creates and listens to a blocker of its own.
 */
#include "location/MultiAPILocationBlocker.h"
#include "location/GameController.h"

#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "support/FakeHttpServer.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using location::MultiAPILocationBlocker;
using Endpoint = MultiAPILocationBlocker::APIEndpoint;
using Action = MultiAPILocationBlocker::DefaultAction;

// Both values are pasted in without escaping, so they must not contain quotes or backslashes.
std::string Answer(const std::string& city, const std::string& region) {
    return R"({"status":"success","country":"X","city":")" + city + R"(","region":")" + region + R"("})";
}

class BlockerTest : public ::testing::Test {
protected:
    // What one completion event delivered. The location is empty when the check ended without a
    // consensus or without an answer.
    struct Decision {
        std::string result;
        std::optional<MultiAPILocationBlocker::LocationData> location;
        bool blocked;
    };
    // A status line with the moment it was reported, which lets the retry test measure the waits
    // between lines.
    struct Status {
        std::string line;
        double at; // game time
    };

    // The address of service E must be in the settings before a blocker is created, since the
    // default endpoint already carries the full address at that point.
    void SetUp() override {
        ASSERT_TRUE(server.IsRunning());
        engine::Settings::Current().Set("location.serviceE", server.BaseUrl() + "/E");
        app.LoadScene("BlockerTest", R"({"objects": []})");
    }
    void TearDown() override { engine::net::SetEnabled(true); }

    // An empty list means "keep the default endpoint". The subscriptions are made before a check
    // can start, because creating the component starts none, so no event is missed.
    MultiAPILocationBlocker* AddBlocker(std::vector<Endpoint> endpoints = {}) {
        auto* blocker = engine::SceneObject::Create("Blocker")->AddComponent<MultiAPILocationBlocker>();
        if (!endpoints.empty()) {
            blocker->apiEndpoints = std::move(endpoints);
        }
        blocker->OnCheckComplete.Subscribe(
            [this](const std::string& result, const auto& location, bool blocked) {
                decisions.push_back({result, location, blocked});
            });
        blocker->OnStatusUpdate.Subscribe([this](const std::string& line) {
            statuses.push_back({line, engine::Time::Elapsed()});
        });
        return blocker;
    }

    // Builds an endpoint on the fake server that reads the plain "city" and "region" fields and
    // does not ask for SSL. Endpoints keep priority 0 unless a test is about their order.
    Endpoint At(const std::string& name, const std::string& path, int priority = 0, float timeout = 5) {
        return Endpoint{name, server.BaseUrl() + path, "city", "region", false, priority, timeout};
    }

    // Revalidate sets the checking state before it returns, so the wait cannot end before the
    // check has begun. Options have to be set on the blocker before this call.
    void Check(MultiAPILocationBlocker* blocker, double seconds = 10) {
        blocker->Revalidate();
        ASSERT_TRUE(app.StepRealtimeUntil([blocker] { return !blocker->IsChecking(); }, seconds));
    }

    // Compares whole lines; lines with a varying part, such as an elapsed time, are searched for
    // by prefix in the tests themselves.
    bool HasStatus(const std::string& line) const {
        return std::any_of(statuses.begin(), statuses.end(), [&](const Status& s) { return s.line == line; });
    }

    // A step is a quarter of a second of game time, which is also the tolerance the retry test
    // allows for each wait.
    testing_support::TestApp app{engine::AppOptions{.dt = 0.25}};
    test::FakeHttpServer server;
    std::vector<Decision> decisions;
    std::vector<Status> statuses;
};

TEST_F(BlockerTest, DefaultsAreTheSharedCitiesAndServiceE) {
    auto* blocker = AddBlocker();
    // Must be an ASSERT, as the next line takes a reference to the first element.
    ASSERT_EQ(blocker->apiEndpoints.size(), 1u);
    const Endpoint& endpoint = blocker->apiEndpoints[0];
    EXPECT_EQ(endpoint.name, "geolocation-db");
    EXPECT_EQ(endpoint.url, server.BaseUrl() + "/E/json/");
    EXPECT_EQ(endpoint.regionField, "state");
    EXPECT_TRUE(endpoint.requiresSSL);
    EXPECT_EQ(endpoint.priority, 2);
    EXPECT_EQ(endpoint.timeout, 5);
    ASSERT_EQ(blocker->blockedCities.size(), 15u);
    EXPECT_EQ(blocker->blockedCities[0].chineseName, "广州");
    EXPECT_EQ(blocker->blockedCities[14].alternativeNames.back(), "松江府");
    // This is the status before any check has run, so it does not prove that a location was
    // verified.
    EXPECT_EQ(blocker->GetVerificationStatus(), "allowed");
    EXPECT_TRUE(server.Requests().empty()); // creating it starts nothing
}

// The single answer names a blocked city, but one vote is below the two needed. The record is
// marked as blocked while the decision allows access, with the result "allowed_weighted" and no
// location, which is why the messages speak of an unknown region (未知).
TEST_F(BlockerTest, OneBlockedAnswerIsNoConsensus) {
    server.Answer("/E/json/", 200,
                  R"({"country_code":"CN","country_name":"China","city":"Guangzhou","postal":null,)"
                  R"("latitude":23.1167,"longitude":113.25,"IPv4":"1.2.3.4","state":"Guangdong"})");
    auto* blocker = AddBlocker();
    Check(blocker);

    // Guards the at() below, which would throw if the endpoint had left no record.
    ASSERT_EQ(blocker->ApiResults().count("geolocation-db"), 1u);
    const auto& record = blocker->ApiResults().at("geolocation-db");
    EXPECT_TRUE(record.isBlocked);
    EXPECT_EQ(record.countryCode, "CN");
    EXPECT_EQ(record.ip, "1.2.3.4");
    EXPECT_TRUE(app.Log().Contains("[LocationBlocker] 解析 geolocation-db: 城市=Guangzhou, 地区=Guangdong, "
                                   "国家=China, IP=1.2.3.4"));
    EXPECT_TRUE(app.Log().Contains("[LocationBlocker] 未达成共识 (最高票数: 1, 需要: 2)"));
    EXPECT_TRUE(app.Log().Contains("[LocationBlocker] === API验证详情 ===\ngeolocation-db: Guangzhou, "
                                   "Guangdong - 屏蔽: True"));
    EXPECT_TRUE(app.Log().Contains("[LocationBlocker] ✅ 访问允许: 允许访问地区: 未知"));
    EXPECT_TRUE(
        app.Log().Contains("[LocationBlocker] 最终决定: 允许访问地区: 未知 (状态: allowed_weighted)"));
    ASSERT_EQ(decisions.size(), 1u);
    EXPECT_EQ(decisions[0].result, "allowed_weighted");
    EXPECT_FALSE(decisions[0].location.has_value());
    EXPECT_FALSE(decisions[0].blocked);
    EXPECT_FALSE(blocker->AccessBlocked());
    // The line ends with the response time, which differs from run to run, so its two fixed ends
    // are compared.
    const auto success = std::find_if(statuses.begin(), statuses.end(), [](const Status& s) {
        return s.line.starts_with("✓ API geolocation-db 成功: Guangzhou, Guangdong (") &&
               s.line.ends_with("s)");
    });
    EXPECT_NE(success, statuses.end());
}

// Two answers naming Shanghai meet the required two votes, so here the blocked city does decide
// the outcome. The expected lines follow the way from consensus through the details to the final
// decision.
TEST_F(BlockerTest, AgreeingBlockedAnswersBlock) {
    server.Answer("/one", 200, Answer("Shanghai", "Shanghai"));
    server.AnswerAfter("/two", 0.2, 200, Answer("Shanghai", "Shanghai")); // second, so the order is known
    auto* blocker = AddBlocker({At("one", "/one"), At("two", "/two")});
    Check(blocker);

    EXPECT_TRUE(HasStatus("达成共识: Shanghai (可信度: 2/2个API支持)"));
    EXPECT_TRUE(HasStatus("=== API验证详情 ===\none: Shanghai, Shanghai - 屏蔽: True\n"
                          "two: Shanghai, Shanghai - 屏蔽: True"));
    EXPECT_TRUE(HasStatus("⛔ 访问被阻止: 检测到屏蔽地区: Shanghai"));
    EXPECT_TRUE(HasStatus("最终决定: 检测到屏蔽地区: Shanghai (状态: blocked)"));
    EXPECT_TRUE(HasStatus("API调用完成。成功: 2, 总计尝试: 2"));
    ASSERT_EQ(decisions.size(), 1u);
    EXPECT_EQ(decisions[0].result, "blocked");
    ASSERT_TRUE(decisions[0].location.has_value());
    EXPECT_EQ(decisions[0].location->city, "Shanghai");
    EXPECT_EQ(decisions[0].location->region, "Shanghai");
    EXPECT_TRUE(decisions[0].blocked);
    EXPECT_EQ(blocker->GetVerificationStatus(), "blocked");
}

// Boston has two of three votes and wins. The record for Shenzhen stays marked as blocked, but one
// blocked answer out of three does not carry over to the final location, whose flag stays false.
TEST_F(BlockerTest, MajorityOfAllAnswersDecidesTheBlockedFlag) {
    server.Answer("/b1", 200, Answer("Boston", "MA"));
    server.AnswerAfter("/b2", 0.1, 200, Answer("Boston", "MA"));
    server.AnswerAfter("/sz", 0.2, 200, Answer("Shenzhen", "Guangdong"));
    auto* blocker = AddBlocker({At("b1", "/b1"), At("b2", "/b2"), At("sz", "/sz")});
    Check(blocker);

    EXPECT_TRUE(HasStatus("达成共识: Boston (可信度: 2/3个API支持)"));
    EXPECT_TRUE(blocker->ApiResults().at("sz").isBlocked);
    ASSERT_TRUE(blocker->FinalLocation().has_value());
    EXPECT_FALSE(blocker->FinalLocation()->isBlocked);
    EXPECT_EQ(blocker->FinalDecision(), "allowed");
    EXPECT_TRUE(HasStatus("✅ 访问允许: 允许访问地区: Boston"));
}

// The result is "all_failed" in each case; the configured action decides only the blocked flag.
// AskUser ends like AllowAccess here, with access open.
TEST_F(BlockerTest, AllFailedFollowsTheFallbackAction) {
    struct Case {
        Action action;
        bool blocked;
    };
    for (const Case& c :
         {Case{Action::AllowAccess, false}, Case{Action::BlockAccess, true}, Case{Action::AskUser, false}}) {
        // Each round adds another blocker that reports into the same list, so clearing it makes
        // decisions[0] belong to the current round.
        decisions.clear();
        auto* blocker = AddBlocker({At("down", "/down")});
        // Without retries the first 404 settles the endpoint, and no waits have to be stepped
        // through.
        blocker->maxRetries = 0;
        blocker->allAPIFailedAction = c.action;
        Check(blocker);

        ASSERT_EQ(decisions.size(), 1u);
        EXPECT_EQ(decisions[0].result, "all_failed");
        EXPECT_EQ(decisions[0].blocked, c.blocked) << static_cast<int>(c.action);
        EXPECT_EQ(blocker->AccessBlocked(), c.blocked);
        EXPECT_TRUE(HasStatus("所有API调用均失败，使用默认行为"));
        EXPECT_TRUE(HasStatus(c.blocked ? "⛔ 访问被阻止: 所有API调用失败，使用默认策略"
                                        : "✅ 访问允许: 所有API调用失败，使用默认策略"));
        EXPECT_TRUE(HasStatus("最终决定: 所有API调用失败，使用默认策略 (状态: all_failed)"));
    }
    EXPECT_TRUE(HasStatus("✗ API down 调用失败: HTTP错误: 404 - HTTP/1.1 404 Not Found"));
}

TEST_F(BlockerTest, FailedEndpointIsRetriedAfterGrowingWaits) {
    // Two failures, then an answer: waits of 1 s and 2 s of game time in between.
    test::FakeAnswer failure{.status = 500, .body = "oops"};
    test::FakeAnswer success{.status = 200, .body = Answer("Boston", "MA")};
    // Serves the three answers one after another, so the third request is the first to succeed.
    server.ServeSequence("/flaky", {failure, failure, success});
    auto* blocker = AddBlocker({At("flaky", "/flaky")});
    blocker->maxRetries = 2;
    Check(blocker);

    EXPECT_EQ(server.RequestCount("/flaky"), 3);
    // Returns the time of the nth matching line, counted from zero. The counter goes down on
    // matching lines alone, because the text is compared first and && stops there on a mismatch.
    auto timeOf = [&](const std::string& line, int nth) {
        for (const auto& s : statuses) {
            if (s.line == line && nth-- == 0) {
                return s.at;
            }
        }
        // Marks the test as failed without leaving the lambda, which still has to return a double.
        ADD_FAILURE() << "no status line " << line;
        return 0.0;
    };
    // The retry line is reported before the wait and the call line after it, so their difference
    // is the wait. Call 0 is the first attempt, which makes call 1 the one that follows the first
    // retry line.
    const double firstWait = timeOf("调用 API: flaky", 1) - timeOf("第 1 次重试 API: flaky", 0);
    const double secondWait = timeOf("调用 API: flaky", 2) - timeOf("第 2 次重试 API: flaky", 0);
    EXPECT_GE(firstWait, 1.0);
    // A wait can end only on a step, so it may overrun by up to one step of 0.25 s; the tiny extra
    // term absorbs rounding.
    EXPECT_LT(firstWait, 1.0 + 0.25 + 1e-6);
    EXPECT_GE(secondWait, 2.0);
    EXPECT_LT(secondWait, 2.0 + 0.25 + 1e-6);
    EXPECT_TRUE(HasStatus("✗ API flaky 调用失败: HTTP错误: 500 - HTTP/1.1 500 Internal Server Error"));
    EXPECT_EQ(blocker->SuccessfulAPIs(), std::vector<std::string>{"flaky"});
}

// The first attempt does not count as a retry: maxRetries of 1 gives two requests and one retry
// line.
TEST_F(BlockerTest, RetriesStopAfterMaxRetries) {
    auto* blocker = AddBlocker({At("down", "/down")});
    blocker->maxRetries = 1;
    Check(blocker);

    EXPECT_EQ(server.RequestCount("/down"), 2);
    EXPECT_EQ(std::count_if(statuses.begin(), statuses.end(),
                            [](const Status& s) { return s.line.starts_with("第 "); }),
              1);
    EXPECT_TRUE(blocker->SuccessfulAPIs().empty());
}

// Status 200 is not enough for success. An empty body cannot be parsed, and it uses up retries as
// an HTTP error does, hence two requests.
TEST_F(BlockerTest, UnreadableAnswerIsRetriedLikeAFailure) {
    server.Answer("/empty", 200, "");
    auto* blocker = AddBlocker({At("empty", "/empty")});
    blocker->maxRetries = 1;
    Check(blocker);

    EXPECT_TRUE(HasStatus("API empty 返回空数据或解析失败"));
    EXPECT_TRUE(HasStatus("✗ API empty 解析失败"));
    EXPECT_EQ(server.RequestCount("/empty"), 2);
}

TEST_F(BlockerTest, RevalidateDuringACheckIsIgnored) {
    // The delay keeps the check running while the further calls are made.
    server.AnswerAfter("/slow", 0.3, 200, Answer("Boston", "MA"));
    auto* blocker = AddBlocker({At("slow", "/slow")});
    blocker->Revalidate();
    EXPECT_EQ(blocker->GetVerificationStatus(), "checking");
    // Repeated once before any step and once after one, so both the freshly started check and the
    // running one are shown to ignore the call. One request, one start line and one decision
    // remain.
    blocker->Revalidate();
    app.Step();
    blocker->Revalidate();
    ASSERT_TRUE(app.StepRealtimeUntil([blocker] { return !blocker->IsChecking(); }, 10));

    EXPECT_EQ(server.RequestCount("/slow"), 1);
    EXPECT_EQ(app.Log().Count("[LocationBlocker] === 开始地理位置验证 ==="), 1);
    EXPECT_EQ(decisions.size(), 1u);
}

TEST_F(BlockerTest, HangingServiceIsCutOffByItsTimeOut) {
    // 0.5 s truncates to 0, which the transport reads as "no time-out": it is held at 1 s instead.
    for (float timeout : {1.0f, 0.5f}) {
        decisions.clear();
        server.Hang("/hang");
        auto* blocker = AddBlocker({At("hang", "/hang", 0, timeout)});
        blocker->maxRetries = 0;
        // The limit of 5 seconds lies well above the one-second cut-off, so a request without a
        // time-out would fail the wait instead of stalling the test run.
        Check(blocker, 5);
        ASSERT_EQ(decisions.size(), 1u) << timeout;
        EXPECT_EQ(decisions[0].result, "all_failed");
    }
    // Looks for the prefix alone, since the error text after it comes from the transport.
    EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(), [](const Status& s) {
        return s.line.starts_with("✗ API hang 调用失败: 网络错误 - ");
    }));
}

// The server answers with status 200, yet the failure is reported as a network error and not as an
// HTTP error, because the transfer itself is broken off. The readable city at the start of the
// body is not used.
TEST_F(BlockerTest, OversizedAnswerIsANetworkError) {
    server.Answer("/big", 200, R"({"city":"Boston",")" + std::string(2 << 20, 'x') + R"("})");
    auto* blocker = AddBlocker({At("big", "/big")});
    blocker->maxRetries = 0;
    Check(blocker);

    EXPECT_TRUE(HasStatus("✗ API big 调用失败: 网络错误 - body too large"));
    EXPECT_EQ(blocker->FinalDecision(), "all_failed");
}

// The endpoints are listed as 3, 1, 2, so the outcome shows that they are sorted by priority,
// lowest number first, before the list is cut to two. All three have an answer ready, so the
// missing request to "/p3" is due to the cut alone.
TEST_F(BlockerTest, AsksOnlyTheFirstEndpointsByPriority) {
    server.Answer("/p1", 200, Answer("Boston", "MA"));
    server.Answer("/p2", 200, Answer("Boston", "MA"));
    server.Answer("/p3", 200, Answer("Boston", "MA"));
    auto* blocker = AddBlocker({At("p3", "/p3", 3), At("p1", "/p1", 1), At("p2", "/p2", 2)});
    blocker->maxAPIAttempts = 2;
    Check(blocker);

    EXPECT_TRUE(HasStatus("准备调用 2 个API进行验证"));
    EXPECT_EQ(server.RequestCount("/p3"), 0);
    EXPECT_EQ(server.RequestCount("/p1"), 1);
    EXPECT_EQ(server.RequestCount("/p2"), 1);
    EXPECT_EQ(blocker->FinalDecision(), "allowed");
}

// The letter before the colon selects the setting "location.serviceF", and the rest is appended to
// it: "F:/json" becomes the base address followed by "/F/json".
TEST_F(BlockerTest, ServiceLetterAddressesComeFromTheSettings) {
    engine::Settings::Current().Set("location.serviceF", server.BaseUrl() + "/F");
    server.Answer("/F/json", 200, R"({"ip":"5.6.7.8","city":"Boston","region":"MA","country":"US"})");
    auto* blocker = AddBlocker({Endpoint{"geoservice-f", "F:/json", "city", "region", true, 0, 5}});
    Check(blocker);

    EXPECT_EQ(server.RequestCount("/F/json"), 1);
    EXPECT_EQ(blocker->ApiResults().at("geoservice-f").ip, "5.6.7.8");
}

// Disabling the component has to end the running check and release its checking state; otherwise
// the Revalidate inside Check would be ignored as a repeat.
TEST_F(BlockerTest, DisablingMidCheckAllowsALaterCheck) {
    server.Hang("/hang");
    auto* blocker = AddBlocker({At("hang", "/hang")});
    blocker->Revalidate();
    ASSERT_TRUE(blocker->IsChecking());
    blocker->SetEnabled(false);
    blocker->SetEnabled(true);
    // The abandoned check leaves no decision behind, so the status is back to what it is before a
    // first check.
    EXPECT_EQ(blocker->GetVerificationStatus(), "allowed");

    server.Answer("/hang", 200, Answer("Boston", "MA"));
    // One endpoint can give one vote at most; with the default of two the result would be
    // "allowed_weighted" and not "allowed".
    blocker->minConsensus = 1;
    Check(blocker);
    EXPECT_EQ(blocker->FinalDecision(), "allowed");
}

// The authored lists replace the defaults instead of adding to them, so Shanghai is no longer
// blocked. The address keeps its service-letter form in the endpoint, and the action is given by
// name.
TEST_F(BlockerTest, SceneSetsTheSevenSettings) {
    app.LoadScene("Authored", R"({"objects": [{"name": "B", "components": [{"type": "MultiAPILocationBlocker",
        "apiEndpoints": [{"name": "geoip", "url": "A:/json/", "priority": 1, "timeout": 3}],
        "blockedCities": [{"chineseName": "拉萨", "alternativeNames": ["lhasa"]}],
        "debugMode": false, "minConsensus": 1, "maxAPIAttempts": 3, "maxRetries": 0,
        "allAPIFailedAction": "BlockAccess"}]}]})");
    auto* blocker = app.Find("B")->GetComponent<MultiAPILocationBlocker>();
    ASSERT_NE(blocker, nullptr);
    ASSERT_EQ(blocker->apiEndpoints.size(), 1u);
    EXPECT_EQ(blocker->apiEndpoints[0].url, "A:/json/");
    EXPECT_EQ(blocker->apiEndpoints[0].timeout, 3);
    EXPECT_EQ(blocker->allAPIFailedAction, Action::BlockAccess);
    EXPECT_TRUE(blocker->CheckIfBlocked("Lhasa"));
    EXPECT_FALSE(blocker->CheckIfBlocked("Shanghai"));
    EXPECT_FALSE(blocker->debugMode);
}

// ---- reading answers -------------------------------------------------------------------------------------

struct BlockedCase {
    const char* city;
    bool blocked;
};

// Derives from the fixture for its app and blocker; WithParamInterface adds the parameter without
// a second Test base.
class CheckIfBlockedTest : public BlockerTest, public ::testing::WithParamInterface<BlockedCase> {};

TEST_P(CheckIfBlockedTest, MatchesNamesAsSubstrings) {
    auto* blocker = AddBlocker();
    EXPECT_EQ(blocker->CheckIfBlocked(GetParam().city), GetParam().blocked) << GetParam().city;
}

// Letter case and hyphens do not matter, as "GUANG-ZHOU" shows. A match anywhere inside the city
// is enough, so short names on the list also catch cities that merely contain them. An empty city
// is not blocked.
INSTANTIATE_TEST_SUITE_P(Cases, CheckIfBlockedTest,
                         ::testing::Values(BlockedCase{"Guangzhou", true}, BlockedCase{"GUANG-ZHOU", true},
                                           BlockedCase{"Xi'an", true}, BlockedCase{"北京市", true},
                                           BlockedCase{"PEKÍN", true},
                                           BlockedCase{"Washington", true}, // contains "sh"
                                           BlockedCase{"长春", true},       // contains "长"
                                           BlockedCase{"Boston", false}, BlockedCase{"Tokyo", false},
                                           BlockedCase{"", false}));

TEST_F(BlockerTest, BlankBlockedNamesMatchNothing) {
    auto* blocker = AddBlocker();
    // Spaces, hyphens and apostrophes are dropped before comparing, so these names shrink to
    // nothing. An empty text is contained in every city, so without skipping such names Boston
    // would count as blocked.
    blocker->blockedCities = {{"", {"", " - ", "'"}}};
    EXPECT_FALSE(blocker->CheckIfBlocked("Boston"));
}

// An endpoint name with the values expected in its record. In the test's answer most values repeat
// their own key, so each expected text tells which key was read.
struct RuleCase {
    const char* name;
    const char* city;
    const char* region;
    const char* country;
    const char* countryCode;
    const char* ip;
};

class ReadingRuleTest : public BlockerTest, public ::testing::WithParamInterface<RuleCase> {};

// Calls the parser directly, so no request is made and no vote takes place; the endpoint is built
// from its name alone, and its other fields keep their defaults.
TEST_P(ReadingRuleTest, PicksKeysByEndpointName) {
    // Every key any rule reads, each with its own value, so the chosen key shows in the record.
    const std::string answer = R"({"City":"Cap","city":"low","regionName":"regionName","region":"region",)"
                               R"("state":"state","country_name":"country_name","country":"country",)"
                               R"("countryCode":"countryCode","country_code":"country_code",)"
                               R"("query":"query","IPv4":"IPv4","ip":"ip"})";
    auto* blocker = AddBlocker();
    const auto record = blocker->ParseAPIResponse(answer, Endpoint{GetParam().name}, 0.5f);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->apiName, GetParam().name);
    EXPECT_EQ(record->city, GetParam().city);
    EXPECT_EQ(record->region, GetParam().region);
    EXPECT_EQ(record->country, GetParam().country);
    EXPECT_EQ(record->countryCode, GetParam().countryCode);
    EXPECT_EQ(record->ip, GetParam().ip);
    // 0.5 has an exact float form and is handed through unchanged, so plain equality works.
    EXPECT_EQ(record->responseTime, 0.5f);
    EXPECT_EQ(record->rawResponse, answer);
}

// "GeoService-B" shows that endpoint names are matched regardless of case. The city is "low"
// throughout because "city" beats "City" even though "City" comes first. A name without a rule of
// its own, such as "other", gets no country code.
INSTANTIATE_TEST_SUITE_P(
    Rules, ReadingRuleTest,
    ::testing::Values(RuleCase{"geoservice-a", "low", "regionName", "country", "countryCode", "query"},
                      RuleCase{"GeoService-B", "low", "region", "country_name", "country_code", "ip"},
                      RuleCase{"geoservice-f", "low", "region", "country", "countryCode", "ip"},
                      RuleCase{"geolocation-db", "low", "state", "country_name", "country_code", "IPv4"},
                      RuleCase{"geoip", "low", "region", "country", "countryCode", "ip"},
                      RuleCase{"other", "low", "region", "country", "", "ip"}));

// The answer holds no lower-case keys, so each field has to be found under its capitalised form.
// Paris is not on the default block list, so the record stays unblocked.
TEST_F(BlockerTest, OtherRuleFallsBackToCapitalisedKeys) {
    auto* blocker = AddBlocker();
    const auto record = blocker->ParseAPIResponse(R"({"City":"Paris","Region":"IDF","IP":"9.9.9.9"})",
                                                  Endpoint{"anything"}, 0);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->city, "Paris");
    EXPECT_EQ(record->region, "IDF");
    EXPECT_EQ(record->ip, "9.9.9.9");
    EXPECT_FALSE(record->isBlocked);
}

// ---- the consumer ------------------------------------------------------------------------------------

TEST_F(BlockerTest, GameControllerMakesAQuietBlockerAndAnswersItsDecisions) {
    app.LoadScene("Consumer",
                  R"({"objects": [{"name": "Game", "components": [{"type": "GameController"}]}]})");
    app.Step();
    auto* controller = app.Find("Game")->GetComponent<location::GameController>();
    ASSERT_NE(controller, nullptr);
    auto* blocker = controller->Blocker();
    ASSERT_NE(blocker, nullptr);
    EXPECT_EQ(blocker->Owner()->Name(), "LocationBlocker");
    EXPECT_TRUE(blocker->debugMode);
    EXPECT_EQ(blocker->minConsensus, 2);
    EXPECT_EQ(blocker->maxAPIAttempts, 5);
    app.Step(3);
    EXPECT_TRUE(server.Requests().empty()); // no check of its own

    server.Answer("/one", 200, Answer("Shanghai", "Shanghai"));
    server.Answer("/two", 200, Answer("Shanghai", "Shanghai"));
    // Replaces the default endpoint; the two agreeing answers then reach the consensus of two
    // checked above.
    blocker->apiEndpoints = {At("one", "/one"), At("two", "/two")};
    Check(blocker);
    EXPECT_TRUE(app.Log().Contains("状态更新: === 开始地理位置验证 ==="));
    EXPECT_TRUE(app.Log().Contains("游戏在该地区不可用: Shanghai"));
    EXPECT_NE(app.Find("BlockMessage"), nullptr);

    // New answers under the same paths let the same blocker decide again, this time for an allowed
    // city.
    server.Answer("/one", 200, Answer("Boston", "MA"));
    server.Answer("/two", 200, Answer("Boston", "MA"));
    Check(blocker);
    EXPECT_TRUE(app.Log().Contains("欢迎来自 Boston 的用户"));
    EXPECT_TRUE(app.Log().Contains("游戏开始!"));
}

// The blocker sits on a separate object and stays after the controller's object is destroyed. Its
// events must then no longer reach the controller, whose status lines begin with "状态更新: ".
TEST_F(BlockerTest, BlockerOutlivesItsConsumerSafely) {
    app.LoadScene("Consumer",
                  R"({"objects": [{"name": "Game", "components": [{"type": "GameController"}]}]})");
    app.Step();
    auto* blocker = app.Find("Game")->GetComponent<location::GameController>()->Blocker();
    engine::Destroy(app.Find("Game"));
    app.Step();
    // With the network off the requests fail at once and the waits between retries pass in game
    // time, so plain steps finish the check without waiting in real time.
    engine::net::SetEnabled(false);
    blocker->Revalidate();
    ASSERT_TRUE(app.StepUntil([blocker] { return !blocker->IsChecking(); }, 100));
    EXPECT_EQ(blocker->FinalDecision(), "all_failed");
    // No check ran while the controller was alive, so a line with this prefix could come only from
    // the check after its destruction.
    EXPECT_FALSE(app.Log().ContainsSubstring("状态更新: "));
}

} // namespace
