/*
 * Checks how a city is picked out of a JSON answer and how the answers of six location entries
 * become one vote. The extraction cases form a plain table. The vote tests point the service
 * settings at a local fake server, add a gate that records its outcome as a string, and step the
 * app until that string appears. A gate starts its check by itself on its first step, so answers
 * and the network switch have to be set before then. Results are read from the recorded outcomes,
 * the gate's result lists and the exact log lines.
 */
#include "location/IPLocationAndBlock.h"

#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/net/WebRequest.h"
#include "support/FakeHttpServer.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace {

using location::IPLocationAndBlock;

// ---- city extraction -----------------------------------------------------------------------------------

struct JsonCityCase {
    const char* json;
    const char* city; // "" = nothing
};

class GetCityFromJsonTest : public ::testing::TestWithParam<JsonCityCase> {};

TEST_P(GetCityFromJsonTest, ReadsTheFirstCityMarker) {
    EXPECT_EQ(IPLocationAndBlock::GetCityFromJson(GetParam().json), GetParam().city) << GetParam().json;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GetCityFromJsonTest,
    ::testing::Values(
        JsonCityCase{R"({"status":"success","city":"北京市"})", "北京市"},
        JsonCityCase{"{ \"city\" :\t\"北 京\",\r\n \"x\":1}",
                     "北京"},                                     // blanks go everywhere, values included
        JsonCityCase{R"({"City":"上海"})", "上海"},               // the capitalised key as a fallback
        JsonCityCase{R"({"City":"上海","city":"北京"})", "北京"}, // "city" wins wherever it stands
        JsonCityCase{R"({"city":"Shenzhen"})", ""},               // Latin letters never count
        JsonCityCase{R"({"city":"\u6df1\u5733"})", ""},           // no unescaping
        JsonCityCase{R"({"city":"深圳\u5e02"})", "深圳\\u5e02"},  // ...but a Chinese character is enough
        JsonCityCase{R"({"city":"未知"})", ""}, JsonCityCase{R"({"city":"Unknown"})", ""},
        JsonCityCase{R"({"city":""})", ""}, JsonCityCase{R"({"city":null})", ""},
        JsonCityCase{R"({"city":"北京)", ""}, // no closing quote
        JsonCityCase{R"({"cityName":"北京"})", ""}, JsonCityCase{"", ""}, JsonCityCase{"   ", ""},
        JsonCityCase{"\xff\xfe\"city\":\"\xe5\x8c\"", ""}, // broken bytes: no Chinese character
        JsonCityCase{R"({"city":"一"})", "一"}, JsonCityCase{R"({"city":"鿿"})", "鿿"}, // U+4E00, U+9FFF
        JsonCityCase{R"({"city":"㐀"})", ""}, JsonCityCase{R"({"city":"ꀀ"})", ""}));     // U+3400, U+A000

// ---- the check against local services --------------------------------------------------------------------

// The six entries' paths on the fake server, in entry order (services A..E under their own prefixes).
const std::vector<std::string> EntryPaths = {
    "/A/json/?lang=zh-CN&fields=city,status",
    "/B/json/?lang=zh-CN",
    "/A/json/?lang=zh-CN&fields=city,status&timeout=5000",
    "/C/geoip?lang=zh-CN",
    "/D/json/",
    "/E/json/",
};

// Overrides the three outcome hooks, one of which ends a check, and turns each call into a string.
// A non-empty list therefore doubles as the signal that the first check is over.
class RecordingGate : public IPLocationAndBlock {
public:
    // Grows by one string per finished check and is not cleared between runs, so a test that runs
    // twice has to wait for the second string.
    std::vector<std::string> outcomes;

protected:
    void OnLocationFailed() override { outcomes.push_back("failed"); }
    void OnCityBlocked(const std::string& city) override { outcomes.push_back("blocked:" + city); }
    void OnCityNormal(const std::string& city) override { outcomes.push_back("normal:" + city); }
};

class CityVoteGateTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test runs without its server. The
    // addresses go into the settings first because a gate's entry list is already filled when
    // AddComponent returns.
    void SetUp() override {
        ASSERT_TRUE(server.IsRunning());
        // For service A this stores the base address plus "/A", which yields the "/A/json/..."
        // paths of EntryPaths. Five services cover six entries, since entries 0 and 2 both belong
        // to A and differ in their query.
        for (char service : {'A', 'B', 'C', 'D', 'E'}) {
            engine::Settings::Current().Set(std::string("location.service") + service,
                                            server.BaseUrl() + "/" + service);
        }
        app.LoadScene("GateTest", R"({"objects": []})");
    }
    // Some tests switch the network off. The switch is not part of the fixture's own objects, so
    // it is put back here for the tests that follow.
    void TearDown() override { engine::net::SetEnabled(true); }

    // Entry i (0-based) answers `city` as its JSON city; entries without an answer get 404.
    void AnswerCities(const std::map<int, std::string>& cities) {
        // Keys must lie in 0 to 5 because they index EntryPaths directly. The city is pasted in
        // without escaping, so it must not contain a quote or a backslash. Answering an entry a
        // second time replaces its former answer.
        for (const auto& [entry, city] : cities) {
            server.Answer(EntryPaths[entry], 200, R"({"status":"success","city":")" + city + R"("})");
        }
    }

    // Creation already fills the entry list and claims the shared instance, while the requests
    // wait for the first step.
    RecordingGate* AddGate(const char* name = "Gate") {
        return engine::SceneObject::Create(name)->AddComponent<RecordingGate>();
    }

    // Runs the gate's automatic check to its end.
    void RunCheck(RecordingGate* gate) {
        // The wait runs in real time because the answers come over a real connection. The
        // condition holds at once if an outcome is already recorded, so this fits a gate's first
        // check and not a repeated one.
        ASSERT_TRUE(app.StepRealtimeUntil([gate] { return !gate->outcomes.empty(); }, 10));
    }

    // The lines from the result print-out on: these no longer depend on which answer came first.
    std::vector<std::string> SummaryLines() {
        auto lines = app.Log().Lines();
        // If the heading was never logged, the search ends at the end of the list and the result
        // is empty, which then fails the comparison in the test.
        auto from = std::find(lines.begin(), lines.end(), "-----【所有定位接口原始返回结果】-----");
        return {from, lines.end()};
    }

    // Each step advances game time by a quarter of a second. Members are destroyed in reverse
    // order, so the server goes down before the app.
    testing_support::TestApp app{engine::AppOptions{.dt = 0.25}};
    test::FakeHttpServer server;
};

// Entries 0 and 1 answer "北京市" and "北京", which cleaning makes equal, so 北京 wins by two votes to
// one over 上海. The other three entries get a 404 and take no part in the vote.
TEST_F(CityVoteGateTest, MajorityOfCleanedCitiesIsElectedAndBlocked) {
    AnswerCities({{0, "北京市"}, {1, "北京"}, {2, "上海市"}});
    auto* gate = AddGate();
    RunCheck(gate);

    const std::string failure = "请求失败：HTTP/1.1 404 Not Found";
    // The first block lists the raw answers in entry order, failures included; the second lists
    // the cleaned votes, from which failures are gone. Comparing the whole list also pins the
    // order of the lines and the lengths of the two rulers.
    const std::vector<std::string> expected = {
        "-----【所有定位接口原始返回结果】-----",
        "ip-api-1：北京市",
        "ipapi-1：北京",
        "ip-api-2：上海市",
        "ip-sb-1：" + failure,
        "ipwhois-1：" + failure,
        "geoip-db-1：" + failure,
        std::string(38, '-'),
        "-----【清洗后有效投票结果】（共3个）：北京，北京，上海-----",
        "-----【投票统计结果】-----",
        "北京：2票",
        "上海：1票",
        std::string(26, '-'),
        "=====【WebGL多重IP定位验证】完成：最终投票城市→北京=====",
        "=====【城市屏蔽】当前城市北京属于屏蔽列表，执行屏蔽逻辑=====",
    };
    EXPECT_EQ(SummaryLines(), expected);
    EXPECT_EQ(gate->outcomes, std::vector<std::string>{"blocked:北京"});
    EXPECT_EQ(app.Log().Lines().front(), "=====【WebGL多重IP定位验证】开始执行=====");
    EXPECT_TRUE(app.Log().Contains("接口ip-sb-1请求失败：HTTP/1.1 404 Not Found，URL：" + server.BaseUrl() +
                                   "/C/geoip?lang=zh-CN"));
    // The valid results keep entry order and duplicates, since the duplicates are the votes.
    EXPECT_EQ(gate->ValidCityResults(), (std::vector<std::string>{"北京", "北京", "上海"}));
}

