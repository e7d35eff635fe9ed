// The win view's preview pictures: sized to show at their own pixels in the popup, one per level.
#include "levelkit/LevelNumbering.h"
#include "levelkit/LevelText.h"
#include "levelkit/LevelValidator.h"
#include "levelkit/PreviewLayout.h"

#include "engine/render/Texture.h"
#include "puzzle/ui/GameWinView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using levelkit::PreviewLayout;

namespace {

// The margin is a quarter of the cell, rounded down but at least 1, and is added on both sides.
// For 3 x 3, cells of 146 give 3 * 146 + 2 * 36 = 510, while 147 would give 441 + 72 = 513, over
// the limit of 512. Columns set the width and rows the height. At 300 rows the cells stop at 2
// pixels and the picture is allowed to pass the limit.
TEST(PreviewLayout, FillsTheWinViewsSquareWithTheLargestCellsThatFit) {
    struct Case {
        int rows, columns;
        int cell, margin, width, height;
    } cases[] = {
        {3, 3, 146, 36, 510, 510}, // the tutorial level
        {17, 11, 29, 7, 333, 507}, // portrait: the longer side decides
        {11, 17, 29, 7, 507, 333}, // and landscape
        {30, 30, 16, 4, 488, 488}, // the largest shipped board
        {1, 1, 342, 85, 512, 512}, // exactly the limit
        {300, 2, 2, 1, 6, 602},    // too large for the smallest cells: the win view shrinks it
    };
    for (const Case& c : cases) {
        PreviewLayout layout = PreviewLayout::ForBoard(c.rows, c.columns);
        EXPECT_EQ(layout.cellPixels, c.cell) << c.rows << "x" << c.columns;
        EXPECT_EQ(layout.margin, c.margin) << c.rows << "x" << c.columns;
        EXPECT_EQ(layout.width, c.width) << c.rows << "x" << c.columns;
        EXPECT_EQ(layout.height, c.height) << c.rows << "x" << c.columns;
    }
    // A board without rows or columns, or with a negative count, gets an empty layout.
    EXPECT_EQ(PreviewLayout::ForBoard(0, 5).width, 0);
    EXPECT_EQ(PreviewLayout::ForBoard(5, -1).height, 0);
}

TEST(PreviewLayout, EveryBoardUpToTheLimitFitsAndOneMorePixelPerCellWouldNot) {
    for (int rows = 1; rows <= 60; ++rows) {
        // Columns go up in steps of 7, but the first pass of one column already lets the longer
        // side take each value from 1 to 60.
        for (int columns = 1; columns <= 60; columns += 7) {
            PreviewLayout layout = PreviewLayout::ForBoard(rows, columns);
            int longest = std::max(rows, columns);
            ASSERT_LE(std::max(layout.width, layout.height), PreviewLayout::DefaultMaxSide)
                << rows << "x" << columns;
            int bigger = layout.cellPixels + 1;
            // Repeats the layout's own sum for a cell one pixel larger. The sum never shrinks as
            // cells grow, so if this size is too big, every larger one is too. A change to the
            // margin rule has to be made here as well.
            EXPECT_GT(longest * bigger + 2 * std::max(1, bigger / 4), PreviewLayout::DefaultMaxSide)
                << rows << "x" << columns;
        }
    }
}

// Every level the game plays has its preview in the generated resources, drawn to the layout, so the
// win view shows it unscaled.
TEST(PreviewFiles, EveryShippedLevelHasAPreviewOfItsLayout) {
    const std::filesystem::path previews = TESSARY_GENERATED_DIR "/resources/Images/LevelPreviews";
    // Without drawn previews there is nothing to compare, so the test is skipped and not failed.
    if (!std::filesystem::is_directory(previews))
        GTEST_SKIP() << "no previews drawn in this build (tools off)";
    int checked = 0;
    for (const auto& path : levelkit::LevelValidator::LevelFiles(TESSARY_ASSETS_DIR "/resources/Levels")) {
        // The file name gives the data index, and the index gives the level. The preview is named
        // after the level, not the file: Level100_Complete.txt belongs to PreviewLevel2.png.
        auto dataIndex = levelkit::LevelNumbering::DataIndexOfFileName(path.filename().string());
        auto levelNumber = dataIndex ? levelkit::LevelNumbering::LevelForDataIndex(*dataIndex) : std::nullopt;
        // Files that no level reads need no preview.
        if (!levelNumber)
            continue;
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        levelkit::LevelParse parse = levelkit::LevelText::Parse(text.str());
        ASSERT_TRUE(parse.level) << path;
        PreviewLayout layout = PreviewLayout::ForBoard(parse.level->rows, parse.level->columns);

        auto picture =
            engine::Texture::LoadPng(previews / ("PreviewLevel" + std::to_string(*levelNumber) + ".png"));
        // Must come before the size checks, which read through the pointer.
        ASSERT_NE(picture, nullptr) << "level " << *levelNumber;
        EXPECT_EQ(picture->width, layout.width) << "level " << *levelNumber;
        EXPECT_EQ(picture->height, layout.height) << "level " << *levelNumber;
        engine::Vec2 shown = Tessary::GameWinView::FitPreviewSize(static_cast<float>(picture->width),
                                                                  static_cast<float>(picture->height), 512.f);
        // Exact comparison is fine here, because whole pixel sizes of this range have exact float
        // values; any scaling by the view would show as a difference.
        EXPECT_EQ(shown, engine::Vec2(picture->width, picture->height)) << "level " << *levelNumber;
        ++checked;
    }
    // Guards against passing with nothing checked, for instance if no file name gave a level
    // number.
    EXPECT_GE(checked, 42);
}

} // namespace
