/*
 * Measures and rasterises the characters of one font through SDL_ttf, answering from tables in
 * memory that a cache file can fill in advance. A question clamps the size, looks in its table and
 * turns to the font itself on a miss, so a run whose cache holds every answer never reads the
 * font's contents. New answers set `_cacheDirty` when there is a cache file, and saving then
 * rewrites that file whole. The SDL_ttf faces read from `_data`, so those bytes must stay in place
 * while a face is open.
 */
#include "engine/backend/sdl/TrueTypeFont.h"

#include "engine/core/Log.h"
#include "engine/core/RegularFile.h"

#include "engine/ui/FixedAdvanceFontMetrics.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

namespace engine {
namespace {

// Sizes are clamped before they become a key, so sizes beyond a limit share the entries of that
// limit. Clamping twice does no harm.
int ClampSize(int pixelSize) {
    return std::clamp(pixelSize, TrueTypeFont::MinPixelSize, TrueTypeFont::MaxPixelSize);
}

// The box a missing character takes: as wide as the headless approximation would make it, so a
// font without a script lays out like no font at all.
int BoxAdvance(char32_t c, int pixelSize) {
    // Rounded to the nearest whole pixel, halves away from zero: 10.5 becomes 11.
    float advance = FixedAdvanceFontMetrics::Shared()->Advance(c, static_cast<float>(pixelSize));
    return static_cast<int>(std::lround(advance));
}

// The size fills the high 32 bits and the character the low ones: 'A' (0x41) at size 32 (0x20)
// gives 0x2000000041. Cache files hold these keys, so another layout needs another CacheMagic.
std::uint64_t GlyphKey(char32_t c, int pixelSize) {
    return (static_cast<std::uint64_t>(pixelSize) << 32) | static_cast<std::uint64_t>(c);
}

// Compared as eight bytes, without a terminator. It must change with the layout of anything
// written after it, or older files would be read by the new rules.
constexpr char CacheMagic[8] = {'T', 'G', 'L', 'Y', 'P', 'H', '0', '1'};
// LoadCache refuses a header that counts more entries of a kind than this, so a damaged count
// cannot start a huge loop.
constexpr std::uint32_t CacheEntriesMax = 1u << 20;
// Checked before a bitmap's memory is reserved, which bounds what a damaged width or height can
// ask for.
constexpr int CacheBitmapSideMax = 4 * TrueTypeFont::MaxPixelSize;
// A cache file keeps the bitmaps its last run asked for, and others it held before only up to this many
// bytes of coverage: the file is read whole at every start, so it must not grow with every text size
// ever shown. A file larger than the second bound (written before the first existed) is worked out anew.
constexpr std::size_t CacheBitmapBytesKept = std::size_t{512} << 10;
constexpr std::uintmax_t CacheFileBytesMax = std::uintmax_t{16} << 20;

// Written and read as raw bytes, so the file suits only programs with the same byte order and
// struct layout.
struct CacheHeader {
    char magic[8];
    std::uint64_t fontSize;
    std::int64_t fontTime;
    std::uint32_t advances, verticals, bitmaps, provided; // entries of each kind, in this order
};

// The size and change time together tell whether a cache belongs to this font file. The time is a
// raw clock count, used only for equality. Both outputs count only when this returns true.
bool FontStamp(const std::filesystem::path& file, std::uint64_t& size, std::int64_t& time) {
    std::error_code ec;
    size = static_cast<std::uint64_t>(std::filesystem::file_size(file, ec));
    if (ec)
        return false;
    time = static_cast<std::int64_t>(std::filesystem::last_write_time(file, ec).time_since_epoch().count());
    return !ec;
}

// Copies raw bytes, so T must be trivially copyable. Arrays work too: a box of four 32-bit numbers
// is read as 16 bytes. A short read returns false.
template <typename T> bool Get(std::istream& in, T& value) {
    return static_cast<bool>(in.read(reinterpret_cast<char*>(&value), sizeof value));
}

// Reports no failure itself: the stream stays failed after a bad write, and WriteCache finds out
// at its flush.
template <typename T> void Put(std::ostream& out, const T& value) {
    out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

} // namespace

// The font file must be readable and not empty even when the cache could answer everything.
// Whether it really is a font is checked here only if the cache brought no answers; otherwise that
// waits for EnsureOpen.
std::shared_ptr<TrueTypeFont> TrueTypeFont::Open(const std::filesystem::path& file, std::string& error,
                                                 const std::filesystem::path& cacheFile) {
    {
        engine::FileHandle in = engine::OpenRegularFile(file);
        long size = -1;
        if (!in || std::fseek(in.get(), 0, SEEK_END) != 0 || (size = std::ftell(in.get())) < 0) {
            error = "the file cannot be read";
            return nullptr;
        }
        if (size == 0) {
            error = "the file is empty";
            return nullptr;
        }
    }
    std::shared_ptr<TrueTypeFont> font(new TrueTypeFont());
    font->_file = file;
    font->_cacheFile = cacheFile;
    // A load that fails midway leaves the entries read so far, so all four tables are emptied
    // before the font is used without them.
    if (!cacheFile.empty() && !font->LoadCache()) {
        font->_advances.clear();
        font->_vertical.clear();
        font->_bitmaps.clear();
        font->_provided.clear();
    }
    // Without the cache's answers the font is opened now, so a broken one is refused here.
    if (font->_advances.empty() && font->_vertical.empty() && font->_provided.empty() &&
        !font->OpenFile(error))
        return nullptr;
    return font;
}

// Marks the attempt before anything can fail, so EnsureOpen never repeats it.
bool TrueTypeFont::OpenFile(std::string& error) {
    _openTried = true;
    engine::FileHandle in = engine::OpenRegularFile(_file);
    long size = -1;
    if (!in || std::fseek(in.get(), 0, SEEK_END) != 0 || (size = std::ftell(in.get())) < 0 ||
        std::fseek(in.get(), 0, SEEK_SET) != 0) {
        error = "the file cannot be read";
        return false;
    }
    _data.resize(static_cast<std::size_t>(size));
    if (!_data.empty() && std::fread(_data.data(), 1, _data.size(), in.get()) != _data.size()) {
        error = "the file cannot be read";
        return false;
    }
    if (_data.empty()) {
        error = "the file is empty";
        return false;
    }
    if (TTF_Init() != 0) {
        error = std::string("the font system cannot start: ") + TTF_GetError();
        return false;
    }
    _ttfStarted = true; // SDL_ttf counts its users; the destructor gives this one back
    // `_ttfStarted` must be set by now: Face would otherwise call EnsureOpen, which sees an
    // attempt already made and no probe, and gives up. The probe is also an entry of `_faces`,
    // which owns it.
    _probe = Face(32);
    if (!_probe) {
        error = std::string("it is not a font SDL_ttf can read: ") + TTF_GetError();
        return false;
    }
    return true;
}

// Called when a table lacks an answer. The font is opened at most once, so a failure is logged
// once and later calls just return false.
bool TrueTypeFont::EnsureOpen() {
    if (_probe)
        return true;
    if (_openTried)
        return false;
    std::string error;
    if (OpenFile(error))
        return true;
    // The cache answered until now; what it lacks is drawn as boxes, and nothing more is written to it.
    Log::Warning("The font file " + _file.string() + " cannot be opened: " + error +
                 ". Text its cache does not hold is drawn as boxes.");
    // With no path, later answers no longer set `_cacheDirty`, so the boxes drawn from here on
    // never replace good entries on disk.
    _cacheFile.clear();
    _cacheDirty = false;
    return false;
}

// The order matters: faces are closed before TTF_Quit, while SDL_ttf still runs. The probe is
// closed as one of `_faces`, not a second time by itself.
TrueTypeFont::~TrueTypeFont() {
    SaveCache();
    for (auto& [_, face] : _faces)
        if (face)
            TTF_CloseFont(face);
    _faces.clear();
    if (_ttfStarted)
        TTF_Quit();
}

TTF_Font* TrueTypeFont::Face(int pixelSize) {
    if (!_ttfStarted && !EnsureOpen())
        return nullptr;
    pixelSize = ClampSize(pixelSize);
    auto it = _faces.find(pixelSize);
    if (it != _faces.end())
        return it->second;
    // The stream reads `_data` in place. The 1 passed to TTF_OpenFontRW hands the stream to
    // SDL_ttf, which closes it with the face.
    SDL_RWops* rw = SDL_RWFromConstMem(_data.data(), static_cast<int>(_data.size()));
    TTF_Font* face = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    // Hinting affects both measures and coverage, so it is set before the face is used. The cache
    // header does not record it: a different setting needs a new CacheMagic.
    if (face)
        TTF_SetFontHinting(face, TTF_HINTING_LIGHT);
    // A null face is stored too, so a size that failed is not tried again.
    _faces.emplace(pixelSize, face);
    return face;
}

// Line breaks never count as glyphs. Other answers, including "no", are kept per character without
// a size, since a font has a character at every size or at none.
bool TrueTypeFont::HasGlyph(char32_t c) {
    if (c == U'\n' || c == U'\r')
        return false;
    auto it = _provided.find(c);
    if (it != _provided.end())
        return it->second;
    // This false is not stored: it says the font could not be opened, not that it lacks the
    // character.
    if (!EnsureOpen())
        return false;
    bool has = TTF_GlyphIsProvided32(_probe, static_cast<Uint32>(c)) != 0;
    _provided.emplace(c, has);
    _cacheDirty = !_cacheFile.empty();
    return has;
}

// Reads the sections in the order WriteCache puts them. True only when the whole file was read and
// matches the font; on false the tables may be partly filled, and Open clears them.
bool TrueTypeFont::LoadCache() {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(_cacheFile, ec))
        return false;
    const std::uintmax_t fileBytes = std::filesystem::file_size(_cacheFile, ec);
    if (ec || fileBytes > CacheFileBytesMax)
        return false;
    std::ifstream in(_cacheFile, std::ios::binary);
    std::uint64_t size = 0;
    std::int64_t time = 0;
    CacheHeader h{};
    if (!in || !FontStamp(_file, size, time) || !Get(in, h) ||
        std::memcmp(h.magic, CacheMagic, sizeof CacheMagic) != 0 || h.fontSize != size ||
        h.fontTime != time || h.advances > CacheEntriesMax || h.verticals > CacheEntriesMax ||
        h.bitmaps > CacheEntriesMax || h.provided > CacheEntriesMax)
        return false;
    for (std::uint32_t i = 0; i < h.advances; ++i) {
        std::uint64_t key = 0;
        std::int32_t advance = 0;
        if (!Get(in, key) || !Get(in, advance))
            return false;
        _advances[key] = advance;
    }
    for (std::uint32_t i = 0; i < h.verticals; ++i) {
        std::int32_t size = 0;
        Vertical v;
        // Vertical is stored as raw bytes, so a change to its members changes the file's layout.
        if (!Get(in, size) || !Get(in, v))
            return false;
        _vertical[size] = v;
    }
    std::size_t bitmapBytes = 0;
    for (std::uint32_t i = 0; i < h.bitmaps; ++i) {
        std::uint64_t key = 0;
        std::int32_t box[4] = {0, 0, 0, 0}; // width, height, left, top
        if (!Get(in, key) || !Get(in, box) || box[0] < 0 || box[1] < 0 || box[0] > CacheBitmapSideMax ||
            box[1] > CacheBitmapSideMax)
            return false;
        Bitmap b;
        b.width = box[0];
        b.height = box[1];
        b.left = box[2];
        b.top = box[3];
        // A glyph without ink has a 0 x 0 box: nothing is reserved, the read of zero bytes
        // succeeds, and the entry still counts.
        b.alpha.resize(static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height));
        if (!in.read(reinterpret_cast<char*>(b.alpha.data()), static_cast<std::streamsize>(b.alpha.size())))
            return false;
        bitmapBytes += b.alpha.size();
        _bitmaps[key] = std::move(b);
    }
    // Over the bound: the next save keeps what this run uses and drops the rest beyond it.
    if (bitmapBytes > CacheBitmapBytesKept)
        _cacheDirty = true;
    for (std::uint32_t i = 0; i < h.provided; ++i) {
        std::uint32_t c = 0;
        std::uint8_t has = 0;
        if (!Get(in, c) || !Get(in, has) || has > 1)
            return false;
        _provided[static_cast<char32_t>(c)] = has != 0;
    }
    // Bytes left over mean the counts do not describe this file, so it is refused as a whole.
    return in.peek() == std::char_traits<char>::eof();
}

