/*
 * Exercises an app's start-up and teardown against a real data directory. Each test ends the app
 * by leaving an inner block and only then reads or deletes its files. What an object saves while
 * the world is being destroyed must still reach the store, and a clash of component names must
 * make Init fail with a helpful message.
 */
#include "engine/app/App.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Prefs.h"
#include "engine/data/PrefsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace engine;

namespace {

class Impostor : public Component {};

// Writes to the store when the app tears its world down.
class SavesOnDestroy : public Component {
protected:
    void OnDestroy() override { Prefs::SetInt("saved_at_teardown", 7); }
};

// Clears leftovers from an earlier process with the same id, but does not create the directory.
std::filesystem::path FreshDir(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

} // namespace

TEST(AppModules, SetUpInOrderAndTheWorldGoesFirstAtTeardown) {
    auto dir = FreshDir("tessary-modules-");
    {
        App app(AppOptions{.dataDir = dir.string(), .quietConsole = true});
        std::string error;
        ASSERT_TRUE(app.Init(error)) << error;
        EXPECT_EQ(app.ModuleNames(),
                  (std::vector<std::string>{"log", "types", "settings", "store", "resources", "platform",
                                            "time", "input", "web requests", "sound", "back-end", "interface",
                                            "2D physics", "3D physics", "scenes", "world"}));
        SceneObject::Create("Keeper")->AddComponent<SavesOnDestroy>();
    }
    // The object's OnDestroy at teardown still found the store, and the write was kept.
    {
        // Opening the file anew proves the value reached the disk; the default 0 would show a lost
        // write.
        PrefsStore reopened(dir / "prefs.sqlite3");
        EXPECT_EQ(reopened.GetInt("saved_at_teardown", 0), 7);
    }
    std::filesystem::remove_all(dir);
}

TEST(AppModules, AComponentNameGivenToTwoTypesStopsStartUp) {
    auto dir = FreshDir("tessary-clash-");
    {
        App app(AppOptions{.dataDir = dir.string(), .quietConsole = true});
        // The engine's own types already hold "Transform". The leading plus turns the lambda into
        // a plain function pointer.
        app.AddTypes(+[](ComponentRegistry& types) { types.Add<Impostor>("Transform"); });
        std::string error;
        EXPECT_FALSE(app.Init(error));
        EXPECT_NE(error.find("Component type \"Transform\" is registered by two different types"),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find("give one of them another name"), std::string::npos);
    }
    std::filesystem::remove_all(dir);
}
