#include "engine/data/PrefsStore.h"

#include "engine/core/Log.h"
#include "engine/core/RegularFile.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_map>
#include <variant>

namespace engine {

namespace {

// The stored type column; the numbers are on disk, so they never change.
enum class ValueType : int { Int = 0, Float = 1, String = 2 };

using Value = std::variant<int, float, std::string>; // index == ValueType

struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

using Cache = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

constexpr const char* CreateTableSql = "CREATE TABLE IF NOT EXISTS prefs ("
                                       "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                                       "ivalue INTEGER, fvalue REAL, svalue TEXT) WITHOUT ROWID";
constexpr const char* UpsertSql = "INSERT OR REPLACE INTO prefs (key, type, ivalue, fvalue, svalue) "
                                  "VALUES (?1, ?2, ?3, ?4, ?5)";
constexpr const char* DeleteSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* DeleteAllSql = "DELETE FROM prefs";
constexpr const char* SelectAllSql = "SELECT key, type, ivalue, fvalue, svalue FROM prefs";
constexpr const char* DataVersionSql = "PRAGMA data_version";

constexpr char DatabaseMagic[16] = "SQLite format 3"; // with its terminating zero, as on disk

// Long enough to ride out another connection's short write, short enough not to freeze a frame for long.
constexpr int BusyTimeoutMs = 100;

// How often a store that could not be written tries again, on the next write after the pause.
constexpr std::chrono::seconds RetryInterval{5};

// An empty string_view may carry a null pointer, which SQLite would store as NULL instead of ''.
const char* TextOrEmpty(std::string_view text) {
    return text.data() ? text.data() : "";
}

// SQLite takes lengths as int; a longer text would be read up to its first zero byte instead.
bool FitsBind(std::string_view text) {
    return text.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max());
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!text)
        return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

std::string UtcStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
    return buffer;
}

std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path result = path;
    result += std::string(suffix);
    return result;
}

// A name beside `path` that no earlier damaged store uses, so a second failure never overwrites the first.
std::filesystem::path AsideName(const std::filesystem::path& path) {
    std::filesystem::path base = WithSuffix(path, ".corrupt-" + UtcStamp());
    std::filesystem::path candidate = base;
    std::error_code ec;
    for (int n = 2;
         std::filesystem::exists(candidate, ec) || std::filesystem::exists(WithSuffix(candidate, "-wal"), ec);
         ++n)
        candidate = WithSuffix(base, "-" + std::to_string(n));
    return candidate;
}

// Damaged: the file is not a store we can read, and only then is it moved aside. Unwritable: a healthy
// store the system will not let us write (read-only, disk full, no rights): kept, read, retried later.
enum class OpenStatus { Ok, Damaged, Unwritable, Busy, Failed };

struct OpenResult {
    OpenStatus status = OpenStatus::Failed;
    std::string reason;
};

OpenStatus Classify(int rc) {
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return OpenStatus::Busy; // another process holds it: not ours to move away
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
        return OpenStatus::Damaged;
    case SQLITE_NOMEM:
        return OpenStatus::Failed;
    default:
        return OpenStatus::Unwritable; // read-only, full, no rights, an I/O error: the file may be fine
    }
}

} // namespace

struct PrefsStore::Impl {
    std::filesystem::path path;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* eraseAll = nullptr;
    sqlite3_stmt* dataVersion = nullptr;
    Cache cache;
    std::set<int> loggedErrorKinds; // primary SQLite result codes already reported
    bool dirty = false;             // a write failed: the file is behind the cache
    bool retryWrites = false;       // the file was only readable: the cache runs ahead, writes retried
    // The file's change counter for other connections when the cache was loaded; once it moves, the cache
    // may be behind the file and every write goes through.
    sqlite3_int64 loadedVersion = -1;
    bool otherWriters = false;
    std::chrono::steady_clock::time_point lastRetry{};
    std::function<bool()> acceptsWrites; // test seam: false opens the file as a read-only medium would

    ~Impl() { Close(); }

    void Close() {
        for (sqlite3_stmt** stmt : {&upsert, &erase, &eraseAll, &dataVersion}) {
            sqlite3_finalize(*stmt);
            *stmt = nullptr;
        }
        if (db)
            sqlite3_close_v2(db);
        db = nullptr;
        loadedVersion = -1;
    }

    // ---- opening --------------------------------------------------------------------------------

