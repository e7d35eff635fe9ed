/*
 * Checks how JSON files under a resource root are found, read and parsed, and that the loaders
 * built on this agree on what failure looks like. Tests write files below a `res` root in the
 * app's data folder, then ask for them by a path relative to that root and without extension. The
 * captured log counts as much as the returned pointer, since some failures must be silent and
 * others must leave a line. The last test bypasses resource paths and hands absolute ones to the
 * readers.
 */
#include "support/TestApp.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/RegularFile.h"
#include "engine/core/Settings.h"
#include "engine/data/DataAsset.h"
#include "engine/data/JsonResource.h"
#include "engine/data/Resources.h"
#include "engine/data/Template.h"
#include "engine/render/AnimationClip.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/ui/MaterialParams.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace engine;
using testing_support::TestApp;

namespace {

struct JsonResourceFixture : ::testing::Test {
    TestApp app;
    std::filesystem::path root;
    void SetUp() override {
        // The root lies inside the app's data folder, so the app member has to exist first;
        // registering the root is what lets the relative paths in the tests resolve.
        root = app.DataDir() / "res";
        std::filesystem::create_directories(root / "Data");
        Resources::AddRoot(root, true);
    }
    // The stream is a temporary: it is flushed and closed at the end of the statement, so a loader
    // called next sees the whole text. The target folder must exist already, and SetUp creates
    // just Data.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
};

TEST_F(JsonResourceFixture, ReadKeepsTheTextAndLoadParsesIt) {
    Write("Data/Fine.json", R"({"a": [1, 2]})");
    Write("Data/Broken.json", R"({"a": )");

    auto fine = JsonResource::Load("Data/Fine");
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->file, (root / "Data/Fine.json").string());
    EXPECT_EQ(fine->data["a"][1], 2);

    // Read stops before parsing, so truncated text still gives a resource, with null data and a
    // silent log. Load, given the same file further down, gives none and logs why.
    auto broken = JsonResource::Read("Data/Broken");
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->text, R"({"a": )");
    EXPECT_TRUE(broken->data.is_null());
    EXPECT_TRUE(app.Log().Lines().empty());

    EXPECT_FALSE(JsonResource::Load("Data/Broken"));
    EXPECT_TRUE(app.Log().ContainsSubstring((root / "Data/Broken.json").string() + " is not valid JSON: "));
    EXPECT_FALSE(JsonResource::Read("Data/Nothing"));
    EXPECT_FALSE(JsonResource::Read("../res/Data/Fine")); // never outside the resource roots
}

// Every loader built on it: a missing file is quietly none (the caller decides what to say), a broken
// one is none with the loader's own line.
struct LoaderCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table can capture nothing. Each reduces its
    // loader's result to whether it is non-null.
    bool (*load)(std::string_view path);
    const char* brokenLine; // follows the file's path
};

class JsonResourceLoaderTest : public JsonResourceFixture,
                               public ::testing::WithParamInterface<LoaderCase> {};

TEST_P(JsonResourceLoaderTest, MissingIsQuietAndBrokenIsReported) {
    EXPECT_FALSE(GetParam().load("Data/Nothing"));
    // This has to come before the broken file is loaded, because that load adds a line to the same
    // log.
    EXPECT_TRUE(app.Log().Lines().empty());

    Write("Data/Broken.json", "{\"tracks\": [");
    EXPECT_FALSE(GetParam().load("Data/Broken"));
    EXPECT_TRUE(app.Log().ContainsSubstring((root / "Data/Broken.json").string() + GetParam().brokenLine))
        << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Loaders, JsonResourceLoaderTest,
    ::testing::Values(
        LoaderCase{"DataAsset", [](std::string_view p) { return DataAsset::LoadAny(p) != nullptr; },
                   " is not valid JSON: "},
        LoaderCase{"AnimationClip",
                   [](std::string_view p) { return AnimationClip::LoadResource(p) != nullptr; },
                   " is not valid JSON: "},
        LoaderCase{"Template", [](std::string_view p) { return Template::LoadResource(p) != nullptr; },
                   " is not valid JSON: "},
        LoaderCase{"MaterialParams",
                   [](std::string_view p) { return MaterialParams::LoadResource(p) != nullptr; },
                   " cannot be read: not valid JSON."}),
    [](const auto& info) { return std::string(info.param.name); });

// A named pipe or a folder in a file's place is refused at once by every reader of files. Should
// one wait on the pipe after all, the test writes nothing to it and closes it, so it fails instead of
// hanging.
TEST_F(JsonResourceFixture, OnlyRegularFilesAreRead) {
    const std::string pipe = (root / "Data" / "Pipe").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Wraps each reader in one signature, absolute path in and success out, so false is the right
    // answer for both the pipe and the folder.
    const std::pair<const char*, std::function<bool(const std::string&)>> readers[] = {
        {"ReadFile", [](const std::string& f) { return Resources::ReadFile(f).has_value(); }},
        {"OpenRegularFile", [](const std::string& f) { return OpenRegularFile(f) != nullptr; }},
        {"sound", [](const std::string& f) { return AudioClip::FromFile(f) != nullptr; }},
        {"picture", [](const std::string& f) { return Texture::LoadPng(f) != nullptr; }},
        {"model",
         [](const std::string& f) {
             std::string e;
             return Mesh::LoadGltf(f, e) != nullptr;
         }},
        {"settings",
         [](const std::string& f) {
             Settings s;
             std::string e;
             return s.LoadFile(f, e);
         }},
    };
    for (const auto& [what, read] : readers)
        for (const std::string& file : {pipe, (root / "Data").string()}) {
            SCOPED_TRACE(std::string(what) + " " + file);
            // Runs on another thread so that this one can time it. A future from std::async joins
            // its thread when destroyed, so a stuck reader would hang the test even after the
            // failure is recorded.
            auto done = std::async(std::launch::async, read, file);
            if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
                ADD_FAILURE() << "waited on the pipe";
                // Opening the write end releases a reader blocked in open, and closing it gives
                // that reader end of file. With O_NONBLOCK this open fails when nobody is reading,
                // instead of blocking here as well.
                int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0)
                    ::close(writer);
            }
            EXPECT_FALSE(done.get());
        }
}

} // namespace
