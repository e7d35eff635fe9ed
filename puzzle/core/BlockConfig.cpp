/*
 * Lists a block look's sprites and colours under their field names and registers the type as a
 * data asset.
 */
#include "puzzle/core/BlockConfig.h"

namespace Tessary {

void BlockConfig::Fields(engine::FieldTable& t) {
    t.Add("color", color);
    t.Add("tileSprite", tileSprite);
    t.Add("blockSprite", blockSprite);
    t.Add("collapseBlockSprite", collapseBlockSprite);
    t.Add("blockColor", blockColor);
    t.Add("selectionColor", selectionColor);
}

ENGINE_DATA_ASSET(BlockConfig)

} // namespace Tessary
