/*
 * Checks curve evaluation and the reading and writing of curves as JSON fields. Evaluation is
 * compared with values worked out from the cubic Hermite formula, including held ends and infinite
 * tangents. The field tests send JSON text through a field table and collect its errors in a list
 * instead of logging them.
 */
#include "engine/render/Curve.h"
#include "engine/data/FieldTable.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// Reads a curve the way a scene field would, collecting the errors.
struct Collect : FieldContext {
    std::vector<std::string> errors;
    SceneObject* ResolveObject(std::string_view) override { return nullptr; }
    void Error(const std::string& m) override { errors.push_back(m); }
};

// The text is wrapped as the member "c" because the table reads fields by name. The caller's error
// list is replaced, not extended, so one vector can serve several reads.
Curve ReadCurve(const char* json, std::vector<std::string>* errors = nullptr) {
    Collect context;
    Json data = Json::parse(std::string(R"({"c": )") + json + "}");
    FieldTable table(FieldTable::Mode::Read, &data, &context);
    Curve c;
    table.Add("c", c);
    if (errors)
        *errors = context.errors;
    return c;
}

// A Hermite segment with both tangents zero, s running from 0 to 1: Smooth(0, 0.18, 0.5) is 0.09,
// the midpoint.
float Smooth(float a, float b, float s) {
    return a + (b - a) * (3 * s * s - 2 * s * s * s);
}

} // namespace

TEST(Curve, FlatTangentsGiveTheSmoothstepOfEachSegment) {
    // The coin flight's bend profile.
    Curve profile{{0, 0}, {0.25f, 0.18f}, {0.7f, 1}, {1, 0}};
    struct Case {
        float t, expected;
    } cases[] = {
        {0.f, 0.f},     {0.125f, Smooth(0, 0.18f, 0.5f)},
        {0.25f, 0.18f}, {0.4f, Smooth(0.18f, 1, (0.4f - 0.25f) / 0.45f)},
        {0.7f, 1.f},    {0.85f, Smooth(1, 0, 0.5f)},
        {1.f, 0.f},
    };
    for (auto& c : cases)
        EXPECT_NEAR(profile.Evaluate(c.t), c.expected, 1e-5f) << "t = " << c.t;
}

TEST(Curve, EndsAreHeldAndTangentsShapeTheSegment) {
    // The arguments are start time, start value, end time, end value: a slope of (6 - 2) / (3 - 1)
    // = 2.
    Curve line = Curve::Linear(1, 2, 3, 6);
    EXPECT_FLOAT_EQ(line.Evaluate(-10), 2);
    EXPECT_FLOAT_EQ(line.Evaluate(1), 2);
    EXPECT_FLOAT_EQ(line.Evaluate(2), 4); // linear tangents reproduce the line exactly
    EXPECT_FLOAT_EQ(line.Evaluate(2.5f), 5);
    EXPECT_FLOAT_EQ(line.Evaluate(3), 6);
    EXPECT_FLOAT_EQ(line.Evaluate(99), 6);

    // A steep tangent leaving the first key overshoots early; the same keys flat do not.
    Curve steep{{0, 0, 0, 4}, {1, 1, 0, 0}};
    Curve flat = Curve::EaseInOut(0, 0, 1, 1);
    EXPECT_GT(steep.Evaluate(0.25f), flat.Evaluate(0.25f) + 0.3f);
    // At s = 0.25, h01 = 3/16 - 2/64 = 0.15625 and h10 = 0.25 * 0.75 * 0.75 = 0.140625, so the sum
    // is 0.71875 against 0.15625 for the flat curve.
    EXPECT_NEAR(steep.Evaluate(0.25f), 0.15625f + 4 * 0.140625f, 1e-5f); // h00*0 + h10*4 + h01*1
    EXPECT_FLOAT_EQ(flat.Evaluate(0.5f), 0.5f);

    // An infinite tangent holds the value until the next key.
    Curve step{{0, 0, 0, INFINITY}, {1, 1, INFINITY, 0}};
    EXPECT_FLOAT_EQ(step.Evaluate(0.99f), 0);
    EXPECT_FLOAT_EQ(step.Evaluate(1), 1);

    EXPECT_FLOAT_EQ(Curve().Evaluate(0.5f), 0);
    EXPECT_FLOAT_EQ(Curve::Constant(3).Evaluate(-1), 3);
    // NaN compares false with every time, so a key search must still end on a valid key.
    EXPECT_FLOAT_EQ(Curve::Constant(3).Evaluate(NAN), 3);
}

TEST(Curve, KeysStaySortedWhenAddedOrAuthoredOutOfOrder) {
    Curve c = ReadCurve("[[1, 10], [0, 0]]");
    ASSERT_EQ(c.Keys().size(), 2u);
    EXPECT_FLOAT_EQ(c.StartTime(), 0);
    EXPECT_FLOAT_EQ(c.EndTime(), 1);
    // The new key lands between the two existing ones, not at the end.
    c.AddKey({0.5f, 20});
    EXPECT_FLOAT_EQ(c.Keys()[1].time, 0.5f);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 20);
}

TEST(Curve, FieldCodecReadsBothKeyFormsAndRoundTrips) {
    std::vector<std::string> errors;
    // A key is time and value, optionally followed by both tangents, in then out. Infinity is
    // written as a string because JSON has no such number.
    Curve c = ReadCurve(R"([[0, 1], [2, 3, 0.5, "inf"]])", &errors);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(c.Keys().size(), 2u);
    EXPECT_FLOAT_EQ(c.Keys()[1].inTangent, 0.5f);
    EXPECT_TRUE(std::isinf(c.Keys()[1].outTangent));

    Collect context;
    Json out = Json::object();
    FieldTable writer(FieldTable::Mode::Write, &out, &context);
    writer.Add("c", c);
    // The written value goes through text again, so the infinite tangent must survive that too.
    EXPECT_EQ(ReadCurve(out["c"].dump().c_str()), c);

    // Not a list, a key without a value, a value of the wrong type, and one tangent without the
    // other. Each must give exactly one error.
    const char* bad[] = {R"(5)", R"([[0]])", R"([[0, "x"]])", R"([[0, 1, 2]])"};
    for (const char* json : bad) {
        ReadCurve(json, &errors);
        EXPECT_EQ(errors.size(), 1u) << json;
    }
}
