#include "engine/app/DesktopPlugin.h"

#include "engine/app/App.h"
#include "engine/core/Log.h"

#include <dlfcn.h>

#include <filesystem>

namespace engine {

void UseDesktopPlugin(std::string file) {
    SetDesktopBackendFactory([file = std::move(file)](const AppOptions& options) -> std::unique_ptr<Backend> {
        // Loaded once and kept to the end of the process: objects it made may outlive the back-end.
        static void* handle = nullptr;
        if (!handle)
            handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            Log::Error("The window back-end " + file +
                       " cannot be loaded: " + (why ? why : "unknown reason"));
            return nullptr;
        }
        using Create = Backend* (*)(const AppOptions&);
        auto create = reinterpret_cast<Create>(::dlsym(handle, kDesktopPluginEntry));
        if (!create) {
            Log::Error("The window back-end " + file + " has no entry " + kDesktopPluginEntry + ".");
            return nullptr;
        }
        return std::unique_ptr<Backend>(create(options));
    });
}

std::string BesideExecutable(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? name : (self.parent_path() / name).string();
}

} // namespace engine
