/*
 * Checks a key-value store kept in an SQLite file, and the static facade in front of it. The usual
 * pattern is to write through one store, let its scope end, then read through a second store on
 * the same path, so the values must have come from the file. Other tests damage, lock or block
 * that path and look for one of three outcomes: the file is moved aside and replaced, it is left
 * alone while values live in memory, or refused writes are saved later. The number of log lines is
 * checked as closely as the values.
 */
#include "engine/data/Prefs.h"
#include "engine/core/Log.h"
#include "engine/data/PrefsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Owns a unique folder and deletes it with its contents at the end of the scope. The path stays
// empty when the folder cannot be made, which the fixture's SetUp turns into a failure.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "tessary-prefs-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the string's own writable
        // buffer; the result is read back from the same string.
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which matters in a destructor.
        fs::remove_all(path, ec);
    }
};

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on a database file directly, to build files the store did not write.
void RunSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // An ASSERT in a helper returns from the helper alone; the calling test carries on with the
    // failure recorded.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

class PrefsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path.empty());
        Log::AddSink(log);
    }
    void TearDown() override { Log::RemoveSink(log); }

    fs::path StorePath() const { return dir.path / "prefs.sqlite3"; }

    // Lists the damaged files that were moved aside. A moved write-ahead log is left out, so one
    // damaged store counts once even if its log went with it. Sorting is needed because directory
    // order is unspecified.
    std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(dir.path)) {
            std::string name = entry.path().filename().string();
            if (name.find(".corrupt-") != std::string::npos && !name.ends_with("-wal"))
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    // Drops warnings and lower levels. Tests that demand complete silence look at the log's
    // entries directly instead.
    std::vector<std::string> Errors() const {
        std::vector<std::string> lines;
        for (const auto& e : log->Entries())
            if (e.level == LogLevel::Error)
                lines.push_back(e.line);
        return lines;
    }

    TempDir dir;
    std::shared_ptr<CaptureLogSink> log = std::make_shared<CaptureLogSink>();
};

// ---- values -----------------------------------------------------------------------------------------

using Stored = std::variant<int, float, std::string>;

struct ValueCase {
    const char* key;
    Stored value;
};

// Values that a careless conversion would change: the limits of int and float, a fraction with no
// exact binary form, and text with multi-byte characters. The string with a zero byte passes its
// length, 3, because the constructor without a length would stop after "a".
const ValueCase ValueCases[] = {
    {"int_min", std::numeric_limits<int>::min()},
    {"int_max", std::numeric_limits<int>::max()},
    {"int_zero", 0},
    {"float_denormal", std::numeric_limits<float>::denorm_min()},
    {"float_max", std::numeric_limits<float>::max()},
    {"float_infinity", -std::numeric_limits<float>::infinity()},
    {"float_fraction", 0.1f},
    {"string_empty", std::string()},
    {"string_utf8", std::string("北京 ✓ Zürich")},
    {"string_with_nul", std::string("a\0b", 3)},
    {"string_long", std::string(200000, 'x')},
};

// The alternative held by the variant picks the setter, and ExpectHolds picks the getter the same
// way. The last branch assumes a string, so a further type in Stored needs its own branch in both.
void Write(PrefsStore& store, const ValueCase& c) {
    if (auto* i = std::get_if<int>(&c.value))
        store.SetInt(c.key, *i);
    else if (auto* f = std::get_if<float>(&c.value))
        store.SetFloat(c.key, *f);
    else
        store.SetString(c.key, std::get<std::string>(c.value));
}

// The defaults passed here occur in no case of the table, so a lost key or one stored under
// another type shows up as a mismatch. Floats are compared exactly, not within a tolerance.
void ExpectHolds(const PrefsStore& store, const ValueCase& c) {
    SCOPED_TRACE(c.key);
    if (auto* i = std::get_if<int>(&c.value))
        EXPECT_EQ(store.GetInt(c.key, 12345), *i);
    else if (auto* f = std::get_if<float>(&c.value))
        EXPECT_EQ(store.GetFloat(c.key, 12345.f), *f);
    else
        EXPECT_EQ(store.GetString(c.key, "default"), std::get<std::string>(c.value));
}

