// BoardManager, input: taps on blocks, tiles, tray slots and the wand, and the colour searches they start.
#include "puzzle/core/BoardManager.h"
#include "puzzle/core/TutorialGate.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/input/Input.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/render/Camera.h"
#include "puzzle/core/Block.h"
#include "puzzle/core/BoardZoomController.h"
#include "puzzle/core/GameAudio.h"
#include "puzzle/core/PhysicsLayers.h"
#include "puzzle/core/SimpleAnimation.h"
#include "puzzle/core/Tile.h"
#include "puzzle/core/TrayManager.h"
#include "puzzle/core/TraySlot.h"
#include "puzzle/core/WandTool.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Tessary {

using engine::Ref;
using engine::SceneObject;
using engine::Transform;
using engine::Vec2;
using engine::Vec3;

namespace {

// The eight neighbours in the order the searches queue them.
constexpr int NeighbourOffsets[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};

// Breadth-first search over a rows x columns grid from (startRow, startColumn): a first-in first-out
// queue, the eight neighbours queued in NeighbourOffsets order, a cell taken when `accept` gives its
// object. Returns the objects in the order they were accepted.
//
// Written the textbook way, which gives exactly the order of "queue every neighbour, test each cell
// as it comes out": the grid does not change during a search, so a cell's answer is the same
// whenever it is asked, and only the first time a cell is queued can decide where it lands in the
// result. So each cell is tested once, when first met, and only taken cells are queued; a frame of
// refused cells around the grid saves the edge checks. Linear, and cheap on a board of one colour.
template <class T, class Accept>
std::vector<T*> SearchConnected(int rows, int columns, int startRow, int startColumn, Accept accept) {
    std::vector<T*> found;
    // The start may come from a block's own row and column, so it is checked here: a negative
    // value would turn into a huge index in the casts below.
    if (rows <= 0 || columns <= 0 || startRow < 0 || startRow >= rows || startColumn < 0 ||
        startColumn >= columns)
        return found;
    enum : std::uint8_t { Unseen = 0, Taken = 1, Refused = 2 };
    // One extra row and column on each side: a grid of 5 rows and 4 columns gives w = 6, h = 7 and
    // 42 states, 20 of them real cells and 22 the frame.
    const std::size_t w = static_cast<std::size_t>(columns) + 2; // padded width
    const std::size_t h = static_cast<std::size_t>(rows) + 2;
    std::vector<std::uint8_t> state(w * h, Unseen);
    for (std::size_t c = 0; c < w; ++c)
        state[c] = state[(h - 1) * w + c] = Refused;
    for (std::size_t r = 0; r < h; ++r)
        state[r * w] = state[r * w + w - 1] = Refused;
    // Each offset becomes one signed jump in the flat padded array. With w = 6, {-1, -1} is -7,
    // {0, 1} is +1 and {1, -1} is +5.
    std::ptrdiff_t step[8];
    for (int k = 0; k < 8; ++k)
        step[k] = static_cast<std::ptrdiff_t>(NeighbourOffsets[k][0]) * static_cast<std::ptrdiff_t>(w) +
                  NeighbourOffsets[k][1];
    // Padded cell -> grid cell index.
    auto gridIndex = [&](std::size_t padded) {
        // With 4 columns and w = 6, padded 15 is row 15 / 6 - 1 = 1 and column 15 % 6 - 1 = 2, so
        // grid index 1 * 4 + 2 = 6. Frame cells have no grid index and must not be passed in.
        return (padded / w - 1) * static_cast<std::size_t>(columns) + (padded % w - 1);
    };

    std::size_t start =
        (static_cast<std::size_t>(startRow) + 1) * w + static_cast<std::size_t>(startColumn) + 1;
    // The start has to pass the same test as the rest; if it is refused, the result is empty even
    // when its neighbours would match.
    T* first = accept(gridIndex(start));
    if (!first)
        return found;
    std::vector<std::size_t> queue;
    queue.reserve(256);
    found.reserve(256);
    state[start] = Taken;
    queue.push_back(start);
    found.push_back(first);
    // The queue grows inside this loop and may reallocate, so it is walked by index, not by
    // iterator. Nothing is removed; head marks the front.
    for (std::size_t head = 0; head < queue.size(); ++head) {
        std::size_t at = queue[head];
        for (std::ptrdiff_t delta : step) {
            // Only cells inside the frame are queued, so the furthest a jump can reach is the
            // frame itself and the index stays within the array.
            std::size_t next = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) + delta);
            if (state[next] != Unseen)
                continue;
            T* object = accept(gridIndex(next));
            if (!object) {
                state[next] = Refused;
                continue;
            }
            state[next] = Taken;
            queue.push_back(next);
            found.push_back(object);
        }
    }
    return found;
}

