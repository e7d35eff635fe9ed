// PreviewPainter — draws a level's solved picture as a preview PNG for the win view.
//
// Each tile becomes a rounded block in its colour with a lit top and a darker lower rim, like the
// board's blocks; cells without a tile stay transparent. Sizes follow levelkit::PreviewLayout.
#pragma once

#include "levelkit/Level.h"

#include <filesystem>
#include <string>
#include <vector>

class PreviewPainter {
public:
    // False (with `error` set) when the level is empty or the file cannot be written.
    static bool WritePng(const levelkit::Level& level, const std::filesystem::path& file, std::string& error);
    // All the levels' pictures side by side, ten to a row, each in a 120-pixel square.
    static bool WriteSheet(const std::vector<levelkit::Level>& levels, const std::filesystem::path& file,
                           std::string& error);
};
