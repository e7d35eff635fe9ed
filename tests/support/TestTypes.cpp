/*
 * Stores registrars as they arrive and replays them in that order on a component registry.
 */
#include "support/TestTypes.h"

#include <vector>

namespace testing_support {
namespace {
std::vector<engine::TypeRegistrar>& Added() {
    // Function-local, so it is ready whichever file's static initialiser calls first.
    static std::vector<engine::TypeRegistrar> added;
    return added;
}
} // namespace

bool AddTestType(engine::TypeRegistrar add) {
    Added().push_back(add);
    return true;
}

void RegisterTestTypes(engine::ComponentRegistry& types) {
    for (engine::TypeRegistrar add : Added())
        add(types);
}

} // namespace testing_support