TEST_F(PrefsStoreTest, EveryTypeKeepsItsExactValueAcrossReopening) {
    {
        PrefsStore store(StorePath());
        ASSERT_TRUE(store.IsPersistent());
        for (const auto& c : ValueCases)
            Write(store, c);
        for (const auto& c : ValueCases)
            ExpectHolds(store, c);
        // NaN stays out of the table because it is unequal to itself: ExpectHolds would fail even
        // if it were stored correctly. It is checked with isnan after reopening.
        store.SetFloat("float_nan", std::numeric_limits<float>::quiet_NaN());
    }
    PrefsStore reopened(StorePath());
    for (const auto& c : ValueCases)
        ExpectHolds(reopened, c);
    EXPECT_TRUE(std::isnan(reopened.GetFloat("float_nan", 1.f)));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PrefsStoreTest, MissingKeysAndKeysOfAnotherTypeGiveTheDefault) {
    PrefsStore store(StorePath());
    store.SetInt("int", 5);
    store.SetFloat("float", 2.5f);
    // Text that looks like a number, to show that nothing is converted: asking for this key as an
    // int gives the default -1, not 7.
    store.SetString("string", "7");

    EXPECT_EQ(store.GetInt("missing"), 0);
    EXPECT_EQ(store.GetFloat("missing"), 0.f);
    EXPECT_EQ(store.GetString("missing"), "");
    EXPECT_EQ(store.GetInt("missing", -3), -3);

    EXPECT_EQ(store.GetInt("float", -1), -1);
    EXPECT_EQ(store.GetInt("string", -1), -1);
    EXPECT_EQ(store.GetFloat("int", -1.f), -1.f);
    EXPECT_EQ(store.GetFloat("string", -1.f), -1.f);
    EXPECT_EQ(store.GetString("int", "d"), "d");
    EXPECT_EQ(store.GetString("float", "d"), "d");

    // Has ignores the type, so a key whose typed read gives the default can still be present.
    for (const char* key : {"int", "float", "string"})
        EXPECT_TRUE(store.Has(key)) << key;
    EXPECT_FALSE(store.Has("missing"));
}

TEST_F(PrefsStoreTest, WritingAnotherTypeReplacesTheKey) {
    {
        PrefsStore store(StorePath());
        store.SetInt("k", 1);
        store.SetString("k", "now a string");
        EXPECT_EQ(store.GetInt("k", -1), -1);
    }
    PrefsStore reopened(StorePath());
    EXPECT_EQ(reopened.GetString("k"), "now a string");
    EXPECT_EQ(reopened.GetInt("k", -1), -1);
    // One entry means the string took the int's place in the file; the two types do not sit side
    // by side under one key.
    EXPECT_EQ(reopened.Keys(), std::vector<std::string>{"k"});
}

TEST_F(PrefsStoreTest, DeleteAndDeleteAllLastAcrossReopening) {
    {
        PrefsStore store(StorePath());
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.Delete("a");
        // Deleting a key that does not exist must do no harm; the next session still finds b with
        // 2.
        store.Delete("never-there");
    }
    {
        PrefsStore store(StorePath());
        EXPECT_FALSE(store.Has("a"));
        EXPECT_EQ(store.GetInt("b"), 2);
        store.SetString("c", "3");
        // Has to clear both b, which came from the file, and c, written a moment ago in this
        // session.
        store.DeleteAll();
        EXPECT_TRUE(store.Keys().empty());
    }
    PrefsStore reopened(StorePath());
    EXPECT_TRUE(reopened.Keys().empty());
}

TEST_F(PrefsStoreTest, KeysAreSortedAndJsonKeepsNativeTypes) {
    PrefsStore store(StorePath());
    store.SetString("b", "text");
    store.SetFloat("c", 2.5f);
    // The keys go in as b, c, a, so a sorted result cannot be mere insertion order.
    store.SetInt("a", 3);

    EXPECT_EQ(store.Keys(), (std::vector<std::string>{"a", "b", "c"}));
    nlohmann::json json = store.ToJson();
    EXPECT_EQ(json, nlohmann::json::parse(R"({"a": 3, "b": "text", "c": 2.5})"));
    // The comparison above cannot tell the number types apart, since the JSON library treats 3 and
    // 3.0 as equal. Hence the separate checks of the stored type.
    EXPECT_TRUE(json["a"].is_number_integer());
    EXPECT_TRUE(json["c"].is_number_float());
}

