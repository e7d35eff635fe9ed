// levelkit::Motifs — pictures drawn by code: parametric motifs in families (letters, flowers,
// ornaments, landscapes, animals, vehicles, food, ...), each at a size the plan asks for.
//
// A plan names one as "family/variant/size", e.g. "letter/7/18" (the letter H about 18 cells high).
// The variant picks the colours and the details, the size the longer side of the board (some
// families keep their own proportions). The same name always gives the same picture.
#pragma once

#include "levelkit/PictureReader.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace levelkit {

class Motifs {
public:
    static constexpr int MinSize = 6; // no family draws smaller
    static constexpr int MaxSize = 30;

    // True when the name has the form of a drawn motif (it may still be unknown or out of range).
    static bool IsMotifName(std::string_view name);

    // The picture, or none with `problem` set for an unknown family, a variant it does not have or a
    // size outside the family's SmallestSize..MaxSize.
    static std::optional<Picture> Make(std::string_view name, std::string& problem);

    static std::vector<std::string> Families();
    static int VariantCount(std::string_view family); // 0 for an unknown family
    static int SmallestSize(std::string_view family); // the size at which its details still read
};

} // namespace levelkit
