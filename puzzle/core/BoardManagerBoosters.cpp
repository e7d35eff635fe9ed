// BoardManager, boosters: the wand, the brush (clean tray) and the magnet, and their swaps.
#include "puzzle/core/BoardManager.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/physics2d/Collider2D.h"
#include "puzzle/core/Block.h"
#include "puzzle/core/GameAudio.h"
#include "puzzle/core/GameManager.h"
#include "puzzle/core/PhysicsLayers.h"
#include "puzzle/core/SimpleAnimation.h"
#include "puzzle/core/Tile.h"
#include "puzzle/core/TrayManager.h"
#include "puzzle/core/TraySlot.h"
#include "puzzle/core/WandTool.h"

#include <utility>

namespace Tessary {

using engine::Ref;
using engine::SceneObject;
using engine::Transform;
using engine::Vec2;
using engine::Vec3;

// ---- boosters --------------------------------------------------------------------------------------------

void BoardManager::ShowWandTool() {
    // Without a game manager the gate stands open; the wand is refused only when a manager exists
    // and is in a state other than PLAYING.
    GameManager* gm = gameManager.Get();
    if (gm && gm->CurrentState() != GameManager::State::PLAYING)
        return;
    if (WandTool* wand = wandTool.Get())
        wand->Owner()->SetActive(true);
}

void BoardManager::TryCleanTray() {
    // The brush rewrites grids and tiles, so it waits until no move onto tiles is under way.
    // CleanTray tests the pause again itself.
    if (IsPausedOrComplete() || _isMoveToTilesInProgress)
        return;
    CleanTray();
}

void BoardManager::TryUseMagnet() {
    // The third flag keeps a second magnet out until the delayed call in UseMagnet has cleared it,
    // one moveToTileDuration after the first.
    if (IsPausedOrComplete() || _isMoveToTilesInProgress || _isUseMagnetInProgress)
        return;
    UseMagnet();
}

// ---- booster bodies --------------------------------------------------------------------------------------
//
// A batch set lives for one magnet or wand use: a block that was moved into place or served as a
// partner is in it, so no block takes part in two swaps of the same use.

int BoardManager::MakeCollapse(Block* sourceBlock, std::set<const Block*>* usedInBatch) {
    if (!sourceBlock || !_tileGrid || !_blockGrid || sourceBlock->IsCollapsed())
        return 0;
    if (usedInBatch && usedInBatch->contains(sourceBlock))
        return 0;
    // A block parked in the tray has row and column -1, so board membership is settled before its
    // cell is looked up.
    if (!IsBlockOnBoard(sourceBlock))
        return 0;
    Tile* tile = TileAt(sourceBlock->Row(), sourceBlock->Column());
    if (!tile)
        return 0;
    // The colour wanted is that of the tile under the source, not of the source itself: a block of
    // colour 2 on a tile of colour 5 looks for a partner of colour 5.
    int needed = tile->ColorIndex();

    // The scan stops at the first board partner, so a tray block wins only when it comes earlier in
    // creation order than every matching block on the board.
    TrayManager* tray = trayManager.Get();
    Block* boardPartner = nullptr;
    Block* trayPartner = nullptr;
    for (auto& ref : _blocks) {
        Block* candidate = ref.Get();
        // Collapsed blocks are passed over so that a swap does not pull a finished block off its
        // tile.
        if (!candidate || candidate == sourceBlock || candidate->IsCollapsed() ||
            candidate->ColorIndex() != needed)
            continue;
        if (usedInBatch && usedInBatch->contains(candidate))
            continue;
        if (IsBlockOnBoard(candidate)) {
            boardPartner = candidate;
            break;
        }
        // Only the first matching tray block is remembered, and the scan goes on because a board
        // block may still follow. A block that is neither on the board nor in the tray is ignored.
        if (!trayPartner && tray && tray->IsBlockOnTray(candidate))
            trayPartner = candidate;
    }
    // With creation order tray A, board B, both pointers are set and A is taken. With B first, the
    // loop breaks before it reaches A, trayPartner stays null and B is taken.
    Block* partner = trayPartner ? trayPartner : boardPartner;
    if (!partner)
        return 0;
    // Both blocks go into the set, because the source may still be misplaced on its new tile and
    // would otherwise be moved again when its turn comes in the caller's list.
    if (usedInBatch) {
        usedInBatch->insert(sourceBlock);
        usedInBatch->insert(partner);
    }
    if (partner == boardPartner)
        SwapBlocksOnBoardForCollapse(sourceBlock, partner);
    else
        SwapBlockWithTrayForCollapse(sourceBlock, partner);
    return 1;
}

void BoardManager::SwapBlocksOnBoardForCollapse(Block* source, Block* candidate) {
    if (!source || !candidate || !_blockGrid)
        return;
    // These checks come before the first write, so a refusal leaves grids and tiles as they were.
    // A tray block fails here, since its coordinates are -1,-1.
    if (!_blockGrid->InBounds(source->Row(), source->Column()) ||
        !_blockGrid->InBounds(candidate->Row(), candidate->Column()))
        return;
    Tile* sourceTile = TileAt(source->Row(), source->Column());
    Tile* candidateTile = TileAt(candidate->Row(), candidate->Column());
    if (!sourceTile || !candidateTile)
        return;

    // References are needed here: the swap must exchange the contents of the grid cells, not of
    // local copies.
    auto& sourceCell = _blockGrid->At(source->Row(), source->Column());
    auto& candidateCell = _blockGrid->At(candidate->Row(), candidate->Column());
    std::swap(sourceCell, candidateCell);
    // Each tile holds its own pointer to its block beside the block grid. Both records must change
    // together, because FindCleanTrayTarget reads the tiles while other code reads the grid.
    Block* onSourceTile = sourceTile->CurrentBlock();
    sourceTile->SetCurrentBlock(candidateTile->CurrentBlock());
    candidateTile->SetCurrentBlock(onSourceTile);

    // Both blocks get the same parent before their local positions are exchanged; positions
    // measured from different parents would put them in the wrong places.
    Transform* root = BlockParent()->GetTransform();
    source->GetTransform()->SetParent(root, true);
    candidate->GetTransform()->SetParent(root, true);
    GameAudio::PlayMoveGem();
    Vec3 sourcePosition = source->GetTransform()->LocalPosition();
    source->GetTransform()->SetLocalPosition(candidate->GetTransform()->LocalPosition());
    candidate->GetTransform()->SetLocalPosition(sourcePosition);
    // Saved before the first SetGridData overwrites them. A source at (2,3) and a candidate at
    // (4,1) end as source (4,1) and candidate (2,3).
    int sourceRow = source->Row();
    int sourceColumn = source->Column();
    source->SetGridData(candidate->Row(), candidate->Column(), source->ColorIndex());
    candidate->SetGridData(sourceRow, sourceColumn, candidate->ColorIndex());

    // Each block is matched against the tile it stands on now, so the two tiles are crossed over.
    // MakeCollapse chose the candidate for the colour of sourceTile; the source may well not match
    // candidateTile.
    candidate->SetCollapse(sourceTile, true);
    source->SetCollapse(candidateTile, true);
    // A block left uncollapsed, usually the source, gets the plain stop sound.
    for (Block* block : {candidate, source}) {
        if (!block->IsCollapsed())
            GameAudio::PlayGemStop();
        block->SetIconSortingLayer(BoardSortingLayerName);
    }
}

void BoardManager::SwapBlockWithTrayForCollapse(Block* boardBlock, Block* trayBlock) {
    if (!boardBlock || !trayBlock || !_blockGrid)
        return;
    TrayManager* tray = trayManager.Get();
    // Both flights use the tray's duration and easing, so the two blocks arrive together.
    float duration = tray ? tray->MoveToTrayDuration() : moveToTileDuration;
    SimpleEase ease = tray ? tray->TrayMoveEase() : moveToTileEase;
    // Kept in locals because the board block's own coordinates become -1,-1 further down, while
    // the tray block still needs the cell.
    int row = boardBlock->Row();
    int column = boardBlock->Column();
    if (!_blockGrid->InBounds(row, column))
        return;
    Tile* tile = TileAt(row, column);
    TraySlot* slot = tray ? tray->FindSlotForBlock(trayBlock) : nullptr;
    if (!tile || !slot)
        return;

    // Every refusal lies above this point. From here both blocks are detached and then entered in
    // their new places without a return in between, so neither is left without a home.
    tile->SetCurrentBlock(nullptr);
    _blockGrid->At(row, column) = nullptr;
    slot->SetCurrentBlock(nullptr);

    // The tray block onto the board block's tile, where it collapses.
    LiftOff(trayBlock, BlockParent()->GetTransform());
    _blockGrid->At(row, column) = trayBlock;
    trayBlock->SetGridData(row, column, trayBlock->ColorIndex());
    tile->SetCurrentBlock(trayBlock);
    // The callback runs after the flight, when a level change may have removed the block or the
    // tile. The Refs let Land notice that, where raw pointers would dangle.
    Ref<Block> arriving(trayBlock);
    Ref<Tile> landing(tile);
    SimpleAnimation::MoveToLocalPosition(this, trayBlock->GetTransform(),
                                         trayBlock->GetTransform()->LocalPosition(), CellCenter(row, column),
                                         duration, ease, [this, arriving, landing] {
                                             // The tray block collapses only on landing, so the
                                             // win test has to wait until then.
                                             if (Land(arriving, landing))
                                                 TryTriggerLevelCompleteIfReady();
                                         });

    // The board block into the freed slot, at half size like every tray block.
    Transform* boardTransform = boardBlock->GetTransform();
    boardTransform->SetParent(slot->GetTransform(), true);
    // Reparenting with the world pose kept can leave an uneven local scale; setting it to 1 leaves
    // the half size to the root scale alone.
    boardTransform->SetLocalScale(Vec3(1.f));
    boardBlock->SetRootScale(0.5f);
    boardBlock->SetSortingToSelectedOrder();
    boardBlock->SetIconSortingLayer(TraySortingLayerName);
    GameAudio::PlayMoveGem();
    Ref<Block> parked(boardBlock);
    // The block is now a child of the slot, so local zero is the slot's own origin.
    SimpleAnimation::MoveToLocalPosition(this, boardTransform, boardTransform->LocalPosition(), Vec3(0.f),
                                         duration, ease, [parked] {
                                             GameAudio::PlayGemStop();
                                             // The raised drawing order served only the flight;
                                             // once parked, the block returns to the default order
                                             // but stays on the tray's layer.
                                             if (Block* b = parked.Get()) {
                                                 b->SetSortingToDefaultOrder();
                                                 b->SetIconSortingLayer(TraySortingLayerName);
                                             }
                                         });
    // The slot is filled at the start of the flight, so the tray already counts it as taken while
    // the block is on its way.
    slot->SetCurrentBlock(boardBlock);
    // The coordinates -1,-1 mark a block as off the board: they fail the InBounds tests in the
    // other swap and in JumpBlockToTile.
    boardBlock->SetGridData(-1, -1, boardBlock->ColorIndex());
    boardBlock->SetCollapse(nullptr, true);

    // Sorting waits for the flight's duration, so that slots are not rearranged while a block is
    // still heading for one. The tray is looked up afresh because it may be gone by then.
    SimpleAnimation::DelayedCall(this, duration, [this] {
        if (TrayManager* t = trayManager.Get())
            t->SortTrayBlocksByColor();
    });
}

void BoardManager::UseMagnet() {
    // The limit counts blocks tried, not swaps made. If 12 candidates all pair up among
    // themselves, the second of each pair is refused by the batch set and 6 swaps result.
    static constexpr int MagnetLimit = 12;
    if (IsPausedOrComplete() || _blocks.empty() || !_blockGrid)
        return;
    _isUseMagnetInProgress = true;

    // The first misplaced board blocks in creation order are gathered before any swap, so the
    // swaps cannot change who is chosen.
    std::vector<Block*> candidates;
    for (auto& ref : _blocks) {
        Block* block = ref.Get();
        if (!block || block->IsCollapsed() || !IsBlockOnBoard(block))
            continue;
        candidates.push_back(block);
        if (static_cast<int>(candidates.size()) >= MagnetLimit)
            break;
    }
    if (candidates.empty()) {
        engine::Log::Info("[BoardManager] UseMagnet: no non-collapsed blocks on board.");
        // Cleared by hand, because the delayed call that normally does it has not been scheduled
        // yet; otherwise the magnet would stay locked.
        _isUseMagnetInProgress = false;
        return;
    }
    // Scheduled only once there is work: a refused use must not clear the flag of a later one.
    SimpleAnimation::DelayedCall(this, moveToTileDuration, [this] { _isUseMagnetInProgress = false; });

    std::set<const Block*> batch;
    int completed = 0;
    for (Block* candidate : candidates)
        completed += MakeCollapse(candidate, &batch);
    engine::Log::Info(
        engine::Format("[BoardManager] UseMagnet: requested up to {0}, candidates={1}, completed={2}.",
                       MagnetLimit, candidates.size(), completed));
    // Swaps between two board blocks have no flight and so no landing callback; this delayed test
    // is what reports a win they bring about. Swaps with the tray also run the test when they
    // land.
    SimpleAnimation::DelayedCall(this, moveToTileDuration, [this] { TryTriggerLevelCompleteIfReady(); });
}

void BoardManager::MakeCollapseInArea(engine::Collider2D* area) {
    if (IsPausedOrComplete() || !area || _blocks.empty())
        return;
    // Membership is judged by where the blocks stood at the start, before any swap moves them.
    // Unlike the magnet, this has no limit on their number.
    std::vector<Block*> inside;
    for (auto& ref : _blocks) {
        Block* block = ref.Get();
        if (!block || block->IsCollapsed() || !IsBlockOnBoard(block))
            continue;
        // A block counts as inside when its position lies in the area; merely overlapping the edge
        // with its body is not enough.
        Vec3 p = block->GetTransform()->Position();
        if (area->ContainsPoint(Vec2(p.x, p.y)))
            inside.push_back(block);
    }
    if (inside.empty())
        return;
    std::set<const Block*> batch;
    for (Block* block : inside)
        MakeCollapse(block, &batch);
    SimpleAnimation::DelayedCall(this, moveToTileDuration, [this] { TryTriggerLevelCompleteIfReady(); });
}

Tile* BoardManager::FindCleanTrayTarget(int color, const std::set<const Tile*>& reserved) const {
    if (!_tileGrid)
        return nullptr;
    const auto& cells = _tileGrid->Cells(); // row by row, left to right
    // The whole board is searched for an empty tile before an occupied one is considered, since an
    // occupied target costs an extra move. With colour 3 occupied at (0,0) and empty at (5,5), the
    // result is (5,5).
    for (auto& ref : cells) {
        Tile* tile = ref.Get();
        if (tile && tile->ColorIndex() == color && tile->IsEmpty() && !reserved.contains(tile))
            return tile;
    }
    // Tiles with a collapsed block are finished and left alone; only a misplaced occupant may be
    // made to give way.
    for (auto& ref : cells) {
        Tile* tile = ref.Get();
        if (tile && tile->ColorIndex() == color && !reserved.contains(tile) && tile->CurrentBlock() &&
            !tile->CurrentBlock()->IsCollapsed())
            return tile;
    }
    return nullptr;
}

void BoardManager::JumpBlockToTile(Block* block, Tile* to) {
    if (!block || !to || !_blockGrid)
        return;
    // A block with coordinates outside the grid, such as -1,-1, has no cell to release and goes
    // straight to the placing below.
    if (_blockGrid->InBounds(block->Row(), block->Column())) {
        auto& cell = _blockGrid->At(block->Row(), block->Column());
        // The old cell and tile are cleared only if they still name this block, so a block that
        // has since taken the place is not wiped out.
        if (cell.Get() == block)
            cell = nullptr;
        if (Tile* from = TileAt(block->Row(), block->Column()); from && from->CurrentBlock() == block)
            from->SetCurrentBlock(nullptr);
    }
    block->GetTransform()->SetParent(BlockParent()->GetTransform(), true);
    block->GetTransform()->SetLocalPosition(CellCenter(to->Row(), to->Column()));
    _blockGrid->At(to->Row(), to->Column()) = block;
    to->SetCurrentBlock(block);
    block->SetGridData(to->Row(), to->Column(), block->ColorIndex());
    // With no flight to wait for, the match is decided at once: a displaced block that happens to
    // land on its own colour collapses there.
    block->SetCollapse(to, true);
    block->SetIconSortingLayer(BoardSortingLayerName);
}

void BoardManager::CleanTray() {
    if (IsPausedOrComplete())
        return;
    TrayManager* tray = trayManager.Get();
    if (!tray || !_tileGrid || !_blockGrid) {
        engine::Log::Info("[BoardManager] CleanTray aborted: missing trayManager or grids.");
        return;
    }
    // A tray whose slots were never made (no slot template) has no slot list to read.
    if (tray->SlotCount() == 0) {
        engine::Log::Info("[BoardManager] CleanTray aborted: tray slots is null.");
        return;
    }

    // The pairs are copied out first because the loop below empties slots as it goes. Blocks in
    // earlier slots get first choice of the tiles.
    std::vector<std::pair<Block*, TraySlot*>> pairs;
    for (TraySlot* slot : tray->Slots())
        if (slot && slot->CurrentBlock())
            pairs.emplace_back(slot->CurrentBlock(), slot);
    if (pairs.empty()) {
        engine::Log::Info("[BoardManager] CleanTray: no blocks on tray.");
        return;
    }

    // This snapshot serves only to house displaced blocks. It goes stale as tray blocks take empty
    // tiles directly, hence the new IsEmpty test when an entry is drawn.
    std::vector<Tile*> freeTiles; // row by row, left to right
    for (auto& ref : _tileGrid->Cells())
        if (Tile* tile = ref.Get(); tile && tile->IsEmpty())
            freeTiles.push_back(tile);
    std::set<const Tile*> reserved;
    engine::Log::Info(
        engine::Format("[BoardManager] CleanTray: found {0} block(s) on tray, {1} empty tile(s) on board.",
                       pairs.size(), freeTiles.size()));

    Transform* root = BlockParent()->GetTransform();
    int moved = 0;
    for (auto [block, slot] : pairs) {
        int color = block->ColorIndex();
        Tile* target = FindCleanTrayTarget(color, reserved);
        if (!target) {
            engine::Log::Info(engine::Format(
                "[BoardManager] CleanTray: no valid matching-color tile for tray block {0} color={1}",
                block->Owner()->Name(), color));
            // The block simply stays in its slot, and the remaining ones still get their turn.
            continue;
        }
        if (Block* occupant = target->CurrentBlock()) {
            // The wrong block on the target jumps to a free tile elsewhere to make room.
            Tile* free = nullptr;
            // Entries are used up from the front, filled ones included. With (0,1) and (0,4)
            // listed and (0,1) taken by an earlier tray block, the first is dropped and (0,4) is
            // used.
            while (!freeTiles.empty() && !free) {
                Tile* first = freeTiles.front();
                freeTiles.erase(freeTiles.begin());
                if (first && first->IsEmpty())
                    free = first;
            }
            if (!free) {
                engine::Log::Info(engine::Format("[BoardManager] CleanTray: cannot free target tile "
                                                 "({0},{1}) for tray block {2} color={3} "
                                                 "because board has no empty tiles.",
                                                 target->Row(), target->Column(), block->Owner()->Name(),
                                                 color));
                continue;
            }
            // The jump also clears the target's tile and cell, leaving them ready for the tray
            // block.
            JumpBlockToTile(occupant, free);
        }

        // The arriving block collapses only on landing, so until then it looks like a misplaced
        // occupant. Without the reservation, the next tray block of this colour could choose the
        // same tile and push it off.
        reserved.insert(target);
        slot->SetCurrentBlock(nullptr);
        // Must come before the tween reads its start: LocalPosition has to be measured from the
        // block root, as CellCenter is.
        LiftOff(block, root);
        Transform* t = block->GetTransform();
        Ref<Block> flying(block);
        Ref<Tile> landing(target);
        // The result of Land is ignored here; one win test after the loop covers the whole batch.
        SimpleAnimation::MoveToLocalPosition(this, t, t->LocalPosition(),
                                             CellCenter(target->Row(), target->Column()), moveToTileDuration,
                                             moveToTileEase, [flying, landing] { Land(flying, landing); });
        SimpleAnimation::ScaleTransform(this, t, t->LocalScale(), Vec3(1.f), moveToTileDuration,
                                        moveToTileEase);

        // The bookkeeping at once: later decisions see the block on its target while it flies.
        _blockGrid->At(target->Row(), target->Column()) = block;
        block->SetGridData(target->Row(), target->Column(), color);
        target->SetCurrentBlock(block);
        ++moved;
    }

    // Scheduled even when nothing moved. After the flight time it sorts the blocks left in the
    // tray, then tests for a win.
    SimpleAnimation::DelayedCall(this, moveToTileDuration, [this] {
        if (TrayManager* t = trayManager.Get())
            t->SortTrayBlocksByColor();
        TryTriggerLevelCompleteIfReady();
    });
    // Written while the blocks are still in the air: the number counts flights started, not
    // landings.
    engine::Log::Info(
        engine::Format("[BoardManager] CleanTray completed. Moved {0} block(s) from tray to board.", moved));
}
} // namespace Tessary
