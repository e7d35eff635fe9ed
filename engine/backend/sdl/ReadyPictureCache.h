// engine::ReadyPictureCache — pictures from PNG files kept on disk in the form the GL takes them
// (premultiplied RGBA, with the atlas frame when they are packed), so a window's first frame reads them
// back instead of decoding and premultiplying them again.
//
// One file per picture and frame, named after its source path, holding the source's size and change time,
// the picture's size and the frame: an entry whose source changed is decoded again and overwritten, so the
// folder never holds more than one entry per picture. Entries are written to a temporary name and
// renamed, so a process never reads half an entry of another one. Any entry that does not read back
// whole and matching is a miss; a folder that cannot be written just leaves the cache empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace engine {

class Texture;

class ReadyPictureCache {
public:
    explicit ReadyPictureCache(std::filesystem::path folder = {}); // empty: off

    bool Enabled() const { return !_folder.empty(); }
    // Whether `texture` may go through the cache: its pixels still come unchanged from its file.
    static bool Eligible(const Texture& texture);
    // The picture's ready pixels into `out` ((width + 2 frame) x (height + 2 frame) x 4 bytes); false on
    // a miss. May be called from several threads at once.
    bool Load(const Texture& texture, int frame, std::vector<std::uint8_t>& out) const;
    void Store(const Texture& texture, int frame, const std::uint8_t* pixels, std::size_t bytes) const;

private:
    std::filesystem::path EntryOf(const Texture& texture, int frame) const;
    std::filesystem::path _folder;
};

} // namespace engine
