// Where the generator's pictures and sounds go: writes them under a resources root by resource
// path, keeps the list of what was written and checks it against MANIFEST.md. Painters run on
// several threads, so every call is safe to make concurrently.
#pragma once

#include <array>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace artgen {

class Canvas;

// Optional sprite settings written beside a picture as "<name>.sprite.json"; only settings that
// differ from these defaults are worth a file.
struct SpriteMeta {
    double pixelsPerUnit = 100.0;
    std::array<double, 2> pivot{0.5, 0.5}; // fraction of width and height from the bottom-left corner
    std::array<int, 4> border{0, 0, 0, 0}; // nine-slice border in pixels: left, bottom, right, top

    bool IsDefault() const;
};

class OutputSet {
public:
    explicit OutputSet(std::filesystem::path root);

    // ---- writing (resourcePath has no extension, e.g. "Images/UI/Coin") -------------------------------
    bool WritePng(const std::string& resourcePath, const Canvas& canvas, const SpriteMeta& meta = {});
    bool WriteWav(const std::string& resourcePath, const std::vector<int16_t>& samples, int sampleRate);

    // ---- checking -------------------------------------------------------------------------------------
    // Every path listed in the manifest must have been written, and nothing unlisted; reports each
    // difference on stderr.
    bool MatchesManifest(const std::filesystem::path& manifest) const;
    int FailureCount() const;
    size_t WrittenCount() const;
    std::vector<std::string> Written() const; // sorted

private:
    bool Prepare(const std::filesystem::path& file);
    void Record(const std::string& resourcePath, bool ok);

    std::filesystem::path _root;
    mutable std::mutex _mutex;
    std::set<std::string> _written;
    int _failures = 0;
};

} // namespace artgen
