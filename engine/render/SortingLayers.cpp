/*
 * Holds one process-wide list of layer names and turns a name into its position there. Set cleans
 * and replaces the list and raises the version, which tells each Resolved to look its name up
 * again. Resolve falls back to the default layer, which Set keeps in the list.
 */
#include "engine/render/SortingLayers.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <set>

namespace engine {
namespace {

struct LayerTable {
    std::vector<std::string> names{"Default", "Block", "Tray"};
    std::set<std::string, std::less<>> reported; // unknown names already warned about
};

LayerTable& Layers() {
    static LayerTable s;
    return s;
}

} // namespace

// Starts above the 0 in a new Resolved, so its first Index call does a lookup.
std::uint64_t SortingLayers::_version = 1;

const std::vector<std::string>& SortingLayers::Names() {
    return Layers().names;
}

// For example, {"Block", "", "Block"} becomes {"Default", "Block"}.
void SortingLayers::Set(std::vector<std::string> names) {
    std::vector<std::string> clean;
    for (auto& n : names)
        if (!n.empty() && std::find(clean.begin(), clean.end(), n) == clean.end())
            clean.push_back(std::move(n));
    if (std::find(clean.begin(), clean.end(), DefaultName) == clean.end())
        clean.insert(clean.begin(), DefaultName);
    Layers().names = std::move(clean);
    // A name still unknown in the new list is warned about again.
    Layers().reported.clear();
    ++_version;
}

void SortingLayers::Reset() {
    Set({"Default", "Block", "Tray"});
}

int SortingLayers::IndexOf(std::string_view name) {
    auto& names = Layers().names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<int>(i);
    return -1;
}

int SortingLayers::Resolve(std::string_view name) {
    int index = IndexOf(name);
    if (index >= 0)
        return index;
    // insert().second is true just for a name not yet in the set, which limits the warning to
    // once.
    if (!name.empty() && Layers().reported.insert(std::string(name)).second)
        Log::Warning("Sorting layer \"" + std::string(name) + "\" does not exist; drawing on \"Default\".");
    return IndexOf(DefaultName);
}

int SortingLayers::Resolved::Refresh(const std::string& name) {
    _index = Resolve(name);
    _name = name;
    _version = Version();
    return _index;
}

} // namespace engine
