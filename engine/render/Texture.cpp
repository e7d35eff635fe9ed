/*
 * Loads, edits and saves RGBA pictures and describes the sprites cut from them. LoadPng reads just
 * the header and remembers the path; the first access to pixels goes through Decode, which reads
 * the file again under a lock and fills the buffer. Pictures made in memory start out decoded.
 * Sprites share their texture and add a rectangle, pivot, scale and borders, which LoadResource
 * can take from a JSON file beside the picture.
 */
#include "engine/render/Texture.h"

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/RegularFile.h"
#include "engine/data/Resources.h"

#include <nlohmann/json.hpp>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

constexpr png_uint_32 MaxSide = 16384; // larger pictures are refused rather than allocated

struct PngHeader {
    png_uint_32 width = 0, height = 0;
    bool opaque = false;
};

// Replaces libpng's default handler, which would print warnings to stderr.
void IgnoreWarning(png_structp, png_const_charp) {}

// The helpers below are kept free of C++ objects with destructors, because libpng reports errors with
// longjmp.
//
// Reads a PNG from the file's start. Without `rgba`, only the header, into `header`. With it, the whole
// picture (palette, grey, 16 bits, interlaced, a transparent colour: any PNG) as 8-bit RGBA rows, which
// must be of the size `header` holds; `rows` has room for that many row pointers.
bool ReadPng(FILE* in, PngHeader* header, std::uint8_t* rgba, png_bytep* rows) {
    png_byte signature[8];
    if (std::fread(signature, 1, sizeof signature, in) != sizeof signature || png_sig_cmp(signature, 0, 8))
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, IgnoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // setjmp returns 0 at first; a later libpng error jumps back here with a non-zero value, so
    // every failure below frees both structs and returns false. The destroy call copes with
    // structs that were not created.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, in);
    // The signature has already been consumed from the stream, and libpng must be told not to
    // expect it again.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    bool ok = width > 0 && height > 0 && width <= MaxSide && height <= MaxSide;
    if (!rgba) {
        header->width = width;
        header->height = height;
        // No alpha channel and no transparent colour: every pixel comes out with alpha 255.
        header->opaque = !(png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) &&
                         !png_get_valid(png, info, PNG_INFO_tRNS);
    } else if (ok && width == header->width && height == header->height) {
        // The picture's size has just been matched against the header, from which the caller sized
        // its buffers. The conversions must all be requested before png_read_update_info, which
        // works out the resulting row layout.
        png_set_expand(png); // palette to RGB, small greys to 8 bits, a transparent colour to alpha
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER); // only where there is no alpha yet
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        // Confirms that the conversions gave four bytes per pixel before libpng writes into the
        // rows; a longer row would run past its place in the buffer.
        ok = png_get_rowbytes(png, info) == static_cast<png_size_t>(width) * 4;
        if (ok) {
            for (png_uint_32 y = 0; y < height; ++y)
                rows[y] = rgba + static_cast<std::size_t>(y) * width * 4;
            png_read_image(png, rows);
            // Reads the chunks after the pixels too, so an error there also fails the whole read.
            png_read_end(png, nullptr);
        }
    } else {
        ok = false;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

// Uses the same setjmp scheme as ReadPng. The caller supplies the row pointers, so no vector lives
// in a function that longjmp may leave.
bool WriteRgba(FILE* out, const std::uint8_t* rgba, int width, int height, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, IgnoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        rows[y] =
            const_cast<png_bytep>(rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Adding 0.5 rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.5, cut to
// 255.
std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

void Fill(std::vector<std::uint8_t>& pixels, Color c) {
    const std::uint8_t rgba[4] = {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
        std::memcpy(&pixels[i], rgba, 4);
}

const Color Magenta{1, 0, 1, 1};

} // namespace

std::shared_ptr<Texture> Texture::Create(int width, int height, Color fill, std::string name) {
    auto t = std::make_shared<Texture>();
    // Sizes below 1 become 1, so the picture has at least one pixel.
    t->width = std::max(1, width);
    t->height = std::max(1, height);
    t->name = std::move(name);
    // An alpha of 0.999 rounds to byte 255 but still counts as not opaque, which costs no more
    // than some blending.
    t->opaque = fill.a >= 1.f;
    t->_pixels.resize(static_cast<std::size_t>(t->width) * static_cast<std::size_t>(t->height) * 4);
    Fill(t->_pixels, fill);
    return t;
}

std::shared_ptr<Texture> Texture::LoadPng(const std::filesystem::path& file) {
    FileHandle in = OpenRegularFile(file); // a regular file only: a pipe would hold the load
    if (!in)
        return nullptr;
    PngHeader header;
    const bool ok = ReadPng(in.get(), &header, nullptr, nullptr);
    in.reset();
    if (!ok)
        return nullptr;
    auto t = std::make_shared<Texture>();
    t->width = static_cast<int>(header.width);
    t->height = static_cast<int>(header.height);
    t->opaque = header.opaque;
    t->name = file.stem().string();
    t->_file = file;
    // The flag defaults to true, so this is what makes the first Decode read the file.
    t->_decoded = false;
    return t;
}

// Double-checked locking: once the pixels are ready, callers pay for one atomic load. The acquire
// here pairs with the release store at the end, so a thread that sees true also sees the finished
// pixels. The second check can be relaxed because the mutex already orders it.
void Texture::Decode() const {
    if (_decoded.load(std::memory_order_acquire))
        return;
    std::lock_guard lock(_decodeMutex);
    if (_decoded.load(std::memory_order_relaxed))
        return; // another thread finished it meanwhile
    const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    _pixels.assign(w * h * 4, 0);
    std::vector<png_bytep> rows(h);
    PngHeader header;
    // Carries the size promised at load time; ReadPng refuses the file if it has changed size
    // since, as the buffer would no longer fit.
    header.width = static_cast<png_uint_32>(width);
    header.height = static_cast<png_uint_32>(height);
    FileHandle in = OpenRegularFile(_file);
    const bool ok = in && ReadPng(in.get(), &header, _pixels.data(), rows.data());
    in.reset();
    if (!ok) {
        Log::Warning("The picture " + _file.string() + " cannot be read; it shows as the placeholder.");
        // A failed read may have filled some rows, so the whole buffer is overwritten. Magenta has
        // full alpha, so a texture marked opaque remains so.
        Fill(_pixels, Magenta);
        _file.clear();
    }
    // Set after a failure as well, so a damaged file is neither read nor reported again.
    _decoded.store(true, std::memory_order_release);
}

const std::vector<std::uint8_t>& Texture::Pixels() const {
    Decode();
    return _pixels;
}

std::vector<std::uint8_t>& Texture::MutablePixels() {
    Decode();
    // Nothing here turns the flag back on, even if the edited pixels end up with full alpha.
    opaque = false; // the caller may write any alpha
    return _pixels;
}

bool Texture::PixelsDecoded() const {
    return _decoded.load(std::memory_order_acquire);
}

bool Texture::SavePng(const std::filesystem::path& file) const {
    const std::vector<std::uint8_t>& pixels = Pixels();
    // width and height are public, so this checks that the buffer still covers them before rows
    // are pointed into it.
    if (pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 || width <= 0)
        return false;
    FILE* out = std::fopen(file.string().c_str(), "wb");
    if (!out)
        return false;
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    const bool written = WriteRgba(out, pixels.data(), width, height, rows.data());
    // fclose comes first so that the file is closed even when writing failed; its result counts
    // because buffered data may not reach the disk until then.
    return std::fclose(out) == 0 && written;
}

// A missing file gives nullptr silently; one that exists but cannot be loaded is also logged.
std::shared_ptr<Texture> Texture::LoadResource(std::string_view path) {
    auto file = Resources::FindFile(path, {".png"});
    if (!file)
        return nullptr;
    auto t = LoadPng(*file);
    if (!t)
        Log::Warning("The picture " + file->string() + " cannot be read.");
    return t;
}

std::shared_ptr<Texture> Texture::Placeholder() {
    // Built once and shared, so editing it would change the placeholder for every user.
    static std::shared_ptr<Texture> t = Create(8, 8, Color{1, 0, 1, 1}, "Placeholder");
    return t;
}

Color Texture::GetPixel(int x, int y) const {
    const std::vector<std::uint8_t>& pixels = Pixels();
    if (pixels.empty())
        return Color::Clear();
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    // Rows follow each other without padding: in a picture 4 wide, pixel (2, 1) starts at byte (1
    // * 4 + 2) * 4 = 24.
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                     static_cast<std::size_t>(x)) *
                                    4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

void Texture::SetPixel(int x, int y, Color c) {
    // Writes outside the picture are dropped, whereas GetPixel clamps to the edge.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    // Must come before the write, as a later decode would replace the whole buffer and lose the
    // edit.
    Decode();
    if (c.a < 1.f)
        opaque = false;
    std::uint8_t* p = &_pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(x)) *
                               4];
    p[0] = Byte(c.r);
    p[1] = Byte(c.g);
    p[2] = Byte(c.b);
    p[3] = Byte(c.a);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, PixelRect rect, Vec2 pivot,
                                       float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(texture);
    s->rect = rect;
    s->pivot = pivot;
    // Size divides by this value, so zero, negative and NaN fall back to 100.
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    if (s->texture)
        s->name = s->texture->name;
    return s;
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture, float pixelsPerUnit) {
    if (!texture)
        return nullptr;
    // Measured before the pointer is moved into Create.
    PixelRect r{0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)};
    return Create(std::move(texture), r, {0.5f, 0.5f}, pixelsPerUnit);
}

