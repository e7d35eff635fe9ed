// Tessary::BoardManager — the puzzle board: turns a level into tiles with blocks on them, fits it to
// the screen, reads taps, keeps the selection, moves selected blocks onto empty tiles or into the
// tray, and reports a won level to the game manager.
//
// Rule: a tap on a block selects every touching (diagonals too) block of its colour that is not yet
// collapsed; a tap on an empty tile sends the selected blocks of that tile's colour onto the touching
// empty tiles of that colour, where they collapse; a tap on an empty tray slot parks them in the tray.
// The level is won when every block is back on the board and collapsed.
//
// Grids are updated at the start of a move, before any motion, so every later decision (group search,
// hit tests, the win test) sees the destination state while blocks are still flying.
//
// Sources by concern: BoardManager.cpp (creation, queries, building and fitting the board),
// BoardManagerInput.cpp (taps and searches), BoardManagerMoves.cpp (flights onto tiles),
// BoardManagerBoosters.cpp (wand, brush, magnet).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "puzzle/core/Grid.h"
#include "puzzle/core/LevelData.h"
#include "puzzle/core/SimpleEase.h"

#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine {
class BoxCollider2D;
class Camera;
class Collider2D;
class SceneObject;
class Template;
class Transform;
} // namespace engine

namespace Tessary {

class Block;
class BlockConfig;
class BoardZoomController;
class GameManager;
class Tile;
class TrayManager;
class TraySlot;
class WandTool;

class BoardManager : public engine::Component {
public:
    static constexpr const char* BlockConfigPath = "Configs/Blocks";
    static constexpr const char* TileTemplatePath = "Prefabs/Blocks/Tile";
    static constexpr const char* EmptyTileTemplatePath = "Prefabs/Blocks/EmptyTile";
    static constexpr const char* EmptyBlockTemplatePath = "Prefabs/Blocks/EmptyBlock";
    static constexpr const char* BlockTemplatePath = "Prefabs/Blocks/Block";
    static constexpr const char* BoardSortingLayerName = "Block";
    static constexpr const char* TraySortingLayerName = "Tray";
    static constexpr float LeftClickDragThresholdPixels = 6.f;
    static constexpr int BlockConfigCount = 22;
    // The largest level side the board builds: with the zoom's 4x it still shows cells a finger can tap,
    // and it keeps a level to a few thousand objects. Larger levels are refused like unreadable ones.
    static constexpr int MaxPlayableSide = 60;

    // ---- authored ------------------------------------------------------------------------------------
    std::shared_ptr<engine::Template> tileTemplate, emptyTileTemplate; // unset: loaded by path
    std::shared_ptr<engine::Template> blockTemplate, emptyBlockTemplate;
    engine::Ref<engine::Transform> tileRoot;        // unset: child "TileRoot"
    engine::Ref<engine::Transform> blockRoot;       // unset: child "BlockRoot"
    mutable engine::Ref<engine::Camera> mainCamera; // unset: the main camera, remembered once found
    engine::Ref<TrayManager> trayManager;
    engine::Ref<WandTool> wandTool; // hidden at creation
    // The state gate, the boosters' checks and the win report use this field only; the level index
    // and the config copy fall back to the singleton.
    engine::Ref<GameManager> gameManager;
    engine::Ref<engine::BoxCollider2D> boardBoundsCollider; // the area the board must fit into
    engine::Ref<engine::Transform> boardRootForZoom;        // explicit zoom root
    int boardZoomMinDimension = 18;
    engine::Ref<BoardZoomController> boardZoomController; // unset: found in the scene
    float cellSize = 1.f;
    float portraitPadding = 0.9f;         // share of the screen the board may fill
    std::string blockLayerName = "Block"; // physics layer of block objects and the block hit test
    float moveToTileDuration = 0.25f;     // the three below are copied from GameConfig
    float moveToTileStaggerDelay = 0.1f;
    SimpleEase moveToTileEase = SimpleEase::OutQuad;

    void Fields(engine::FieldTable& t) override;

    // ---- the level flow --------------------------------------------------------------------------------
    void InitForCurrentLevel(); // GenerateTiles, then GenerateBlocks
    void GenerateTiles();       // loads the level (falling back to level 1) and lays out its tiles
    void GenerateBlocks();      // the level's Shuffle blocks on those tiles
    void CleanBoardForNewLevel();
    bool IsBlockOnBoard(const Block* block) const;
    bool AreAllBlocksOnBoardCollapsed() const;
    void TryTriggerLevelCompleteIfReady();
    void UnselectAll();

    // ---- for the zoom, the views and the boosters -------------------------------------------------------
    bool IsBoardZoomEnabledForCurrentLevel() const;
    engine::Transform* BoardZoomRoot() const;
    const BlockConfig* GetBlockConfig(int index) const; // none outside 0..21
    TrayManager* GetTrayManager() const;
    static void ReparentBlockToBlockRootPreservingWorld(Block* block, engine::Transform* parent,
                                                        const engine::Vec3& worldPosition);
    void ShowWandTool();
    void TryCleanTray();
    void TryUseMagnet();
    void MakeCollapseInArea(engine::Collider2D* area);
    int MakeCollapse(Block* sourceBlock, std::set<const Block*>* usedInBatch); // 1 when a swap was made

