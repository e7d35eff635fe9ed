// ExpectNear — a vector compared component by component, for placements and turned directions.
#pragma once

#include "engine/core/Math.h"

#include <gtest/gtest.h>

namespace testing_support {

inline void ExpectNear(const engine::Vec3& actual, const engine::Vec3& expected, float eps = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

} // namespace testing_support
