// engine::PrefsStore — one persistent key-value file: int, float and string values under string keys.
//
// Every read is served from memory; every write is committed to the file before the call returns, so a
// value survives the process being killed right after (setting the value the file already holds writes
// nothing: there is nothing to commit). Opening never fails: a file that is not a store
// we can read is moved aside (kept for the user, never deleted), the error is logged and a fresh store is
// used. A healthy store that cannot be written (read-only, disk full) keeps its file: its values are read,
// one warning says so, new values live in memory and the file is tried again on later writes. When
// nothing works the store lives in memory for the session. Only a regular file is ever opened.
//
// Keys are arbitrary bytes (they may come from outside) and only ever reach the file as bound parameters.
// Main thread only: a store does no locking of its own.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class PrefsStore {
public:
    // ---- opening ------------------------------------------------------------------------------
    // Opens or creates the store at `path` (missing folders are created). A damaged file is renamed to
    // "<path>.corrupt-<UTC timestamp>" (its "-wal" file along with it) and an error names both paths.
    explicit PrefsStore(const std::filesystem::path& path);
    // Tests: while `mediumAcceptsWrites` returns false the file opens as it would on a read-only medium
    // (file permissions do not stop every user).
    PrefsStore(const std::filesystem::path& path, std::function<bool()> mediumAcceptsWrites);
    PrefsStore(); // in memory only; nothing is written anywhere
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    const std::filesystem::path& Path() const; // as given; empty for an in-memory store
    bool IsPersistent() const;                 // false when the store fell back to memory

    // ---- reading (a missing key, or a key holding another type, gives `def`) ---------------------
    int GetInt(std::string_view key, int def = 0) const;
    float GetFloat(std::string_view key, float def = 0.f) const;
    std::string GetString(std::string_view key, std::string_view def = "") const;
    bool Has(std::string_view key) const;  // of any type
    std::vector<std::string> Keys() const; // sorted bytewise
    nlohmann::json ToJson() const;         // {"key": value, ...} with JSON numbers and strings

    // ---- writing (committed at once; a key written with another type changes type) ---------------
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value); // exact, except that -0 reads back as 0 after reopening
    void SetString(std::string_view key, std::string_view value);
    void Delete(std::string_view key);
    void DeleteAll();
    // Writes are already committed, so this normally does nothing. After a write failed (disk full,
    // file locked), it writes the whole in-memory state back; the next successful write does the same.
    // A store that could only be read tries its file again here at once (writes try it after a pause).
    void Save();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace engine
