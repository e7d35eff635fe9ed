/*
 * Keeps prepared pixels on disk, one file per source picture and frame width, and maps them back
 * into memory on a later run. An entry is a header, the source's path and then the pixels; Load
 * accepts it only when all of these agree with the source file and texture as they are now. Store
 * writes under a temporary name and renames, so an entry appears under its own name in one step.
 * Failures are quiet: Load reports a miss and Store leaves no entry. ReadyPixels owns the mapping
 * and unmaps it when reset or destroyed.
 */
#include "engine/backend/sdl/ReadyPictureCache.h"

#include "engine/core/RegularFile.h"
#include "engine/render/Texture.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

namespace engine {
namespace {

constexpr char Magic[8] = {'T', 'R', 'D', 'Y', 'P', 'X', '0', '1'};

// Written and read as raw memory, in the machine's own byte order. Changing a field or its order
// makes existing entries unreadable, so Magic has to change with it.
struct Header {
    char magic[8];
    std::uint64_t sourceSize;
    std::int64_t sourceTime; // the source's change time, in its clock's ticks
    std::uint32_t width, height, frame, pathBytes;
};

struct Source {
    std::uint64_t size = 0;
    std::int64_t time = 0;
};

// Uses the overloads that report errors instead of throwing. `out` is filled only when both size
// and time could be read.
bool Stat(const std::filesystem::path& file, Source& out) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec)
        return false;
    const auto time = std::filesystem::last_write_time(file, ec);
    if (ec)
        return false;
    out.size = static_cast<std::uint64_t>(size);
    out.time = static_cast<std::int64_t>(time.time_since_epoch().count());
    return true;
}

// Four bytes a texel, with the frame on both sides: 30 x 20 with a frame of 1 is 32 * 22 * 4 =
// 2816. Widening before the multiplication keeps large pictures from overflowing int.
std::size_t Bytes(const Texture& t, int frame) {
    return static_cast<std::size_t>(t.width + 2 * frame) * static_cast<std::size_t>(t.height + 2 * frame) * 4;
}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

} // namespace

ReadyPixels::~ReadyPixels() {
    Reset();
}

ReadyPixels::ReadyPixels(ReadyPixels&& other) noexcept {
    *this = std::move(other);
}

ReadyPixels& ReadyPixels::operator=(ReadyPixels&& other) noexcept {
    if (this != &other) {
        Reset();
        // The source is left empty, so its destructor does not unmap what now belongs here.
        _map = std::exchange(other._map, nullptr);
        _mapBytes = std::exchange(other._mapBytes, 0);
        _offset = std::exchange(other._offset, 0);
        _size = std::exchange(other._size, 0);
    }
    return *this;
}

void ReadyPixels::Reset() {
    // munmap takes the start and length of the whole mapping, not the address of the pixels inside
    // it.
    if (_map)
        ::munmap(_map, _mapBytes);
    _map = nullptr;
    _mapBytes = _offset = _size = 0;
}

ReadyPictureCache::ReadyPictureCache(std::filesystem::path folder) : _folder(std::move(folder)) {}

bool ReadyPictureCache::Eligible(const Texture& texture) {
    // A picture decoded already may have been edited in memory; one changed since loading surely was.
    return !texture.SourceFile().empty() && !texture.PixelsDecoded() && texture.version == 1 &&
           texture.width > 0 && texture.height > 0;
}

// The frame is part of the name, so framed and unframed forms of one picture do not overwrite each
// other. Two paths may share a hash; Load tells them apart by the stored path.
std::filesystem::path ReadyPictureCache::EntryOf(const Texture& texture, int frame) const {
    // FNV-1a of the path: stable from run to run, unlike std::hash.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : texture.SourceFile().string())
        h = (h ^ c) * 1099511628211ull;
    char name[40];
    std::snprintf(name, sizeof name, "%016llx-%d.px", static_cast<unsigned long long>(h), frame);
    return _folder / name;
}