// The flag is cleared even when the write fails, so another attempt waits for the next new answer.
void TrueTypeFont::SaveCache() {
    if (_cacheDirty)
        WriteCache();
    _cacheDirty = false;
}

void TrueTypeFont::WriteCache() const {
    CacheHeader h{};
    std::memcpy(h.magic, CacheMagic, sizeof CacheMagic);
    if (!FontStamp(_file, h.fontSize, h.fontTime))
        return;
    h.advances = static_cast<std::uint32_t>(_advances.size());
    h.verticals = static_cast<std::uint32_t>(_vertical.size());
    // This run's bitmaps, then earlier ones while they fit the bound.
    std::vector<const std::pair<const std::uint64_t, Bitmap>*> kept;
    std::size_t keptBytes = 0;
    // Bitmaps used in this run are kept even when they alone exceed the bound.
    for (const auto& entry : _bitmaps)
        if (_bitmapsUsed.count(entry.first)) {
            kept.push_back(&entry);
            keptBytes += entry.second.alpha.size();
        }
    // The bound is 524288 bytes. If this run used 500000, then 24288 remain: an earlier bitmap of
    // 30000 is passed over, but a later one of 20 x 30 = 600 still goes in.
    for (const auto& entry : _bitmaps)
        if (!_bitmapsUsed.count(entry.first) &&
            keptBytes + entry.second.alpha.size() <= CacheBitmapBytesKept) {
            kept.push_back(&entry);
            keptBytes += entry.second.alpha.size();
        }
    // Counted only after the choice, since the header comes first in the file and must match what
    // follows.
    h.bitmaps = static_cast<std::uint32_t>(kept.size());
    h.provided = static_cast<std::uint32_t>(_provided.size());
    std::error_code ec;
    std::filesystem::create_directories(_cacheFile.parent_path(), ec);
    // The process number keeps two running games from writing to one temporary file. It lies
    // beside the cache file, so the rename stays within one folder.
    const std::filesystem::path temporary = _cacheFile.string() + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return; // a folder that cannot be written: no cache
        Put(out, h);
        for (const auto& [key, advance] : _advances) {
            Put(out, key);
            Put(out, static_cast<std::int32_t>(advance));
        }
        for (const auto& [size, v] : _vertical) {
            Put(out, static_cast<std::int32_t>(size));
            Put(out, v);
        }
        for (const auto* entry : kept) {
            const auto& [key, b] = *entry;
            const std::int32_t box[4] = {b.width, b.height, b.left, b.top};
            Put(out, key);
            Put(out, box);
            out.write(reinterpret_cast<const char*>(b.alpha.data()),
                      static_cast<std::streamsize>(b.alpha.size()));
        }
        for (const auto& [c, has] : _provided) {
            Put(out, static_cast<std::uint32_t>(c));
            Put(out, static_cast<std::uint8_t>(has ? 1 : 0));
        }
        // Catches a failure of any write above, such as a full disk; the incomplete temporary is
        // removed and the previous cache stays.
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(temporary, ec);
            return;
        }
    }
    // The stream was closed at the end of the block above, so the file is complete before it takes
    // the cache's name.
    std::filesystem::rename(temporary, _cacheFile, ec);
    if (ec)
        std::filesystem::remove(temporary, ec);
}

