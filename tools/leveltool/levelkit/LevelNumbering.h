// levelkit::LevelNumbering — which level file the game reads for which level number.
//
// Level 1 reads file 1; level n from 2 on reads file n + 98 (level 2 reads file 100). Files 2 to 99
// are never read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace levelkit {

class LevelNumbering {
public:
    static int DataIndexForLevel(int levelNumber);              // levels below 1 count as level 1
    static std::optional<int> LevelForDataIndex(int dataIndex); // none for a file no level reads
    static std::string FileName(int dataIndex);                 // "Level{0}_Complete.txt"
    static std::optional<int> DataIndexOfFileName(std::string_view fileName); // none for other names
};

} // namespace levelkit
