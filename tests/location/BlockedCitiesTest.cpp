/*
 * Checks how a raw city name is matched against the blocked list and how service addresses are put
 * together from settings. A name is trimmed and stripped of administrative words before an exact
 * comparison, and the tests take these steps apart, along with UTF-8 repair and lower-casing. The
 * address tests write to the shared current settings and read the log of the app their fixture
 * holds.
 */
#include "location/BlockedCities.h"
#include "location/ServiceAddresses.h"

#include "engine/core/Settings.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(BlockedCities, FifteenNamesInTheSharedOrder) {
    const std::vector<std::string> expected = {"广州", "厦门", "北京", "西安", "深圳", "苏州", "长沙", "南京",
                                               "东莞", "杭州", "重庆", "成都", "武汉", "福州", "上海"};
    // Comparing whole vectors makes order and length part of the check, so a city added to or
    // moved in the list must be changed here too.
    EXPECT_EQ(location::BlockedCityList(), expected);
    for (const auto& city : expected) {
        EXPECT_TRUE(location::IsBlockedCityName(city)) << city;
    }
    // Membership is exact: the cleaning happens before the comparison, never inside it.
    for (const char* other : {"北京市", " 北京", "beijing", "Beijing", "", "京"}) {
        EXPECT_FALSE(location::IsBlockedCityName(other)) << other;
    }
}

struct CleanCase {
    const char* raw;
    const char* cleaned;
};

class CleanCityNameTest : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanCityNameTest, RemovesEveryAdministrativeWordInOrder) {
    EXPECT_EQ(location::CleanCityName(GetParam().raw), GetParam().cleaned) << GetParam().raw;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CleanCityNameTest,
    ::testing::Values(CleanCase{"北京市", "北京"}, CleanCase{"  北京市\t\n", "北京"},
                      CleanCase{"\u3000上海\u00a0", "上海"}, // ideographic and no-break spaces trim too
                      CleanCase{"广东省", "广东"}, CleanCase{"广西壮族自治区", "广西壮族"},
                      CleanCase{"香港特别行政区", "香港"},
                      CleanCase{"重庆直辖市", "重庆直辖"}, // "市" goes first, so "直辖市" is never seen
                      CleanCase{"市中区", "中区"},         // anywhere, not only at the end
                      CleanCase{"省市", ""}, CleanCase{"", ""}, CleanCase{"深 圳", "深 圳"}));

TEST(GateText, TrimKeepsInnerSpaceAndBrokenBytes) {
    EXPECT_EQ(location::TrimWhiteSpace(" \r\n a b \t"), "a b");
    EXPECT_EQ(location::TrimWhiteSpace("\u2028\u3000"), "");
    EXPECT_EQ(location::TrimWhiteSpace("\xe3\x80"), "\xe3\x80"); // a cut-off ideographic space is not space
    EXPECT_EQ(location::TrimWhiteSpace(""), "");
}

// Every bad byte gives its own U+FFFD, not every broken sequence: the three bytes of a surrogate
// become three replacement characters.
TEST(GateText, InvalidUtf8BecomesReplacementCharacters) {
    EXPECT_EQ(location::ToValidUtf8("北京"), "北京");
    // The literal is split because \xffb would be read as a single hexadecimal escape.
    EXPECT_EQ(location::ToValidUtf8("a\xff"
                                    "b"),
              "a\uFFFDb");
    EXPECT_EQ(location::ToValidUtf8("\xe5\x8c"), "\uFFFD\uFFFD");           // truncated sequence
    EXPECT_EQ(location::ToValidUtf8("\xc0\xaf"), "\uFFFD\uFFFD");           // overlong "/"
    EXPECT_EQ(location::ToValidUtf8("\xed\xa0\x80"), "\uFFFD\uFFFD\uFFFD"); // a lone surrogate
    // The explicit length is needed, as a string built from the bare literal would stop at the
    // leading NUL. NUL is valid UTF-8 and stays.
    EXPECT_EQ(location::ToValidUtf8(std::string("\0x", 2)), std::string("\0x", 2));
}

TEST(GateText, LowerCaseCoversLatinLetters) {
    // The sign × is U+00D7, inside the range of the accented capitals but no letter: adding 32,
    // which turns Í into í, would make it ÷.
    EXPECT_EQ(location::ToLowerText("PEKÍN Xi'An 北京 ×"), "pekín xi'an 北京 ×");
}

// ---- service addresses ---------------------------------------------------------------------------------

class ServiceAddressesTest : public ::testing::Test {
protected:
    testing_support::TestApp app;
};

TEST_F(ServiceAddressesTest, DefaultsWhenNothingIsSet) {
    // The current settings are shared between tests, so addresses set by another one have to go
    // before the defaults can show.
    engine::Settings::ResetCurrent();
    // The public defaults are never named in tests: check their transport and the path joining only.
    auto startsWith = [](const std::string& s, const char* p) { return s.rfind(p, 0) == 0; };
    // The strict comparison demands something in front of the path and keeps the subtraction from
    // wrapping below zero.
    auto endsWith = [](const std::string& s, const std::string& e) {
        return s.size() > e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
    };
    const std::string a = location::ServiceUrl('A', "/json/");
    EXPECT_TRUE(startsWith(a, "http://") && endsWith(a, "/json/")) << a;
    const std::string e = location::ServiceUrl('E', "/json/");
    EXPECT_TRUE(startsWith(e, "https://") && endsWith(e, "/json/")) << e;
    const std::string h = location::ServiceUrl('H', "/ipgeo?apiKey=k");
    EXPECT_TRUE(startsWith(h, "https://") && endsWith(h, "/ipgeo?apiKey=k")) << h;
    EXPECT_TRUE(startsWith(location::IpEchoUrl(), "https://"));
    EXPECT_EQ(location::ServiceHKey(), "");
}

TEST_F(ServiceAddressesTest, BaseAddressesMayCarryAPathPrefix) {
    // A is set without a final slash and B with one; both must end up with exactly one slash
    // before the path.
    engine::Settings::Current().Set("location.serviceA", "http://127.0.0.1:8080/A");
    engine::Settings::Current().Set("location.serviceB", "http://127.0.0.1:8080/B/");
    EXPECT_EQ(location::ServiceUrl('A', "/json/?lang=zh-CN"), "http://127.0.0.1:8080/A/json/?lang=zh-CN");
    EXPECT_EQ(location::ServiceUrl('B', "/json/"), "http://127.0.0.1:8080/B/json/");
}

TEST_F(ServiceAddressesTest, UnknownServiceGivesNoAddress) {
    EXPECT_EQ(location::ServiceUrl('Z', "/json/"), "");
    EXPECT_TRUE(app.Log().ContainsSubstring("unknown service 'Z'"));
}

TEST_F(ServiceAddressesTest, KeyIsMaskedForLogs) {
    engine::Settings::Current().Set("location.serviceH", "http://127.0.0.1:9/H");
    engine::Settings::Current().Set("location.serviceHKey", "s3cr3t");
    // The key enters the URL as a query value; masking has to find it there and leave the rest
    // readable.
    const std::string url = location::ServiceUrl('H', "/ipgeo?apiKey=" + location::ServiceHKey());
    EXPECT_EQ(location::MaskServiceHKey(url), "http://127.0.0.1:9/H/ipgeo?apiKey=***");
    engine::Settings::Current().Set("location.serviceHKey", "");
    EXPECT_EQ(location::MaskServiceHKey("http://127.0.0.1:9/?apiKey="), "http://127.0.0.1:9/?apiKey=");
}

} // namespace
