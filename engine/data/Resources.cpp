/*
 * Turns a resource path without extension into a file under one of the ordered roots, and keeps
 * loaded assets in a cache keyed by type and path. The roots and the cache are one shared state
 * without a lock, so calls belong on one thread; the threads of a preload run the quiet loader and
 * leave the cache alone. Changing the roots empties the cache, because the same path may then lead
 * to another file.
 */
#include "engine/data/Resources.h"

#include "engine/core/RegularFile.h"
#include "engine/data/FieldTable.h"

#include <algorithm>
#include <set>
#include <thread>

namespace engine {
namespace {

struct ResourceState {
    std::vector<std::filesystem::path> roots;
    // The type is part of the key, so one path can be held as two kinds of asset, and Load casts a
    // pointer back to the type it was stored under.
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache;
};

ResourceState& Res() {
    static ResourceState s;
    return s;
}

// A path must be relative and not empty, and no part of it may be exactly "..": "a/../b" is
// refused while "a..b" passes. An embedded null is refused too, since the system would end the
// file name there.
bool SafeRelative(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\')
        return false;
    std::filesystem::path p{std::string(path)};
    for (auto& part : p)
        if (part == "..")
            return false;
    return path.find('\0') == std::string_view::npos;
}

} // namespace

void Resources::SetRoots(std::vector<std::filesystem::path> roots) {
    Res().roots = std::move(roots);
    ClearCache();
}

void Resources::AddRoot(std::filesystem::path root, bool first) {
    auto& roots = Res().roots;
    // A root that is already present keeps its place, even when `first` is set, and the cache
    // survives.
    if (std::find(roots.begin(), roots.end(), root) != roots.end())
        return;
    if (first)
        roots.insert(roots.begin(), std::move(root));
    else
        roots.push_back(std::move(root));
    ClearCache();
}

const std::vector<std::filesystem::path>& Resources::Roots() {
    return Res().roots;
}

void Resources::ClearCache() {
    // This drops the cache's own references; an asset still held elsewhere stays alive, and the
    // next Load reads the file again.
    Res().cache.clear();
}

std::shared_ptr<void> Resources::Cached(std::type_index type, std::string_view path) {
    auto& cache = Res().cache;
    auto it = cache.find({type, std::string(path)});
    return it == cache.end() ? nullptr : it->second;
}

void Resources::Store(std::type_index type, std::string_view path, std::shared_ptr<void> value) {
    Res().cache[{type, std::string(path)}] = std::move(value);
}

void Resources::PreloadSideBySide(std::type_index type, const std::vector<std::string>& paths,
                                  const QuietLoader& quiet) {
    // Repeated paths are entered once, so two threads do not load the same one.
    std::vector<std::string> missing;
    for (const std::string& path : paths)
        if (!Cached(type, path) && std::find(missing.begin(), missing.end(), path) == missing.end())
            missing.push_back(path);
    if (missing.size() < 2)
        return; // nothing to overlap: Load does it
    // Sized beforehand, with one slot per worker, so the threads write side by side without a
    // lock.
    std::vector<std::shared_ptr<void>> loaded(missing.size());
    {
        // The jthreads join when this block ends, so the slots are filled before the cache is
        // touched below.
        std::vector<std::jthread> workers;
        workers.reserve(missing.size());
        for (std::size_t i = 0; i < missing.size(); ++i)
            workers.emplace_back([&, i] { loaded[i] = quiet(missing[i]); });
    }
    for (std::size_t i = 0; i < missing.size(); ++i)
        if (loaded[i])
            Store(type, missing[i], std::move(loaded[i]));
}

std::optional<std::filesystem::path> Resources::FindFile(std::string_view path,
                                                         std::initializer_list<std::string_view> extensions) {
    if (!SafeRelative(path))
        return std::nullopt;
    std::error_code ec;
    for (auto& root : Res().roots)
        for (auto ext : extensions) {
            // The roots are the outer loop: with ".txt" before ".json", a .json file in the first
            // root still wins over a .txt file in the second.
            std::filesystem::path candidate = root / (std::string(path) + std::string(ext));
            if (std::filesystem::is_regular_file(candidate, ec))
                return candidate;
        }
    return std::nullopt;
}

std::vector<std::string> Resources::List(std::string_view folder,
                                         std::initializer_list<std::string_view> extensions) {
    // The set sorts the paths and lists a name once when two roots or two extensions have it.
    std::set<std::string> out;
    std::string prefix(folder);
    // "Levels/" becomes "Levels", and "/" becomes empty, which lists the roots themselves.
    while (!prefix.empty() && prefix.back() == '/')
        prefix.pop_back();
    if (!prefix.empty() && !SafeRelative(prefix))
        return {};
    std::error_code ec;
    for (auto& root : Res().roots) {
        auto dir = prefix.empty() ? root : root / prefix;
        if (!std::filesystem::is_directory(dir, ec))
            continue;
        // Entries that cannot be looked at (a link into itself, a file without rights) are passed over,
        // and a folder that fails half-way keeps what was listed before.
        std::filesystem::directory_iterator it(
            dir, std::filesystem::directory_options::skip_permission_denied, ec);
        for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            std::error_code entryError;
            if (!it->is_regular_file(entryError))
                continue;
            std::string name = it->path().filename().string();
            for (auto ext : extensions) {
                // The strict size test leaves out a file called just ".json", whose resource name
                // would be empty.
                if (name.size() > ext.size() &&
                    name.compare(name.size() - ext.size(), ext.size(), ext) == 0) {
                    std::string stem = name.substr(0, name.size() - ext.size());
                    if (stem.find('.') != std::string::npos)
                        break; // "x.sprite.json" and friends are metadata, not resources
                    out.insert(prefix.empty() ? stem : prefix + "/" + stem);
                    break;
                }
            }
        }
    }
    return {out.begin(), out.end()};
}

std::optional<std::string> Resources::ReadFile(const std::filesystem::path& file) {
    return ReadRegularFile(file);
}

std::shared_ptr<TextAsset> TextAsset::LoadResource(std::string_view path) {
    auto file = Resources::FindFile(path, {".txt", ".json", ".md"});
    if (!file)
        return nullptr;
    auto text = Resources::ReadFile(*file);
    if (!text)
        return nullptr;
    auto asset = std::make_shared<TextAsset>();
    asset->text = std::move(*text);
    asset->path = std::string(path);
    return asset;
}

} // namespace engine
