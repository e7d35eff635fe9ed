/*
 * Turns the program's arguments into AppOptions in a single pass from left to right. Each option
 * either sets a flag or takes the next word through a shared helper, which refuses a missing
 * value, an empty one or another option's name. The first problem ends the pass with a message in
 * CommandLine::error. The options read up to then stay filled in, so a caller has to look at the
 * error before using them.
 */
#include "engine/app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace engine {

// Written by hand: the defaults quoted here have to be kept in step with AppOptions and
// ParseCommandLine.
std::string CommandLineHelp() {
    return "usage: tessary [options]\n"
           "  --headless            run without a window (deterministic frames)\n"
           "  --window              open the window (the default)\n"
           "  --scene NAME          start in scene NAME instead of scene position 0\n"
           "  --frames N            stop after N frames\n"
           "  --dt S                fixed frame time in seconds (headless; default 1/60)\n"
           "  --realtime            pace headless frames to the wall clock\n"
           "  --until TEXT          stop after the frame that logged a line containing TEXT\n"
           "  --input FILE          input script\n"
           "  --data-dir DIR        key-value store and writable files\n"
           "  --log FILE|-          also write the log to FILE (- = console only)\n"
           "  --settings FILE       configuration values (JSON); TESSARY_SETTINGS names one too\n"
           "  --screenshot FILE     picture of the last frame (window only)\n"
           "  --dump-prefs          print the key-value store as JSON at exit\n"
           "  --seed N              seed of the random source\n"
           "  --size WxH            screen size in pixels (default 1080x1920)\n"
           "  --host-sim            simulate an Android host on the desktop\n"
           "  --assets DIR          assets folder\n";
}

namespace {

// Every word the parser accepts as an option. One handled below but absent here would be swallowed
// as a value: after "--log", it would become the log file's name. In turn, none of these words can
// be given as a value.
const char* const Options[] = {"--help",       "-h",         "--headless", "--window", "--realtime",
                               "--dump-prefs", "--host-sim", "--scene",    "--frames", "--dt",
                               "--until",      "--input",    "--data-dir", "--log",    "--settings",
                               "--screenshot", "--assets",   "--seed",     "--size"};

bool IsOption(const std::string& arg) {
    return std::find(std::begin(Options), std::end(Options), arg) != std::end(Options);
}

// An input script is read whole before the first frame: a folder reads as nothing, and a pipe or a
// device would block the start or never end. Missing files are left to the loader, which says so.
std::string InputFileProblem(const std::string& path) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec || status.type() == std::filesystem::file_type::not_found ||
        status.type() == std::filesystem::file_type::regular)
        return {};
    // Whatever is not a folder, pipe or socket is reported as a device.
    const char* what = status.type() == std::filesystem::file_type::directory ? "a folder"
                       : status.type() == std::filesystem::file_type::fifo    ? "a named pipe"
                       : status.type() == std::filesystem::file_type::socket  ? "a socket"
                                                                              : "a device";
    return "--input needs a file, but \"" + path + "\" is " + what;
}

// The whole text must be the number: "12a" stops at the "a" and fails, as do an empty text, a
// leading space or plus sign, and a value too large for T. A minus sign fails for unsigned types.
// On failure out may already hold the leading digits, so callers must not use it.
template <class T> bool ParseNumber(const std::string& s, T& out) {
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}
} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    auto& o = cl.options;
    // AppOptions itself defaults to headless, which suits an App built directly from code.
    o.headless = false; // the executable opens a window unless told otherwise
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The word after an option is its value, unless it is an option itself: "--log --headless" is a
        // forgotten value, not a log file named "--headless". An empty value names nothing either.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                cl.error = a + " needs a value";
                return false;
            }
            if (IsOption(args[i + 1])) {
                cl.error = a + " needs a value before the option " + args[i + 1];
                return false;
            }
            if (args[i + 1].empty()) {
                cl.error = a + " needs a value, not an empty text";
                return false;
            }
            // Steps the loop past the value, so it is not read as an option next. The reference a
            // still names the option, which keeps later messages right.
            out = args[++i];
            return true;
        };
        std::string v;
        // Parsing goes on after a help request, so help and error can both be set.
        if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (a == "--headless") {
            // Repeated or opposite options are not an error; the last one wins, so "--headless
            // --window" opens a window.
            o.headless = true;
        } else if (a == "--window") {
            o.headless = false;
        } else if (a == "--realtime") {
            o.realtime = true;
        } else if (a == "--dump-prefs") {
            o.dumpPrefs = true;
        } else if (a == "--host-sim") {
            o.hostSim = true;
        } else if (a == "--scene") {
            if (!value(v))
                break;
            o.scene = v;
        } else if (a == "--frames") {
            if (!value(v))
                break;
            // The sign is checked separately because frames is signed: -1 is the built-in "no
            // limit" and cannot be asked for here.
            if (!ParseNumber(v, o.frames) || o.frames < 0) {
                cl.error = "--frames needs a whole number, not \"" + v + "\"";
                break;
            }
        } else if (a == "--dt") {
            if (!value(v))
                break;
            try {
                // stod accepts a number followed by other text, so the count of characters used
                // must match the length: "1/60" reads as 1 with one of four characters used and is
                // refused. Writing !(dt > 0) also rejects NaN, which a plain dt <= 0 would let
                // through. Exactly 1 is allowed. Text that is no number makes stod throw, and the
                // same handler catches it.
                std::size_t used = 0;
                o.dt = std::stod(v, &used);
                if (used != v.size() || !(o.dt > 0) || o.dt > 1)
                    throw std::invalid_argument(v);
            } catch (...) {
                cl.error = "--dt needs seconds between 0 and 1, not \"" + v + "\"";
                break;
            }
        } else if (a == "--until") {
            if (!value(o.until))
                break;
        } else if (a == "--input") {
            if (!value(o.inputFile))
                break;
            // A wrong kind of file is refused here, before the App is built.
            if (std::string problem = InputFileProblem(o.inputFile); !problem.empty()) {
                cl.error = problem;
                break;
            }
        } else if (a == "--data-dir") {
            if (!value(o.dataDir))
                break;
        } else if (a == "--log") {
            if (!value(o.logFile))
                break;
        } else if (a == "--settings") {
            if (!value(o.settingsFile))
                break;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot))
                break;
        } else if (a == "--assets") {
            if (!value(o.assetsDir))
                break;
        } else if (a == "--seed") {
            if (!value(v))
                break;
            // Read into a local first, so the optional stays unset unless the number is good. Zero
            // is a real seed, different from giving none.
            std::uint64_t seed = 0;
            if (!ParseNumber(v, seed)) {
                cl.error = "--seed needs a whole number, not \"" + v + "\"";
                break;
            }
            o.seed = seed;
        } else if (a == "--size") {
            if (!value(v))
                break;
            // Splits at the first "x": "1080x1920" gives 1080 and 1920, while "10x20x30" fails
            // because "20x30" is not a number. Each side must be from 1 to 16384. Both go through
            // locals, so a refused size leaves the earlier width and height alone.
            auto x = v.find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) ||
                !ParseNumber(v.substr(x + 1), h) || w <= 0 || h <= 0 || w > 16384 || h > 16384) {
                cl.error = "--size needs WIDTHxHEIGHT, not \"" + v + "\"";
                break;
            }
            o.width = w;
            o.height = h;
        } else {
            // Stray words without a dash end here too, since there are no positional arguments.
            cl.error = "unknown option \"" + a + "\" (see --help)";
            break;
        }
    }
    return cl;
}

} // namespace engine