    // ---- the board's state ---------------------------------------------------------------------------
    const LevelData* Level() const { return _levelData ? &*_levelData : nullptr; }
    Tile* TileAt(int row, int column) const;    // none for a gap or a cell outside the grid
    Block* BlockAt(int row, int column) const;  // the block standing there
    std::vector<Tile*> Tiles() const;           // creation order
    std::vector<Block*> Blocks() const;         // creation order, blocks in the tray included
    std::vector<Block*> SelectedBlocks() const; // selection order
    bool IsMoveToTilesInProgress() const { return _isMoveToTilesInProgress; }
    engine::Vec3 CellCenter(int row, int column) const; // local position under a board root

    // ---- taps (the frame routine calls these; tests and tools may too) --------------------------------
    void HandleBlockClickAtWorldPoint(const engine::Vec2& worldPoint);
    // Breadth-first, diagonals included; finds are in the order they were accepted.
    std::vector<Block*> GetConnectedBlocksOfSameColor(const Block* start) const;
    std::vector<Tile*> GetConnectedEmptyTilesSameColor(int startRow, int startColumn) const;
    Tile* TryGetTileAtWorldPoint(const engine::Vec2& worldPoint) const; // logs taps outside the grid
    void PlaceBlocksToTiles(const std::vector<Block*>& blocks, const std::vector<Tile*>& tiles, int n);
    void ReleaseTileRelationsForBlocksOnTray();

protected:
    virtual void ProcessBlockClicked(Block* block);

    void OnCreate() override;
    void OnUpdate() override;

private:
    // ---- building ------------------------------------------------------------------------------------
    void LoadBlockConfigs();
    void ClearTiles();
    void ClearBlocks();
    void FitToBounds();
    void FitToScreen();
    engine::SceneObject* TileParent() const;
    engine::SceneObject* BlockParent() const;
    // An object of `blueprint` under `parent`, named "<namePrefix>_<row>_<column>" and standing at the
    // cell's centre; none without a blueprint or when it cannot be made.
    engine::SceneObject* InstantiateAtCell(const std::shared_ptr<engine::Template>& blueprint,
                                           engine::SceneObject* parent, const char* namePrefix, int row,
                                           int column) const;
    void EnsureBlockCollider(engine::SceneObject* object) const;
    static std::shared_ptr<engine::Template> TemplateOr(const std::shared_ptr<engine::Template>& assigned,
                                                        const char* path);

    // ---- input ---------------------------------------------------------------------------------------
    void HandlePointer();
    std::optional<engine::Vec2> PointerWorldPoint() const;
    engine::Camera* ActiveCamera() const;
    bool TryHandleWandPress(const engine::Vec2& worldPoint, bool tutorialActive);
    void HandleTraySlotTap(TraySlot* slot, bool tutorialActive);
    void HandleTileTap(Tile* tile, bool tutorialActive);
    bool IsPausedOrComplete() const;
    void Select(Block* block);

    // ---- flights (moves and boosters) -----------------------------------------------------------------
    // A block about to fly to the board: under the block root without a jump, drawn above the others.
    static void LiftOff(Block* block, engine::Transform* root);
    // The end of a flight onto a board tile: full size, back in the board's drawing order, collapsed
    // when the tile is the block's colour (the stop sound otherwise). False when the block is gone.
    static bool Land(const engine::Ref<Block>& flying, const engine::Ref<Tile>& landing);

    // ---- boosters ------------------------------------------------------------------------------------
    void CleanTray();
    void UseMagnet();

    // ---- booster swaps (one misplaced block trades places with a block of the colour its tile needs) ---
    // Exchanges two board blocks at once, without a tween; nothing moves unless both stand on tiles.
    void SwapBlocksOnBoardForCollapse(Block* source, Block* candidate);
    // The tray block flies onto the board block's tile; the board block flies into the freed slot.
    void SwapBlockWithTrayForCollapse(Block* boardBlock, Block* trayBlock);
    // The first free tile of `color` (row by row, left to right) not in `reserved`; else the first such
    // tile holding a block that is not collapsed. None when neither exists.
    Tile* FindCleanTrayTarget(int color, const std::set<const Tile*>& reserved) const;
    // Moves `block` at once, without a tween, onto the empty tile `to` (grids and tiles follow).
    void JumpBlockToTile(Block* block, Tile* to);

    std::array<std::shared_ptr<BlockConfig>, BlockConfigCount> _blockConfigs;
    std::optional<LevelData> _levelData;
    std::vector<engine::Ref<Tile>> _tiles;
    std::vector<engine::Ref<Block>> _blocks;
    std::vector<engine::Ref<engine::SceneObject>> _tilePlaceholders;
    std::vector<engine::Ref<engine::SceneObject>> _blockPlaceholders;
    std::optional<Grid<engine::Ref<Tile>>> _tileGrid;
    std::optional<Grid<engine::Ref<Block>>> _blockGrid;
    std::vector<engine::Ref<Block>> _selectedBlocks; // insertion order, no repeats
    bool _isMoveToTilesInProgress = false;
    bool _isUseMagnetInProgress = false;
    float _scaleFromCollider = std::numeric_limits<float>::max();
    bool _deferredLeftClickPending = false;
    engine::Vec2 _deferredLeftClickDownScreenPos{0, 0};
    bool _deferredLeftClickDragged = false;
};

} // namespace Tessary
