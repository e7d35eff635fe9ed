// Tessary::Tile — one cell of the solved picture: its colour index, its cell and the block on it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SpriteView;
}

namespace Tessary {

class Block;
class BlockConfig;

class Tile : public engine::Component {
public:
    engine::Ref<engine::SpriteView> view; // unset: child "Root/View"

    void Fields(engine::FieldTable& t) override;

    // ---- state -------------------------------------------------------------------------------------
    engine::SpriteView* View() const;
    int ColorIndex() const { return _colorIndex; }
    Block* CurrentBlock() const { return _currentBlock.Get(); }
    bool IsEmpty() const { return !_currentBlock; }
    int Row() const { return _row; }
    int Column() const { return _column; }

    // ---- changes -----------------------------------------------------------------------------------
    void SetGridData(int row, int column, int colorIndex);
    void SetColorIndex(int colorIndex) { _colorIndex = colorIndex; }
    void SetCurrentBlock(Block* block) { _currentBlock = block; }
    void Setup(const BlockConfig* config); // the tile sprite, when config, view and sprite all exist

protected:
    void OnCreate() override;

private:
    int _colorIndex = 0;
    engine::Ref<Block> _currentBlock;
    int _row = 0;
    int _column = 0;
};

} // namespace Tessary