std::shared_ptr<Sprite> Sprite::LoadResource(std::string_view path) {
    auto texture = Texture::LoadResource(path);
    if (!texture)
        return nullptr;
    auto sprite = FromTexture(texture);
    // Keeps what follows the last slash: "Images/UI/Coin" becomes "Coin", and a path without a
    // slash is used whole.
    sprite->name =
        std::string(path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1));
    if (auto meta = Resources::FindFile(std::string(path) + ".sprite", {".json"})) {
        // Values are applied one by one, so an exception keeps those already set: a border with a
        // text entry leaves the scale and pivot from the file in place. A pivot or border of the
        // wrong length is skipped without a warning.
        try {
            auto j = ParseJson(Resources::ReadFile(*meta).value_or("{}"));
            sprite->pixelsPerUnit = j.value("pixelsPerUnit", sprite->pixelsPerUnit);
            if (j.contains("pivot") && j["pivot"].is_array() && j["pivot"].size() == 2)
                sprite->pivot = {j["pivot"][0].get<float>(), j["pivot"][1].get<float>()};
            if (j.contains("border") && j["border"].is_array() && j["border"].size() == 4)
                sprite->border = {j["border"][0].get<float>(), j["border"][1].get<float>(),
                                  j["border"][2].get<float>(), j["border"][3].get<float>()};
        } catch (const std::exception& e) {
            Log::Warning(meta->string() + " is not valid sprite metadata: " + e.what());
        }
    }
    return sprite;
}

std::shared_ptr<Sprite> Sprite::Placeholder() {
    static std::shared_ptr<Sprite> s = [] {
        // 8 pixels at 8 pixels per unit make a square one unit wide.
        auto sprite = FromTexture(Texture::Placeholder(), 8);
        sprite->name = "Placeholder";
        return sprite;
    }();
    return s;
}

} // namespace engine
