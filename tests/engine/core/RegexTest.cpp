#include "engine/core/Regex.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {

using engine::Regex;

class RegexTest : public ::testing::Test {
protected:
    // The log keeps its sinks outside the fixture, so the one added here has to come out again in
    // TearDown, or later tests would go on writing to it.
    void SetUp() override { engine::Log::AddSink(log); }
    void TearDown() override { engine::Log::RemoveSink(log); }
    // Counts entries of level Warning only; the Error that a bad pattern logs is not included.
    int Warnings() const {
        int n = 0;
        for (const auto& entry : log->Entries())
            n += entry.level == engine::LogLevel::Warning;
        return n;
    }

    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
};

struct CityCase {
    const char* text;
    bool valid;
};

class RegexCityNameTest : public RegexTest, public ::testing::WithParamInterface<CityCase> {};

// The validator's city-name rule: letters of any script, digits, white space, hyphen, middle dot.
TEST_P(RegexCityNameTest, UnicodeClasses) {
    // The hyphen is escaped so that it stands for itself and does not form a range. The + makes
    // the empty name invalid, and the anchors make one foreign character, such as the ! or the
    // underscore in the table, spoil the whole name.
    const Regex cityName(R"(^[\p{L}\p{N}\s\-·]+$)");
    ASSERT_TRUE(cityName.IsValid());
    EXPECT_EQ(cityName.IsMatch(GetParam().text), GetParam().valid) << GetParam().text;
}

// The last row is twelve plain ASCII characters, backslashes included. Text is not unescaped
// before matching, so it fails on the backslash.
INSTANTIATE_TEST_SUITE_P(Names, RegexCityNameTest,
                         ::testing::Values(CityCase{"北京", true}, CityCase{"New York", true},
                                           CityCase{"São Paulo", true}, CityCase{"Saint-Denis", true},
                                           CityCase{"东·城", true}, CityCase{"Zone 3", true},
                                           CityCase{"北京\u3000市", true}, // ideographic space is white space
                                           CityCase{"北京!", false}, CityCase{"a_b", false},
                                           CityCase{"", false}, CityCase{"\\u5317\\u4eac", false}));

// Both members are pattern source in raw strings, compared as text without compiling anything.
struct TranslateCase {
    const char* pattern;
    const char* translated;
};

class RegexTranslateTest : public RegexTest, public ::testing::WithParamInterface<TranslateCase> {};

TEST_P(RegexTranslateTest, UEscapesBecomeCodePoints) {
    EXPECT_EQ(Regex::TranslateEscapes(GetParam().pattern), GetParam().translated);
}

// The surrogate row works out as 0x10000 + (0xD83D - 0xD800) * 0x400 + (0xDE00 - 0xDC00) =
// 0x1F600. Escapes with fewer than four hex digits stay as written, and a lone backslash at the
// end must come through without a read past the pattern.
INSTANTIATE_TEST_SUITE_P(
    Escapes, RegexTranslateTest,
    ::testing::Values(TranslateCase{R"([\u4e00-\u9fa5])", R"([\x{4E00}-\x{9FA5}])"},
                      TranslateCase{R"(\\u4e00)", R"(\\u4e00)"},     // an escaped backslash, then "u4e00"
                      TranslateCase{R"(\\\u4e00)", R"(\\\x{4E00})"}, // escaped backslash, then an escape
                      TranslateCase{R"(\Q\u4e00\E\u0041)", R"(\Q\u4e00\E\x{41})"}, // literal inside \Q...\E
                      TranslateCase{R"(\ud83d\ude00)", R"(\x{1F600})"}, // a surrogate pair is one character
                      TranslateCase{R"(\u12 \u12g4 \U \x{41})", R"(\u12 \u12g4 \U \x{41})"},
                      TranslateCase{R"(trailing\)", R"(trailing\)"}));

TEST_F(RegexTest, TranslatedPatternsMatchChineseText) {
    const Regex chinese(R"([\u4e00-\u9fa5])");
    EXPECT_TRUE(chinese.IsMatch("Beijing 北京"));
    EXPECT_FALSE(chinese.IsMatch("Beijing"));
    EXPECT_FALSE(chinese.IsMatch(R"(\u5317\u4eac)")) << "escape sequences in the text are not characters";
    // The anchors prove that the pair became exactly one character, equal to the four-byte one in
    // the text.
    EXPECT_TRUE(Regex(R"(^\ud83d\ude00$)").IsMatch("😀"));
    EXPECT_TRUE(Regex(R"(^\x{4e00}$)").IsMatch("一"));
}

