#include "engine/core/RegularFile.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

// Opened without blocking and checked before anything is read. -1 for anything but a regular file.
int OpenRegular(const std::filesystem::path& file, struct stat* info) {
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, info) != 0 || !S_ISREG(info->st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

} // namespace

std::optional<std::string> ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes) {
    struct stat info {};
    int fd = OpenRegular(file, &info);
    if (fd < 0)
        return std::nullopt;
    // Straight into the text, sized from the file: a read that brings exactly the size the file has
    // needs no further read to find its end (one that brings less, or a file that grew, reads on).
    const std::size_t limit = maxBytes + 1;
    const auto expected = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
    std::string text(std::min(expected, limit - 1) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == text.size()) {
            if (got >= limit)
                break;
            text.resize(std::min(text.size() * 2, limit));
        }
        ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int why = errno;
            ::close(fd);
            errno = why;
            return std::nullopt;
        }
        got += static_cast<std::size_t>(n);
        if (n == 0 || (got == expected && got < text.size()))
            break;
    }
    ::close(fd);
    text.resize(got);
    return text;
}

FileHandle OpenRegularFile(const std::filesystem::path& file) {
    struct stat info {};
    int fd = OpenRegular(file, &info);
    if (fd < 0)
        return nullptr;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* stream = ::fdopen(fd, "rb");
    if (!stream)
        ::close(fd);
    return FileHandle(stream);
}

bool IsRegularFileOrMissing(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::file_type type = std::filesystem::status(file, ec).type();
    return ec || type == std::filesystem::file_type::regular || type == std::filesystem::file_type::not_found;
}

} // namespace engine
