/*
 * Keeps the shared journal in a function-local static, built on first use, and registers Recorder.
 */
#include "support/Recorder.h"

#include "support/TestTypes.h"

namespace testing_support {

std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

} // namespace testing_support

TEST_COMPONENT_NAMED(testing_support::Recorder, "Recorder")
