/*
 * Checks, without any network, how answers from geolocation services are read and how several of
 * them are merged into one. GeoAnswerReader picks values out of a body by key, repairs broken
 * UTF-8, normalises and validates the city, and fills an APIDetail according to a rule name.
 * GeoConsensus takes such details, groups them by city, scores each group by provider weight and
 * confidence, and reports the winner. Most checks are tables of literal input and expected result,
 * so a new case is usually a new row.
 */
#include "location/GeoAnswerReader.h"
#include "location/GeoConsensus.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using location::precise::APIDetail;
using location::precise::APIProvider;
using location::precise::DefaultCityMappings;
using location::precise::GeoAnswerReader;
using location::precise::GeoConsensus;

// ---- value extraction ---------------------------------------------------------------------------------

struct ExtractCase {
    const char* json;
    const char* key;
    // An empty optional means the key was not found, which is different from an empty string,
    // where the key is present with nothing between its quotes.
    std::optional<std::string> value;
};

class ExtractJSONValueTest : public ::testing::TestWithParam<ExtractCase> {};

// Comparing optionals checks presence and text together, so a missing key cannot pass as an empty
// value.
TEST_P(ExtractJSONValueTest, FirstMatchOfTheKey) {
    EXPECT_EQ(GeoAnswerReader::ExtractJSONValue(GetParam().json, GetParam().key), GetParam().value)
        << GetParam().json;
}

// The key must match the whole quoted name, which is why cityName does not answer for city.
// Nesting is ignored: the inner city 深圳 wins over the outer 广州 because it comes first in the text.
// An unterminated string falls back to the form for bare values and so keeps its opening quote.
INSTANTIATE_TEST_SUITE_P(
    Values, ExtractJSONValueTest,
    ::testing::Values(ExtractCase{R"({"city":"北京","region":"BJ"})", "city", "北京"},
                      ExtractCase{R"({ "city" :  "New York" })", "city", "New York"},
                      ExtractCase{R"({"City":"Hangzhou"})", "city", "Hangzhou"}, // key in any case
                      ExtractCase{R"({"city":null,"x":1})", "city", "null"},     // literals as text
                      ExtractCase{R"({"lat":39.9,"lon":116.4})", "lat", "39.9"},
                      ExtractCase{R"({"lon": 116.4 })", "lon", "116.4"}, // the bare value is trimmed
                      ExtractCase{R"({"city":""})", "city", ""},         // empty quotes, unquoted once
                      ExtractCase{R"({"cityName":"上海"})", "city", std::nullopt},
                      ExtractCase{R"({"a":{"city":"深圳"},"city":"广州"})", "city", "深圳"}, // first anywhere
                      ExtractCase{R"({"city":"北京)", "city", "\"北京"}, // unterminated: the bare form
                      ExtractCase{"", "city", std::nullopt}, ExtractCase{"garbage", "city", std::nullopt}));

