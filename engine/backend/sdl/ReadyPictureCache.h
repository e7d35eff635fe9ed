// engine::ReadyPictureCache — pictures from PNG files kept on disk in the form the GL takes them
// (premultiplied RGBA, with the atlas frame when they are packed), so a window's first frame reads them
// back instead of decoding and premultiplying them again.
//
// One file per picture and frame, named after its source path, holding the source's size and change time,
// the picture's size and the frame: an entry whose source changed is decoded again and overwritten, so the
// folder never holds more than one entry per picture. Entries are written to a temporary name and
// renamed, so a process never reads half an entry of another one. Any entry that does not read back
// whole and matching is a miss; a folder that cannot be written just leaves the cache empty. An entry read
// back is mapped from its file rather than copied into the process's memory: the GL copies it once into
// the texture, and no page of the process's own is filled (or freed at exit) for it. Entries are only ever
// replaced by renaming, never rewritten in place, so a mapped one stays whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace engine {

class Texture;

// An entry's pixels, mapped read-only from its file for as long as this lives.
class ReadyPixels {
public:
    ReadyPixels() = default;
    ~ReadyPixels();
    ReadyPixels(ReadyPixels&& other) noexcept;
    ReadyPixels& operator=(ReadyPixels&& other) noexcept;
    ReadyPixels(const ReadyPixels&) = delete;
    ReadyPixels& operator=(const ReadyPixels&) = delete;

    const std::uint8_t* Data() const {
        return _map ? static_cast<const std::uint8_t*>(_map) + _offset : nullptr;
    }
    std::size_t Size() const { return _size; }
    bool Empty() const { return _size == 0; }
    void Reset();

private:
    friend class ReadyPictureCache;
    void* _map = nullptr;
    std::size_t _mapBytes = 0, _offset = 0, _size = 0;
};

class ReadyPictureCache {
public:
    explicit ReadyPictureCache(std::filesystem::path folder = {}); // empty: off

    bool Enabled() const { return !_folder.empty(); }
    // Whether `texture` may go through the cache: its pixels still come unchanged from its file.
    static bool Eligible(const Texture& texture);
    // The picture's ready pixels into `out` ((width + 2 frame) x (height + 2 frame) x 4 bytes); false on
    // a miss. May be called from several threads at once.
    bool Load(const Texture& texture, int frame, ReadyPixels& out) const;
    void Store(const Texture& texture, int frame, const std::uint8_t* pixels, std::size_t bytes) const;

private:
    std::filesystem::path EntryOf(const Texture& texture, int frame) const;
    std::filesystem::path _folder;
};

} // namespace engine
