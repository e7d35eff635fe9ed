// The tessary executable: options, exit codes and messages for bad input.
#include "support/Recorder.h"
#include "support/TestApp.h"

#include "engine/app/App.h"
#include "engine/app/CommandLine.h"
#include "engine/core/Time.h"
#include "engine/data/SceneCatalog.h"
#include "engine/net/WebRequest.h"
#include "support/TestTypes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The code stays -1 when the pipe cannot be opened or the shell does not exit normally; no case
// expects -1, so such a run fails its test.
struct Result {
    int code = -1;
    std::string output;
};

// Single quotes make the shell take spaces and other special characters literally. The text itself
// must hold no single quote, which would end the quoting early.
std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

// Runs the built program through the shell and collects what it prints. `args` goes into the
// command as it stands, so callers quote paths themselves and can pass an empty argument as ''.
Result RunTessary(const std::string& args) {
    std::string fixtures = std::string(TESSARY_TESTS_DIR) + "/fixtures/app";
    // TESSARY_SETTINGS is removed so that a value in the developer's environment cannot change the
    // outcome, and 2>&1 puts error messages into the same output.
    std::string cmd = "env -u TESSARY_SETTINGS " + Quote(TESSARY_BINARY) + " --headless --assets " +
                      Quote(fixtures) + " " + args + " 2>&1";
    Result r;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe)
        return r;
    std::array<char, 4096> buf{};
    // Lines longer than the buffer arrive in pieces and are joined again here. Reading to the end
    // before pclose also keeps the child from stalling on a full pipe.
    while (std::fgets(buf.data(), buf.size(), pipe))
        r.output += buf.data();
    int status = pclose(pipe);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

struct ExecutableFixture : ::testing::Test {
    testing_support::TestApp scratch; // only for its temporary directory
    std::string Dir() const { return scratch.DataDir().string(); }
    std::string WriteFile(const std::string& name, const std::string& text) {
        std::string path = Dir() + "/" + name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the program reads it.
        std::ofstream(path) << text;
        return path;
    }
};

} // namespace

TEST_F(ExecutableFixture, RunsFramesAndDumpsTheStore) {
    Result r = RunTessary("--frames 3 --data-dir " + Quote(Dir() + "/d") + " --dump-prefs");
    EXPECT_EQ(r.code, 0) << r.output;
    // A store nothing was written to is dumped as "{}"; it is searched for because log lines may
    // share the output.
    EXPECT_NE(r.output.find("{}"), std::string::npos) << r.output;
}

TEST_F(ExecutableFixture, BadInputStopsTheRunWithAClearMessage) {
    // The JSON ends right after a key, so parsing has to fail.
    std::string brokenSettings = WriteFile("broken.json", "{\"location\": ");
    std::string script = WriteFile("input.txt", "10 tap 1 2\n# fine\n12 jump 3 4\n");
    struct Case {
        std::string args, message;
        int code = 1; // 2: the command line itself
    } cases[] = {
        {"--scene Nowhere", "The start scene \"Nowhere\" does not exist."},
        {"--settings " + Quote(brokenSettings), brokenSettings},
        {"--settings " + Quote(Dir() + "/missing.json"), "missing.json"},
        {"--input " + Quote(script), "line 3: unknown action \"jump\""},
        {"--frames many", "--frames needs a whole number", 2},
        {"--bogus", "unknown option \"--bogus\"", 2},
        {"--scene Unparsable", "The start scene \"Unparsable\" cannot be read: "},
    };
    for (auto& c : cases) {
        // The common options follow the case's own, so "--frames many" is followed by a good
        // "--frames 2" and must still be refused.
        Result r = RunTessary(c.args + " --frames 2 --data-dir " + Quote(Dir() + "/d"));
        EXPECT_EQ(r.code, c.code) << c.args;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    }
}

// Arguments that cannot mean what they say stop the run before anything is created: exit 2.
TEST_F(ExecutableFixture, ArgumentsThatNameNothingUsableAreRefusedWithExitTwo) {
    // Nothing ever writes to this pipe, so a plain blocking open for reading would hang; the
    // program has to look at the kind of file first.
    ASSERT_EQ(mkfifo((Dir() + "/pipe").c_str(), 0600), 0);
    // Each case carries its own "--frames 2", because the first one needs an option directly
    // behind "--log".
    struct Case {
        std::string args, message;
    } cases[] = {
        {"--log --frames 2", "--log needs a value before the option --frames"},
        {"--data-dir '' --frames 2", "--data-dir needs a value, not an empty text"},
        {"--input '' --frames 2", "--input needs a value, not an empty text"},
        {"--input " + Quote(Dir()) + " --frames 2",
         "--input needs a file, but \"" + Dir() + "\" is a folder"},
        {"--input /dev/null --frames 2", "--input needs a file, but \"/dev/null\" is a device"},
        {"--input " + Quote(Dir() + "/pipe") + " --frames 2",
         "--input needs a file, but \"" + Dir() + "/pipe\" is a named pipe"},
    };
    for (auto& c : cases) {
        Result r = RunTessary(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.output.find("tessary: " + c.message), std::string::npos) << c.args << "\n" << r.output;
    }
    // Had "--log" swallowed the next option as its value, a log file named "--frames" would lie in
    // the working directory.
    EXPECT_FALSE(std::filesystem::exists("--frames"));
}

TEST_F(ExecutableFixture, SettingsFromTheEnvironment) {
    std::string brokenSettings = WriteFile("env.json", "not json");
    // Built by hand because RunTessary removes the very variable this test sets.
    std::string cmd = "TESSARY_SETTINGS=" + Quote(brokenSettings) + " " + Quote(TESSARY_BINARY) +
                      " --headless --frames 1 --assets " +
                      Quote(std::string(TESSARY_TESTS_DIR) + "/fixtures/app") + " --data-dir " +
                      Quote(Dir() + "/d") + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    EXPECT_NE(WEXITSTATUS(status), 0);
}

