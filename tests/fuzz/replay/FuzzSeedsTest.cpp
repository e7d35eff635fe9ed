// The fuzz targets' regression inputs (tests/fuzz/seeds/<target>, among them every finding of a
// campaign) replayed through the targets themselves: each target runs its seeds in a child process, as
// the fuzzer would, and must finish them all without a crash, an abort or a sanitizer report.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define TESSARY_FUZZ_TARGET(name) extern "C" int name##OneInput(const std::uint8_t* data, std::size_t size);
#include "FuzzTargets.inc"
#undef TESSARY_FUZZ_TARGET

namespace {

struct FuzzTarget {
    const char* name;
    int (*entry)(const std::uint8_t*, std::size_t);
};

const FuzzTarget Targets[] = {
#define TESSARY_FUZZ_TARGET(name) {#name, name##OneInput},
#include "FuzzTargets.inc"
#undef TESSARY_FUZZ_TARGET
};

std::vector<std::filesystem::path> Seeds(const char* target) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(TESSARY_TESTS_DIR) / "fuzz/seeds" / target, ec))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// In the child: the targets keep one headless app for the whole process and change the engine's global
// state, which the other tests of this process must not see.
[[noreturn]] void Replay(const FuzzTarget& target, const std::vector<std::filesystem::path>& files) {
    alarm(120); // a hang fails the test instead of stalling the suite
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::fprintf(stderr, "replaying %s\n", file.string().c_str());
        target.entry(bytes.data(), bytes.size());
    }
    std::fflush(nullptr);
    _exit(0); // no teardown of the app the target keeps
}

class FuzzSeeds : public testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzSeeds, ReplayWithoutAFault) {
    const auto files = Seeds(GetParam().name);
    if (files.empty())
        GTEST_SKIP() << "no seeds for " << GetParam().name;
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        Replay(GetParam(), files);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << GetParam().name << " failed on a seed (the last \"replaying\" line names it); status " << status;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzSeeds, testing::ValuesIn(Targets),
                         [](const testing::TestParamInfo<FuzzTarget>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