// Starts from the box's width and replaces it with the font's own advance when the font has the
// character and can measure it. Either result is stored.
int TrueTypeFont::Advance(char32_t c, int pixelSize) {
    pixelSize = ClampSize(pixelSize);
    const std::uint64_t key = GlyphKey(c, pixelSize);
    auto it = _advances.find(key);
    if (it != _advances.end())
        return it->second;
    int advance = BoxAdvance(c, pixelSize);
    if (HasGlyph(c)) {
        int minx = 0, maxx = 0, miny = 0, maxy = 0, pen = 0;
        TTF_Font* face = Face(pixelSize);
        if (face && TTF_GlyphMetrics32(face, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &pen) == 0)
            advance = pen;
    }
    _advances.emplace(key, advance);
    _cacheDirty = !_cacheFile.empty();
    return advance;
}

const TrueTypeFont::Vertical& TrueTypeFont::VerticalAt(int pixelSize) {
    pixelSize = ClampSize(pixelSize);
    auto it = _vertical.find(pixelSize);
    if (it != _vertical.end())
        return it->second;
    Vertical v;
    if (TTF_Font* face = Face(pixelSize)) {
        v.ascent = TTF_FontAscent(face);
        // SDL_ttf gives the descent as a negative number below the baseline; here it is kept as a
        // positive distance, -7 as 7.
        v.descent = std::abs(TTF_FontDescent(face));
        v.lineSkip = TTF_FontLineSkip(face);
    } else {
        v.ascent = pixelSize;
        v.descent = pixelSize / 5;
        v.lineSkip = v.ascent + v.descent;
    }
    _cacheDirty = !_cacheFile.empty();
    return _vertical.emplace(pixelSize, v).first->second;
}

