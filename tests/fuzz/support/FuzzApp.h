// The headless app the loader-level fuzz targets run in: built once per process with the shipped assets,
// quiet, with its store in memory (a fuzzer writes keys by the million). Header-only: every target is one
// .cpp file of its own.
#pragma once

#include "app/GameSubsystems.h"
#include "engine/app/App.h"
#include "engine/core/World.h"
#include "engine/data/Prefs.h"
#include "engine/data/PrefsStore.h"
#include "engine/data/SceneManager.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace fuzz_support {

inline std::filesystem::path ScratchDir() {
    static std::filesystem::path dir = [] {
        // In memory where there is such a folder: targets rewrite a file per input, and a disk file system
        // flushes a file that is truncated and written again on every close.
        std::error_code ec;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        std::string pattern = (base / "tessary-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        static std::string made = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return dir;
}

inline engine::App& FuzzApp() {
    static engine::App* app = [] {
        engine::AppOptions options;
        options.headless = true;
        options.quietConsole = true;
        options.dataDir = (ScratchDir() / "data").string();
        auto* made = new engine::App(options); // lives as long as the process
        AddGameSubsystems(*made);              // every component type a scene may name, as the game has
        std::string error;
        if (!made->Init(error))
            std::abort();
        return made;
    }();
    return *app;
}

// Called once per input: the store is emptied now and then, so keys from earlier inputs do not pile up.
inline void FreshStore() {
    static engine::PrefsStore memory;
    static unsigned long inputs = 0;
    engine::Prefs::SetCurrent(&memory);
    if (++inputs % 4096 == 0)
        memory.DeleteAll();
}

// Ends one input: every object goes (those kept across scene loads too) while the app keeps its frame work,
// and a scene load the input asked for too late in its frame is dropped, so nothing of one input reaches
// the next.
inline void EndInput() {
    if (engine::SceneManager::HasPendingSceneLoad())
        engine::SceneManager::Reset(); // its start-up hooks ran after the first input's scene
    FuzzApp().ClearWorld();
}

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace fuzz_support
