// ENGINE_ASSERT — a check of the engine's own assumptions, with a safe way out.
//
//   if (!ENGINE_ASSERT(index < _slots.size(), "slot index from a stale handle"))
//       return; // the release build's safe fallback
//
// A failed check always logs an error naming the expression and the place. Debug builds then call the
// assert hook, which stops the program by default so the fault is seen where it happens; release builds
// (NDEBUG) carry on, and the expression's value (false) lets the caller take its fallback. Tests install
// their own hook to see a failure without stopping.
#pragma once

namespace engine {

using AssertHook = void (*)(const char* expression, const char* message, const char* file, int line);

// Returns the hook that was installed before; nullptr restores the default (abort in debug builds).
AssertHook SetAssertHook(AssertHook hook);
// What a failed ENGINE_ASSERT calls. Always returns false.
bool AssertFailed(const char* expression, const char* message, const char* file, int line);

} // namespace engine

#define ENGINE_ASSERT(condition, message)                                                                    \
    (static_cast<bool>(condition) ? true : ::engine::AssertFailed(#condition, message, __FILE__, __LINE__))
