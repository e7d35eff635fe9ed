/*
 * Checks how Settings turns JSON text into typed values, and which file that text is taken from. A
 * dotted key may be nested, flat or a mix of both; a getter that finds no value of its type
 * returns the default passed in, and a value of the wrong type also logs one warning. Loading
 * answers with a bool and an error text, and a failed load keeps the earlier values. The base
 * fixture captures the log and resets the shared Settings::Current(), and the file fixture adds a
 * temporary directory.
 */
#include "engine/core/Settings.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Log::AddSink(log); }
    // Settings::Current() is shared by the whole process, so it is reset even after tests that use
    // only local objects.
    void TearDown() override {
        Log::RemoveSink(log);
        Settings::ResetCurrent();
    }

    // Uses EXPECT because an ASSERT cannot leave a function that returns a value. If the text does
    // not load, the failure is recorded and the test goes on with the settings as they are.
    Settings Loaded(std::string_view text) {
        Settings settings;
        std::string error;
        EXPECT_TRUE(settings.LoadText(text, error)) << error;
        return settings;
    }

    std::shared_ptr<CaptureLogSink> log = std::make_shared<CaptureLogSink>();
};

// ---- lookup -----------------------------------------------------------------------------------------

const char* const LookupJson = R"({
    "location": {"serviceA": "http://127.0.0.1:8080/A", "timeout": 5, "retry": {"count": 3}},
    "location.serviceB": "https://127.0.0.1:8443/B",
    "shop": {"contact.mail": "help@example.com"},
    "flag": true,
    "ratio": 0.25,
    "empty": ""
})";

struct LookupCase {
    const char* key;
    const char* expected; // nullptr: not found
};

// "shop.contact.mail" steps into the object "shop" and there finds the single key "contact.mail".
// The "empty" row shows that an empty string is a real value and is not replaced by the default.
const LookupCase LookupCases[] = {
    {"location.serviceA", "http://127.0.0.1:8080/A"},  // nested
    {"location.serviceB", "https://127.0.0.1:8443/B"}, // flat at the top level
    {"shop.contact.mail", "help@example.com"},         // nested, then flat
    {"empty", ""},                                     // present, empty
    {"location.serviceC", nullptr},
    {"location.serviceA.more", nullptr}, // below a string
    {"serviceA", nullptr},               // not searched for below the top level
    {"location.", nullptr},
    {"", nullptr},
};

TEST_F(SettingsTest, StringsAreFoundNestedOrFlat) {
    Settings settings = Loaded(LookupJson);
    for (const auto& c : LookupCases) {
        SCOPED_TRACE(c.key);
        // Has and GetString must agree: a key that Has denies gives the default.
        EXPECT_EQ(settings.Has(c.key), c.expected != nullptr);
        EXPECT_EQ(settings.GetString(c.key, "default"), c.expected ? c.expected : "default");
    }
    EXPECT_TRUE(settings.Has("location"));
    // Only the key asked for below a text says why it is not there.
    EXPECT_EQ(
        log->Lines(),
        (std::vector<std::string>{
            "Settings: \"location.serviceA\" should be an object but is a string; using the default."}));
}

TEST_F(SettingsTest, ALiteralKeyWinsOverANestedPath) {
    // Both spellings exist here, so the result shows the order of the search: the whole key is
    // tried before it is split at the dot.
    Settings settings = Loaded(R"({"a.b": "flat", "a": {"b": "nested"}})");
    EXPECT_EQ(settings.GetString("a.b", ""), "flat");
}

// ---- types ------------------------------------------------------------------------------------------

struct TypeCase {
    const char* json; // the value of key "v"
    // In this and the next three members an empty optional means that the getter must return its
    // default.
    std::optional<std::string> asString;
    std::optional<int> asInt;
    std::optional<double> asDouble;
    std::optional<bool> asBool;
};

// Numbers convert only when nothing is lost. 5.0 is whole and reads as the int 5, while 2.5 is not
// rounded. 2147483648 is one more than the largest int, so it can be read only as a double.
const TypeCase TypeCases[] = {
    {R"("text")", "text", {}, {}, {}},
    {R"("5")", "5", {}, {}, {}}, // a number in a string stays a string
    {R"(7)", {}, 7, 7.0, {}},
    {R"(-2147483648)", {}, -2147483648, -2147483648.0, {}},
    {R"(2147483648)", {}, {}, 2147483648.0, {}}, // beyond int
    {R"(18446744073709551615)", {}, {}, 18446744073709551615.0, {}},
    {R"(5.0)", {}, 5, 5.0, {}},
    {R"(2.5)", {}, {}, 2.5, {}},
    {R"(1e300)", {}, {}, 1e300, {}},
    {R"(true)", {}, {}, {}, true},
    {R"(false)", {}, {}, {}, false},
    {R"(null)", {}, {}, {}, {}},
    {R"([1, 2])", {}, {}, {}, {}},
    {R"({"x": 1})", {}, {}, {}, {}},
};

