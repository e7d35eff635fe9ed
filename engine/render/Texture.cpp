#include "engine/render/Texture.h"

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"

#include <SDL.h>
#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>

namespace engine {

std::shared_ptr<Texture> Texture::Create(int width, int height, Color fill, std::string name) {
    auto t = std::make_shared<Texture>();
    t->width = std::max(1, width);
    t->height = std::max(1, height);
    t->name = std::move(name);
    t->pixels.resize(static_cast<std::size_t>(t->width) * static_cast<std::size_t>(t->height) * 4);
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    for (std::size_t i = 0; i < t->pixels.size(); i += 4) {
        t->pixels[i] = byte(fill.r);
        t->pixels[i + 1] = byte(fill.g);
        t->pixels[i + 2] = byte(fill.b);
        t->pixels[i + 3] = byte(fill.a);
    }
    return t;
}

std::shared_ptr<Texture> Texture::LoadPng(const std::filesystem::path& file) {
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded)
        return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0); // bytes R, G, B, A
    SDL_FreeSurface(loaded);
    if (!rgba)
        return nullptr;
    auto t = std::make_shared<Texture>();
    t->width = rgba->w;
    t->height = rgba->h;
    t->name = file.stem().string();
    t->pixels.resize(static_cast<std::size_t>(t->width) * static_cast<std::size_t>(t->height) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < t->height; ++y)
        std::memcpy(&t->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(t->width) * 4],
                    static_cast<const std::uint8_t*>(rgba->pixels) +
                        static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(t->width) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return t;
}

bool Texture::SavePng(const std::filesystem::path& file) const {
    if (pixels.empty())
        return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels.data()), width,
                                                        height, 32, width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!s)
        return false;
    bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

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
    static std::shared_ptr<Texture> t = Create(8, 8, Color{1, 0, 1, 1}, "Placeholder");
    return t;
}

Color Texture::GetPixel(int x, int y) const {
    if (pixels.empty())
        return Color::Clear();
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                     static_cast<std::size_t>(x)) *
                                    4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

void Texture::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x)) *
                              4];
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    p[0] = byte(c.r);
    p[1] = byte(c.g);
    p[2] = byte(c.b);
    p[3] = byte(c.a);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, PixelRect rect, Vec2 pivot,
                                       float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(texture);
    s->rect = rect;
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    if (s->texture)
        s->name = s->texture->name;
    return s;
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture, float pixelsPerUnit) {
    if (!texture)
        return nullptr;
    PixelRect r{0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)};
    return Create(std::move(texture), r, {0.5f, 0.5f}, pixelsPerUnit);
}

std::shared_ptr<Sprite> Sprite::LoadResource(std::string_view path) {
    auto texture = Texture::LoadResource(path);
    if (!texture)
        return nullptr;
    auto sprite = FromTexture(texture);
    sprite->name =
        std::string(path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1));
    if (auto meta = Resources::FindFile(std::string(path) + ".sprite", {".json"})) {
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
        auto sprite = FromTexture(Texture::Placeholder(), 8);
        sprite->name = "Placeholder";
        return sprite;
    }();
    return s;
}

} // namespace engine
