// libFuzzer target: the executable's command line. The input is split at zero bytes into arguments;
// options are known words, so short inputs reach every branch.
#include "engine/app/CommandLine.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    engine::CommandLine cl = engine::ParseCommandLine(args);
    (void)cl;
    return 0;
}
