// engine::TrueTypeFont — one font file opened through SDL_ttf at any pixel size: metrics and glyph
// bitmaps, with no drawing attached (the glyph atlas uploads the bitmaps; layout reads the metrics).
//
// The file is read into memory when first needed; each pixel size opens its own face over that memory.
// Characters the font lacks are "missing": they measure as the headless approximation does (a full em for
// Chinese, Japanese and Korean, 0.55 em otherwise) and rasterise to nothing, so the drawer draws a box there.
//
// With a cache file the metrics, glyph bitmaps and "does the font have it?" answers worked out in one run
// are read back in the next, so a window's first frame lays out and draws its text without asking SDL_ttf
// (which loads every glyph and opens a face per pixel size). While the cache answers, the font file is
// neither read nor opened: that happens at the first question the cache cannot answer. The cache file
// names the font file's size and change time; it is ignored when they differ, or when it does not read
// back whole (the font is then opened at once, so a broken font is refused by Open as without a cache),
// and rewritten (to a temporary name, then renamed) when the font closes having worked out something new.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine {

class TrueTypeFont {
public:
    static constexpr int MinPixelSize = 1;
    static constexpr int MaxPixelSize = 512;

    // A glyph's coverage, cropped to its ink.
    struct Bitmap {
        int width = 0, height = 0;
        int left = 0;                    // pixels from the pen position to the bitmap's left edge
        int top = 0;                     // pixels from the baseline up to the bitmap's top row
        std::vector<std::uint8_t> alpha; // width * height, rows from the top
    };

    // ---- opening ---------------------------------------------------------------------------------------
    // Null with a reason when the file cannot be read or is not a font. With `cacheFile` (may be empty)
    // the font reads that file when it holds this font's answers and keeps it up to date.
    static std::shared_ptr<TrueTypeFont> Open(const std::filesystem::path& file, std::string& error,
                                              const std::filesystem::path& cacheFile = {});
    ~TrueTypeFont();
    TrueTypeFont(const TrueTypeFont&) = delete;
    TrueTypeFont& operator=(const TrueTypeFont&) = delete;
    const std::filesystem::path& File() const { return _file; }
    // Whether the font file has been read and opened (the cache answered everything asked so far if not).
    bool Opened() const { return _probe != nullptr; }
    // Writes the cache file now when something new was worked out (closing the font does it too).
    void SaveCache();

    // ---- metrics (whole pixels at a pixel size; sizes are clamped to Min..MaxPixelSize) --------------
    bool HasGlyph(char32_t c);
    int Advance(char32_t c, int pixelSize); // pen movement; missing glyphs advance by their box
    int Ascent(int pixelSize);
    int Descent(int pixelSize); // below the baseline, positive
    int LineSkip(int pixelSize);

    // ---- rasterising -----------------------------------------------------------------------------------
    // False for a missing glyph. A glyph without ink (a space) gives true and an empty bitmap.
    bool Rasterise(char32_t c, int pixelSize, Bitmap& out);

private:
    TrueTypeFont() = default;
    TTF_Font* Face(int pixelSize);
    bool OpenFile(std::string& error); // reads the file and opens the probe face; at most once
    bool EnsureOpen();                 // OpenFile on first need; a failure is reported once
    struct Vertical {
        int ascent = 0, descent = 0, lineSkip = 0;
    };
    const Vertical& VerticalAt(int pixelSize);
    bool RasteriseNow(char32_t c, int pixelSize, Bitmap& out);
    bool LoadCache();
    void WriteCache() const;

    std::filesystem::path _file;
    std::vector<std::uint8_t> _data; // the faces read from it for as long as they are open
    TTF_Font* _probe = nullptr;      // the face that answers "does the font have it?"
    std::map<int, TTF_Font*> _faces;
    std::unordered_map<std::uint64_t, int> _advances;   // (pixel size << 32 | code point) -> advance
    std::map<int, Vertical> _vertical;                  // pixel size -> its line metrics
    std::unordered_map<std::uint64_t, Bitmap> _bitmaps; // kept only with a cache file, same keys
    std::unordered_set<std::uint64_t> _bitmapsUsed;     // the bitmaps this run asked for
    std::filesystem::path _cacheFile;
    bool _cacheDirty = false; // worked out something the file lacks
    std::unordered_map<char32_t, bool> _provided;
    bool _ttfStarted = false;
    bool _openTried = false;
};

} // namespace engine