// A broken byte sequence is read like a decoder would read it, not dropped with the whole answer.
TEST(GeoAnswerReaderText, InvalidUtf8IsRepairedNotRejected) {
    auto log = std::make_shared<engine::CaptureLogSink>();
    // The sink is attached to the global log and has to be removed again below. Only EXPECT checks
    // stand in between, because a failing ASSERT would return early and leave it attached.
    engine::Log::AddSink(log);
    const std::string body = std::string(R"({"junk":")") + "\xFF\xFE" + R"(","city":"成都"})";
    EXPECT_EQ(GeoAnswerReader::ExtractJSONValue(body, "city"), "成都");
    EXPECT_TRUE(log->Lines().empty()); // no "not valid UTF-8" warnings from the patterns
    engine::Log::RemoveSink(log);

    // The byte C3 starts a two-byte sequence that never gets its second byte, so it becomes a
    // single U+FFFD, written EF BF BD in UTF-8. The complete three-byte sequence on the next line
    // passes through unchanged.
    EXPECT_EQ(GeoAnswerReader::ToValidUtf8("a\xC3"), "a\xEF\xBF\xBD");
    EXPECT_EQ(GeoAnswerReader::ToValidUtf8("\xE5\x8C\x97"), "北");
}

// U+3400 and U+F900 are the first code points of their blocks, so these checks sit on the lower
// edges of the ranges. U+3002 lies below U+3400 and must stay outside.
TEST(GeoAnswerReaderText, ChineseCharacterRanges) {
    EXPECT_TRUE(GeoAnswerReader::ContainsChinese("北京"));
    EXPECT_TRUE(GeoAnswerReader::ContainsChinese("x\u3400")); // extension A
    EXPECT_TRUE(GeoAnswerReader::ContainsChinese("\uF900"));  // compatibility ideographs
    EXPECT_FALSE(GeoAnswerReader::ContainsChinese("Beijing"));
    EXPECT_FALSE(GeoAnswerReader::ContainsChinese("\u3002")); // ideographic full stop is punctuation
    EXPECT_FALSE(GeoAnswerReader::ContainsChinese(""));
}

TEST(GeoAnswerReaderText, TranslationExactThenIgnoringCase) {
    EXPECT_EQ(GeoAnswerReader::TranslateCityToChinese("Guangzhou"), "广州");
    EXPECT_EQ(GeoAnswerReader::TranslateCityToChinese("guangZHOU"), "广州");
    EXPECT_EQ(GeoAnswerReader::TranslateCityToChinese("Xi'an"), "西安");
    EXPECT_EQ(GeoAnswerReader::TranslateCityToChinese("Xian"), "西安");
    EXPECT_EQ(GeoAnswerReader::TranslateCityToChinese("Dalian"), "大连");
    // A name without a translation comes back unchanged, not empty, so the result may still be
    // Latin.
    EXPECT_EQ(GeoAnswerReader::TranslateCityToChinese("Lhasa"), "Lhasa");
}

// ---- normalisation ------------------------------------------------------------------------------------

struct NormalizeCase {
    const char* name;
    const char* normalized;
};

class NormalizeCityNameTest : public ::testing::TestWithParam<NormalizeCase> {};

// The order matters: the mapping is looked up with the name as it stands once the ending is gone,
// and inner spaces are dropped only after that.
TEST_P(NormalizeCityNameTest, OneEndingThenMappingThenSpaces) {
    EXPECT_EQ(GeoAnswerReader::NormalizeCityName(GetParam().name, DefaultCityMappings()),
              GetParam().normalized);
}

// Surrounding spaces must not hide the ending: " 上海市 " still loses its 市 and gives 上海. Inner
// spaces go as well, including the full-width U+3000, so New York ends up as one word.
INSTANTIATE_TEST_SUITE_P(
    Names, NormalizeCityNameTest,
    ::testing::Values(NormalizeCase{"北京市", "北京"}, NormalizeCase{" 上海市 ", "上海"},
                      NormalizeCase{"香港特别行政区", "香港特别行政"}, // "区" is tried before "特别行政区"
                      NormalizeCase{"延边朝鲜族自治州", "延边朝鲜族"}, NormalizeCase{"朝阳区", "朝阳"},
                      NormalizeCase{"昌平县", "昌平"}, NormalizeCase{"某某区区", "某某区"}, // one ending only
                      NormalizeCase{"Peking", "北京"}, NormalizeCase{"Canton", "广州"},     // aliases
                      NormalizeCase{"shanghai", "shanghai"}, // aliases are case-sensitive
                      NormalizeCase{"New York", "NewYork"}, NormalizeCase{"北\u3000京", "北京"},
                      NormalizeCase{"", ""}));

// The name is normalised before it is compared: 北京市 loses its ending and Beijing goes through the
// mapping, and both then equal the entry 北京. Containment counts in either direction, so even a
// single character such as 海 is blocked by 上海.
TEST(GeoAnswerReaderBlockList, ExactOrContained) {
    const std::vector<std::string> blocked{"广州", "北京", "上海"};
    const auto mappings = DefaultCityMappings();
    EXPECT_TRUE(GeoAnswerReader::IsCityInBlockList("北京市", blocked, mappings));
    EXPECT_TRUE(GeoAnswerReader::IsCityInBlockList("Beijing", blocked, mappings));  // via the alias
    EXPECT_TRUE(GeoAnswerReader::IsCityInBlockList("广州天河", blocked, mappings)); // contains a listed city
    EXPECT_TRUE(GeoAnswerReader::IsCityInBlockList("海", blocked, mappings));       // contained in one
    EXPECT_FALSE(GeoAnswerReader::IsCityInBlockList("杭州", blocked, mappings));
    // An empty name is contained in every entry, so it needs a rule of its own to stay unblocked.
    EXPECT_FALSE(GeoAnswerReader::IsCityInBlockList("", blocked, mappings));
    // An empty entry (say, from a hand-edited stored list) must not block every city.
    EXPECT_FALSE(GeoAnswerReader::IsCityInBlockList("杭州", {"", "成都"}, mappings));
}

// ---- the detail check ---------------------------------------------------------------------------------

struct CheckCase {
    const char* city;
    bool valid;
    // The check writes the normalised name back into the detail, even when it then rejects it: 京市
    // fails and leaves 京 behind.
    const char* cityAfter;
    const char* error;
};

class ValidateAPIDetailTest : public ::testing::TestWithParam<CheckCase> {};

// The detail is both input and output, so the city has to be compared after the call as well as
// the return value.
TEST_P(ValidateAPIDetailTest, LengthAndCharacters) {
    APIDetail detail;
    detail.city = GetParam().city;
    EXPECT_EQ(GeoAnswerReader::ValidateAPIDetail(detail, DefaultCityMappings()), GetParam().valid);
    EXPECT_EQ(detail.city, GetParam().cityAfter);
    EXPECT_EQ(detail.error, GetParam().error);
}

// Emptiness is tested before normalisation and length after it. That is why 市, which is not empty
// at first, gets the length message with nothing after the colon. Lengths from 2 to 20 are
// accepted and counted in characters, not bytes: twenty Chinese characters take 60 bytes in UTF-8
// and still pass. The text null is four plain letters and passes too.
INSTANTIATE_TEST_SUITE_P(
    Cities, ValidateAPIDetailTest,
    ::testing::Values(CheckCase{"北京市", true, "北京", ""}, CheckCase{"null", true, "null", ""},
                      CheckCase{"Saint-Denis", true, "Saint-Denis", ""},
                      CheckCase{"", false, "", "城市信息为空"},
                      CheckCase{"京市", false, "京", "城市名长度异常: 京"}, // one character after the ending
                      CheckCase{"市", false, "", "城市名长度异常: "},
                      CheckCase{"一二三四五六七八九十一二三四五六七八九十", true,
                                "一二三四五六七八九十一二三四五六七八九十", ""}, // 20 characters
                      CheckCase{"一二三四五六七八九十一二三四五六七八九十一", false,
                                "一二三四五六七八九十一二三四五六七八九十一",
                                "城市名长度异常: 一二三四五六七八九十一二三四五六七八九十一"},
                      CheckCase{"北京!", false, "北京!", "城市名包含无效字符: 北京!"},
                      CheckCase{"<b>x</b>", false, "<b>x</b>", "城市名包含无效字符: <b>x</b>"}));

// ---- the reading rules --------------------------------------------------------------------------------

struct ReadCase {
    // Selects which keys are read and which confidence is assigned. An empty or unknown rule uses
    // the generic keys with confidence 0.6.
    const char* rule;
    const char* body;
    bool valid;
    const char* city;
    const char* province;
    const char* country;
    const char* ip;
    // Fixed by the rule and kept even when the city is then rejected: IPINFO with an empty body
    // still reports 0.75. It remains 0 only when IP_API is turned away by its status.
    float confidence;
    const char* error;
};

class ReadAnswerTest : public ::testing::TestWithParam<ReadCase> {};

// Each row starts from a fresh detail, so a field the body does not supply must still have its
// default afterwards.
TEST_P(ReadAnswerTest, FieldsByRule) {
    const ReadCase& c = GetParam();
    APIDetail detail;
    EXPECT_EQ(GeoAnswerReader::ReadAnswer(c.rule, c.body, detail, DefaultCityMappings()), c.valid) << c.body;
    EXPECT_EQ(detail.city, c.city);
    EXPECT_EQ(detail.province, c.province);
    EXPECT_EQ(detail.country, c.country);
    EXPECT_EQ(detail.ip, c.ip);
    EXPECT_FLOAT_EQ(detail.confidence, c.confidence);
    EXPECT_EQ(detail.error, c.error);
}

// IP_API demands status success before it reads any field, which is why the failing row leaves the
// ip empty although the body has a query value. The service's own message becomes the error, with
// a fixed text when there is none. Translation applies to the city only: Guangzhou becomes 广州
// while Guangdong stays. In the generic rule an empty value does not end the search, so City with
// empty quotes gives way to cityName.
INSTANTIATE_TEST_SUITE_P(
    Rules, ReadAnswerTest,
    ::testing::Values(
        ReadCase{
            "IP_API",
            R"({"status":"success","country":"中国","regionName":"北京市","city":"北京市","query":"1.2.3.4"})",
            true, "北京", "北京市", "中国", "1.2.3.4", 0.85f, ""},
        ReadCase{"IP_API", R"({"status":"fail","message":"private range","query":"10.0.0.1"})", false, "", "",
                 "", "", 0, "private range"},
        ReadCase{"IP_API", R"({"status":"fail"})", false, "", "", "", "", 0, "API返回失败状态"},
        ReadCase{"IP_API", R"({"city":"北京"})", false, "", "", "", "", 0, "API返回失败状态"}, // no status
        // No translation for this rule, but the mapping table knows the Latin name.
        ReadCase{"IP_API", R"({"status":"success","city":"Beijing"})", true, "北京", "", "", "", 0.85f, ""},
        ReadCase{"IPAPI_CO",
                 R"({"ip":"5.6.7.8","city":"Guangzhou","region":"Guangdong","country_name":"China"})", true,
                 "广州", "Guangdong", "China", "5.6.7.8", 0.8f, ""},
        ReadCase{"IPAPI_CO", R"({"ip":"5.6.7.8","city":null})", true, "null", "", "", "5.6.7.8", 0.8f, ""},
        ReadCase{"IPINFO", R"({"ip":"9.9.9.9","city":"Hangzhou","region":"Zhejiang","country":"CN"})", true,
                 "杭州", "Zhejiang", "CN", "9.9.9.9", 0.75f, ""},
        ReadCase{
            "FREE_IP_API",
            R"({"ipAddress":"1.1.1.1","cityName":"香港特别行政区","regionName":"HK","countryName":"中国"})",
            true, "香港特别行政", "HK", "中国", "1.1.1.1", 0.7f, ""},
        // Latin names pass through untranslated for this rule.
        ReadCase{"FREE_IP_API", R"({"cityName":"Hangzhou"})", true, "Hangzhou", "", "", "", 0.7f, ""},
        ReadCase{"IPGEOLOCATION",
                 R"({"ip":"2.2.2.2","city":"成都市","state_prov":"四川","country_name":"中国"})", true,
                 "成都", "四川", "中国", "2.2.2.2", 0.9f, ""},
        // Generic: keys tried in order until one gives a value.
        ReadCase{"",
                 R"({"City":"","cityName":"武汉","province":"湖北","countryName":"中国","query":"3.3.3.3"})",
                 true, "武汉", "湖北", "中国", "3.3.3.3", 0.6f, ""},
        ReadCase{"whatever", R"({"region":"x"})", false, "", "x", "", "", 0.6f, "城市信息为空"},
        ReadCase{"IPINFO", "", false, "", "", "", "", 0.75f, "城市信息为空"},
        ReadCase{"IPINFO", "\x01\xFF garbage \x7F", false, "", "", "", "", 0.75f, "城市信息为空"}));

// ---- consensus ----------------------------------------------------------------------------------------

APIDetail Answer(const char* api, const char* city, float confidence) {
    APIDetail d;
    d.apiName = api;
    d.city = city;
    d.confidence = confidence;
    // Set by hand because these details never pass through ValidateAPIDetail.
    d.isValid = true;
    // Derived from the city, so the province in a result reveals which group it was taken from: 上海
    // gives 上海省.
    d.province = std::string(city) + "省";
    return d;
}

// The names must equal the apiName of the answers, as that is how an answer finds its weight. An
// answer whose provider is not listed weighs 1.
std::vector<APIProvider> Providers(std::initializer_list<std::pair<const char*, float>> weights) {
    std::vector<APIProvider> providers;
    for (auto [name, weight] : weights) {
        APIProvider p;
        p.name = name;
        p.weight = weight;
        providers.push_back(p);
    }
    return providers;
}

struct ConsensusCase {
    const char* name;
    std::vector<APIProvider> providers;
    std::vector<APIDetail> answers;
    // Holds the number of agreeing answers required and the boost, in that order. Empty braces
    // keep the defaults, under which three agreeing answers are a consensus and two are not.
    GeoConsensus::Options options;
    const char* city;
    bool consensus;
    int count;
    // The group's mean confidence, raised by the boost only when a consensus is reached.
    float confidence;
    const char* originalCity; // of the winning group, not the first answer overall
    const char* province;
    std::vector<std::string> details; // the winning group's answers, by service
};

class GeoConsensusVoteTest : public ::testing::TestWithParam<ConsensusCase> {};

TEST_P(GeoConsensusVoteTest, WeightedGroupsWinAndConsensusBoosts) {
    const ConsensusCase& c = GetParam();
    const auto result = GeoConsensus::AnalyzeAndReachConsensus(c.answers, "8.8.8.8", c.providers,
                                                               DefaultCityMappings(), c.options);
    ASSERT_TRUE(result.success);
    EXPECT_EQ(result.normalizedCity, c.city);
    EXPECT_EQ(result.isConsensusReached, c.consensus);
    EXPECT_EQ(result.consensusCount, c.count);
    // Compared with a tolerance because the mean and the boost are worked out in floating point.
    EXPECT_NEAR(result.confidence, c.confidence, 1e-5);
    EXPECT_EQ(result.originalCity, c.originalCity);
    EXPECT_EQ(result.province, c.province);
    std::vector<std::string> details;
    // Only the winning group's answers are returned, in the order they were given. In the second
    // case B came first but voted for 杭州, so the list is A and F.
    for (auto& d : result.apiDetails)
        details.push_back(d.apiName);
    EXPECT_EQ(details, c.details);
    EXPECT_EQ(result.dataSource, "MultiAPI");
    // Only the form of the hash is checked, eight upper-case hex digits, and not its value.
    EXPECT_EQ(result.rawDataHash.size(), 8u);
    EXPECT_EQ(result.rawDataHash.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

// In the first row the weights add up to 2.4 and the confidences average (0.85 + 0.8 + 0.75) / 3 =
// 0.8, so the score is 1.92, while the reported confidence is 0.8 × 1.15 = 0.92. In the tie row 杭州
// is listed first, so simply keeping the first best score would give the wrong city. In the last
// row 0.9 × 1.5 = 1.35 is cut down to 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, GeoConsensusVoteTest,
    ::testing::Values(
        ConsensusCase{"AllAgreeingIsAConsensusWithABoost",
                      Providers({{"A", 0.9f}, {"B", 0.8f}, {"F", 0.7f}}),
                      {Answer("A", "北京", 0.85f), Answer("B", "北京", 0.8f), Answer("F", "北京", 0.75f)},
                      {},
                      "北京",
                      true,
                      3,
                      0.92f,
                      "北京",
                      "北京省",
                      {"A", "B", "F"}}, // mean 0.8 × 1.15
        // (0.9 + 0.7) × 0.8 = 1.28 beats 0.8 × 0.8; no consensus: the plain mean.
        ConsensusCase{"HigherScoreWinsWithoutConsensus",
                      Providers({{"A", 0.9f}, {"B", 0.8f}, {"F", 0.7f}}),
                      {Answer("B", "杭州", 0.8f), Answer("A", "上海", 0.85f), Answer("F", "上海", 0.75f)},
                      {},
                      "上海",
                      false,
                      2,
                      0.8f,
                      "上海",
                      "上海省",
                      {"A", "F"}},
        // 杭州: 1 × 0.5 = 0.5; 成都: 0.625 × 0.8 = 0.5 — the tie goes to 成都's higher mean.
        ConsensusCase{"EqualScoresGoToTheMoreConfidentGroup",
                      Providers({{"A", 1.f}, {"B", 0.625f}}),
                      {Answer("A", "杭州", 0.5f), Answer("B", "成都", 0.8f)},
                      {},
                      "成都",
                      false,
                      1,
                      0.8f,
                      "成都",
                      "成都省",
                      {"B"}},
        // An unknown provider weighs 1; a required consensus of 1 boosts a single answer, clamped at 1.
        ConsensusCase{"SingleAnswerWithARequiredConsensusOfOne",
                      {},
                      {Answer("X", "西安", 0.9f)},
                      {1, 0.5f},
                      "西安",
                      true,
                      1,
                      1.f,
                      "西安",
                      "西安省",
                      {"X"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both failures return a result with success false and a message, and the first shows that the
// queried IP is still filled in. In the second the unknown provider weighs 1, so the score is 1 ×
// 0 = 0, and a group needs a score above zero to win.
TEST(GeoConsensusTest, Failures) {
    const auto none = GeoConsensus::AnalyzeAndReachConsensus({}, "1.2.3.4", {}, DefaultCityMappings(), {});
    EXPECT_FALSE(none.success);
    EXPECT_EQ(none.errorMessage, "没有有效的API结果");
    EXPECT_EQ(none.ip, "1.2.3.4");
    const auto zero = GeoConsensus::AnalyzeAndReachConsensus({Answer("A", "杭州", 0.f)}, "1.2.3.4", {},
                                                             DefaultCityMappings(), {});
    EXPECT_FALSE(zero.success);
    EXPECT_EQ(zero.errorMessage, "无法确定城市");
}

// Two zeros must count as equal although a tolerance scaled by the values would shrink to nothing
// there. Floats near 1.92 lie about 1.2e-7 apart, so the second pair differs by a single step at
// most, while the 0.001 in the third is a real difference in score.
TEST(GeoConsensusTest, Approximately) {
    EXPECT_TRUE(GeoConsensus::Approximately(0.f, 0.f));
    EXPECT_TRUE(GeoConsensus::Approximately(1.92f, 1.92f + 1e-7f));
    EXPECT_FALSE(GeoConsensus::Approximately(1.92f, 1.921f));
}

} // namespace
