// Reading files that must be regular files: a named pipe, a device or a folder in a file's place is
// refused at once instead of being waited on (a pipe without a writer) or read for ever (a device).
// Paths that a library opens itself are checked the same way first.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace engine {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// The whole of a regular file; none for anything else or a read error (errno then says why, where the
// system told). Reading stops after `maxBytes` + 1 bytes, so a caller with a limit can tell a longer file.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& file,
                                           std::size_t maxBytes = std::numeric_limits<std::size_t>::max() -
                                                                  1);

// A regular file opened for reading from its start; null for anything else or when it cannot be opened.
FileHandle OpenRegularFile(const std::filesystem::path& file);

// For a path handed to a library that opens it by name (the store's database): whether a regular file
// or nothing at all is there, false for a folder, a named pipe, a device or a socket. Nothing is opened;
// a path that cannot be looked at counts as missing, so the library's own open says why.
bool IsRegularFileOrMissing(const std::filesystem::path& file);

} // namespace engine