    void Open() {
        std::error_code ec;
        if (path.has_parent_path())
            std::filesystem::create_directories(path.parent_path(), ec);

        OpenResult first = LooksLikeADatabase();
        if (first.status == OpenStatus::Ok)
            first = TryOpen();
        if (first.status == OpenStatus::Ok)
            return;
        Close();
        cache.clear();

        if (first.status == OpenStatus::Damaged &&
            std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
            MoveAsideAndReopen(first.reason);
            return;
        }
        if (first.status == OpenStatus::Unwritable) {
            OpenReadOnly(first.reason);
            return;
        }
        Log::Error(fmt::format("Prefs store {} could not be opened ({}); values are kept in memory for this "
                               "session only.",
                               path.string(), first.reason));
    }

    // A store that reads but cannot be written: its values are served from memory, new ones are kept
    // there, and every write after a pause tries the file again.
    void OpenReadOnly(const std::string& reason) {
        OpenResult read = TryOpen(Access::ReadOnly);
        Close();
        if (read.status == OpenStatus::Ok) {
            retryWrites = true;
            lastRetry = std::chrono::steady_clock::now();
            Log::Warning(
                fmt::format("Prefs store {} cannot be written ({}); playing on with its values in memory "
                            "and saving them when it accepts writes again.",
                            path.string(), reason));
            return;
        }
        cache.clear();
        if (read.status == OpenStatus::Damaged) {
            MoveAsideAndReopen(read.reason);
            return;
        }
        Log::Error(fmt::format("Prefs store {} could not be opened ({}); values are kept in memory for this "
                               "session only.",
                               path.string(), reason));
    }

    // The file accepts writes again: it is brought level with the cache, which is the newer state.
    void RetryWrites(bool now) {
        auto clock = std::chrono::steady_clock::now();
        if (!now && clock - lastRetry < RetryInterval)
            return;
        lastRetry = clock;
        if (TryOpen(Access::ReadWrite, false).status != OpenStatus::Ok) {
            Close();
            return;
        }
        retryWrites = false;
        dirty = true;
        Resync();
        if (!dirty)
            Log::Info(fmt::format("Prefs store {} accepts writes again; the values kept in memory are saved.",
                                  path.string()));
    }

    void MoveAsideAndReopen(const std::string& reason) {
        std::filesystem::path aside = AsideName(path);
        std::error_code ec;
        std::filesystem::rename(path, aside, ec);
        if (ec) {
            Log::Error(
                fmt::format("Prefs store {} is damaged ({}) and could not be moved aside to {} ({}); values "
                            "are kept in memory for this session only.",
                            path.string(), reason, aside.string(), ec.message()));
            return;
        }
        // A stale write-ahead log left beside a fresh file would be replayed into it; it belongs with
        // the damaged file. The shared-memory index is rebuilt from the log, so it is simply dropped.
        std::error_code ignored;
        for (const char* companion : {"-wal", "-journal"}) {
            std::filesystem::path from = WithSuffix(path, companion);
            if (std::filesystem::exists(from, ignored))
                std::filesystem::rename(from, WithSuffix(aside, companion), ignored);
        }
        std::filesystem::remove(WithSuffix(path, "-shm"), ignored);

        OpenResult fresh = TryOpen();
        if (fresh.status == OpenStatus::Ok) {
            Log::Error(
                fmt::format("Prefs store {} is damaged ({}); moved it aside to {} and started a fresh store.",
                            path.string(), reason, aside.string()));
            return;
        }
        Close();
        cache.clear();
        Log::Error(
            fmt::format("Prefs store {} is damaged ({}); moved it aside to {}, but a fresh store could not "
                        "be opened either ({}); values are kept in memory for this session only.",
                        path.string(), reason, aside.string(), fresh.reason));
    }