TEST_F(SettingsTest, AGetterOfTheWrongTypeGivesTheDefault) {
    for (const auto& c : TypeCases) {
        SCOPED_TRACE(c.json);
        Settings settings = Loaded(std::string(R"({"v": )") + c.json + "}");
        EXPECT_EQ(settings.GetString("v", "def"), c.asString.value_or("def"));
        // -99 and -99.5 occur in no row, so a default cannot be mistaken for a value that was
        // read.
        EXPECT_EQ(settings.GetInt("v", -99), c.asInt.value_or(-99));
        EXPECT_EQ(settings.GetDouble("v", -99.5), c.asDouble.value_or(-99.5));
        // A bool has no such spare value. With the default true alone, a stored true would look
        // the same as a failed read, so both defaults are tried.
        EXPECT_EQ(settings.GetBool("v", true), c.asBool.value_or(true));
        EXPECT_EQ(settings.GetBool("v", false), c.asBool.value_or(false));
    }
}

TEST_F(SettingsTest, AWrongTypeIsWarnedOncePerKeyAndMissingKeysNever) {
    Settings settings =
        Loaded(R"({"location": {"serviceA": 42}, "other": [], "shell": false, "host": {"sim": [1]}})");
    // Three rounds of the same calls, to show that repeats add no lines. The second getter on
    // "location.serviceA" wants another type, but the key has already been warned about and stays
    // quiet.
    for (int i = 0; i < 3; ++i) {
        settings.GetString("location.serviceA", "");
        settings.GetBool("location.serviceA", false);
        settings.GetInt("missing", 0);
        settings.GetString("shell.rightsHolder", "");    // a section that is not an object
        settings.GetBool("shell.startupRedirect", true); // the same section: warned once
        // The warning names the section that blocks the way, "host.sim", and not the full key that
        // was asked for.
        settings.GetInt("host.sim.delay", 0);            // deeper down
    }
    settings.GetInt("other", 0);
    // The lines come in the order in which each problem was first met. "missing" has no line,
    // since an absent key is a normal case.
    EXPECT_EQ(log->Lines(),
              (std::vector<std::string>{
                  "Settings: \"location.serviceA\" should be a string but is a number; using the default.",
                  "Settings: \"shell\" should be an object but is a boolean; using the default.",
                  "Settings: \"host.sim\" should be an object but is an array; using the default.",
                  "Settings: \"other\" should be a number but is an array; using the default."}));
    for (const auto& e : log->Entries())
        EXPECT_EQ(e.level, LogLevel::Warning);
}

// ---- Set --------------------------------------------------------------------------------------------

TEST_F(SettingsTest, SetCreatesNestedKeysAndReplacesWhatAGetterFinds) {
    // The start values are the awkward ones: a flat key that contains a dot, and a scalar where
    // the third Set needs a section.
    Settings settings = Loaded(R"({"location.serviceB": "old", "name": "scalar"})");
    settings.Set("location.serviceA", "http://127.0.0.1:1/A");
    // Adding a nested value beside the flat one would not be enough, because the getter looks at
    // the flat key first and would still return "old".
    settings.Set("location.serviceB", "new");
    settings.Set("name.inner", 3);
    EXPECT_EQ(settings.GetString("location.serviceA", ""), "http://127.0.0.1:1/A");
    EXPECT_EQ(settings.GetString("location.serviceB", ""), "new");
    EXPECT_EQ(settings.GetInt("name.inner", 0), 3);
}

// ---- loading ----------------------------------------------------------------------------------------

class SettingsFileTest : public SettingsTest {
protected:
    // The base fixture goes first here and last in TearDown, so the log is captured for the whole
    // life of the directory.
    void SetUp() override {
        SettingsTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "tessary-settings-XXXXXX").string();
        // mkdtemp fills in the X characters in place, which gives each test a directory of its
        // own.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // The overload with an error code does not throw when the file system refuses, so the base
        // TearDown below still runs.
        fs::remove_all(dir, ec);
        SettingsTest::TearDown();
    }
    fs::path Write(const char* name, std::string_view text) {
        fs::path file = dir / name;
        // The stream is a temporary and closes at the end of this statement, so the text is on
        // disk before the path is returned. Binary mode keeps the bytes exactly as given.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    fs::path dir;
};

struct BadFileCase {
    const char* name;
    const char* text; // nullptr: the file does not exist
    // Only a part of the message, searched for after the file name.
    const char* problem;
};

// Far past any real nesting; the parser would recurse once per bracket.
const std::string DeepText = "{\"a\": " + std::string(300000, '[');

