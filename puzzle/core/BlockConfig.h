// Tessary::BlockConfig — the look of one block kind: its tile, its icon and its collapsed icon.
//
// The board loads 22 of them ("Configs/Blocks/BlockEmpty", then "Configs/Blocks/Block0" ...
// "Block20") and draws cell value v with entry v. Matching never looks at a config: only cell values do.
#pragma once

#include "engine/data/DataAsset.h"
#include "engine/render/Texture.h"
#include "puzzle/core/BlockColor.h"

#include <memory>

namespace Tessary {

class BlockConfig : public engine::DataAssetOf<BlockConfig> {
public:
    BlockColor color = BlockColor::None;        // read by the tutorial to find its green and pink blocks
    std::shared_ptr<engine::Sprite> tileSprite; // a tile (and a tray slot) set up with this config
    std::shared_ptr<engine::Sprite> blockSprite;
    std::shared_ptr<engine::Sprite> collapseBlockSprite;
    engine::Color blockColor = engine::Color::White();     // carried by the asset, not read by the game
    engine::Color selectionColor = engine::Color::White(); // likewise

    void Fields(engine::FieldTable& t) override;
};

} // namespace Tessary
