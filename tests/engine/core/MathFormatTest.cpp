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

TEST(Euler, AppliedZThenXThenY) {
    // Rotating (0,0,1) by x=90 then y=90: x sends +z to -y... the combined quaternion must equal Ry*Rx*Rz.
    Quat q = EulerToQuat({30, 45, 60});
    Quat expected = glm::angleAxis(glm::radians(45.f), Vec3(0, 1, 0)) *
                    glm::angleAxis(glm::radians(30.f), Vec3(1, 0, 0)) *
                    glm::angleAxis(glm::radians(60.f), Vec3(0, 0, 1));
    EXPECT_NEAR(std::fabs(glm::dot(q, expected)), 1.0, 1e-6);
    // And back.
    Vec3 e = QuatToEuler(q);
    EXPECT_NEAR(e.x, 30, 1e-3);
    EXPECT_NEAR(e.y, 45, 1e-3);
    EXPECT_NEAR(e.z, 60, 1e-3);
    Vec3 neg = QuatToEuler(EulerToQuat({-10, 0, 0}));
    EXPECT_NEAR(neg.x, 350, 1e-3);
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
