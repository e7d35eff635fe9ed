// libFuzzer target: the media and description files under the resources, read as the game reads them by
// resource path. The first byte picks the kind, the rest is the file: a picture (decoded), a sprite's
// metadata beside a good picture, an animation clip (sampled over its length), a sound's headers, or a
// material.
#include "support/FuzzApp.h"

#include "engine/audio/AudioClip.h"
#include "engine/data/Resources.h"
#include "engine/render/AnimationClip.h"
#include "engine/render/Texture.h"
#include "engine/ui/MaterialParams.h"

#include <filesystem>
#include <fstream>

namespace {

// A 2x2 picture, so the sprite's metadata is read beside a texture that loads.
constexpr unsigned char GoodPicture[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72,
    0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
    0xcf, 0xc0, 0xf0, 0x1f, 0x84, 0x41, 0xa8, 0x01, 0x84, 0x01, 0x42, 0xd2, 0x06, 0xfb, 0xce,
    0x08, 0x0a, 0x2e, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

void WriteFile(const std::filesystem::path& file, const void* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    fuzz_support::FuzzApp();
    static const std::filesystem::path dir = [] {
        auto root = fuzz_support::ScratchDir() / "asset-root";
        std::filesystem::create_directories(root / "Fuzz");
        engine::Resources::AddRoot(root, true);
        WriteFile(root / "Fuzz/Sprite.png", GoodPicture, sizeof GoodPicture);
        return root / "Fuzz";
    }();
    engine::Resources::ClearCache();
    const std::uint8_t* file = data + 1;
    const std::size_t length = size - 1;
    switch (data[0] % 5) {
    case 0:
        WriteFile(dir / "Picture.png", file, length);
        if (auto texture = engine::Resources::Load<engine::Texture>("Fuzz/Picture"))
            (void)texture->Pixels();
        break;
    case 1:
        WriteFile(dir / "Sprite.sprite.json", file, length);
        (void)engine::Resources::Load<engine::Sprite>("Fuzz/Sprite");
        break;
    case 2:
        WriteFile(dir / "Clip.json", file, length);
        if (auto clip = engine::Resources::Load<engine::AnimationClip>("Fuzz/Clip")) {
            const float end = clip->Length();
            for (float t : {-1.f, 0.f, end * 0.5f, end, end * 2.f + 1.f}) {
                const float at = clip->WrapTime(t);
                for (const auto& track : clip->tracks) {
                    (void)track.curve.Evaluate(at);
                    (void)track.rotationCurve.Evaluate(at);
                }
            }
        }
        break;
    case 3:
        WriteFile(dir / "Sound.wav", file, length);
        if (auto clip = engine::Resources::Load<engine::AudioClip>("Fuzz/Sound"))
            (void)clip->info.LengthSeconds();
        break;
    default:
        WriteFile(dir / "Material.json", file, length);
        if (auto material = engine::Resources::Load<engine::MaterialParams>("Fuzz/Material"))
            (void)material->ToJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        break;
    }
    return 0;
}