TEST_F(PrefsStoreTest, KeysWithQuotesAndSqlStayPlainKeys) {
    // Keys that would go wrong if pasted into SQL text, matched as LIKE patterns or handled as C
    // strings. The two keys with a zero byte share the prefix "nul", so cutting them there would
    // merge them into one.
    const std::vector<std::string> keys = {"'",
                                           "\"",
                                           "''; DROP TABLE prefs; --",
                                           "a' OR '1'='1",
                                           "%",
                                           "_",
                                           "\\",
                                           "",
                                           " ",
                                           "UnclockLevel1",
                                           "UnclockLevel%",
                                           std::string("nul\0inside", 10),
                                           std::string("nul\0other", 9),
                                           "城市"};
    {
        PrefsStore store(StorePath());
        for (const auto& key : keys)
            store.SetString(key, "value of " + key);
        // Treated as a pattern, this key would also match UnclockLevel1 and delete it; the next
        // line shows that it survives.
        store.Delete("UnclockLevel%");
        EXPECT_TRUE(store.Has("UnclockLevel1"));
    }
    PrefsStore reopened(StorePath());
    // Of the 14 keys written one was deleted, so 13 must remain. A smaller count would mean that
    // two keys had collided.
    EXPECT_EQ(reopened.Keys().size(), keys.size() - 1);
    for (const auto& key : keys) {
        if (key == "UnclockLevel%") {
            EXPECT_FALSE(reopened.Has(key));
        } else {
            EXPECT_EQ(reopened.GetString(key), "value of " + key) << key;
        }
    }
    EXPECT_TRUE(Errors().empty());
}

// ---- durability -------------------------------------------------------------------------------------

TEST_F(PrefsStoreTest, AWriteIsInTheFileBeforeTheCallReturns) {
    PrefsStore writer(StorePath());
    // No Save follows and the store stays open, so the second connection can see 250 only if
    // SetInt itself committed it.
    writer.SetInt("game_coin", 250);
    PrefsStore reader(StorePath()); // a second connection, while the first is still open
    EXPECT_EQ(reader.GetInt("game_coin"), 250);
}

TEST_F(PrefsStoreTest, AValueWrittenJustBeforeSigkillSurvives) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PrefsStore store(StorePath());
        for (int i = 0; i < 100; ++i)
            store.SetInt("counter", i);
        store.SetString("last", "written");
        // SIGKILL runs no destructors or exit handlers, so nothing left for closing time could be
        // saved. What the parent finds must have been committed by the setters.
        kill(getpid(), SIGKILL);
        _exit(1); // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Confirms that the child died from the signal. Had it ended normally, the store might have
    // been closed in an orderly way and the test would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    PrefsStore store(StorePath());
    // The loop's last value is 99; anything lower would mean that later writes were lost.
    EXPECT_EQ(store.GetInt("counter", -1), 99);
    EXPECT_EQ(store.GetString("last"), "written");
    EXPECT_TRUE(AsideFiles().empty());
}

