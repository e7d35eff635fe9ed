/*
 * Pins how a lenient parser turns text into an ordered list of string pairs and how values are
 * looked up in it. Text in braces is read as flat JSON, other text as comma-separated key=value
 * pairs, and malformed parts are dropped without an error.
 */
#include "location/JSONHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using location::JSONHelper;
using Entries = std::vector<std::pair<std::string, std::string>>;

struct JsonParseCase {
    const char* name;
    std::string text;
    Entries entries;
};

class ParseSimpleJSONTest : public ::testing::TestWithParam<JsonParseCase> {};

TEST_P(ParseSimpleJSONTest, ReadsFlatPairsInOrder) {
    // Compares the entries as a list, so their order counts as well as their content.
    EXPECT_EQ(JSONHelper::ParseSimpleJSON(GetParam().text).Entries(), GetParam().entries) << GetParam().text;
}

// Values stay text: numbers, null and nested parts are copied raw, and escapes keep their
// backslash. In the key=value case "bad" has no equals sign and "a=b=c" has two, so both are
// dropped, while "=" yields an empty key with an empty value. In the unbalanced case the bracket
// never closes, so the comma after 1 does not split the value.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseSimpleJSONTest,
    ::testing::Values(
        JsonParseCase{"Empty", "", {}},
        JsonParseCase{"Flat",
                      R"({"city": "Boston", "lat": 42.36, "eu": false, "zip": null})",
                      {{"city", "Boston"}, {"lat", "42.36"}, {"eu", "false"}, {"zip", "null"}}},
        JsonParseCase{"QuotedCommaStaysInTheValue",
                      R"({"city":"Washington, D.C.","region":"DC"})",
                      {{"city", "Washington,D.C."}, {"region", "DC"}}}, // white space goes inside values too
        JsonParseCase{"NestedValuesStayRaw",
                      R"({"loc":{"lat":1,"lon":2},"tags":[1,2,3],"ip":"1.2.3.4"})",
                      {{"loc", R"({"lat":1,"lon":2})"}, {"tags", "[1,2,3]"}, {"ip", "1.2.3.4"}}},
        JsonParseCase{"FirstOccurrenceWins", R"({"city":"A","city":"B"})", {{"city", "A"}}},
        JsonParseCase{
            "EscapedQuoteDoesNotEndTheString", R"({"a":"x\"y,z","b":"1"})", {{"a", R"(x\"y,z)"}, {"b", "1"}}},
        JsonParseCase{"PairsWithoutAKeyAreDropped", R"({"a",:"x","b":"2"})", {{"b", "2"}}},
        JsonParseCase{"SingleQuotesAndColonsInValues",
                      R"({'city':'Xi\'an',"time":"12:30"})",
                      {{"city", R"(Xi\'an)"}, {"time", "12:30"}}},
        JsonParseCase{"KeyValueText",
                      "city=Beijing, region = Beijing,bad,a=b=c,city=Other,=",
                      {{"city", "Beijing"}, {"region", "Beijing"}, {"", ""}}},
        JsonParseCase{"UnclosedBraceIsKeyValueText", R"({"city":"Boston")", {}},
        JsonParseCase{"UnbalancedNesting", R"({"a":[1,"b":2})", {{"a", R"([1,"b":2)"}}},
        JsonParseCase{"BrokenBytes", std::string("{\"city\":\"\xff\xfe\"}"), {{"city", "\uFFFD\uFFFD"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The map holds both "REGION" and "region", which separates an exact match from one that ignores
// case. Finding nothing, or asking for no keys, gives nullopt and not an empty string.
TEST(JSONHelperGetValue, TriesKeysInOrderExactThenIgnoringCase) {
    const auto map = JSONHelper::ParseSimpleJSON(R"({"City":"Hangzhou","REGION":"ZJ","region":"Zhejiang"})");
    EXPECT_EQ(JSONHelper::GetValue(map, {"city"}), "Hangzhou");
    EXPECT_EQ(JSONHelper::GetValue(map, {"region"}), "Zhejiang");    // exact beats an earlier other-case key
    EXPECT_EQ(JSONHelper::GetValue(map, {"state", "Region"}), "ZJ"); // no exact "Region": first in map order
    EXPECT_EQ(JSONHelper::GetValue(map, {"ip", "query"}), std::nullopt);
    EXPECT_EQ(JSONHelper::GetValue(map, {}), std::nullopt);
}

} // namespace