TEST_F(RegexTest, GroupsWithPositionsAndNonParticipating) {
    // The raw string needs its own delimiter because the pattern itself contains )" and would end
    // a plain one early.
    const Regex city(R"re("city"\s*:\s*"([^"]+)")re");
    const std::string body = R"({"status":"success", "city" : "北京","region":"x"})";
    auto match = city.Match(body);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->Group(1).text, "北京");
    EXPECT_TRUE(match->Group(1).matched);
    // std::string::find counts bytes as well, so the two can be compared directly even with
    // Chinese text in the body.
    EXPECT_EQ(match->Group(1).position, body.find("北京"));
    EXPECT_EQ(match->Position(), body.find("\"city\""));
    EXPECT_EQ(match->Text(), R"("city" : "北京")");
    EXPECT_EQ(match->Length(), match->Text().size());

    // In "xb" the optional first group takes no part. Its text is empty, but so is that of a group
    // that matched nothing, so only the matched flag tells the two apart. The groups vector has
    // three elements because index 0 is the whole match, which GroupCount leaves out.
    const Regex optional(R"((?<first>a)?(?<second>b))");
    EXPECT_EQ(optional.GroupCount(), 2u);
    EXPECT_EQ(optional.GroupNumber("second"), 2);
    EXPECT_EQ(optional.GroupNumber("third"), -1);
    auto partial = optional.Match("xb");
    ASSERT_TRUE(partial);
    ASSERT_EQ(partial->groups.size(), 3u);
    EXPECT_FALSE(partial->Group(1).matched);
    EXPECT_EQ(partial->Group(1).text, "");
    EXPECT_TRUE(partial->Group(2).matched);
    EXPECT_EQ(partial->Group(2).position, 1u);
    EXPECT_FALSE(partial->Group(7).matched) << "past the last group";
}

TEST_F(RegexTest, MatchFromAStartOffset) {
    const Regex digits(R"(\d+)");
    // The search starts at byte 2, just after "12", yet the position found is counted from the
    // start of the text: 6, not 4.
    auto second = digits.Match("12 ab 345", 2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Text(), "345");
    EXPECT_EQ(second->Position(), 6u);
    EXPECT_FALSE(digits.Match("12", 3)) << "past the end";
    // The first character fills bytes 0 to 2 and the wanted one starts at 3. A start at byte 1
    // gives no match instead of being moved on to the next character.
    EXPECT_FALSE(Regex("京").Match("北京", 1)) << "inside a character";
}

TEST_F(RegexTest, MatchesAdvanceByWholeCharactersOverEmptyMatches) {
    auto words = Regex(R"(\p{L}+)").Matches("北京, Shanghai; 广州");
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].Text(), "北京");
    EXPECT_EQ(words[1].Text(), "Shanghai");
    EXPECT_EQ(words[2].Text(), "广州");

    // x* matches the empty string before each character and once more at the end. Stepping one
    // byte after an empty match would land inside a character, hence positions 0, 3 and 6.
    auto empty = Regex("x*").Matches("北京");
    ASSERT_EQ(empty.size(), 3u);
    EXPECT_EQ(empty[0].Position(), 0u);
    EXPECT_EQ(empty[1].Position(), 3u);
    EXPECT_EQ(empty[2].Position(), 6u);

    // The matches are an empty one at 0, "aa" at 1 to 3, and an empty one at the end, right after
    // the non-empty match.
    auto trailing = Regex("a*").Matches("baa");
    ASSERT_EQ(trailing.size(), 3u);
    EXPECT_EQ(trailing[1].Text(), "aa");
    EXPECT_EQ(trailing[2].Position(), 3u);
}

struct ReplaceCase {
    const char* pattern;
    const char* text;
    const char* replacement;
    const char* result;
};

class RegexReplaceTest : public RegexTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(RegexReplaceTest, ReplacesEveryOccurrence) {
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(Regex(c.pattern).Replace(c.text, c.replacement), c.result);
}

// In "$$$0" the first two signs give one literal dollar and $0 is the whole match, so 5 becomes
// $5. A group that took no part is replaced by nothing, which gives the empty brackets for the
// first b.
INSTANTIATE_TEST_SUITE_P(
    References, RegexReplaceTest,
    ::testing::Values(ReplaceCase{R"(\s+)", " { \"city\" :\t\"北 京\" }\n", "", R"({"city":"北京"})"},
                      ReplaceCase{R"((\w+)@(\w+))", "a@b c@d", "$2 at $1", "b at a d at c"},
                      ReplaceCase{R"((?<city>\p{L}+)市)", "北京市 上海市", "${city}", "北京 上海"},
                      ReplaceCase{R"(\d+)", "cost 5", "$$$0", "cost $5"},
                      ReplaceCase{R"((a)?b)", "b ab", "[$1]", "[] [a]"},
                      ReplaceCase{"x", "no match here", "y", "no match here"}));

TEST_F(RegexTest, ReplaceWithABadReferenceLeavesTheTextAlone) {
    // The pattern has one group, so $2 refers to nothing. The text has three matches, but the call
    // gives up as a whole and warns once.
    EXPECT_EQ(Regex("(a)").Replace("aaa", "$2"), "aaa");
    EXPECT_EQ(Warnings(), 1);
}

TEST_F(RegexTest, ReplaceOutputLongerThanTheFirstGuess) {
    const std::string text(1000, 'a');
    // Each of the 1000 letters becomes three, so the result cannot fit in a buffer sized from the
    // text alone.
    EXPECT_EQ(Regex("a").Replace(text, "bcd").size(), 3000u);
}

