// engine::ParseCommandLine — the executable's options into AppOptions.
#pragma once

#include "engine/app/App.h"

#include <string>
#include <vector>

namespace engine {

struct CommandLine {
    AppOptions options;
    bool help = false;
    std::string error; // non-empty: the arguments could not be read
};

CommandLine ParseCommandLine(const std::vector<std::string>& args); // without the program name
std::string CommandLineHelp();

} // namespace engine
