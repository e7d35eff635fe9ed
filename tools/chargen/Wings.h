// The wing templates, in wardrobe order.
#pragma once

#include "JsonText.h"

#include <vector>

namespace chargen {

std::vector<Json> BuildWings();

} // namespace chargen