    // Caught before SQLite sees the file: on a file that is not a database SQLite may delete the "-wal"
    // beside it, and that log is part of what the user should get back.
    // Only a regular file is opened at all: a named pipe or a device in its place would block the start
    // or never end, and is not ours to move away.
    OpenResult LooksLikeADatabase() const {
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec))
            return {OpenStatus::Damaged, "a folder is in its place"};
        if (!IsRegularFileOrMissing(path))
            return {OpenStatus::Failed, "it is not a regular file"};
        // The header and a byte more at the most. None: missing or unreadable, which SQLite creates or
        // says why not, or something else took the file's place meanwhile.
        errno = 0;
        std::optional<std::string> header = ReadRegularFile(path, sizeof DatabaseMagic);
        if (!header)
            return errno == EINVAL ? OpenResult{OpenStatus::Failed, "it is not a regular file"}
                                   : OpenResult{OpenStatus::Ok, {}};
        if (header->empty())
            return {OpenStatus::Ok, {}}; // an empty file is a new store
        if (header->size() < sizeof DatabaseMagic ||
            std::memcmp(header->data(), DatabaseMagic, sizeof DatabaseMagic) != 0)
            return {OpenStatus::Damaged, "the file is not a database"};
        return {OpenStatus::Ok, {}};
    }

    OpenResult Fail(int rc) const { return {Classify(rc), db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)}; }

    enum class Access { ReadWrite, ReadOnly };

    // ReadOnly checks and loads the file without a single write; `load` false keeps the cache as it is.
    OpenResult TryOpen(Access access = Access::ReadWrite, bool load = true) {
        bool readOnly = access == Access::ReadOnly || (acceptsWrites && !acceptsWrites());
        int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                    SQLITE_OPEN_NOMUTEX;
        int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
        if (rc != SQLITE_OK)
            return Fail(rc);
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, BusyTimeoutMs);
        if (access == Access::ReadWrite && sqlite3_db_readonly(db, "main") == 1)
            return {OpenStatus::Unwritable, "the file is read-only"};

        // The first read is where SQLite notices a file that is not a database at all.
        if (OpenResult check = QuickCheck(); check.status != OpenStatus::Ok)
            return check;
        bool hasTable = false;
        if (OpenResult schema = CheckSchema(hasTable); schema.status != OpenStatus::Ok)
            return schema;
        if (access == Access::ReadOnly)
            return hasTable ? LoadAll() : OpenResult{OpenStatus::Ok, {}};

        // WAL with synchronous=NORMAL: a commit is in the OS before the call returns, so it survives a killed
        // process (not a power cut), and no fsync lands on the main thread per write.
        std::string mode;
        rc = Query("PRAGMA journal_mode=WAL", mode);
        if (rc != SQLITE_OK)
            return Fail(rc);
        if (mode != "wal")
            Log::Warning(fmt::format("Prefs store {} runs in journal mode \"{}\"; writes will be slower.",
                                     path.string(), mode));
        for (const char* sql : {"PRAGMA synchronous=NORMAL", CreateTableSql}) {
            rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK)
                return Fail(rc);
        }
        for (auto [stmt, sql] : {std::pair{&upsert, UpsertSql},
                                 {&erase, DeleteSql},
                                 {&eraseAll, DeleteAllSql},
                                 {&dataVersion, DataVersionSql}}) {
            rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
            if (rc != SQLITE_OK)
                return Fail(rc);
        }
        OpenResult loaded = load ? LoadAll() : OpenResult{OpenStatus::Ok, {}};
        if (loaded.status == OpenStatus::Ok)
            loadedVersion = load ? DataVersion() : -1; // a cache kept from before is not the file's
        return loaded;
    }

    // Other connections' commits since this one's last transaction change it; -1 when unknown.
    sqlite3_int64 DataVersion() {
        sqlite3_reset(dataVersion);
        sqlite3_int64 version =
            sqlite3_step(dataVersion) == SQLITE_ROW ? sqlite3_column_int64(dataVersion, 0) : -1;
        sqlite3_reset(dataVersion);
        return version;
    }

    // Whether the file already holds exactly `value` under the cached entry, so writing it again would
    // only cost a commit (and, for a session's first write, the syncs of a new log). Only while the cache
    // is known to mirror the file: nothing failed, and no other connection has written since it was read.
    bool FileHolds(const Value& cached, const Value& value) {
        if (!db || dirty || otherWriters || loadedVersion < 0 || cached.index() != value.index())
            return false;
        bool same = false;
        if (auto* f = std::get_if<float>(&value)) {
            float was = std::get<float>(cached);
            same = std::memcmp(&was, f, sizeof was) == 0; // bit for bit: -0 and NaN payloads are values too
        } else {
            same = cached == value;
        }
        if (!same)
            return false;
        if (DataVersion() != loadedVersion) {
            otherWriters = true;
            return false;
        }
        return true;
    }

    // Runs `sql` and keeps the first column of its first row.
    int Query(const char* sql, std::string& first) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW)
                first = ColumnText(stmt, 0);
            rc = rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
        }
        sqlite3_finalize(stmt);
        return rc;
    }

    OpenResult QuickCheck() {
        std::string verdict;
        int rc = Query("PRAGMA quick_check", verdict);
        if (rc != SQLITE_OK)
            return Fail(rc);
        if (verdict != "ok") {
            std::replace(verdict.begin(), verdict.end(), '\n', ' '); // one log line per event
            return {OpenStatus::Damaged, "quick check: " + verdict};
        }
        return {OpenStatus::Ok, {}};
    }

    // An empty file is a new store; a database of someone else's, or a prefs table of another shape, is not.
    OpenResult CheckSchema(bool& hasTable) {
        std::string table;
        int rc = Query(
            "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
            "ORDER BY name = 'prefs' DESC LIMIT 1",
            table);
        if (rc != SQLITE_OK)
            return Fail(rc);
        if (table.empty())
            return {OpenStatus::Ok, {}};
        if (table != "prefs")
            return {OpenStatus::Damaged, "the file holds another kind of database"};
        hasTable = true;

        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('prefs')", -1, &stmt, nullptr);
        if (rc != SQLITE_OK)
            return Fail(rc);
        std::set<std::string> columns;
        std::string primaryKey;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            columns.insert(ColumnText(stmt, 0));
            if (sqlite3_column_int(stmt, 1) == 1)
                primaryKey = ColumnText(stmt, 0);
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            return Fail(rc);
        const std::set<std::string> expected{"key", "type", "ivalue", "fvalue", "svalue"};
        if (columns != expected || primaryKey != "key")
            return {OpenStatus::Damaged, "its prefs table has another layout"};
        return {OpenStatus::Ok, {}};
    }

    OpenResult LoadAll() {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, SelectAllSql, -1, &stmt, nullptr);
        if (rc != SQLITE_OK)
            return Fail(rc);
        int skipped = 0;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            std::string key = ColumnText(stmt, 0);
            switch (static_cast<ValueType>(sqlite3_column_int(stmt, 1))) {
            case ValueType::Int: {
                sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
                if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
                    ++skipped;
                    break;
                }
                cache.insert_or_assign(std::move(key), Value(std::in_place_index<0>, static_cast<int>(v)));
                break;
            }
            case ValueType::Float: {
                // SQLite stores a NaN as NULL; that is the only way a float row reads as NULL.
                float v = sqlite3_column_type(stmt, 3) == SQLITE_NULL
                              ? std::numeric_limits<float>::quiet_NaN()
                              : static_cast<float>(sqlite3_column_double(stmt, 3));
                cache.insert_or_assign(std::move(key), Value(std::in_place_index<1>, v));
                break;
            }
            case ValueType::String:
                cache.insert_or_assign(std::move(key), Value(std::in_place_index<2>, ColumnText(stmt, 4)));
                break;
            default:
                ++skipped;
                break;
            }
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            return Fail(rc);
        if (skipped > 0)
            Log::Warning(fmt::format("Prefs store {}: ignored {} entries of an unknown type.", path.string(),
                                     skipped));
        return {OpenStatus::Ok, {}};
    }

    // ---- writing --------------------------------------------------------------------------------

    int BindValue(std::string_view key, const Value& value) {
        auto* text = std::get_if<std::string>(&value);
        if (!FitsBind(key) || (text && !FitsBind(*text)))
            return SQLITE_TOOBIG;
        sqlite3_reset(upsert);
        sqlite3_clear_bindings(upsert);
        sqlite3_bind_text(upsert, 1, TextOrEmpty(key), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, static_cast<int>(value.index()));
        if (auto* i = std::get_if<int>(&value))
            sqlite3_bind_int(upsert, 3, *i);
        else if (auto* f = std::get_if<float>(&value))
            sqlite3_bind_double(upsert, 4, static_cast<double>(*f));
        else if (text)
            sqlite3_bind_text(upsert, 5, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
        int rc = sqlite3_step(upsert);
        sqlite3_reset(upsert);
        sqlite3_clear_bindings(upsert);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    int Run(sqlite3_stmt* stmt, std::string_view key) {
        if (!FitsBind(key))
            return SQLITE_TOOBIG;
        sqlite3_reset(stmt);
        if (sqlite3_bind_parameter_count(stmt) > 0)
            sqlite3_bind_text(stmt, 1, TextOrEmpty(key), static_cast<int>(key.size()), SQLITE_STATIC);
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    void Set(std::string_view key, Value value) {
        auto it = cache.find(key);
        if (it != cache.end() && FileHolds(it->second, value))
            return;
        if (it == cache.end())
            it = cache.emplace(std::string(key), std::move(value)).first;
        else
            it->second = std::move(value);
        if (!db && retryWrites)
            RetryWrites(false);
        if (!db)
            return;
        if (int rc = BindValue(key, it->second); rc != SQLITE_OK)
            ReportWriteError(rc, fmt::format("save \"{}\"", key));
        else
            CatchUp();
    }

    void Erase(std::string_view key) {
        if (auto it = cache.find(key); it != cache.end())
            cache.erase(it);
        if (!db && retryWrites)
            RetryWrites(false);
        if (!db)
            return;
        if (int rc = Run(erase, key); rc != SQLITE_OK)
            ReportWriteError(rc, fmt::format("delete \"{}\"", key));
        else
            CatchUp();
    }

    void EraseAll() {
        cache.clear();
        if (!db && retryWrites)
            RetryWrites(false);
        if (!db)
            return;
        if (int rc = Run(eraseAll, {}); rc != SQLITE_OK)
            ReportWriteError(rc, "delete all keys");
        else
            CatchUp();
    }

    // After a failure the file misses some writes; the first write that works again brings it level.
    void CatchUp() {
        if (dirty)
            Resync();
    }

    void ReportWriteError(int rc, const std::string& what) {
        dirty = true;
        if (!loggedErrorKinds.insert(rc & 0xff).second)
            return;
        Log::Error(fmt::format("Prefs store {} could not {} ({}); the value is kept in memory and saved when "
                               "the file accepts writes again.",
                               path.string(), what, sqlite3_errstr(rc)));
    }

    // Rewrites the file from the cache in one transaction, so it is either fully level or untouched.
    void Resync() {
        int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = Run(eraseAll, {});
        for (auto it = cache.begin(); rc == SQLITE_OK && it != cache.end(); ++it)
            rc = BindValue(it->first, it->second);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            if (!sqlite3_get_autocommit(db))
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            ReportWriteError(rc, "write back its unsaved values");
            return;
        }
        dirty = false;
    }

    template <class T> const T* Find(std::string_view key) const {
        auto it = cache.find(key);
        return it == cache.end() ? nullptr : std::get_if<T>(&it->second);
    }
};

PrefsStore::PrefsStore(const std::filesystem::path& path) : _impl(std::make_unique<Impl>()) {
    _impl->path = path;
    _impl->Open();
}

PrefsStore::PrefsStore(const std::filesystem::path& path, std::function<bool()> mediumAcceptsWrites)
    : _impl(std::make_unique<Impl>()) {
    _impl->path = path;
    _impl->acceptsWrites = std::move(mediumAcceptsWrites);
    _impl->Open();
}

PrefsStore::PrefsStore() : _impl(std::make_unique<Impl>()) {}

PrefsStore::~PrefsStore() = default;

const std::filesystem::path& PrefsStore::Path() const {
    return _impl->path;
}
bool PrefsStore::IsPersistent() const {
    return _impl->db != nullptr;
}

int PrefsStore::GetInt(std::string_view key, int def) const {
    const int* v = _impl->Find<int>(key);
    return v ? *v : def;
}

float PrefsStore::GetFloat(std::string_view key, float def) const {
    const float* v = _impl->Find<float>(key);
    return v ? *v : def;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view def) const {
    const std::string* v = _impl->Find<std::string>(key);
    return v ? *v : std::string(def);
}

bool PrefsStore::Has(std::string_view key) const {
    return _impl->cache.find(key) != _impl->cache.end();
}

std::vector<std::string> PrefsStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(_impl->cache.size());
    for (const auto& entry : _impl->cache)
        keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    return keys;
}

nlohmann::json PrefsStore::ToJson() const {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& entry : _impl->cache) {
        const std::string& key = entry.first; // a plain name: clang 14 cannot capture structured bindings
        std::visit([&](const auto& v) { out[key] = v; }, entry.second);
    }
    return out;
}

void PrefsStore::SetInt(std::string_view key, int value) {
    _impl->Set(key, Value(std::in_place_index<0>, value));
}

void PrefsStore::SetFloat(std::string_view key, float value) {
    _impl->Set(key, Value(std::in_place_index<1>, value));
}

void PrefsStore::SetString(std::string_view key, std::string_view value) {
    _impl->Set(key, Value(std::in_place_index<2>, std::string(value)));
}

void PrefsStore::Delete(std::string_view key) {
    _impl->Erase(key);
}
void PrefsStore::DeleteAll() {
    _impl->EraseAll();
}

void PrefsStore::Save() {
    if (!_impl->db && _impl->retryWrites)
        _impl->RetryWrites(true);
    else if (_impl->db && _impl->dirty)
        _impl->Resync();
}

} // namespace engine
