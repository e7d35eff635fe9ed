/*
 * Proves that a failing assertion logs, calls the installed hook and evaluates to false, so the
 * caller can take its fallback, while a passing one leaves both counters alone.
 */
#include "support/TestApp.h"

#include "engine/core/Assert.h"

#include <gtest/gtest.h>

namespace {
int g_hookCalls = 0;
void CountingHook(const char*, const char*, const char*, int) {
    ++g_hookCalls;
}
} // namespace

TEST(Assert, AFailedCheckLogsCallsTheHookAndGivesTheFallback) {
    testing_support::TestApp app;
    engine::AssertHook previous = engine::SetAssertHook(CountingHook);
    g_hookCalls = 0;
    int fallbacks = 0;
    // Only -1 fails, which gives one fallback and one hook call.
    for (int value : {1, -1})
        if (!ENGINE_ASSERT(value > 0, "values are positive"))
            ++fallbacks;
    engine::SetAssertHook(previous);
    EXPECT_EQ(fallbacks, 1);
    EXPECT_EQ(g_hookCalls, 1);
    auto lines = app.Log().Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("Assertion failed: value > 0 (values are positive) at "), std::string::npos);
}
