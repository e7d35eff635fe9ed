// engine::Prefs — the key-value store as the Parts call it: Prefs::GetInt("game_coin", 0).
//
// Every call goes to the current store, which the app opens in its data directory at start. Before
// that (and in tests that open none) the calls go to a process-wide store that lives in memory only,
// so code never crashes and never writes a file it was not given.
#pragma once

#include "engine/data/PrefsStore.h"

#include <string>
#include <string_view>

namespace engine {

class Prefs {
public:
    // ---- the current store --------------------------------------------------------------------
    static void SetCurrent(PrefsStore* store); // not owned; nullptr goes back to the in-memory store
    static PrefsStore* Current();              // never nullptr: the in-memory store when none is set

    // ---- values (see PrefsStore: a missing key or one of another type gives `def`) ---------------
    static int GetInt(std::string_view key, int def = 0);
    static float GetFloat(std::string_view key, float def = 0.f);
    static std::string GetString(std::string_view key, std::string_view def = "");
    static void SetInt(std::string_view key, int value); // committed at once
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static bool Has(std::string_view key);
    static void Delete(std::string_view key);
    static void DeleteAll();
    static void Save(); // writes are already committed; retries writes that failed

private:
    static PrefsStore*& CurrentSlot();
    static PrefsStore& MemoryStore();
};

} // namespace engine
