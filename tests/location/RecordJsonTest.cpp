/*
 * Checks that JSON records are read leniently and written without loss. The first half feeds small
 * JSON texts through RecordJson::Reader into a Sample filled with defaults, so a value the reader
 * refuses shows up as an untouched default. The second half sends a nested validation cache entry
 * through ToJson, text and back, then compares it both field by field and as JSON. Date-times are
 * expected to be missing from the stored form and unset after reading.
 */
#include "location/RecordJson.h"

#include "location/GeoValidationRecords.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using location::RecordJson;
using nlohmann::json;

// One member of each kind the reader takes, each with a default the cases can tell apart.
struct Sample {
    std::string text = "d";
    bool flag = true;
    float number = 7;
    int count = 7;
    std::vector<std::string> list = {"d"};

    // Compares floats exactly, which holds because the numbers used in the cases (7, 2.5 and 3)
    // have exact binary forms.
    bool operator==(const Sample&) const = default;
    // Lets GoogleTest print both samples in readable form when EXPECT_EQ fails; flag prints as 1
    // or 0, and each list item ends with a semicolon.
    friend std::ostream& operator<<(std::ostream& out, const Sample& s) {
        out << '{' << s.text << ", " << s.flag << ", " << s.number << ", " << s.count << ", [";
        for (const auto& item : s.list)
            out << item << ';';
        return out << "]}";
    }
};

// Builds an expected value that differs from the defaults in one place. The plain function pointer
// accepts only lambdas without captures.
Sample With(void (*change)(Sample&)) {
    Sample s;
    change(s);
    return s;
}

struct RecordReadCase {
    // Becomes the test's name suffix, so it must be unique within the suite and use only
    // characters GoogleTest allows in names.
    const char* name;
    const char* text;
    Sample expected;
};

class RecordJsonReadTest : public ::testing::TestWithParam<RecordReadCase> {};

TEST_P(RecordJsonReadTest, TakesOnlyValuesTheFieldCanHold) {
    Sample s;
    // Kept as a named local declared before the reader, so the parsed document outlives it.
    const json j = json::parse(GetParam().text);
    const RecordJson::Reader reader(j);
    reader("text", s.text);
    reader("flag", s.flag);
    reader("number", s.number);
    reader("count", s.count);
    reader("list", s.list);
    EXPECT_EQ(s, GetParam().expected) << GetParam().text;
}

// The count cases sit on both sides of the int range: 2147483647 is taken, while 2147483648 leaves
// the default 7. 18446744073709551615 would turn into -1 if it were merely cast, so the expected 7
// shows that the range is checked first. The lowest int is written as -2147483647 - 1 because the
// literal 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordJsonReadTest,
    ::testing::Values(
        RecordReadCase{"MissingKeepsDefaults", "{}", Sample{}},
        RecordReadCase{"NotAnObject", R"([1, "a"])", Sample{}},
        RecordReadCase{"EveryKind",
                       R"({"text": "x", "flag": false, "number": 2.5, "count": -3, "list": ["a", "b"]})",
                       Sample{"x", false, 2.5f, -3, {"a", "b"}}},
        RecordReadCase{"WrongKindsKeepDefaults",
                       R"({"text": 1, "flag": "yes", "number": "1", "count": true, "list": "a"})", Sample{}},
        RecordReadCase{"NullKeepsDefaults", R"({"text": null, "number": null, "count": null, "list": null})",
                       Sample{}},
        RecordReadCase{"FractionIsNoCount", R"({"count": 2.5})", Sample{}},
        RecordReadCase{"CountAtItsUpperLimit", R"({"count": 2147483647})",
                       With([](Sample& s) { s.count = 2147483647; })},
        RecordReadCase{"CountAtItsLowerLimit", R"({"count": -2147483648})",
                       With([](Sample& s) { s.count = -2147483647 - 1; })},
        RecordReadCase{"CountJustPastItsLimit", R"({"count": 2147483648})", Sample{}},
        RecordReadCase{"CountJustBelowItsLowerLimit", R"({"count": -2147483649})", Sample{}},
        RecordReadCase{"HugeUnsignedIsNoNegativeCount", R"({"count": 18446744073709551615})", Sample{}},
        RecordReadCase{"IntegerIntoANumber", R"({"number": 3})", With([](Sample& s) { s.number = 3; })},
        RecordReadCase{"NumberPastTheFloatRange", R"({"number": 1e300})", Sample{}},
        RecordReadCase{"NumberPastTheNegativeFloatRange", R"({"number": -1e300})", Sample{}},
        RecordReadCase{"ListKeepsItsTexts", R"({"list": [1, "a", null, "b", ["c"]]})", With([](Sample& s) {
                           // Elements that are not strings are dropped one by one, including the
                           // nested ["c"], while the rest keep their order. The default "d" is
                           // replaced, not appended to.
                           s.list = {"a", "b"};
                       })},
        RecordReadCase{"EmptyListReplaces", R"({"list": []})", With([](Sample& s) { s.list.clear(); })}),
    [](const auto& info) { return std::string(info.param.name); });

