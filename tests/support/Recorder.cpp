#include "support/Recorder.h"

#include "engine/core/ComponentRegistry.h"

namespace testing_support {

std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

} // namespace testing_support

ENGINE_COMPONENT_NAMED(testing_support::Recorder, "Recorder")
