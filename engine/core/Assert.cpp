/*
 * Reports a failed check: the failure is logged first, then the hook in one shared slot is called,
 * with abort standing in for an empty slot in debug builds.
 */
#include "engine/core/Assert.h"

#include "engine/core/Log.h"

#include <cstdlib>
#include <string>

namespace engine {
namespace {

[[maybe_unused]] void StopHere(const char*, const char*, const char*, int) {
    std::abort();
}

// A local static is ready on first use, even when called during another file's static
// initialisation.
AssertHook& Hook() {
    static AssertHook hook = nullptr;
    return hook;
}

} // namespace

AssertHook SetAssertHook(AssertHook hook) {
    AssertHook previous = Hook();
    Hook() = hook;
    return previous;
}

bool AssertFailed(const char* expression, const char* message, const char* file, int line) {
    Log::Error(std::string("Assertion failed: ") + expression + " (" + message + ") at " + file + ":" +
               std::to_string(line));
#ifndef NDEBUG
    (Hook() ? Hook() : StopHere)(expression, message, file, line);
#else
    if (Hook())
        Hook()(expression, message, file, line);
#endif
    return false;
}

} // namespace engine
