// IsRegularFileOrMissing: what may stand at a path a library opens by name.
#include "engine/core/RegularFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Makes one entry of each kind in a fresh directory and checks them all. Links are judged by what
// they point to: the dangling one counts as missing and passes, while the one to the pipe fails.
TEST(RegularFile, OnlyARegularFileOrNothingPassesTheCheckBeforeALibraryOpensAPath) {
    std::string pattern = (fs::temp_directory_path() / "regular-file-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs the string's own buffer,
    // and dir may be set only afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    std::ofstream(dir / "file") << "text";
    std::ofstream(dir / "empty");
    fs::create_directory(dir / "folder");
    // The pipe is only created, as opening one for reading would block until a writer came.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink(dir / "file", dir / "link");
    fs::create_symlink(dir / "gone", dir / "dangling");
    fs::create_symlink(dir / "pipe", dir / "link-to-pipe");

    const std::pair<fs::path, bool> cases[] = {
        {dir / "file", true},        {dir / "empty", true}, {dir / "missing", true},
        {dir / "no" / "such", true}, {dir / "link", true},  {dir / "dangling", true},
        {dir / "folder", false},     {dir / "pipe", false}, {dir / "link-to-pipe", false},
        {"/dev/null", false},
    };
    for (const auto& [path, passes] : cases)
        EXPECT_EQ(engine::IsRegularFileOrMissing(path), passes) << path;
    fs::remove_all(dir);
}

} // namespace
