/*
 * Turns a text script into timed input, so a run without a user can be driven frame by frame.
 * Parsing checks each command fully and stores its arguments as strings; applying a frame converts
 * them again and passes them to the shared Input state. Taps and key strokes press at once and
 * queue their own release for the next frame. A caller therefore loads the script, applies frames
 * in rising order, and asks whether both the commands and the queued releases have run out.
 */
#include "engine/input/InputScript.h"

#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/input/Input.h"

#include <charconv>
#include <cmath>
#include <set>
#include <sstream>

namespace engine {
namespace {

// A finite number: "nan" and "inf" would reach screen positions and the hit tests behind them.
bool ParseFloat(const std::string& s, float& out) {
    // std::stof stops at the first character it cannot use and throws on no digits or overflow.
    // "1.5x" gives used = 3 against a size of 4 and is refused; "1e50" throws and ends in the
    // catch.
    try {
        std::size_t used = 0;
        out = std::stof(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

// from_chars neither skips blanks nor accepts a leading plus, and reports overflow through ec.
// Comparing ptr with the end refuses a valid prefix, so "12x" is not read as 12.
bool ParseWhole(const std::string& s, int& out) {
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

// The argument pattern of one action. A nameFirst action takes exactly one key name, and "touch"
// has its own branch in Parse, so `numbers` counts only for the others.
struct Shape {
    const char* action;
    int numbers; // trailing numeric arguments
    bool nameFirst;
};

const Shape Shapes[] = {
    {"tap", 2, false},   {"down", 2, false}, {"drag", 2, false},   {"up", 2, false},
    {"move", 2, false},  {"key", 0, true},   {"keydown", 0, true}, {"keyup", 0, true},
    {"wheel", 1, false}, {"tapw", 2, false}, {"touch", 0, false},
};

} // namespace

// One function shared by all scripts. It stays empty until someone assigns it, which Apply checks
// before calling it.
std::function<std::optional<Vec2>(Vec3)>& InputScript::WorldToScreen() {
    static std::function<std::optional<Vec2>(Vec3)> fn;
    return fn;
}

// Earlier commands are dropped first, and reading stops at the first bad line, so after a false
// return the list holds only the commands above that line.
bool InputScript::Parse(std::string_view text, std::string& error, std::string_view sourceName) {
    _commands.clear();
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    // Captures the line counter by reference, so the message names the line being read at the time
    // of the call, counted from 1 with blank and comment lines included.
    auto fail = [&](const std::string& why) {
        error = std::string(sourceName) + " line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The cut may fall anywhere in the line, so a remark can also follow a command.
        auto hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string w; words >> w;)
            parts.push_back(w);
        if (parts.empty())
            continue;
        Command c;
        c.line = number;
        // The whole word must be a non-negative integer: "12.5" leaves ptr at the dot and is
        // refused, and "-3" parses but fails the last test.
        auto [ptr, ec] = std::from_chars(parts[0].data(), parts[0].data() + parts[0].size(), c.frame);
        if (ec != std::errc() || ptr != parts[0].data() + parts[0].size() || c.frame < 0)
            return fail("\"" + parts[0] + "\" is not a frame number");
        if (parts.size() < 2)
            return fail("a frame number needs an action");
        c.action = parts[1];
        c.args.assign(parts.begin() + 2, parts.end());
        const Shape* shape = nullptr;
        for (auto& s : Shapes)
            if (c.action == s.action)
                shape = &s;
        if (!shape)
            return fail("unknown action \"" + c.action + "\"");
        if (shape->nameFirst) {
            if (c.args.size() != 1 || KeyFromName(c.args[0]) == Key::None)
                return fail("\"" + c.action + "\" needs one key name such as Delete or Escape");
        } else if (c.action == "touch") {
            static const std::set<std::string> phases = {"began", "moved", "stationary", "ended", "canceled"};
            float f;
            int id;
            // The size test comes first because the later ones index the arguments. The parsed
            // values are thrown away; Apply reads them again from the strings.
            if (c.args.size() != 4 || !phases.count(c.args[1]) || !ParseWhole(c.args[0], id) ||
                !ParseFloat(c.args[2], f) || !ParseFloat(c.args[3], f))
                return fail("\"touch\" needs: finger id, began|moved|ended, x, y");
        } else {
            if (static_cast<int>(c.args.size()) != shape->numbers)
                return fail("\"" + c.action + "\" needs " + std::to_string(shape->numbers) + " numbers");
            for (auto& a : c.args) {
                float f;
                if (!ParseFloat(a, f))
                    return fail("\"" + a + "\" is not a number");
            }
        }
        _commands.push_back(std::move(c));
    }
    return true;
}

// Commands already loaded survive a file that cannot be read, since only Parse clears them.
bool InputScript::LoadFile(const std::string& path, std::string& error) {
    auto text = Resources::ReadFile(path);
    if (!text) {
        error = "input script " + path + " cannot be read";
        return false;
    }
    return Parse(*text, error, "input script " + path);
}

void InputScript::Apply(std::int64_t frame, float screenHeight) {
    // Releases scheduled by taps and keys of earlier frames come first.
    for (auto it = _releases.begin(); it != _releases.end();) {
        // Running these before the frame's commands lets taps on frames 10 and 11 work: the first
        // is released before the second presses. Using <= rather than == also catches a release
        // whose exact frame was skipped, while commands need an exact match.
        if (it->frame <= frame) {
            if (it->isKey)
                Input::ReleaseKey(static_cast<Key>(it->key));
            else
                Input::PointerRelease(0, it->position);
            it = _releases.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& c : _commands) {
        if (c.frame != frame)
            continue;
        auto num = [&](std::size_t i) {
            float f = 0;
            // The result can be ignored because Parse accepted the same string. With a screen
            // height of 1920, the arguments "100 200" become (100, 1720) in the lambda below.
            ParseFloat(c.args[i], f);
            return f;
        };
        // Scripts use picture coordinates (top left); the engine's screen space has y up.
        auto screen = [&](std::size_t i) { return Vec2(num(i), screenHeight - num(i + 1)); };
        if (c.action == "tap") {
            Input::PointerPress(0, screen(0));
            _releases.push_back({frame + 1, false, 0, screen(0)});
        } else if (c.action == "down") {
            Input::PointerPress(0, screen(0));
        } else if (c.action == "drag" || c.action == "move") {
            Input::PointerMove(screen(0));
        } else if (c.action == "up") {
            Input::PointerRelease(0, screen(0));
        } else if (c.action == "key") {
            Key k = KeyFromName(c.args[0]);
            Input::PressKey(k);
            _releases.push_back({frame + 1, true, static_cast<int>(k), {}});
        } else if (c.action == "keydown") {
            Input::PressKey(KeyFromName(c.args[0]));
        } else if (c.action == "keyup") {
            Input::ReleaseKey(KeyFromName(c.args[0]));
        } else if (c.action == "wheel") {
            // Added rather than assigned, so several wheel commands on one frame sum up.
            Input::Mutable().wheel.y += num(0);
        } else if (c.action == "tapw") {
            auto& toScreen = WorldToScreen();
            // The point lies in the z = 0 plane. The mapping already answers with y up, so its
            // result is not flipped. Without a result neither press nor release is queued.
            std::optional<Vec2> p = toScreen ? toScreen(Vec3(num(0), num(1), 0)) : std::nullopt;
            if (!p) {
                Log::Warning("input script line " + std::to_string(c.line) + ": no main camera for tapw");
                continue;
            }
            Input::PointerPress(0, *p);
            _releases.push_back({frame + 1, false, 0, *p});
        } else if (c.action == "touch") {
            int id = 0;
            ParseWhole(c.args[0], id); // checked when the script was read
            Vec2 pos = screen(2);
            auto& touches = Input::Mutable().touches;
            Touch* t = nullptr;
            for (auto& existing : touches)
                if (existing.fingerId == id)
                    t = &existing;
            const std::string& phase = c.args[1];
            if (!t) {
                // A finger not yet in the list starts with no movement, whatever phase the script
                // names; the phase itself is overwritten below.
                touches.push_back(Touch{id, TouchPhase::Began, pos, {0, 0}});
                t = &touches.back();
            } else {
                // The delta needs the old position, so it is taken before the position is
                // replaced.
                t->deltaPosition = pos - t->position;
                t->position = pos;
            }
            t->phase = phase == "began"        ? TouchPhase::Began
                       : phase == "moved"      ? TouchPhase::Moved
                       : phase == "stationary" ? TouchPhase::Stationary
                       : phase == "ended"      ? TouchPhase::Ended
                                               : TouchPhase::Canceled;
        }
    }
}

// A tap at frame 10 keeps this false after Apply(10) because its release is still queued; once
// Apply(11) has run, Finished(11) is true.
bool InputScript::Finished(std::int64_t frame) const {
    if (!_releases.empty())
        return false;
    for (auto& c : _commands)
        if (c.frame >= frame)
            return false;
    return true;
}

} // namespace engine