// The precise validator's records nest a result (with its answers) in each cache entry; the nested
// forms must come back whole, and the date-times stay out.
TEST(GeoRecordsStoredForm, CacheEntryComesBackWhole) {
    using namespace location::precise;
    ValidationCache entry;
    entry.ip = "1.2.3.4";
    entry.cacheDurationHours = 1.5f;
    entry.hitCount = 3;
    // Set on purpose, so that its absence from the JSON proves it is left out and was not simply
    // empty.
    entry.cachedTime = Now();
    entry.result.success = true;
    entry.result.normalizedCity = "拉萨";
    entry.result.consensusCount = 2;
    entry.result.timestamp = Now();
    for (const char* name : {"A", "B"}) {
        APIDetail d;
        d.apiName = name;
        d.city = "拉萨";
        // 0.75 and 1.5 are exact in binary, so they can be compared with EXPECT_EQ after the trip
        // through text.
        d.confidence = 0.75f;
        d.isValid = true;
        d.timestamp = Now();
        entry.result.apiDetails.push_back(d);
    }

    const json stored = ToJson(entry);
    EXPECT_FALSE(stored.contains("cachedTime"));
    EXPECT_FALSE(stored["result"].contains("timestamp"));
    // Going through dump and parse tests the text form too, not just the in-memory JSON tree.
    const ValidationCache back = ValidationCacheFromJson(json::parse(stored.dump()));
    EXPECT_EQ(back.ip, "1.2.3.4");
    EXPECT_EQ(back.cacheDurationHours, 1.5f);
    EXPECT_EQ(back.hitCount, 3);
    EXPECT_FALSE(IsSet(back.cachedTime));
    EXPECT_TRUE(back.result.success);
    EXPECT_EQ(back.result.normalizedCity, "拉萨");
    EXPECT_EQ(back.result.consensusCount, 2);
    // Must stop the test on a mismatch, since the lines below index element 1.
    ASSERT_EQ(back.result.apiDetails.size(), 2u);
    EXPECT_EQ(back.result.apiDetails[1].apiName, "B");
    EXPECT_EQ(back.result.apiDetails[1].confidence, 0.75f);
    EXPECT_TRUE(back.result.apiDetails[1].isValid);
    EXPECT_FALSE(IsSet(back.result.apiDetails[1].timestamp));
    // Writing the read-back entry again also covers stored fields that have no check of their own
    // above, such as the first answer's.
    EXPECT_EQ(ToJson(back), stored);

    // A result of the wrong kind, or answers that are not a list, read as empty.
    const ValidationCache odd = ValidationCacheFromJson(json::parse(R"({"ip": "x", "result": 5})"));
    EXPECT_EQ(odd.ip, "x");
    EXPECT_FALSE(odd.result.success);
    EXPECT_TRUE(GeoLocationResultFromJson(json::parse(R"({"apiDetails": {"a": 1}})")).apiDetails.empty());
}

} // namespace
