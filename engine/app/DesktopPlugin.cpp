#include "engine/app/DesktopPlugin.h"

#include "engine/app/App.h"
#include "engine/core/Log.h"

#include <dlfcn.h>

#include <filesystem>

namespace engine {

void UseDesktopPlugin(std::string file) {
    SetDesktopBackendFactory([file = std::move(file)](const AppOptions& options) -> std::unique_ptr<Backend> {
        // Loaded once and kept to the end of the process: objects it made may outlive the back-end.
        // Its functions are bound when first called, as the libraries the executable links are: binding
        // every function of the window system's few dozen libraries up front cost ~3 ms of every start.
        // The build checks that the executable exports every engine symbol the plug-in uses
        // (scripts/check-plugin.sh), so a lazy binding cannot fail later for want of one.
        static void* handle = nullptr;
        if (!handle)
            handle = ::dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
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
