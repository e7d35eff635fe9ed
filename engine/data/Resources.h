// engine::Resources — assets by resource path without extension ("Levels/Level1_Complete").
//
// Paths are looked up under each resource root in order (the shipped assets first, then generated
// art). A type T is loadable when it has `static std::shared_ptr<T> LoadResource(std::string_view)`;
// Resources::Load caches what it loaded. A missing resource returns nullptr; callers log as they must.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

class Resources {
public:
    template <class T> static std::shared_ptr<T> Load(std::string_view path);
    // Loads those of `paths` that are not cached yet side by side, one thread each, with `quiet`: a
    // loader of T that reports nothing and is safe to run beside itself. What it returns is cached as
    // Load caches it; a path it fails on is left to Load, which reports the fault as always.
    template <class T>
    static void Preload(const std::vector<std::string>& paths, std::shared_ptr<T> (*quiet)(std::string_view));
    // Every resource of type T directly inside `folder`, sorted by path.
    template <class T> static std::vector<std::shared_ptr<T>> LoadAll(std::string_view folder);

    // The first file `path` + one of `extensions` under the roots. Paths with ".." or a leading "/"
    // are refused, so data can never reach outside the resource folders.
    static std::optional<std::filesystem::path> FindFile(std::string_view path,
                                                         std::initializer_list<std::string_view> extensions);
    // Resource paths (without extension) of the files directly in `folder` with one of `extensions`.
    static std::vector<std::string> List(std::string_view folder,
                                         std::initializer_list<std::string_view> extensions);
    // The whole of a regular file; none for anything else (a folder, a pipe, a device) or a read error.
    static std::optional<std::string> ReadFile(const std::filesystem::path& file);

    static void SetRoots(std::vector<std::filesystem::path> roots);
    static void AddRoot(std::filesystem::path root, bool first = false);
    static const std::vector<std::filesystem::path>& Roots();
    static void ClearCache();

private:
    using QuietLoader = std::function<std::shared_ptr<void>(std::string_view)>;
    static void PreloadSideBySide(std::type_index type, const std::vector<std::string>& paths,
                                  const QuietLoader& quiet);
    static std::shared_ptr<void> Cached(std::type_index type, std::string_view path);
    static void Store(std::type_index type, std::string_view path, std::shared_ptr<void> value);
};

// A plain text resource (.txt, also .json, .md).
class TextAsset {
public:
    std::string text;
    std::string path;
    static std::shared_ptr<TextAsset> LoadResource(std::string_view path);
};

template <class T> std::shared_ptr<T> Resources::Load(std::string_view path) {
    if (auto cached = Cached(std::type_index(typeid(T)), path))
        return std::static_pointer_cast<T>(cached);
    auto loaded = T::LoadResource(path);
    if (loaded)
        Store(std::type_index(typeid(T)), path, loaded);
    return loaded;
}

template <class T>
void Resources::Preload(const std::vector<std::string>& paths,
                        std::shared_ptr<T> (*quiet)(std::string_view)) {
    PreloadSideBySide(std::type_index(typeid(T)), paths,
                      [quiet](std::string_view path) -> std::shared_ptr<void> { return quiet(path); });
}

template <class T> std::vector<std::shared_ptr<T>> Resources::LoadAll(std::string_view folder) {
    std::vector<std::shared_ptr<T>> out;
    for (auto& path : List(folder, {".json", ".txt", ".png", ".wav", ".ogg"}))
        if (auto r = Load<T>(path))
            out.push_back(r);
    return out;
}

} // namespace engine