// The start of a level sets values that usually have not changed; those writes must cost no commit (the
// first commit of a session also syncs a new log), and must still happen when the file is not what the
// store last read.
TEST_F(PrefsStoreTest, SettingTheValueTheFileHoldsWritesNothingUnlessAnotherConnectionChangedIt) {
    const fs::path wal = fs::path(StorePath().string() + "-wal");
    // A missing log counts as 0 bytes, the same as an empty one, because either means that nothing
    // was written.
    auto walBytes = [&] {
        std::error_code ec;
        auto size = fs::file_size(wal, ec);
        return ec ? 0 : size;
    };
    {
        PrefsStore store(StorePath());
        store.SetInt("game_level", 293);
        store.SetFloat("volume", 0.f);
        store.SetString("lang", "zh");
    }
    {
        // When the last connection closes, SQLite normally folds the log into the database and
        // removes it. Bytes found in the log during this session therefore come from this
        // session's writes.
        PrefsStore store(StorePath());
        store.SetInt("game_level", 293);
        store.SetFloat("volume", 0.f);
        store.SetString("lang", "zh");
        EXPECT_EQ(walBytes(), 0u) << "an unchanged value was written again";
        // Under == the values 0 and -0 are equal, so a store comparing that way would skip this
        // write. They differ in the sign bit, and the log must grow.
        store.SetFloat("volume", -0.f); // another bit pattern is another value
        EXPECT_GT(walBytes(), 0u);
    }
    {
        PrefsStore store(StorePath());
        // Changes the file behind the open store, which has already read 293 while the file now
        // says 7. Comparing the next write with memory alone would skip it and leave 7 in place.
        RunSql(StorePath(), "UPDATE prefs SET ivalue = 7 WHERE key = 'game_level'");
        store.SetInt("game_level", 293); // what the store read, but no longer what the file holds
        store.SetString("lang", "zh");
    }
    PrefsStore reopened(StorePath());
    EXPECT_EQ(reopened.GetInt("game_level"), 293);
    EXPECT_EQ(reopened.GetString("lang"), "zh");
    EXPECT_TRUE(Errors().empty());
}

// ---- damaged files ----------------------------------------------------------------------------------

struct DamageCase {
    const char* name;
    // Receives the path the store will use, before anything exists there, and must leave something
    // behind that the store cannot accept.
    std::function<void(const fs::path&)> damage;
};

// A linear congruential generator with a fixed seed, so each run gets the same bytes. It takes
// bits 16 to 23 of the state because the low bits of such a generator repeat after short cycles;
// the unsigned arithmetic wraps by design.
std::string Garbage(std::size_t size) {
    std::string bytes(size, '\0');
    unsigned state = 12345;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    return bytes;
}

// Stores 400 strings of 500 characters, at least 200,000 bytes, so the file spans many pages. The
// store closes on return, before the caller reads the file's bytes.
void MakeStoreWithManyValues(const fs::path& file) {
    PrefsStore store(file);
    for (int i = 0; i < 400; ++i)
        store.SetString("key" + std::to_string(i), std::string(500, static_cast<char>('a' + i % 26)));
}

const DamageCase DamageCases[] = {
    {"garbage bytes", [](const fs::path& f) { WriteBytes(f, Garbage(8192)); }},
    {"short text", [](const fs::path& f) { WriteBytes(f, "not a database\n"); }},
    {"another program's database",
     [](const fs::path& f) { RunSql(f, "CREATE TABLE scores(name TEXT, points INTEGER)"); }},
    {"prefs table of another layout",
     [](const fs::path& f) { RunSql(f, "CREATE TABLE prefs(name TEXT, v)"); }},
    {"store with a clobbered page",
     [](const fs::path& f) {
         MakeStoreWithManyValues(f);
         std::string bytes = ReadBytes(f);
         ASSERT_GT(bytes.size(), 3 * 4096u);
         std::string junk = Garbage(4096);
         // Overwrites bytes 8192 to 12287 and leaves the start of the file alone. The header still
         // reads as a database, so the damage has to be noticed further in.
         bytes.replace(2 * 4096, 4096, junk);
         WriteBytes(f, bytes);
     }},
    {"a directory in the way", [](const fs::path& f) { fs::create_directory(f); }},
};