// The last row takes a pointer into DeepText while the globals are being initialised. That works
// because objects in one source file are initialised in the order of their definitions, so
// DeepText has to stay above this table. The value 1e2990 is far beyond the largest double, about
// 1.8e308.
const BadFileCase BadFileCases[] = {
    {"missing.json", nullptr, "could not be opened: No such file or directory"},
    {"broken.json", "{\n  \"location\": {\n    \"serviceA\": nope\n  }\n}", "is not valid JSON: "},
    {"empty.json", "", "is not valid JSON: "},
    {"trailing.json", "{} {}", "is not valid JSON: "},
    {"array.json", "[1, 2]", "must hold a JSON object at the top level, not an array"},
    {"string.json", "\"text\"", "must hold a JSON object at the top level, not a string"},
    {"huge.json", "{\"location\": {\"timeout\": 1e2990}}", "is not valid JSON: number overflow"},
    {"deep.json", DeepText.c_str(), "nested more than 256 levels deep"},
};

TEST_F(SettingsFileTest, ABadFileIsAnErrorNamingItAndKeepsTheOldValues) {
    for (const auto& c : BadFileCases) {
        SCOPED_TRACE(c.name);
        Settings settings = Loaded(R"({"kept": "yes"})");
        // Without a text the path is only put together and nothing is written, so the load meets a
        // missing file.
        fs::path file = c.text ? Write(c.name, c.text) : dir / c.name;
        std::string error;
        EXPECT_FALSE(settings.LoadFile(file, error));
        EXPECT_TRUE(error.starts_with("Settings file " + file.string() + " ")) << error;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
        // The old value must survive both kinds of failure, before parsing and during it.
        EXPECT_EQ(settings.GetString("kept", ""), "yes");
    }
}

TEST_F(SettingsFileTest, ASyntaxErrorNamesItsLine) {
    fs::path file = Write("broken.json", "{\n  \"location\": {\n    \"serviceA\": nope\n  }\n}");
    Settings settings;
    std::string error;
    ASSERT_FALSE(settings.LoadFile(file, error));
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
    // The JSON library starts its own messages with "[json.exception."; that prefix must not reach
    // the user.
    EXPECT_EQ(error.find("json.exception"), std::string::npos) << error;
    EXPECT_EQ(error.find("nope"), std::string::npos) << "the file's text stays out of the message: " << error;
}

TEST_F(SettingsFileTest, ADirectoryIsAnError) {
    std::string error;
    Settings settings;
    EXPECT_FALSE(settings.LoadFile(dir, error));
    EXPECT_EQ(error, "Settings file " + dir.string() + " could not be read: it is a directory");
}

TEST_F(SettingsFileTest, AGoodFileReplacesTheValues) {
    fs::path file = Write("settings.json", R"({"location": {"serviceA": "http://127.0.0.1:8080/A"}})");
    // A reference to the shared object, so what is loaded through it is visible through
    // Settings::Current() below.
    Settings& settings = Settings::Current();
    settings.Set("old", 1);
    std::string error;
    ASSERT_TRUE(settings.LoadFile(file, error)) << error;
    EXPECT_EQ(Settings::Current().GetString("location.serviceA", ""), "http://127.0.0.1:8080/A");
    // Loading replaces the values and does not merge them, so the key set before is gone.
    EXPECT_FALSE(settings.Has("old"));

    Settings::ResetCurrent();
    EXPECT_FALSE(Settings::Current().Has("location.serviceA"));
}

// ---- which file -------------------------------------------------------------------------------------

struct ResolveCase {
    const char* name;
    std::optional<std::string> cli;
    const char* env; // nullptr: unset
    std::string expected;
};

// An empty string counts as not given, on the command line and in the environment alike. With
// neither source the result is an empty path.
const ResolveCase ResolveCases[] = {
    {"command line wins", "/cli.json", "/env.json", "/cli.json"},
    {"command line alone", "/cli.json", nullptr, "/cli.json"},
    {"environment", std::nullopt, "/env.json", "/env.json"},
    {"empty command line falls back", "", "/env.json", "/env.json"},
    {"empty environment is unset", std::nullopt, "", ""},
    {"neither", std::nullopt, nullptr, ""},
};

TEST_F(SettingsTest, TheFileComesFromTheCommandLineThenTheEnvironment) {
    const char* saved = std::getenv("TESSARY_SETTINGS");
    // Copied into a string at once, because the pointer from getenv may no longer hold after
    // setenv or unsetenv changes the variable.
    std::optional<std::string> restore = saved ? std::optional<std::string>(saved) : std::nullopt;
    for (const auto& c : ResolveCases) {
        SCOPED_TRACE(c.name);
        if (c.env)
            setenv("TESSARY_SETTINGS", c.env, 1);
        else
            unsetenv("TESSARY_SETTINGS");
        EXPECT_EQ(Settings::ResolveFile(c.cli), c.expected);
    }
    // Puts the variable back for the tests that follow in this process. The loop uses EXPECT, so a
    // failed row does not skip this step.
    if (restore)
        setenv("TESSARY_SETTINGS", restore->c_str(), 1);
    else
        unsetenv("TESSARY_SETTINGS");
}

} // namespace
