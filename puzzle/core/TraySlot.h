// Tessary::TraySlot — one slot of the tray: holds at most one block.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SpriteView;
}

namespace Tessary {

class Block;
class BlockConfig;

class TraySlot : public engine::Component {
public:
    engine::Ref<engine::SpriteView> view; // unset: the direct child "View"

    void Fields(engine::FieldTable& t) override;

    engine::SpriteView* View() const;
    Block* CurrentBlock() const { return _currentBlock.Get(); }
    bool IsEmpty() const { return !_currentBlock; }
    void SetCurrentBlock(Block* block) { _currentBlock = block; }
    void Setup(const BlockConfig* config); // the tile sprite, when config, view and sprite all exist

protected:
    void OnCreate() override;

private:
    engine::Ref<Block> _currentBlock;
};

} // namespace Tessary
