// Motifs drawn by code: every variant of every family draws at every size the plan may ask for, as a
// board of at most 30 x 30 with at least two colours, the same each time, and no two alike at a size.
#include "levelkit/Motifs.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using levelkit::Motifs;
using levelkit::Picture;

namespace {

TEST(Motifs, EveryVariantDrawsADistinctPictureOfTwoColoursOrMoreWithinTheSizeLimit) {
    std::map<int, std::set<std::vector<int>>> seen; // per size asked for: sizes may round alike
    for (const std::string& family : Motifs::Families()) {
        ASSERT_GT(Motifs::VariantCount(family), 0) << family;
        ASSERT_GE(Motifs::SmallestSize(family), Motifs::MinSize) << family;
        for (int variant = 0; variant < Motifs::VariantCount(family); ++variant) {
            for (int size : std::set<int>{Motifs::SmallestSize(family), 13, 18, Motifs::MaxSize}) {
                const std::string name = family + "/" + std::to_string(variant) + "/" + std::to_string(size);
                std::string problem;
                const std::optional<Picture> picture = Motifs::Make(name, problem);
                ASSERT_TRUE(picture.has_value()) << name << ": " << problem;
                EXPECT_LE(std::max(picture->rows, picture->columns), Motifs::MaxSize) << name;
                EXPECT_EQ(picture->cells.size(), static_cast<size_t>(picture->rows * picture->columns))
                    << name;
                EXPECT_GE(std::set<int>(picture->cells.begin(), picture->cells.end()).size(), 2u) << name;
                EXPECT_EQ(Motifs::Make(name, problem)->cells, picture->cells) << name << " is not repeatable";
                std::vector<int> key{picture->rows, picture->columns};
                key.insert(key.end(), picture->cells.begin(), picture->cells.end());
                EXPECT_TRUE(seen[size].insert(key).second) << name << " draws the same as another motif";
            }
        }
    }
}

TEST(Motifs, NamesOutsideTheTableAreRefusedWithTheReason) {
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"dragon/0/12", "no motif family"},   {"letter/36/12", "variants 0 to 35"},
        {"letter/-1/12", "variants 0 to 35"}, {"letter/0/10", "outside 11 to 30"},
        {"star/0/5", "outside 6 to 30"},      {"letter/0/31", "outside"},
        {"letter/0", "family/variant/size"},  {"letter/a/12", "family/variant/size"},
    };
    for (const auto& c : cases) {
        std::string problem;
        EXPECT_FALSE(Motifs::Make(c.name, problem).has_value()) << c.name;
        EXPECT_NE(problem.find(c.reason), std::string::npos) << c.name << ": " << problem;
    }
    EXPECT_TRUE(Motifs::IsMotifName("letter/0/12"));
    EXPECT_FALSE(Motifs::IsMotifName("tulip"));
}

} // namespace