// One vote scenario: the answers given, the log lines that must and must not appear, and the
// outcome as RecordingGate spells it.
struct VoteCase {
    // Becomes part of the test's name, where gtest accepts letters, digits and underscores.
    const char* name;
    std::map<int, std::string> cities; // by entry; the others answer 404
    std::vector<std::string> lines;    // logged, exactly
    std::vector<std::string> absent;   // in no line
    std::string outcome;
};

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class CityVoteTest : public CityVoteGateTest, public ::testing::WithParamInterface<VoteCase> {};

TEST_P(CityVoteTest, ElectsByTheVoteRules) {
    const VoteCase& c = GetParam();
    AnswerCities(c.cities);
    auto* gate = AddGate();
    RunCheck(gate);

    for (const auto& line : c.lines)
        EXPECT_TRUE(app.Log().Contains(line)) << line;
    // Searches for a fragment inside the lines, whereas the loop above needs whole lines to match.
    for (const auto& fragment : c.absent)
        EXPECT_FALSE(app.Log().ContainsSubstring(fragment)) << fragment;
    EXPECT_EQ(gate->outcomes, std::vector<std::string>{c.outcome});
}

// In the first case 深圳 from entry 1 and 广州 from entry 3 have one vote each, and the lower entry
// index decides. In the last case a single valid city stays below the minimum of two, so the check
// fails before a tally is printed.
INSTANTIATE_TEST_SUITE_P(
    Votes, CityVoteTest,
    ::testing::Values(VoteCase{"TieGoesToTheEarlierEntry",
                               {{1, "深圳市"}, {3, "广州"}},
                               {"-----【投票并列】深圳，广州均为1票，按接口优先级兜底-----",
                                "=====【WebGL多重IP定位验证】完成：最终投票城市→深圳====="},
                               {},
                               "blocked:深圳"},
                      // The fallback strips only "市" and "省", so "…自治区" and "…特别行政区" answers never
                      // match a tied name.
                      VoteCase{"TieOfRegionNamesElectsNobody",
                               {{0, "广西壮族自治区"}, {4, "香港特别行政区"}},
                               {"-----【投票并列】广西壮族，香港均为1票，按接口优先级兜底-----",
                                "=====【WebGL多重IP定位验证】失败：投票无有效结果====="},
                               {},
                               "failed"},
                      VoteCase{"OneCityIsTooFewToVote",
                               {{5, "北京"}},
                               {"=====【WebGL多重IP定位验证】失败：有效结果仅1个，低于最小要求2个====="},
                               {"投票统计结果"},
                               "failed"}),
    [](const auto& info) { return std::string(info.param.name); });

// Entries 0, 1 and 5 answer with status 200 but give no usable city, and entry 2 redirects. That
// leaves entries 3 and 4, just enough for a vote.
TEST_F(CityVoteGateTest, UnreadableAnswersAndRedirectsCostTheirVote) {
    server.Answer(EntryPaths[0], 200, R"({"city":"Shenzhen"})");
    server.Answer(EntryPaths[1], 200, R"({"city":"\u6df1\u5733"})");
    // The target is entry 5's own path, so following the redirect would show as a second request
    // there.
    server.Redirect(EntryPaths[2], server.BaseUrl() + "/E/json/");
    server.Answer(EntryPaths[3], 200, R"({"ip":"1.2.3.4","City":"市中区"})");
    server.Answer(EntryPaths[4], 200, "\n  {\"city\":\"市中区\"}  \n");
    server.Answer(EntryPaths[5], 200, "<html>busy</html>", "text/html");
    auto* gate = AddGate();
    RunCheck(gate);

    const auto& results = gate->AllApiResults();
    // Has to be an ASSERT, because the lines below index into the list.
    ASSERT_EQ(results.size(), 6u);
    EXPECT_EQ(results[0].second, "解析无城市");
    EXPECT_EQ(results[1].second, "解析无城市");
    EXPECT_EQ(results[2].second, "请求失败：HTTP/1.1 302 Found");
    EXPECT_EQ(results[3].second, "市中区");
    EXPECT_EQ(results[5].second, "解析无城市");
    EXPECT_EQ(server.RequestCount("/E/json/"), 1); // the redirect was not followed
    // Cleaning takes out "市" at the front of a name too, so "市中区" is voted on as "中区", while the
    // raw result above keeps its full form.
    EXPECT_TRUE(app.Log().Contains("-----【清洗后有效投票结果】（共2个）：中区，中区-----"));
    EXPECT_TRUE(app.Log().Contains("=====【城市验证】当前城市中区正常，执行业务逻辑====="));
    EXPECT_EQ(gate->outcomes, std::vector<std::string>{"normal:中区"});
}