int TrueTypeFont::Ascent(int pixelSize) {
    return VerticalAt(pixelSize).ascent;
}

int TrueTypeFont::Descent(int pixelSize) {
    return VerticalAt(pixelSize).descent;
}

int TrueTypeFont::LineSkip(int pixelSize) {
    return VerticalAt(pixelSize).lineSkip;
}

// True with an empty bitmap means the font has the character but there is nothing to draw. False
// means it lacks the character or cannot measure it.
bool TrueTypeFont::Rasterise(char32_t c, int pixelSize, Bitmap& out) {
    out = Bitmap();
    if (!HasGlyph(c))
        return false;
    pixelSize = ClampSize(pixelSize);
    const std::uint64_t key = GlyphKey(c, pixelSize);
    if (auto kept = _bitmaps.find(key); kept != _bitmaps.end()) {
        out = kept->second;
        // Marks a bitmap from an earlier run as used, so the next save keeps it ahead of the
        // unused ones.
        _bitmapsUsed.insert(key);
        return true;
    }
    if (!RasteriseNow(c, pixelSize, out))
        return false;
    // Without a cache file no bitmap is kept here, and each call rasterises anew.
    if (!_cacheFile.empty()) {
        _bitmaps[key] = out;
        _bitmapsUsed.insert(key);
        _cacheDirty = true;
    }
    return true;
}

