// engine::InputScript — scripted input for headless runs, one command a line:
//   10 tap 540 960      press at frame 10, release at frame 11 (screen pixels, origin top left)
//   12 down 100 200     14 drag 140 200     15 up 140 200     16 move 10 10
//   20 key Delete       (pressed at 20, released at 21)     21 keydown A     25 keyup A
//   30 wheel 1          40 tapw 1.5 -2 (a world point through the main camera)
//   50 touch 0 began 100 200    51 touch 0 moved 120 200    52 touch 0 ended 120 200
//   # a comment (blank lines are ignored too)
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class InputScript {
public:
    struct Command {
        std::int64_t frame = 0;
        std::string action;
        std::vector<std::string> args;
        int line = 0;
    };

    // False with `error` = "input script FILE line N: ..." on the first line that cannot be read.
    bool Parse(std::string_view text, std::string& error, std::string_view sourceName = "input script");
    bool LoadFile(const std::string& path, std::string& error);
    // Feeds the commands of `frame` (and the releases that earlier taps and keys scheduled).
    void Apply(std::int64_t frame, float screenHeight);
    bool Finished(std::int64_t frame) const; // nothing left at or after `frame`
    const std::vector<Command>& Commands() const { return _commands; }

    // For "tapw": maps a world point to screen pixels (bottom-left origin); set by the render module.
    static std::function<std::optional<Vec2>(Vec3)>& WorldToScreen();

private:
    std::vector<Command> _commands;
    struct Release {
        std::int64_t frame;
        bool isKey;
        int key;
        Vec2 position;
    };
    std::vector<Release> _releases;
};

} // namespace engine
