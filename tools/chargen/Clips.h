// The animation clips and controllers, by name (the file name under the animations folder).
#pragma once

#include "JsonText.h"

#include <string>
#include <utility>
#include <vector>

namespace chargen {

std::vector<std::pair<std::string, Json>> BuildAnimations();

} // namespace chargen
