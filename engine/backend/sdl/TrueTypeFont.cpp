#include "engine/backend/sdl/TrueTypeFont.h"

#include "engine/ui/FixedAdvanceFontMetrics.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace engine {
namespace {

int ClampSize(int pixelSize) {
    return std::clamp(pixelSize, TrueTypeFont::MinPixelSize, TrueTypeFont::MaxPixelSize);
}

// The box a missing character takes: as wide as the headless approximation would make it, so a
// font without a script lays out like no font at all.
int BoxAdvance(char32_t c, int pixelSize) {
    float advance = FixedAdvanceFontMetrics::Shared()->Advance(c, static_cast<float>(pixelSize));
    return static_cast<int>(std::lround(advance));
}

} // namespace

std::shared_ptr<TrueTypeFont> TrueTypeFont::Open(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "the file cannot be read";
        return nullptr;
    }
    std::shared_ptr<TrueTypeFont> font(new TrueTypeFont());
    font->_file = file;
    const std::streamoff size = in.tellg();
    font->_data.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    in.seekg(0);
    if (!font->_data.empty() && !in.read(reinterpret_cast<char*>(font->_data.data()), size)) {
        error = "the file cannot be read";
        return nullptr;
    }
    if (font->_data.empty()) {
        error = "the file is empty";
        return nullptr;
    }
    if (TTF_Init() != 0) {
        error = std::string("the font system cannot start: ") + TTF_GetError();
        return nullptr;
    }
    font->_ttfStarted = true; // SDL_ttf counts its users; the destructor gives this one back
    font->_probe = font->Face(32);
    if (!font->_probe) {
        error = std::string("it is not a font SDL_ttf can read: ") + TTF_GetError();
        return nullptr;
    }
    return font;
}

TrueTypeFont::~TrueTypeFont() {
    for (auto& [_, face] : _faces)
        if (face)
            TTF_CloseFont(face);
    _faces.clear();
    if (_ttfStarted)
        TTF_Quit();
}

TTF_Font* TrueTypeFont::Face(int pixelSize) {
    pixelSize = ClampSize(pixelSize);
    auto it = _faces.find(pixelSize);
    if (it != _faces.end())
        return it->second;
    SDL_RWops* rw = SDL_RWFromConstMem(_data.data(), static_cast<int>(_data.size()));
    TTF_Font* face = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (face)
        TTF_SetFontHinting(face, TTF_HINTING_LIGHT);
    _faces.emplace(pixelSize, face);
    return face;
}

bool TrueTypeFont::HasGlyph(char32_t c) const {
    if (c == U'\n' || c == U'\r')
        return false;
    auto it = _provided.find(c);
    if (it != _provided.end())
        return it->second;
    bool has = _probe && TTF_GlyphIsProvided32(_probe, static_cast<Uint32>(c)) != 0;
    _provided.emplace(c, has);
    return has;
}

int TrueTypeFont::Advance(char32_t c, int pixelSize) {
    pixelSize = ClampSize(pixelSize);
    std::uint64_t key = (static_cast<std::uint64_t>(pixelSize) << 32) | static_cast<std::uint64_t>(c);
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
    return advance;
}

int TrueTypeFont::Ascent(int pixelSize) {
    TTF_Font* face = Face(pixelSize);
    return face ? TTF_FontAscent(face) : ClampSize(pixelSize);
}

int TrueTypeFont::Descent(int pixelSize) {
    TTF_Font* face = Face(pixelSize);
    return face ? std::abs(TTF_FontDescent(face)) : ClampSize(pixelSize) / 5;
}

int TrueTypeFont::LineSkip(int pixelSize) {
    TTF_Font* face = Face(pixelSize);
    return face ? TTF_FontLineSkip(face) : Ascent(pixelSize) + Descent(pixelSize);
}

bool TrueTypeFont::Rasterise(char32_t c, int pixelSize, Bitmap& out) {
    out = Bitmap();
    if (!HasGlyph(c))
        return false;
    TTF_Font* face = Face(pixelSize);
    if (!face)
        return false;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, pen = 0;
    if (TTF_GlyphMetrics32(face, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &pen) != 0)
        return false;
    SDL_Surface* rendered =
        TTF_RenderGlyph32_Blended(face, static_cast<Uint32>(c), SDL_Color{255, 255, 255, 255});
    if (!rendered)
        return true; // nothing to draw (SDL_ttf refuses glyphs without ink)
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
    const int baselineRow = std::max(TTF_FontAscent(face), maxy);
    SDL_LockSurface(s);
    auto alphaAt = [s](int x, int y) {
        const auto* row =
            static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
        Uint32 argb = reinterpret_cast<const Uint32*>(row)[x];
        return static_cast<std::uint8_t>(argb >> 24);
    };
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
        out.width = x1 - x0 + 1;
        out.height = y1 - y0 + 1;
        out.left = x0 - penColumn;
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