// No answers are set up, so the requests meet 404s. That does not matter here, as the server
// records what was sent either way.
TEST_F(CityVoteGateTest, SendsTheBrowserHeadersInOrder) {
    auto* gate = AddGate();
    RunCheck(gate);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 6u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.Header("User-Agent"),
                  "Mozilla/5.0 (Windows NT 10.0; Win64; x64) Chrome/128.0.0.0 Safari/537.36");
        EXPECT_EQ(request.Header("Accept-Language"), "zh-CN,zh;q=0.9");
        EXPECT_EQ(request.Header("Accept"), "application/json,text/plain,*/*");
        EXPECT_EQ(request.Header("Content-Type"), "application/json;charset=utf-8");
        auto names = request.HeaderNames();
        // A name that is not found yields the index one past the last header. The value checks
        // above are what catch a missing header; the comparisons below deal with the order alone.
        auto at = [&](const char* name) {
            return std::find(names.begin(), names.end(), name) - names.begin();
        };
        EXPECT_LT(at("User-Agent"), at("Accept-Language"));
        EXPECT_LT(at("Accept-Language"), at("Accept"));
        EXPECT_LT(at("Accept"), at("Content-Type"));
    }
    std::vector<std::string> targets;
    for (const auto& request : requests) {
        targets.push_back(request.target);
    }
    std::vector<std::string> expected = EntryPaths;
    // The six requests are under way together and may arrive in any order, so both lists are
    // sorted before they are compared.
    std::sort(targets.begin(), targets.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(targets, expected);
}

// The filler is 2 << 20, or 2,097,152 bytes. The city stands at the very start of the body, so the
// result shows that an answer over the limit is refused as a whole and not read in part. The two
// remaining answers still elect their city.
TEST_F(CityVoteGateTest, OversizedAnswerIsARequestFailure) {
    AnswerCities({{0, "北京"}, {1, "北京"}});
    server.Answer(EntryPaths[2], 200, R"({"city":"上海",")" + std::string(2 << 20, 'x') + R"("})");
    auto* gate = AddGate();
    RunCheck(gate);

    EXPECT_EQ(gate->AllApiResults()[2].second, "请求失败：body too large");
    EXPECT_EQ(gate->outcomes, std::vector<std::string>{"blocked:北京"});
}

// The two good answers arrive early, yet the vote waits until the hanging request has ended as
// well.
TEST_F(CityVoteGateTest, HangingServiceIsCutOffAfterTenSeconds) {
    AnswerCities({{0, "武汉"}, {1, "武汉市"}});
    server.Hang(EntryPaths[5]);
    auto* gate = AddGate();
    const auto started = std::chrono::steady_clock::now();
    // Waits up to 20 seconds, since the 10 seconds of RunCheck would expire at about the moment
    // the request is cut off.
    ASSERT_TRUE(app.StepRealtimeUntil([gate] { return !gate->outcomes.empty(); }, 20));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // The lower bound leaves a second of slack below the ten seconds; the upper bound is the wait
    // above.
    EXPECT_GE(seconds, 9.0);
    // Checks the prefix alone and leaves the wording of the transport's error open.
    EXPECT_TRUE(gate->AllApiResults()[5].second.starts_with("请求失败：")) << gate->AllApiResults()[5].second;
    EXPECT_EQ(gate->outcomes, std::vector<std::string>{"blocked:武汉"});
}

TEST_F(CityVoteGateTest, EndsWithinTwoFramesOfTheLastAnswer) {
    for (int entry = 0; entry < 6; ++entry) {
        AnswerCities({{entry, "杭州"}});
    }
    auto* gate = AddGate();
    app.Step(); // OnStart: the six requests go out
    ASSERT_TRUE(app.StepRealtimeUntil([] { return engine::net::ActiveCount() == 0; }, 10));
    // Taken once no transfer is active, so the difference below measures the gate's own reaction
    // and not the time on the wire.
    const auto lastAnswerFrame = app.App().Frame();
    ASSERT_TRUE(app.StepUntil([gate] { return !gate->outcomes.empty(); }, 2));
    EXPECT_LE(app.App().Frame() - lastAnswerFrame, 2);
    EXPECT_EQ(gate->outcomes, std::vector<std::string>{"blocked:杭州"});
}