TEST_F(PrefsStoreTest, ADamagedFileIsMovedAsideKeptAndReplacedByAFreshStore) {
    for (const auto& c : DamageCases) {
        SCOPED_TRACE(c.name);
        TempDir caseDir;
        fs::path file = caseDir.path / "prefs.sqlite3";
        c.damage(file);
        // Noted before the store opens, because afterwards a fresh database file stands at this
        // path. A directory has no bytes to compare, so that case skips the content check.
        bool wasDirectory = fs::is_directory(file);
        std::string original = wasDirectory ? "" : ReadBytes(file);
        log->Clear();

        {
            PrefsStore store(file);
            EXPECT_TRUE(store.IsPersistent());
            EXPECT_TRUE(store.Keys().empty());
            store.SetInt("game_level", 4);
        }

        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(caseDir.path))
            if (entry.path().filename().string().starts_with("prefs.sqlite3.corrupt-"))
                aside.push_back(entry.path());
        // Unlike AsideFiles, the loop above would count a moved write-ahead log too, so exactly
        // one match also means that no log went along.
        ASSERT_EQ(aside.size(), 1u);
        if (!wasDirectory) {
            EXPECT_EQ(ReadBytes(aside[0]), original);
        }

        auto errors = log->Entries();
        // Counts entries of all levels: the damage gives one error and no further warning.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].level, LogLevel::Error);
        // The trailing space matters. The new name starts with the old path followed by
        // ".corrupt-", so without the space a line naming just the moved copy would pass.
        EXPECT_NE(errors[0].line.find(file.string() + " "), std::string::npos) << errors[0].line;
        EXPECT_NE(errors[0].line.find(aside[0].string()), std::string::npos) << errors[0].line;

        log->Clear();
        // The replacement must be a healthy store: it keeps the value written after the damage,
        // and opening it reports nothing.
        PrefsStore reopened(file);
        EXPECT_EQ(reopened.GetInt("game_level"), 4);
        EXPECT_TRUE(log->Entries().empty());
    }
}

TEST_F(PrefsStoreTest, AnEmptyFileIsANewStoreNotADamagedOne) {
    // SQLite accepts a file of zero length as an empty database, so there is no content to rescue
    // and nothing to report.
    WriteBytes(StorePath(), "");
    PrefsStore store(StorePath());
    store.SetInt("k", 1);
    EXPECT_TRUE(AsideFiles().empty());
    EXPECT_TRUE(log->Entries().empty());
}

TEST_F(PrefsStoreTest, AStaleWriteAheadLogGoesAsideWithItsFile) {
    WriteBytes(StorePath(), Garbage(4096));
    const std::string staleLog = Garbage(1000);
    // SQLite finds a log by the database's name plus "-wal". Left here, this one would sit beside
    // the fresh database although it belongs to the old file.
    WriteBytes(fs::path(StorePath().string() + "-wal"), staleLog);
    {
        PrefsStore store(StorePath());
        EXPECT_TRUE(store.IsPersistent());
        store.SetInt("k", 1);
    }
    auto aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    // The log takes the moved file's new name plus "-wal", so the pair still matches and can be
    // examined together.
    EXPECT_EQ(ReadBytes(aside[0].string() + "-wal"), staleLog);
    EXPECT_EQ(PrefsStore(StorePath()).GetInt("k"), 1);
}

TEST_F(PrefsStoreTest, ASecondDamageInTheSameSecondKeepsBothCopies) {
    WriteBytes(StorePath(), "first damaged file");
    { PrefsStore store(StorePath()); }
    // Overwrites the fresh store made in the first round. The second move follows so closely that
    // a name built from the time alone could repeat, and reusing it would destroy the first copy.
    WriteBytes(StorePath(), "second damaged file");
    { PrefsStore store(StorePath()); }

    auto aside = AsideFiles();
    ASSERT_EQ(aside.size(), 2u);
    // A set, because the order of the names need not tell which copy was made first.
    std::set<std::string> contents{ReadBytes(aside[0]), ReadBytes(aside[1])};
    EXPECT_EQ(contents, (std::set<std::string>{"first damaged file", "second damaged file"}));
}

TEST_F(PrefsStoreTest, AStoreThatCannotBeCreatedLivesInMemory) {
    WriteBytes(dir.path / "file", "a file where a folder should be");
    // The parent of this path is a regular file, so neither the folder nor the database can be
    // created, and there is no damaged store to move aside.
    fs::path impossible = dir.path / "file" / "prefs.sqlite3";

    PrefsStore store(impossible);
    EXPECT_FALSE(store.IsPersistent());
    store.SetInt("k", 3);
    EXPECT_EQ(store.GetInt("k"), 3);
    auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(impossible.string()), std::string::npos) << errors[0];
    EXPECT_EQ(ReadBytes(dir.path / "file"), "a file where a folder should be");
}

