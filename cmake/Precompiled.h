// The library headers nearly every file includes (through the component and field headers), parsed once
// per target. Marked as a system header so the compiler treats what it inlines from them as it would
// without precompiling.
#pragma once
#pragma GCC system_header

#include <algorithm>
#include <coroutine>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>
