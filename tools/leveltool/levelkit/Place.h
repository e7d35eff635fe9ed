// levelkit::Place — where a block stands or a tap lands: a board cell or a tray slot.
#pragma once

namespace levelkit {

enum class Area { Board = 0, Tray = 1 };

struct Place {
    Area area = Area::Board;
    int index = 0; // board: row * columns + column; tray: slot number from 0 in slot order

    friend bool operator==(const Place&, const Place&) = default;
};

} // namespace levelkit