// A lock is not damage: moving a file another process is using would split its data in two.
TEST_F(PrefsStoreTest, AStoreLockedByAnotherConnectionIsLeftInPlace) {
    { PrefsStore(StorePath()).SetInt("k", 1); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(StorePath().c_str(), &other), SQLITE_OK);
    // In exclusive locking mode the lock taken by BEGIN EXCLUSIVE outlasts COMMIT and is held
    // until the connection closes. The store therefore meets a locked file with no transaction
    // open in it.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    {
        PrefsStore store(StorePath());
        EXPECT_FALSE(store.IsPersistent());
        EXPECT_EQ(Errors().size(), 1u);
    }
    // Closing releases the lock. The checks after it show that the file kept its place and its
    // value 1.
    sqlite3_close(other);
    EXPECT_TRUE(AsideFiles().empty());
    EXPECT_EQ(PrefsStore(StorePath()).GetInt("k"), 1);
}

// Read-only (or full) is not damage: the progress in the file is the player's, so it is read, kept and
// written again once the medium allows. The medium is refused through the store's seam, because file
// permissions do not stop a test run as root.
TEST_F(PrefsStoreTest, AHealthyStoreThatCannotBeWrittenKeepsItsFileAndItsValues) {
    {
        PrefsStore store(StorePath());
        store.SetInt("game_level", 5);
        store.SetInt("game_coin", 777);
    }
    const std::string before = ReadBytes(StorePath());
    bool writable = false;
    {
        // The callback captures the flag by reference, so setting it further down changes the
        // answer for this same store, with no reopening.
        PrefsStore store(StorePath(), [&] { return writable; });
        EXPECT_EQ(store.GetInt("game_level"), 5);
        EXPECT_EQ(store.GetInt("game_coin"), 777);
        store.SetInt("game_coin", 800);
        store.SetInt("game_level", 6);
        store.Save(); // still refused: no further line
        EXPECT_EQ(store.GetInt("game_coin"), 800);
        // Two refused writes and a refused Save share one line, and it is a warning, not an error,
        // because the values are still held.
        ASSERT_EQ(log->Entries().size(), 1u);
        EXPECT_EQ(log->Entries()[0].level, LogLevel::Warning);
        EXPECT_EQ(log->Entries()[0].line,
                  "Prefs store " + StorePath().string() +
                      " cannot be written (the file is read-only); playing on with its values in memory and "
                      "saving them when it accepts writes again.");
        EXPECT_TRUE(AsideFiles().empty());
        // While writes are refused the file must stay identical byte for byte, even though the
        // store already answers 800 for game_coin.
        EXPECT_EQ(ReadBytes(StorePath()), before);

        writable = true;
        // Nothing is set again here: this one Save has to write both values that were held back,
        // 800 and 6.
        store.Save();
    }
    PrefsStore reopened(StorePath());
    EXPECT_EQ(reopened.GetInt("game_coin"), 800);
    EXPECT_EQ(reopened.GetInt("game_level"), 6);
    EXPECT_TRUE(Errors().empty());
}

// A named pipe would block the open for ever, and is nothing to move aside.
TEST_F(PrefsStoreTest, ANamedPipeInTheStoresPlaceIsLeftAloneAndTheStoreLivesInMemory) {
    ASSERT_EQ(mkfifo(StorePath().c_str(), 0600), 0);
    PrefsStore store(StorePath());
    EXPECT_FALSE(store.IsPersistent());
    store.SetInt("k", 2);
    EXPECT_EQ(store.GetInt("k"), 2);
    auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("it is not a regular file"), std::string::npos) << errors[0];
    // Still a pipe, so the store neither replaced it nor moved it away.
    EXPECT_TRUE(fs::is_fifo(StorePath()));
    EXPECT_TRUE(AsideFiles().empty());
}

TEST_F(PrefsStoreTest, MissingFoldersAreCreated) {
    // Both a and b are missing, so more than one level has to be created.
    fs::path nested = dir.path / "a" / "b" / "prefs.sqlite3";
    { PrefsStore(nested).SetInt("k", 1); }
    EXPECT_EQ(PrefsStore(nested).GetInt("k"), 1);
}

// ---- write failures ---------------------------------------------------------------------------------

struct RecoveryCase {
    const char* name;
    // The action expected to bring the held-back writes into the file once the lock is gone.
    std::function<void(PrefsStore&)> afterUnlock;
};