// With the network off the requests fail without reaching the server, so a single step carries the
// check from start to outcome and no real-time wait is needed.
TEST_F(CityVoteGateTest, NetworkOffFailsAtOnce) {
    engine::net::SetEnabled(false);
    auto* gate = AddGate();
    app.Step();

    EXPECT_EQ(gate->outcomes, std::vector<std::string>{"failed"});
    EXPECT_TRUE(app.Log().Contains("ip-api-1：请求失败：network disabled"));
    EXPECT_TRUE(app.Log().Contains("=====【WebGL多重IP定位验证】失败：有效结果仅0个，低于最小要求2个====="));
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(CityVoteGateTest, LaterGateStaysInertAndOnlyTheFirstSurvivesSceneLoads) {
    engine::net::SetEnabled(false);
    auto* first = AddGate("First");
    auto* second = AddGate("Second");
    // Holds before any step: the first gate claims the instance on creation, and the second finds
    // it taken and keeps an empty entry list.
    EXPECT_EQ(IPLocationAndBlock::Instance(), first);
    EXPECT_EQ(first->LocationApis().size(), 6u);
    EXPECT_TRUE(second->LocationApis().empty());
    EXPECT_EQ(first->BlockCities().size(), 15u);

    app.Step();
    // Being inert does not mean silent: the second gate still runs its check, has nothing to ask,
    // counts zero votes and reports a failure.
    EXPECT_EQ(second->outcomes, std::vector<std::string>{"failed"});
    EXPECT_TRUE(app.Log().Contains("-----【清洗后有效投票结果】（共0个）：-----"));

    app.LoadScene("Next", R"({"objects": []})");
    app.Step();
    EXPECT_NE(app.Find("First"), nullptr);
    EXPECT_EQ(app.Find("Second"), nullptr);
    EXPECT_EQ(IPLocationAndBlock::Instance(), first);
}

// 成都 is on the block list and 拉萨 is not, so the two runs end differently and stale votes from the
// first run would show.
TEST_F(CityVoteGateTest, RunsAgainWithFreshResults) {
    AnswerCities({{0, "成都"}, {1, "成都市"}});
    auto* gate = AddGate();
    RunCheck(gate);
    AnswerCities({{0, "拉萨"}, {1, "拉萨市"}});
    // The automatic check belongs to the gate's start, so a repeat is started by hand as a task on
    // the same gate.
    gate->StartTask(gate->DoMultiVerifyIPLocationAndBlockCheck());
    // The first outcome is still in the list, hence the wait for a size of two.
    ASSERT_TRUE(app.StepRealtimeUntil([gate] { return gate->outcomes.size() == 2; }, 10));

    EXPECT_EQ(gate->outcomes, (std::vector<std::string>{"blocked:成都", "normal:拉萨"}));
    EXPECT_EQ(gate->ValidCityResults(), (std::vector<std::string>{"拉萨", "拉萨"}));
}

// ---- shipped data --------------------------------------------------------------------------------------

TEST_F(CityVoteGateTest, ShippedTemplateRunsOnceAndSurvivesSceneLoads) {
    engine::net::SetEnabled(false); // the shipped addresses are outside hosts
    app.LoadScene("Start", R"({"objects": [{"template": "Prefabs/Location/CityVoteGate", "name": "Gate"}]})");
    app.Step();

    // The template does not use RecordingGate, so this test reads the course of the check from the
    // log.
    auto* gate = IPLocationAndBlock::Instance();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->Owner(), app.Find("Gate"));
    EXPECT_EQ(gate->LocationApis().size(), 6u);
    EXPECT_TRUE(app.Log().Contains("ip-api-1：请求失败：network disabled"));
    EXPECT_EQ(app.Log().Count("=====【WebGL多重IP定位验证】开始执行====="), 1);

    // Loading the start scene again brings a second copy, which stays inert and is not kept.
    app.LoadScene("Start", R"({"objects": [{"template": "Prefabs/Location/CityVoteGate", "name": "Copy"}]})");
    app.Step();
    EXPECT_EQ(IPLocationAndBlock::Instance(), gate);
    EXPECT_NE(app.Find("Gate"), nullptr);
    auto* copy = app.Find("Copy")->GetComponent<IPLocationAndBlock>();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->LocationApis().empty());
    EXPECT_FALSE(copy->Owner()->SurvivesSceneLoads());
    // One failure line comes from the first gate and one from the copy, which fails with zero
    // results because it has no entries.
    EXPECT_EQ(app.Log().Count("=====【WebGL多重IP定位验证】失败：有效结果仅0个，低于最小要求2个====="), 2);
}

} // namespace
