// BoardManager, moves: selected blocks fly onto tiles, and the flight steps the boosters share.
#include "puzzle/core/BoardManager.h"

#include "puzzle/core/Block.h"
#include "puzzle/core/GameAudio.h"
#include "puzzle/core/PhysicsLayers.h"
#include "puzzle/core/SimpleAnimation.h"
#include "puzzle/core/Tile.h"
#include "puzzle/core/TrayManager.h"

#include <algorithm>

namespace Tessary {

using engine::Ref;
using engine::SceneObject;
using engine::Transform;
using engine::Vec2;
using engine::Vec3;

// ---- flight steps --------------------------------------------------------------------------------------

void BoardManager::LiftOff(Block* block, Transform* root) {
    // The current world position is handed back in, so the block does not jump on screen when it
    // changes parent at the start of its flight.
    BoardManager::ReparentBlockToBlockRootPreservingWorld(block, root, block->GetTransform()->Position());
    block->SetSortingToSelectedOrder();
    GameAudio::PlayMoveGem();
}

// Runs at the end of a delayed flight, when the block may be gone; false then tells the caller
// that nothing landed.
bool BoardManager::Land(const Ref<Block>& flying, const Ref<Tile>& landing) {
    Block* b = flying.Get();
    if (!b)
        return false;
    b->GetTransform()->SetLocalScale(Vec3(1.f));
    b->SetSortingToDefaultOrder();
    b->SetIconSortingLayer(BoardManager::BoardSortingLayerName);
    // The collapse is requested, then read back: the stop sound plays only for a block that did
    // not end up collapsed.
    b->SetCollapse(landing.Get(), true);
    if (!b->IsCollapsed())
        GameAudio::PlayGemStop();
    return true;
}

// ---- moves -----------------------------------------------------------------------------------------------

void BoardManager::ReparentBlockToBlockRootPreservingWorld(Block* block, Transform* parent,
                                                           const Vec3& worldPosition) {
    if (!block || !parent)
        return;
    Transform* t = block->GetTransform();
    // Taken before the parent changes, then divided by the new parent's scale to keep the size on
    // screen: a world scale of 0.8 under a parent of scale 2 becomes a local 0.4.
    Vec3 worldScale = t->LossyScale();
    t->SetParent(parent, true);
    Vec3 parentScale = parent->LossyScale();
    // Keeps a parent scaled to zero on some axis from causing a division by zero.
    auto safe = [](float v) { return std::max(v, 0.000001f); };
    t->SetLocalScale(Vec3(worldScale.x / safe(parentScale.x), worldScale.y / safe(parentScale.y),
                          worldScale.z / safe(parentScale.z)));
    t->SetPosition(worldPosition);
    block->SetRootScale(1.f);
}

// Sends blocks[i] to tiles[i] for the first n pairs. Grid and tile links change at once while the
// motion plays out later, and the in-progress flag holds back new taps until all flights have
// settled.
void BoardManager::PlaceBlocksToTiles(const std::vector<Block*>& blocks, const std::vector<Tile*>& tiles,
                                      int n) {
    n = std::min({n, static_cast<int>(blocks.size()), static_cast<int>(tiles.size())});
    if (n <= 0 || !_blockGrid)
        return;
    TrayManager* tray = trayManager.Get();
    Transform* root = BlockParent()->GetTransform();
    bool trayChanged = false;
    for (int i = 0; i < n; ++i) {
        Block* block = blocks[static_cast<std::size_t>(i)];
        Tile* target = tiles[static_cast<std::size_t>(i)];
        if (!block || !target)
            continue;
        if (tray && tray->RemoveBlockFromTray(block))
            trayChanged = true;
        // The old cell has to be cleared before SetGridData overwrites the row and column that
        // lead to it. The identity tests matter because those coordinates may be stale and the
        // cell or tile may already belong to another block.
        if (_blockGrid->InBounds(block->Row(), block->Column())) {
            auto& cell = _blockGrid->At(block->Row(), block->Column());
            if (cell.Get() == block)
                cell = nullptr;
            if (Tile* left = TileAt(block->Row(), block->Column()); left && left->CurrentBlock() == block)
                left->SetCurrentBlock(nullptr);
        }
        LiftOff(block, root);

        float delay = moveToTileStaggerDelay * static_cast<float>(i);
        // The landing callback runs after this method has returned, so it holds Refs and looks the
        // objects up again instead of keeping raw pointers.
        Ref<Block> flying(block);
        Ref<Tile> landing(target);
        SimpleAnimation::DelayedMoveToLocalPosition(
            this, block->GetTransform(), CellCenter(target->Row(), target->Column()), moveToTileDuration,
            moveToTileEase, delay, [this, flying, landing] {
                if (Land(flying, landing))
                    TryTriggerLevelCompleteIfReady();
            });
        SimpleAnimation::DelayedScaleTransform(this, block->GetTransform(), Vec3(1.f), moveToTileDuration,
                                               moveToTileEase, delay);

        // The bookkeeping comes first, before any motion: later decisions see the destination.
        block->SetGridData(target->Row(), target->Column(), block->ColorIndex());
        target->SetCurrentBlock(block);
        _blockGrid->At(target->Row(), target->Column()) = block;
    }

    _isMoveToTilesInProgress = true;
    // The moment the last flight ends: with a stagger of 0.05, a duration of 0.3 and n = 4 it is
    // 0.15 + 0.3 = 0.45. Skipped pairs still count towards n.
    float settle = moveToTileStaggerDelay * static_cast<float>(n - 1) + moveToTileDuration;
    // The tray is sorted once here, not per block, and only if a block left it. Completion is
    // tested again after the flag is cleared, as the tests made on landing may have run while it
    // was still set.
    SimpleAnimation::DelayedCall(this, settle, [this, trayChanged] {
        _isMoveToTilesInProgress = false;
        UnselectAll();
        if (TrayManager* t = trayManager.Get(); t && trayChanged)
            t->SortTrayBlocksByColor();
        TryTriggerLevelCompleteIfReady();
    });
}

// Drops the board's links to blocks that now sit on the tray. It walks the tiles to find them,
// then clears the grid cell named by the block's row and column, but only if that cell still holds
// the same block.
void BoardManager::ReleaseTileRelationsForBlocksOnTray() {
    TrayManager* tray = trayManager.Get();
    if (!tray)
        return;
    for (auto& ref : _tiles) {
        Tile* tile = ref.Get();
        Block* block = tile ? tile->CurrentBlock() : nullptr;
        if (!block || !tray->IsBlockOnTray(block))
            continue;
        tile->SetCurrentBlock(nullptr);
        if (_blockGrid && _blockGrid->InBounds(block->Row(), block->Column())) {
            auto& cell = _blockGrid->At(block->Row(), block->Column());
            if (cell.Get() == block)
                cell = nullptr;
        }
    }
}

} // namespace Tessary