// Either trigger must do: an explicit Save, or a write to an unrelated key, which has to carry the
// earlier failed writes along with its own.
const RecoveryCase RecoveryCases[] = {
    {"Save", [](PrefsStore& s) { s.Save(); }},
    {"the next write", [](PrefsStore& s) { s.SetInt("after", 9); }},
};

// Another connection holding the write lock makes every write of the store fail with "busy".
TEST_F(PrefsStoreTest, FailedWritesAreLoggedOnceKeptInMemoryAndSavedLater) {
    for (const auto& c : RecoveryCases) {
        SCOPED_TRACE(c.name);
        TempDir caseDir;
        fs::path file = caseDir.path / "prefs.sqlite3";
        // The sink belongs to the fixture and outlives each round, so it is cleared to make the
        // error count apply to one case.
        log->Clear();
        {
            PrefsStore store(file);
            store.SetInt("before", 1);
            store.SetInt("gone", 1);

            sqlite3* other = nullptr;
            ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
            // BEGIN IMMEDIATE takes the write lock at once without changing any data, so the
            // ROLLBACK below has nothing to undo and serves to release the lock.
            ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
            // The three refused operations differ on purpose: an overwrite, a new key and a
            // delete. The delete must be remembered as well, or "gone" would come back when the
            // file is reopened.
            store.SetInt("before", 2);
            store.SetString("during", "kept");
            store.Delete("gone");
            EXPECT_EQ(store.GetInt("before"), 2);
            EXPECT_EQ(store.GetString("during"), "kept");
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);

            auto errors = Errors();
            // Three writes failed, yet one line is logged, so a long lock cannot flood the log.
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];

            c.afterUnlock(store);
        }
        PrefsStore reopened(file);
        EXPECT_EQ(reopened.GetInt("before"), 2);
        EXPECT_EQ(reopened.GetString("during"), "kept");
        EXPECT_FALSE(reopened.Has("gone"));
        // Still the one error from the lock: neither the recovery nor the reopening added another.
        EXPECT_EQ(Errors().size(), 1u);
    }
}

// ---- the facade -------------------------------------------------------------------------------------

class PrefsFacadeTest : public PrefsStoreTest {
protected:
    // The facade's state is static and outlasts the test, so it is reset here. The order matters:
    // with the current store unset first, DeleteAll clears the in-memory values and not a store
    // that a test left current.
    void TearDown() override {
        Prefs::SetCurrent(nullptr);
        Prefs::DeleteAll();
        PrefsStoreTest::TearDown();
    }
};

TEST_F(PrefsFacadeTest, WithoutAStoreValuesLiveInMemory) {
    // Null does not leave the facade without a store: Current then gives one that lives in memory,
    // so callers need no null check.
    Prefs::SetCurrent(nullptr);
    ASSERT_NE(Prefs::Current(), nullptr);
    EXPECT_FALSE(Prefs::Current()->IsPersistent());
    Prefs::SetInt("game_coin", 10);
    Prefs::SetFloat("setting_music_volume", 0.5f);
    Prefs::SetString("lang", "en");
    EXPECT_EQ(Prefs::GetInt("game_coin"), 10);
    EXPECT_EQ(Prefs::GetFloat("setting_music_volume"), 0.5f);
    EXPECT_EQ(Prefs::GetString("lang"), "en");
    Prefs::Delete("lang");
    EXPECT_FALSE(Prefs::Has("lang"));
    Prefs::Save();
    EXPECT_TRUE(log->Entries().empty());
}

TEST_F(PrefsFacadeTest, CallsGoToTheCurrentStore) {
    {
        PrefsStore store(StorePath());
        Prefs::SetCurrent(&store);
        EXPECT_EQ(Prefs::Current(), &store);
        Prefs::SetInt("game_level", 7);
        // Undone before the scope ends, because the facade was given the address of a local store
        // that is about to be destroyed.
        Prefs::SetCurrent(nullptr);
    }
    // The facade is back on its in-memory store, which must not have received the value; the file
    // has it, as the next line shows.
    EXPECT_FALSE(Prefs::Has("game_level"));
    EXPECT_EQ(PrefsStore(StorePath()).GetInt("game_level"), 7);
}

} // namespace