bool ReadyPictureCache::Load(const Texture& texture, int frame, ReadyPixels& out) const {
    // Emptied first, so `out` holds no pixels after a miss.
    out.Reset();
    Source source;
    if (!Enabled() || !Stat(texture.SourceFile(), source))
        return false;
    engine::FileHandle in = engine::OpenRegularFile(EntryOf(texture, frame));
    if (!in)
        return false;
    Header h{};
    const std::string path = texture.SourceFile().string();
    if (std::fread(&h, sizeof h, 1, in.get()) != 1 || std::memcmp(h.magic, Magic, sizeof Magic) != 0 ||
        h.sourceSize != source.size || h.sourceTime != source.time ||
        h.width != static_cast<std::uint32_t>(texture.width) ||
        h.height != static_cast<std::uint32_t>(texture.height) ||
        h.frame != static_cast<std::uint32_t>(frame) || h.pathBytes != path.size())
        return false;
    // pathBytes has just been matched to this size, so the allocation never depends on a length
    // read from the file.
    std::string stored(path.size(), '\0');
    if (std::fread(stored.data(), 1, stored.size(), in.get()) != stored.size() || stored != path)
        return false;
    // Exactly the pixels follow: an entry cut short or grown is a miss.
    const std::size_t offset = sizeof h + path.size(), bytes = Bytes(texture, frame);
    struct stat st {};
    if (::fstat(::fileno(in.get()), &st) != 0 || static_cast<std::uint64_t>(st.st_size) != offset + bytes)
        return false;
    // Mapped from the file's start because mmap offsets must be multiples of the page size;
    // `_offset` then skips the header and path. The mapping stays valid after the file is closed.
    void* map = ::mmap(nullptr, offset + bytes, PROT_READ, MAP_PRIVATE, ::fileno(in.get()), 0);
    if (map == MAP_FAILED)
        return false;
    out._map = map;
    out._mapBytes = offset + bytes;
    out._offset = offset;
    out._size = bytes;
    return true;
}

void ReadyPictureCache::Store(const Texture& texture, int frame, const std::uint8_t* pixels,
                              std::size_t bytes) const {
    Source source;
    // A byte count that does not fit the texture's size and frame is refused, since Load would
    // reject the entry anyway.
    if (!Enabled() || bytes != Bytes(texture, frame) || !Stat(texture.SourceFile(), source))
        return;
    std::error_code ec;
    std::filesystem::create_directories(_folder, ec);
    static std::atomic<unsigned> serial{0};
    const std::filesystem::path entry = EntryOf(texture, frame);
    // Process id and serial keep writers in different processes or threads out of each other's
    // file. It lies in the same folder, so the rename stays within one file system.
    const std::filesystem::path temporary =
        entry.string() + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    const std::string path = texture.SourceFile().string();
    Header h{};
    std::memcpy(h.magic, Magic, sizeof Magic);
    h.sourceSize = source.size;
    h.sourceTime = source.time;
    h.width = static_cast<std::uint32_t>(texture.width);
    h.height = static_cast<std::uint32_t>(texture.height);
    h.frame = static_cast<std::uint32_t>(frame);
    h.pathBytes = static_cast<std::uint32_t>(path.size());
    bool ok = false;
    if (File out(std::fopen(temporary.c_str(), "wb"), &std::fclose); out)
        ok = std::fwrite(&h, sizeof h, 1, out.get()) == 1 &&
             std::fwrite(path.data(), 1, path.size(), out.get()) == path.size() &&
             std::fwrite(pixels, 1, bytes, out.get()) == bytes;
    else
        return; // a folder that cannot be written: no cache
    // `out` was closed at the end of the if statement above, so its buffered bytes are written
    // before the rename.
    if (ok)
        std::filesystem::rename(temporary, entry, ec);
    // A failed write or rename leaves no temporary behind; an error from the removal itself is
    // ignored.
    if (!ok || ec)
        std::filesystem::remove(temporary, ec);
}

} // namespace engine