TEST_F(ExecutableFixture, WithoutADisplayTheWindowSaysSoAndShowsTheHeadlessForm) {
    // Both display variables are removed and "--headless" is left out, so the program tries to
    // open a window and finds nowhere to put it.
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " + Quote(TESSARY_BINARY) + " --frames 1 --assets " +
                      Quote(std::string(TESSARY_TESTS_DIR) + "/fixtures/app") + " --data-dir " +
                      Quote(Dir() + "/d") + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    std::array<char, 512> buf{};
    while (std::fgets(buf.data(), buf.size(), pipe))
        out += buf.data();
    int status = pclose(pipe);
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(out.find("There is no display here"), std::string::npos) << out;
    // The message has to name the way out as well as the cause.
    EXPECT_NE(out.find("--headless"), std::string::npos) << out;
}

TEST(CommandLine, ReadsEveryOption) {
    // The "-" after "--log" checks that a lone dash passes as a value and not as an option.
    auto cl = engine::ParseCommandLine(
        {"--headless", "--scene", "Splash",     "--frames", "10",           "--dt",       "0.05",
         "--realtime", "--until", "done",       "--input",  "in.txt",       "--data-dir", "d",
         "--log",      "-",       "--settings", "s.json",   "--screenshot", "shot.png",   "--dump-prefs",
         "--seed",     "7",       "--size",     "720x1280"});
    // Stops here on a parse error, since the optional scene and seed are dereferenced below.
    ASSERT_TRUE(cl.error.empty()) << cl.error;
    auto& o = cl.options;
    EXPECT_EQ(*o.scene, "Splash");
    EXPECT_EQ(o.frames, 10);
    EXPECT_DOUBLE_EQ(o.dt, 0.05);
    EXPECT_TRUE(o.realtime && o.dumpPrefs);
    EXPECT_EQ(o.until, "done");
    EXPECT_EQ(o.inputFile, "in.txt");
    EXPECT_EQ(*o.seed, 7u);
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 1280);
    // A zero time step, a size without a height and an option with its value missing must each set
    // an error.
    EXPECT_FALSE(engine::ParseCommandLine({"--dt", "0"}).error.empty());
    EXPECT_FALSE(engine::ParseCommandLine({"--size", "10"}).error.empty());
    EXPECT_FALSE(engine::ParseCommandLine({"--scene"}).error.empty());
    // A value may look like an option as long as it is not one.
    EXPECT_EQ(engine::ParseCommandLine({"--until", "--- done"}).options.until, "--- done");
}

namespace {
// Logs on the fifth frame only; the registration below lets the scene text name it as a component
// type.
class LogsAtFrameFive : public engine::Component {
protected:
    void OnUpdate() override {
        if (engine::Time::FrameCount() == 5)
            engine::Log::Info("level ready");
    }
};
TEST_COMPONENT(LogsAtFrameFive)
} // namespace

TEST(AppRun, UntilStopsAfterTheFrameThatLoggedTheText) {
    // "ready" is only part of the logged "level ready", so a partial match has to be enough. The
    // limit of 100 frames ends the run if the text is never noticed.
    testing_support::TestApp app(engine::AppOptions{.frames = 100, .until = "ready"});
    app.LoadScene("U", R"({"objects": [{"name": "L", "components": [{"type": "LogsAtFrameFive"}]}]})");
    EXPECT_EQ(app.App().Run(), 0);
    // The frame that logged the text is the last one: no sixth frame begins.
    EXPECT_EQ(engine::Time::FrameCount(), 5);
}

// Only a plain false switches the outside services off; a malformed attempt says that they stay on.
TEST(AppRun, TheLocationSwitchIsOffOnlyWhenPlainlyFalseAndAMalformedOneSaysSo) {
    const std::string stays =
        "Settings: \"location.enabled\" is not false, so the location gate stays on and "
        "asks the outside services.";
    // Both spellings of the key, nested and dotted, must work for a plain false. The text "false"
    // and the number 0 are not booleans, so they fall back to the default, which is on.
    struct Case {
        const char* settings;
        bool online;
        const char* warning; // besides the line above, when online
    } cases[] = {
        {R"({"location": {"enabled": false}})", false, nullptr},
        {R"({"location.enabled": false})", false, nullptr},
        {R"({"location": false})", true,
         "Settings: \"location\" should be an object but is a boolean; using the default."},
        {R"({"location": {"enabled": "false"}})", true,
         "Settings: \"location.enabled\" should be true or false but is a string; using the default."},
        {R"({"location": {"enabled": 0}})", true,
         "Settings: \"location.enabled\" should be true or false but is a number; using the default."},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.settings);
        // The process id keeps test processes running side by side from sharing the file.
        std::string file = (std::filesystem::temp_directory_path() /
                            ("tessary-location-" + std::to_string(getpid()) + ".json"))
                               .string();
        std::ofstream(file) << c.settings;
        {
            // The app lives in its own block, so it is torn down before the file is removed and
            // the switch is reset.
            testing_support::TestApp app(engine::AppOptions{.settingsFile = file});
            EXPECT_EQ(engine::net::IsEnabled(), c.online);
            if (c.warning) {
                EXPECT_TRUE(app.Log().Contains(c.warning));
                EXPECT_TRUE(app.Log().Contains(stays));
            } else {
                // A well-formed false is accepted without a single log line.
                EXPECT_TRUE(app.Log().Lines().empty());
            }
        }
        std::filesystem::remove(file);
        // The switch outlives the app, so a case that turned it off would otherwise carry over
        // into whatever runs next in this process.
        engine::net::SetEnabled(true);
    }
}