TEST_F(RegexTest, SplitKeepsEmptyPieces) {
    EXPECT_EQ(Regex(R"(,\s*)").Split("a, b,,c"), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(Regex(",").Split(",a,"), (std::vector<std::string>{"", "a", ""}));
    EXPECT_EQ(Regex(",").Split("abc"), (std::vector<std::string>{"abc"}));
    // The empty pattern matches at 0, 3 and 6, and three cuts give four pieces, the outer two
    // empty.
    EXPECT_EQ(Regex("").Split("北京"), (std::vector<std::string>{"", "北", "京", ""}));
}

TEST_F(RegexTest, IgnoreCaseFoldsUnicode) {
    EXPECT_TRUE(Regex("\"CITY\"", true).IsMatch(R"({"city":"x"})"));
    EXPECT_FALSE(Regex("\"CITY\"").IsMatch(R"({"city":"x"})"));
    EXPECT_TRUE(Regex("ärger", true).IsMatch("ÄRGER"));
}

TEST_F(RegexTest, BadPatternLogsOnceAndNeverMatches) {
    const Regex bad("([a-");
    EXPECT_FALSE(bad.IsValid());
    // Read before the calls below, so this one entry comes from the constructor. Those calls then
    // answer as if nothing matched, with Replace and Split handing back the whole text.
    EXPECT_EQ(log->Entries().size(), 1u);
    EXPECT_EQ(log->Entries()[0].level, engine::LogLevel::Error);
    EXPECT_TRUE(log->ContainsSubstring("[Regex] bad pattern \"([a-\""));
    EXPECT_FALSE(bad.IsMatch("([a-"));
    EXPECT_TRUE(bad.Matches("abc").empty());
    EXPECT_EQ(bad.Replace("abc", "x"), "abc");
    EXPECT_EQ(bad.Split("a,b"), (std::vector<std::string>{"a,b"}));
    EXPECT_EQ(bad.GroupNumber("x"), -1);
    EXPECT_FALSE(Regex(R"(\ud83d)").IsValid()) << "a lone surrogate is no character";
    EXPECT_FALSE(Regex(R"(a\Cb)").IsValid()) << "\\C could split a character";
}

// Catastrophic backtracking and unbounded recursion: both end as "no match" with one warning each.
TEST_F(RegexTest, HostileInputHitsTheLimitInsteadOfHanging) {
    const Regex nested("(a+)+$");
    // Forty letters can be divided among the repeats of (a+)+ in 2^39 ways, and the final ! makes
    // each of them fail at the $.
    const std::string text = std::string(40, 'a') + "!";
    EXPECT_FALSE(nested.IsMatch(text));
    EXPECT_EQ(log->Count("[Regex] match limit reached for pattern \"(a+)+$\": treated as no match"), 1);
    EXPECT_TRUE(nested.Matches(text).empty());
    EXPECT_EQ(nested.Replace(text, "x"), text);
    EXPECT_EQ(nested.Split(text), (std::vector<std::string>{text}));
    // One warning for each of the four calls: IsMatch, Matches, Replace and Split.
    EXPECT_EQ(Warnings(), 4);

    log->Clear();
    // (?1) runs group 1 again inside itself, so each nested parenthesis costs one level of
    // recursion. The text below nests 200000 deep and is balanced, so only the limit can make it
    // fail.
    const Regex balanced(R"(^(\((?1)*\))$)");
    EXPECT_TRUE(balanced.IsMatch("(()())"));
    const std::string deep = std::string(200000, '(') + std::string(200000, ')');
    EXPECT_FALSE(balanced.IsMatch(deep));
    EXPECT_EQ(Warnings(), 1);
}

TEST_F(RegexTest, InvalidUtf8NeverMatches) {
    const Regex any(".*");
    // In order: bytes that never occur in UTF-8, a three-byte character cut short, an overlong
    // form of the slash, and an encoded surrogate. The pattern .* would accept any valid text, so
    // the encoding alone causes the refusal.
    for (std::string text : {std::string("\xff\xfe"), std::string("ok \xe5\x8c"), std::string("\xc0\xaf"),
                             std::string("a\xed\xa0\x80")}) {
        log->Clear();
        EXPECT_FALSE(any.IsMatch(text));
        EXPECT_TRUE(any.Matches(text).empty());
        EXPECT_EQ(any.Replace(text, "x"), text);
        EXPECT_EQ(any.Split(text), (std::vector<std::string>{text}));
        EXPECT_EQ(Warnings(), 4);
        EXPECT_TRUE(log->ContainsSubstring("[Regex] text is not valid UTF-8"));
    }
}

TEST_F(RegexTest, CopiesShareTheCompiledPattern) {
    Regex copy = Regex(R"(\d)");
    const Regex original = copy;
    EXPECT_TRUE(copy.IsMatch("a1"));
    EXPECT_EQ(copy.Pattern(), original.Pattern());
}

} // namespace
