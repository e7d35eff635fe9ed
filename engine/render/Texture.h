// engine::Texture and engine::Sprite — pictures in memory and the part of a picture that is drawn.
//
// Pixels are RGBA, 8 bits each, rows from the top. A back-end uploads a texture when it first draws it
// and again whenever `version` changes (call Apply after editing pixels).
//
// A picture loaded from a PNG file knows its size (and whether it is opaque) from the file's header at
// once; its pixels are decoded the first time something asks for them. A run that never draws (the
// headless back-end) never pays for decoding, and a drawer can decode the pictures of its first frame
// side by side. Pixels() may be called from several threads at once.
#pragma once

#include "engine/core/Math.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Texture {
public:
    int width = 0, height = 0;
    std::string name;
    std::uint64_t version = 1;
    bool smooth = true;                // linear filtering when drawn scaled
    bool opaque = false;               // every pixel's alpha is 255 (drawers may then skip blending)
    std::shared_ptr<void> backendData; // owned by the back-end that uploaded it

    Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    static std::shared_ptr<Texture> Create(int width, int height, Color fill = Color::Clear(),
                                           std::string name = "");
    // Reads the header only; nullptr when the file is missing or not a PNG of a sane size. Pixel data
    // that turns out to be damaged when decoded reads as the magenta placeholder (with a warning).
    static std::shared_ptr<Texture> LoadPng(const std::filesystem::path& file);
    static std::shared_ptr<Texture> LoadResource(std::string_view path); // "Images/UI/Coin" (.png)
    static std::shared_ptr<Texture> Placeholder();                       // a magenta square
    bool SavePng(const std::filesystem::path& file) const;

    // ---- pixels --------------------------------------------------------------------------------------
    const std::vector<std::uint8_t>& Pixels() const; // width * height * 4; decodes on first use
    std::vector<std::uint8_t>& MutablePixels();      // for editing: call Apply() when done
    bool PixelsDecoded() const;                      // false while a file's pixels have not been needed
    // The PNG the pixels come (or came) from; empty for pictures made in memory and for a file that
    // could not be decoded (its pixels are the placeholder's).
    const std::filesystem::path& SourceFile() const { return _file; }
    Color GetPixel(int x, int y) const; // y from the top; clamped to the edges
    void SetPixel(int x, int y, Color c);
    void Apply() { ++version; }

private:
    void Decode() const;

    mutable std::vector<std::uint8_t> _pixels;
    mutable std::filesystem::path _file; // where the pixels come from (cleared when they cannot be read)
    mutable std::mutex _decodeMutex;
    mutable std::atomic<bool> _decoded{true};
};

struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0; // pixels within the texture, y from the bottom
};

class Sprite {
public:
    std::shared_ptr<Texture> texture;
    PixelRect rect;         // the drawn part of the texture
    Vec2 pivot{0.5f, 0.5f}; // 0..1 within rect
    float pixelsPerUnit = 100;
    Vec4 border{0, 0, 0, 0}; // nine-slice borders in pixels: left, bottom, right, top
    std::string name;

    Vec2 Size() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; } // world units

    // The whole texture, with metadata from "<path>.sprite.json" when present
    // ({"pixelsPerUnit": 100, "pivot": [0.5, 0.5], "border": [l, b, r, t]}).
    static std::shared_ptr<Sprite> LoadResource(std::string_view path);
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, PixelRect rect,
                                          Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100);
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture, float pixelsPerUnit = 100);
    static std::shared_ptr<Sprite> Placeholder();
};

} // namespace engine
