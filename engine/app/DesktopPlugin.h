// engine::UseDesktopPlugin — the window back-end as a shared object that is loaded only when a window
// opens. A headless run then never maps the window, sound, font and GL libraries (about a hundred shared
// objects with their symbol lookups), which is most of what its start costs. The plug-in resolves the
// engine's symbols against the executable that loads it (the executable exports them).
#pragma once

#include <string>

namespace engine {

// The name of the plug-in's entry: `Backend* (const AppOptions&)`, owned by the caller.
inline constexpr const char* kDesktopPluginEntry = "tessary_create_desktop_backend";

// Registers a desktop back-end factory that loads `file` the first time a window is asked for. A plug-in
// that cannot be loaded is logged as an error with the loader's reason, and the window does not open.
void UseDesktopPlugin(std::string file);

// `name` in the folder of the running executable.
std::string BesideExecutable(const std::string& name);

} // namespace engine
