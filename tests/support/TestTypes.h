// TEST_COMPONENT — a component type that only tests use, added to every TestApp's type table.
//
//   class Probe : public engine::Component { ... };
//   TEST_COMPONENT(Probe)
//   TEST_COMPONENT_NAMED(Probe, "PuzzleProbe") // when another test already uses the name
#pragma once

#include "engine/core/ComponentRegistry.h"

namespace testing_support {

// Collects the test types (from static initialisers: the test program links its objects directly).
bool AddTestType(engine::TypeRegistrar add);
void RegisterTestTypes(engine::ComponentRegistry& types);

} // namespace testing_support

#define TESTING_CONCAT_INNER(a, b) a##b
#define TESTING_CONCAT(a, b) TESTING_CONCAT_INNER(a, b)
#define TEST_COMPONENT_NAMED(Type, Name)                                                                     \
    namespace {                                                                                              \
    [[maybe_unused]] const bool TESTING_CONCAT(testComponentAdded_, __LINE__) =                              \
        ::testing_support::AddTestType([](::engine::ComponentRegistry& types) { types.Add<Type>(Name); });   \
    }
#define TEST_COMPONENT(Type) TEST_COMPONENT_NAMED(Type, #Type)
