#include "engine/core/Format.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    struct Case {
        double in, out;
    } cases[] = {{0.5, 0},    {1.5, 2},    {2.5, 2}, {-0.5, -0}, {-1.5, -2},
                 {2.4999, 2}, {2.5001, 3}, {7, 7},   {-2.5, -2}};
    for (auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
    EXPECT_EQ(RoundHalfEvenToInt(1e300), std::numeric_limits<int>::max());
    EXPECT_EQ(RoundHalfEvenToInt(NAN), 0);
}

TEST(Format, PlaceholdersAsTheMessagesUseThem) {
    struct Case {
        std::string out, expected;
    } cases[] = {
        {Format("✓ API {0} 成功: {1}, {2} ({3:F2}s)", "A", "北京", "北京市", 0.12345),
         "✓ API A 成功: 北京, 北京市 (0.12s)"},
        {Format("置信度: {0:P0}", 0.8567), "置信度: 86%"},
        {Format("{0:P0}", 1.0), "100%"},
        {Format("{0} 第{1}次重试，等待{2:F1}秒", "B", 2, 2.0), "B 第2次重试，等待2.0秒"},
        {Format("{0}", true), "True"},
        {Format("{0}/{1}", 1.5f, 3), "1.5/3"},
        {Format("{{literal}} {0}", 7), "{literal} 7"},
        {Format("{1} {0}", "a", "b"), "b a"},
        {Format("missing {3}", 1), "missing {3}"},
        {Format("{0:F2}", -0.001), "0.00"},
        {Format("{0:F2}", 2.675), "2.67"}, // the binary value is below the half
        {Format("{0:N0}", 1234567), "1,234,567"},
        {Format("{0:D3}", 7), "007"},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.out, c.expected);
}

// Where each Euler rotation sends the unit vectors, worked out by hand: z first, then x, then y.
TEST(Euler, AppliedZThenXThenY) {
    struct Case {
        Vec3 euler;
        Vec3 x, y, z; // the images of +x, +y, +z
    };
    const Case cases[] = {
        {{90, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{0, 90, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {{0, 0, 90}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
        {{90, 90, 0}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}}, // x then y
        {{0, 90, 90}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},   // z then y
        {{90, 0, 90}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}}, // z then x
        {{0, 180, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        Quat q = EulerToQuat(c.euler);
        for (auto [in, out] : {std::pair{Vec3(1, 0, 0), c.x}, {Vec3(0, 1, 0), c.y}, {Vec3(0, 0, 1), c.z}}) {
            Vec3 got = q * in;
            EXPECT_NEAR(glm::distance(got, out), 0, 1e-5)
                << c.euler.x << " " << c.euler.y << " " << c.euler.z;
        }
    }
    // And back, each angle in [0, 360).
    Vec3 e = QuatToEuler(EulerToQuat({30, 45, 60}));
    EXPECT_NEAR(e.x, 30, 1e-3);
    EXPECT_NEAR(e.y, 45, 1e-3);
    EXPECT_NEAR(e.z, 60, 1e-3);
    EXPECT_NEAR(QuatToEuler(EulerToQuat({-10, 0, 0})).x, 350, 1e-3);
}

// At x = ±90 the y and z turns act about the same axis: the angles read back are one of many answers,
// but they must make the same rotation, with finite numbers.
TEST(Euler, GimbalLockReadsBackAnEqualRotation) {
    for (Vec3 euler : {Vec3(90, 30, 20), Vec3(-90, 30, 20), Vec3(90, 0, 45), Vec3(270, 200, 10)}) {
        Quat q = EulerToQuat(euler);
        Vec3 back = QuatToEuler(q);
        ASSERT_TRUE(std::isfinite(back.x) && std::isfinite(back.y) && std::isfinite(back.z));
        Quat again = EulerToQuat(back);
        for (Vec3 v : {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)})
            EXPECT_NEAR(glm::distance(q * v, again * v), 0, 1e-3)
                << euler.x << " " << euler.y << " " << euler.z;
    }
}

TEST(RandomSource, SeededSequencesRepeatAndStayInRange) {
    Random::Seed(42);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i)
        first.push_back(Random::Range(0, 10));
    Random::Seed(42);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Random::Range(0, 10), first[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 1000; ++i) {
        int v = Random::Range(-3, 3);
        EXPECT_GE(v, -3);
        EXPECT_LT(v, 3);
        float f = Random::Range(1.f, 2.f);
        EXPECT_GE(f, 1.f);
        EXPECT_LE(f, 2.f);
        EXPECT_LE(glm::length(Random::InsideUnitCircle()), 1.0001f);
        EXPECT_LE(glm::length(Random::InsideUnitSphere()), 1.0001f);
    }
    EXPECT_EQ(Random::Range(5, 5), 5);
}