// Renders the glyph, trims it to the pixels with ink and expresses the trimmed box relative to the
// pen and the baseline.
bool TrueTypeFont::RasteriseNow(char32_t c, int pixelSize, Bitmap& out) {
    TTF_Font* face = Face(pixelSize);
    if (!face)
        return false;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, pen = 0;
    if (TTF_GlyphMetrics32(face, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &pen) != 0)
        return false;
    // Opaque white, so the alpha of each pixel is exactly the glyph's coverage.
    SDL_Surface* rendered =
        TTF_RenderGlyph32_Blended(face, static_cast<Uint32>(c), SDL_Color{255, 255, 255, 255});
    if (!rendered)
        return true; // nothing to draw (SDL_ttf refuses glyphs without ink)
    // In ARGB8888 the alpha is the top byte, which `alphaAt` relies on. `s` may be `rendered`
    // itself, so the end of the method frees it separately only when it differs.
    SDL_Surface* s = rendered->format->format == SDL_PIXELFORMAT_ARGB8888
                         ? rendered
                         : SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!s) {
        SDL_FreeSurface(rendered);
        return true;
    }
    // SDL_ttf renders one glyph as a line of text: the pen starts right of any overhang to the left,
    // and the baseline sits `ascent` rows down (lower when the glyph rises above the ascent).
    const int penColumn = -std::min(0, minx);
    // With an ascent of 25 and a glyph rising 28 above the baseline, the baseline is row 28.
    const int baselineRow = std::max(TTF_FontAscent(face), maxy);
    SDL_LockSurface(s);
    auto alphaAt = [s](int x, int y) {
        // Rows are stepped by the pitch in bytes, as a surface may pad them beyond its width.
        const auto* row =
            static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
        Uint32 argb = reinterpret_cast<const Uint32*>(row)[x];
        return static_cast<std::uint8_t>(argb >> 24);
    };
    // The box starts inside out, so a surface without ink leaves x1 at -1, fails the test below
    // and gives an empty bitmap.
    int x0 = s->w, x1 = -1, y0 = s->h, y1 = -1;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (alphaAt(x, y)) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 >= x0 && y1 >= y0) {
        // Both edges are inclusive: ink in columns 1 to 9 is 9 wide.
        out.width = x1 - x0 + 1;
        out.height = y1 - y0 + 1;
        // With minx -2 the pen is at column 2, so ink starting at column 0 gives left -2.
        out.left = x0 - penColumn;
        // Rows count downwards, top counts upwards from the baseline: baseline row 25 and first
        // ink row 5 give 20.
        out.top = baselineRow - y0;
        out.alpha.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                out.alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                          static_cast<std::size_t>(x)] = alphaAt(x0 + x, y0 + y);
    }
    SDL_UnlockSurface(s);
    if (s != rendered)
        SDL_FreeSurface(s);
    SDL_FreeSurface(rendered);
    return true;
}

} // namespace engine
