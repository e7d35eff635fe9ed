/*
 * Checks the text scripts that play back taps, keys, touches and wheel turns at given frames.
 * Parsing is tested through a table of faulty lines and their messages, and reading through paths
 * that are not regular files. The last test plays a script frame by frame; each round calls
 * Input::BeginFrame first and then Apply with the frame number and screen height, after which the
 * input state is read.
 */
#include "support/TestApp.h"

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Platform.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace engine;

TEST(InputScript, UnreadableLinesNameTheirLineNumber) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"10 tap 1 2\nx tap 1 2", "line 2: \"x\" is not a frame number"},
        {"# only a comment\n\n5 fly 1 2", "line 3: unknown action \"fly\""},
        {"5 tap 1", "line 1: \"tap\" needs 2 numbers"},
        {"5 tap 1 two", "line 1: \"two\" is not a number"},
        {"5 key Nope", "line 1: \"key\" needs one key name such as Delete or Escape"},
        {"5 touch 0 hover 1 2", "line 1: \"touch\" needs: finger id, began|moved|ended, x, y"},
        {"-3 tap 1 2", "line 1: \"-3\" is not a frame number"},
        {"7", "line 1: a frame number needs an action"},
        {"5 touch 99999999999 began 1 2", "line 1: \"touch\" needs: finger id, began|moved|ended, x, y"},
        {"5 touch 0.5 began 1 2", "line 1: \"touch\" needs: finger id, began|moved|ended, x, y"},
        {"5 tap nan 2", "line 1: \"nan\" is not a number"},
        {"5 wheel 1e39", "line 1: \"1e39\" is not a number"},
    };
    for (auto& c : cases) {
        InputScript script;
        std::string error;
        EXPECT_FALSE(script.Parse(c.text, error, "s.txt")) << c.text;
        EXPECT_EQ(error, std::string("s.txt ") + c.error);
    }
    InputScript ok;
    std::string error;
    EXPECT_TRUE(
        ok.Parse("10 tap 540 960 # trailing comment\r\n20 key Delete\n30 wheel -1\n40 tapw 1.5 -2\n", error));
    // The trailing comment, the "\r\n" line end and the negative and fractional numbers are all
    // accepted.
    EXPECT_EQ(ok.Commands().size(), 4u);
}

// A script is read whole before the first frame: a pipe without a writer must not hold the start.
TEST(InputScript, OnlyARegularFileIsReadAsAScript) {
    testing_support::TestApp app;
    std::string pipe = (app.DataDir() / "pipe").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Three ways to go wrong: opening a pipe for reading waits for a writer, a folder has no text,
    // and /dev/zero never reaches an end.
    for (const std::string& path : {pipe, app.DataDir().string(), std::string("/dev/zero")}) {
        InputScript script;
        std::string error;
        EXPECT_FALSE(script.LoadFile(path, error)) << path;
        EXPECT_EQ(error, "input script " + path + " cannot be read");
    }
}

// The script gives only the start of a tap or key press; the release has to follow by itself on
// the next frame.
TEST(InputScript, TapsAndKeysLastOneFrameAndUseTopLeftCoordinates) {
    testing_support::TestApp app;
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("1 tap 100 200\n3 key Delete\n4 touch 0 began 10 20\n5 touch 0 moved 15 20\n"
                             "6 touch 0 ended 15 20\n",
                             error));
    float h = static_cast<float>(Screen::Height());
    Input::BeginFrame();
    script.Apply(1, h);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // Scripts measure y from the top, while the pointer position is measured from the bottom: 200
    // becomes h - 200.
    EXPECT_EQ(Input::PointerPosition(), Vec2(100, h - 200));
    Input::BeginFrame();
    // The script has no command for frame 2, yet Apply must still be called, as the release of the
    // tap is checked after it.
    script.Apply(2, h);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Input::BeginFrame();
    script.Apply(3, h);
    EXPECT_TRUE(Input::GetKeyDown(Key::Delete));
    Input::BeginFrame();
    script.Apply(4, h);
    EXPECT_TRUE(Input::GetKeyUp(Key::Delete));
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Input::BeginFrame();
    script.Apply(5, h);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // From (10, 20) to (15, 20) gives 5 across and 0 up.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(5, 0));
    Input::BeginFrame();
    script.Apply(6, h);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Input::BeginFrame();
    // An ended touch stays readable for the frame in which it ended and is gone after the next
    // BeginFrame.
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_TRUE(script.Finished(7));
}