// A rounded grid coordinate as an int, for out-of-range world points too (they are only logged).
int ToCellIndex(double value) {
    // clamp would let a NaN through, and converting it to int is undefined. INT_MIN fails the
    // caller's range test, so it reads as outside the grid.
    if (std::isnan(value))
        return INT_MIN;
    // Both int limits are exact in a double, so a clamped value fits the cast. In a float INT_MAX
    // would round up to 2147483648 and overflow.
    return static_cast<int>(std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

} // namespace

// ---- input -----------------------------------------------------------------------------------------------

void BoardManager::OnUpdate() {
    // While the game is paused or the level complete, the wand is put away, the selection dropped,
    // and neither keys nor pointer are read.
    if (IsPausedOrComplete()) {
        if (WandTool* wand = wandTool.Get(); wand && wand->Owner()->ActiveSelf())
            wand->Owner()->SetActive(false);
        UnselectAll();
        return;
    }
    if (engine::Input::GetKeyDown(engine::Key::A) && wandTool)
        ShowWandTool();
    // Cleaning the tray has to wait until blocks flying to tiles have settled; the magnet key
    // below also waits for a magnet already at work.
    if (engine::Input::GetKeyDown(engine::Key::C) && !_isMoveToTilesInProgress) {
        engine::Log::Info("[BoardManager] C pressed -> CleanTray()");
        TryCleanTray();
    }
    if (engine::Input::GetKeyDown(engine::Key::M) && !_isMoveToTilesInProgress && !_isUseMagnetInProgress) {
        engine::Log::Info("[BoardManager] M pressed -> UseMagnet()");
        TryUseMagnet();
    }
    HandlePointer();
}

// Empty when there is no active camera, so a caller cannot mistake that for a tap at the origin.
// Depth is dropped because hit tests here are 2D.
std::optional<Vec2> BoardManager::PointerWorldPoint() const {
    engine::Camera* camera = ActiveCamera();
    if (!camera)
        return std::nullopt;
    Vec3 world = camera->ScreenToWorldPoint(Vec3(engine::Input::PointerPosition(), 0.f));
    return Vec2(world.x, world.y);
}

// A press acts at once on an unzoomed board. In zoom mode the same press may start a pan, so it is
// only remembered, and the tap runs on release if the pointer stayed near where it went down.
// While such a press is pending, later frames skip the first branch.
void BoardManager::HandlePointer() {
    if (!ActiveCamera())
        return;
    if (!_deferredLeftClickPending) {
        if (!engine::Input::GetMouseButtonDown(0) || _isMoveToTilesInProgress)
            return;
        std::optional<Vec2> point = PointerWorldPoint();
        if (!point)
            return;
        TutorialGate* tutorial = engine::Provided<TutorialGate>::Get();
        bool tutorialActive = tutorial && tutorial->IsTutorialActive();
        // Asked before the zoom test, so the wand answers on the press itself even on a zoomed
        // board, where block taps wait for the release.
        if (TryHandleWandPress(*point, tutorialActive))
            return;
        if (BoardZoomController* zoom = boardZoomController.Get(); zoom && zoom->IsZoomMode()) {
            _deferredLeftClickPending = true;
            _deferredLeftClickDownScreenPos = engine::Input::PointerPosition();
            _deferredLeftClickDragged = false;
            return;
        }
        HandleBlockClickAtWorldPoint(*point);
        return;
    }

    // The flag stays set until the next deferred press, so a pointer that wanders off and comes
    // back still counts as a pan. The distance is in screen pixels and so does not depend on the
    // zoom.
    if (engine::Input::GetMouseButton(0) && !_deferredLeftClickDragged &&
        glm::distance(engine::Input::PointerPosition(), _deferredLeftClickDownScreenPos) >
            LeftClickDragThresholdPixels)
        _deferredLeftClickDragged = true;
    if (!engine::Input::GetMouseButtonUp(0))
        return;
    // Cleared before the early return, so a release that ends a pan also ends the wait and the
    // next press starts afresh.
    _deferredLeftClickPending = false;
    if (_deferredLeftClickDragged || _isMoveToTilesInProgress)
        return; // a pan of the zoomed board, or a release during flights
    // The point is read again here, so the tap lands where the pointer was released, not where it
    // was pressed.
    if (std::optional<Vec2> point = PointerWorldPoint())
        HandleBlockClickAtWorldPoint(*point);
}

// True means the press is used up and must not reach what lies beneath. All colliders at the point
// are searched, since a single-hit query could return a block overlapping the wand.
bool BoardManager::TryHandleWandPress(const Vec2& worldPoint, bool tutorialActive) {
    for (engine::Collider2D* collider : engine::Physics2D::OverlapPointAll(worldPoint)) {
        WandTool* wand = collider->Owner()->GetComponentInParent<WandTool>();
        if (!wand)
            continue;
        // During the tutorial the wand takes the press but cannot be dragged.
        if (!tutorialActive)
            wand->BeginDrag(Vec3(worldPoint, 0.f));
        return true;
    }
    return false;
}

// Offers the tap in a fixed order: wand, the tray's extra slot, block, tray slot, tile. The first
// taker ends it. The wand is asked again because a deferred tap arrives on release, when the
// pointer may be over a wand that the press missed.
void BoardManager::HandleBlockClickAtWorldPoint(const Vec2& worldPoint) {
    TutorialGate* tutorial = engine::Provided<TutorialGate>::Get();
    bool t = tutorial && tutorial->IsTutorialActive();

    if (TryHandleWandPress(worldPoint, t))
        return;

    TrayManager* tray = trayManager.Get();
    if (!t && tray && tray->TryHandleMoreSlotClick(worldPoint))
        return;

    // An unknown layer name gives a negative index, and the mask -1 has every bit set, so the
    // query then covers all layers and the Block lookup does the filtering.
    int blockLayer = PhysicsLayers::NameToLayer(blockLayerName);
    int blockMask = blockLayer >= 0 ? PhysicsLayers::MaskOf(blockLayer) : -1;
    if (engine::Collider2D* hit = engine::Physics2D::OverlapPoint(worldPoint, blockMask))
        if (Block* block = hit->Owner()->GetComponentInParent<Block>()) {
            // t is true only when tutorial is not null, so the pointer is used only where it
            // exists. A block the tutorial refuses still ends the tap, which keeps it from falling
            // through to the slot or tile behind.
            if (!t || tutorial->TryHandleBlockClick(block))
                ProcessBlockClicked(block);
            return;
        }

    if (engine::Collider2D* hit = engine::Physics2D::OverlapPoint(worldPoint, PhysicsLayers::HitMask()))
        if (TraySlot* slot = hit->Owner()->GetComponentInParent<TraySlot>()) {
            HandleTraySlotTap(slot, t);
            return;
        }

    // Tiles are found by arithmetic on the grid and not by collider, so without a grid there is
    // nothing left to test.
    if (!_tileGrid || !_levelData)
        return;
    if (Tile* tile = TryGetTileAtWorldPoint(worldPoint))
        HandleTileTap(tile, t);
}

// Moves the selected blocks that lie on the board into the tapped slot; selected blocks already on
// the tray are left out. If the tray places none, the selection stays as it was.
void BoardManager::HandleTraySlotTap(TraySlot* slot, bool tutorialActive) {
    TrayManager* tray = trayManager.Get();
    if (!tray)
        return;
    if (tutorialActive && !engine::Provided<TutorialGate>::Get()->TryHandleTraySlotClick(slot))
        return;
    std::vector<Block*> onBoard;
    for (Block* block : SelectedBlocks())
        if (IsBlockOnBoard(block))
            onBoard.push_back(block);
    if (onBoard.empty() || !tray->TryPlaceBlocksFromSlot(slot, onBoard))
        return;
    // Must follow the placement: it finds the blocks to release by asking the tray which ones it
    // now holds.
    ReleaseTileRelationsForBlocksOnTray();
    UnselectAll();
}

// Fills connected empty tiles of the tapped tile's colour with selected blocks of that colour. The
// tutorial gate is fetched without a null test, as tutorialActive is true only when the caller
// found one.
void BoardManager::HandleTileTap(Tile* tile, bool tutorialActive) {
    if (tutorialActive && !engine::Provided<TutorialGate>::Get()->TryHandleTileClick(tile))
        return;
    engine::Log::Info(engine::Format("[BoardManager] Tile click: ({0},{1}) ColorIndex={2} IsEmpty={3}",
                                     tile->Row(), tile->Column(), tile->ColorIndex(), tile->IsEmpty()));
    if (!tile->IsEmpty() || _selectedBlocks.empty())
        return;
    std::vector<Tile*> tiles = GetConnectedEmptyTilesSameColor(tile->Row(), tile->Column());
    std::vector<Block*> blocks;
    for (Block* block : SelectedBlocks())
        if (block->ColorIndex() == tile->ColorIndex())
            blocks.push_back(block);
    // The shorter list decides: 5 connected tiles and 3 matching blocks give 3 moves. The tiles
    // are in search order, so those fewest steps from the tapped one fill first.
    int n = static_cast<int>(std::min(tiles.size(), blocks.size()));
    engine::Log::Info(
        engine::Format("[BoardManager] Tile empty: connectedEmptyTiles={0} selectedSameColor={1} -> "
                       "placeCount={2}",
                       tiles.size(), blocks.size(), n));
    if (n <= 0)
        return;
    PlaceBlocksToTiles(blocks, tiles, n);
    engine::Log::Info(engine::Format("[BoardManager] Placed {0} block(s) to tiles.", n));
}

// A tap selects a whole group: the contiguous run on the tray, or the connected group on the
// board. The old selection is cleared first, so groups never add up, and tapping a selected block
// only clears.
void BoardManager::ProcessBlockClicked(Block* block) {
    if (!block)
        return;
    TrayManager* tray = trayManager.Get();
    if (tray && tray->IsBlockOnTray(block)) {
        GameAudio::PlayClickGem();
        std::vector<Block*> run = tray->GetContiguousBlocksSameColor(block);
        if (run.empty())
            return;
        // Read before UnselectAll, since the answer decides whether this tap selects or deselects.
        bool wasSelected = block->IsSelected();
        UnselectAll();
        if (wasSelected)
            return; // a second tap deselects
        for (Block* b : run)
            Select(b);
        return;
    }
    // A collapsed block on the board is not selectable. Leaving here, before the sound and
    // UnselectAll, keeps the current selection untouched.
    if (block->IsCollapsed())
        return;
    GameAudio::PlayClickGem();
    std::vector<Block*> group = GetConnectedBlocksOfSameColor(block);
    bool wasSelected = block->IsSelected();
    UnselectAll();
    if (wasSelected)
        return;
    for (Block* b : group)
        Select(b);
}

// ---- searches --------------------------------------------------------------------------------------------

std::vector<Block*> BoardManager::GetConnectedBlocksOfSameColor(const Block* start) const {
    if (!start || !_blockGrid)
        return {};
    const auto& cells = _blockGrid->Cells();
    int color = start->ColorIndex();
    // The search starts from the grid cell at the block's row and column, not from the block
    // itself. If that cell does not match, the group is empty and the tap merely clears the
    // selection.
    return SearchConnected<Block>(_blockGrid->Rows(), _blockGrid->Columns(), start->Row(), start->Column(),
                                  [&](std::size_t i) -> Block* {
                                      // The key says "not collapsed, this colour" without reading the block.
                                      return Block::GroupKey(cells[i]) == color ? cells[i].Get() : nullptr;
                                  });
}

std::vector<Tile*> BoardManager::GetConnectedEmptyTilesSameColor(int startRow, int startColumn) const {
    Tile* start = TileAt(startRow, startColumn);
    if (!start)
        return {};
    const auto& cells = _tileGrid->Cells();
    int color = start->ColorIndex();
    return SearchConnected<Tile>(_tileGrid->Rows(), _tileGrid->Columns(), startRow, startColumn,
                                 [&](std::size_t i) -> Tile* {
                                     // A null cell or an occupied tile blocks the way, so tiles of
                                     // the same colour behind it count only if another path,
                                     // diagonals included, leads there.
                                     Tile* t = cells[i].Get();
                                     return t && t->IsEmpty() && t->ColorIndex() == color ? t : nullptr;
                                 });
}

Tile* BoardManager::TryGetTileAtWorldPoint(const Vec2& worldPoint) const {
    Transform* root = tileRoot.Get();
    if (!root || !_tileGrid)
        return nullptr;
    // In the root's local space any offset or scale on it or its parents is already undone, so the
    // arithmetic below can use the plain cell size.
    Vec3 local = root->InverseTransformPoint(Vec3(worldPoint, 0.f));
    int rows = _tileGrid->Rows();
    int columns = _tileGrid->Columns();
    // The grid is centred on the root, with rows counted downwards, hence the minus for y. With
    // cellSize 1 and 7 columns, local.x = 1.2 gives 3 + 1.2 = 4.2, so column 4. With 6 rows,
    // local.y = 1 gives 2.5 - 1 = 1.5, which rounds to the even row 2.
    float columnF = static_cast<float>(columns - 1) * 0.5f + local.x / cellSize;
    float rowF = static_cast<float>(rows - 1) * 0.5f - local.y / cellSize;
    int column = ToCellIndex(engine::RoundHalfEven(columnF));
    int row = ToCellIndex(engine::RoundHalfEven(rowF));
    if (column >= 0 && column < columns && row >= 0 && row < rows)
        return _tileGrid->At(row, column).Get();
    engine::Log::Info(engine::Format("[BoardManager] Tile hit: out of grid (r={0}, c={1}) grid={2}x{3}", row,
                                     column, rows, columns));
    return nullptr;
}

} // namespace Tessary
