// engine::SortingLayers — the named layers 2D views draw on, back to front.
//
// A view's sorting layer decides first what is drawn over what; its sorting order decides within a
// layer. The list starts as "Default", "Block", "Tray" ("Block" for board icons, "Tray" for icons in the
// tray, so a block flying in from the tray passes over the board). An unknown name draws on "Default";
// it is reported once per name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SortingLayers {
public:
    static constexpr const char* DefaultName = "Default";

    // ---- the list ------------------------------------------------------------------------------------
    static const std::vector<std::string>& Names(); // drawing order: the first is drawn first (farthest back)
    // Replaces the list. "Default" is put first when missing; empty names and repeats are dropped.
    static void Set(std::vector<std::string> names);
    static void Reset(); // back to "Default", "Block", "Tray"

    // ---- lookups -------------------------------------------------------------------------------------
    static int IndexOf(std::string_view name); // position in the list, -1 when unknown
    static bool Exists(std::string_view name) { return IndexOf(name) >= 0; }
    // The layer a view named `name` draws on: unknown names give Default's position (with a warning the
    // first time each is seen); "" is Default without a warning.
    static int Resolve(std::string_view name);
    static std::uint64_t Version() { return _version; } // changes whenever the list is replaced

    // What a view keeps of its layer: the position Resolve gave for the name it had, asked again only
    // when the name or the list changes (a name compare a frame instead of a search of the list).
    class Resolved {
    public:
        int Index(const std::string& name) {
            return _version == SortingLayers::Version() && name == _name ? _index : Refresh(name);
        }

    private:
        int Refresh(const std::string& name);
        std::string _name;
        int _index = 0;
        std::uint64_t _version = 0;
    };

private:
    static std::uint64_t _version;
};

} // namespace engine
