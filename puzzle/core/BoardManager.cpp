/*
 * Builds the board from level data and answers questions about it. The tiles are generated first,
 * from the complete layout, and the blocks second, from the shuffled one, since each block is
 * compared with the tile in its cell. The grids map a cell to the object now in it, while the flat
 * lists keep what was created, including blocks that have left the board. Fitting works out one
 * scale from the optional bounds collider and the camera, then applies it to the zoom root or to
 * both parents.
 */
#include "puzzle/core/BoardManager.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Resources.h"
#include "engine/data/Template.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteView.h"
#include "puzzle/core/Block.h"
#include "puzzle/core/BlockConfig.h"
#include "puzzle/core/BoardZoomController.h"
#include "puzzle/core/GameConfig.h"
#include "puzzle/core/GameManager.h"
#include "puzzle/core/PhysicsLayers.h"
#include "puzzle/core/Tile.h"
#include "puzzle/core/TrayManager.h"
#include "puzzle/core/WandTool.h"

#include <algorithm>
#include <cmath>

namespace Tessary {

using engine::Ref;
using engine::SceneObject;
using engine::Transform;
using engine::Vec2;
using engine::Vec3;

namespace {

// Children carry their own layer, so setting only the top object would leave them on the
// template's.
void SetLayerRecursive(SceneObject* object, int layer) {
    object->SetLayer(layer);
    for (SceneObject* child : object->Children())
        SetLayerRecursive(child, layer);
}

// A level the board can play, or none with the reason logged.
std::optional<LevelData> LoadPlayableLevel(int index) {
    std::optional<LevelData> level = LevelData::LoadFromResources(index);
    // Either side over the limit refuses the level. The caller sees the same empty result as for a
    // level that failed to load.
    if (level &&
        (level->Rows() > BoardManager::MaxPlayableSide || level->Columns() > BoardManager::MaxPlayableSide)) {
        engine::Log::Error(
            engine::Format("[BoardManager] Level {0} is {1}x{2} cells; the board plays at most {3}x{3}.",
                           index, level->Rows(), level->Columns(), BoardManager::MaxPlayableSide));
        return std::nullopt;
    }
    return level;
}

} // namespace

void BoardManager::Fields(engine::FieldTable& t) {
    t.Add("tileTemplate", tileTemplate);
    t.Add("emptyTileTemplate", emptyTileTemplate);
    t.Add("blockTemplate", blockTemplate);
    t.Add("emptyBlockTemplate", emptyBlockTemplate);
    t.Add("tileRoot", tileRoot);
    t.Add("blockRoot", blockRoot);
    t.Add("mainCamera", mainCamera);
    t.Add("trayManager", trayManager);
    t.Add("wandTool", wandTool);
    t.Add("gameManager", gameManager);
    t.Add("boardBoundsCollider", boardBoundsCollider);
    t.Add("boardRootForZoom", boardRootForZoom);
    t.Add("boardZoomMinDimension", boardZoomMinDimension);
    t.Add("boardZoomController", boardZoomController);
    t.Add("cellSize", cellSize);
    t.Add("portraitPadding", portraitPadding);
    t.Add("blockLayerName", blockLayerName);
    t.Add("moveToTileDuration", moveToTileDuration);
    t.Add("moveToTileStaggerDelay", moveToTileStaggerDelay);
    t.Add("moveToTileEase", moveToTileEase);
}

// ---- creation --------------------------------------------------------------------------------------------

void BoardManager::OnCreate() {
    // The configs must be there before generation, which hands each tile and block its entry.
    LoadBlockConfigs();
    if (!tileRoot)
        if (SceneObject* child = Owner()->FindChild("TileRoot"))
            tileRoot = child->GetTransform();
    if (!blockRoot)
        if (SceneObject* child = Owner()->FindChild("BlockRoot"))
            blockRoot = child->GetTransform();
    if (!boardZoomController)
        boardZoomController = engine::FindObjectOfType<BoardZoomController>();
    if (WandTool* wand = wandTool.Get())
        wand->Owner()->SetActive(false);

    GameManager* gm = gameManager ? gameManager.Get() : GameManager::Instance();
    // With a game config at hand, its move timing replaces the authored values; without one they
    // stay as they are.
    if (GameConfig* config = gm ? gm->GetGameConfig() : nullptr) {
        moveToTileDuration = config->moveToTileDuration;
        moveToTileStaggerDelay = config->moveToTileStaggerDelay;
        moveToTileEase = config->moveToTileEase;
    }
}

void BoardManager::LoadBlockConfigs() {
    for (int i = 0; i < BlockConfigCount; ++i) {
        // Entry 0 is the empty look, so file numbers run one behind: cell value 5 uses entry 5,
        // loaded from "Block4".
        std::string path = i == 0 ? std::string(BlockConfigPath) + "/BlockEmpty"
                                  : engine::Format("{0}/Block{1}", BlockConfigPath, i - 1);
        _blockConfigs[static_cast<std::size_t>(i)] = engine::Resources::Load<BlockConfig>(path);
    }
}

const BlockConfig* BoardManager::GetBlockConfig(int index) const {
    // An index outside the table gives null, as does an entry whose asset did not load;
    // Block::Setup then leaves the look unchanged.
    if (index < 0 || index >= BlockConfigCount)
        return nullptr;
    return _blockConfigs[static_cast<std::size_t>(index)].get();
}

TrayManager* BoardManager::GetTrayManager() const {
    return trayManager.Get();
}

// ---- queries ---------------------------------------------------------------------------------------------

Tile* BoardManager::TileAt(int row, int column) const {
    // Null covers three cases alike: no board yet, a cell outside it, or a cell without a living
    // tile. Callers need no bounds check of their own.
    if (!_tileGrid || !_tileGrid->InBounds(row, column))
        return nullptr;
    return _tileGrid->At(row, column).Get();
}

Block* BoardManager::BlockAt(int row, int column) const {
    if (!_blockGrid || !_blockGrid->InBounds(row, column))
        return nullptr;
    return _blockGrid->At(row, column).Get();
}

std::vector<Tile*> BoardManager::Tiles() const {
    std::vector<Tile*> out;
    for (auto& t : _tiles)
        if (Tile* tile = t.Get())
            out.push_back(tile);
    return out;
}

// A snapshot that leaves out destroyed blocks. It includes blocks that are off the grid, and its
// plain pointers should not be kept across a rebuild of the board.
std::vector<Block*> BoardManager::Blocks() const {
    std::vector<Block*> out;
    for (auto& b : _blocks)
        if (Block* block = b.Get())
            out.push_back(block);
    return out;
}

std::vector<Block*> BoardManager::SelectedBlocks() const {
    std::vector<Block*> out;
    for (auto& b : _selectedBlocks)
        if (Block* block = b.Get())
            out.push_back(block);
    return out;
}

Vec3 BoardManager::CellCenter(int row, int column) const {
    int rows = _levelData ? _levelData->Rows() : 0;
    int columns = _levelData ? _levelData->Columns() : 0;
    // The board is centred on its parent's origin, with row 0 at the top and y pointing up. With 3
    // rows, 4 columns and a cell size of 1, cell (0, 0) lies at (-1.5, 1) and cell (2, 3) at (1.5,
    // -1).
    return Vec3((static_cast<float>(column) - static_cast<float>(columns - 1) * 0.5f) * cellSize,
                (static_cast<float>(rows - 1) * 0.5f - static_cast<float>(row)) * cellSize, 0.f);
}

bool BoardManager::IsBlockOnBoard(const Block* block) const {
    if (!block || !_blockGrid || !_blockGrid->InBounds(block->Row(), block->Column()))
        return false;
    // A block remembers its last cell after leaving it, so its own row and column prove nothing;
    // the grid has to name this very block.
    return _blockGrid->At(block->Row(), block->Column()).Get() == block;
}

bool BoardManager::AreAllBlocksOnBoardCollapsed() const {
    // A board without blocks does not count as finished.
    if (!_blockGrid || _blocks.empty())
        return false;
    std::size_t onBoard = 0;
    for (auto& cell : _blockGrid->Cells()) {
        Block* block = cell.Get();
        if (!block)
            continue;
        if (!block->IsCollapsed())
            return false;
        ++onBoard;
    }
    // Blocks away from the grid hold completion back: with 10 blocks created, 8 collapsed on the
    // board and 2 in the tray, 8 is not 10 and the result is false.
    return onBoard == _blocks.size();
}

bool BoardManager::IsPausedOrComplete() const {
    GameManager* gm = gameManager.Get();
    if (!gm)
        return false;
    return gm->CurrentState() == GameManager::State::PAUSE ||
           gm->CurrentState() == GameManager::State::LEVEL_COMPLETE;
}

void BoardManager::TryTriggerLevelCompleteIfReady() {
    GameManager* gm = gameManager.Get();
    // Also keeps the level from being completed a second time, since the completed state itself
    // stops the check.
    if (!gm || IsPausedOrComplete())
        return;
    if (AreAllBlocksOnBoardCollapsed())
        gm->SetLevelComplete();
}

void BoardManager::UnselectAll() {
    // Each block is lowered before the list is emptied, because the list is the only record here
    // of which ones were lifted.
    for (auto& ref : _selectedBlocks)
        if (Block* block = ref.Get())
            block->UnSelectBlock();
    _selectedBlocks.clear();
}

void BoardManager::Select(Block* block) {
    if (!block)
        return;
    block->SelectBlock();
    // A block that is selected again keeps its single entry, so the list can be counted.
    if (std::none_of(_selectedBlocks.begin(), _selectedBlocks.end(),
                     [&](auto& r) { return r.Get() == block; }))
        _selectedBlocks.emplace_back(block);
}

bool BoardManager::IsBoardZoomEnabledForCurrentLevel() const {
    // One long side is enough: with a minimum of 12, an 8x12 level zooms and an 8x8 one does not.
    return _levelData &&
           (_levelData->Rows() >= boardZoomMinDimension || _levelData->Columns() >= boardZoomMinDimension);
}

Transform* BoardManager::BoardZoomRoot() const {
    Transform* own = GetTransform();
    // A usable root is not the manager's own transform and has both the tile root and the block
    // root beneath it. Scaling a node that held only one of them would pull tiles and blocks
    // apart.
    auto passes = [&](Transform* candidate) {
        if (!candidate || candidate == own)
            return false;
        if (Transform* t = tileRoot.Get(); t && !t->IsChildOf(candidate))
            return false;
        if (Transform* b = blockRoot.Get(); b && !b->IsChildOf(candidate))
            return false;
        return true;
    };
    if (boardRootForZoom) {
        Transform* explicitRoot = boardRootForZoom.Get();
        // An assigned root that fails the test gives null; the child names below are tried only
        // when nothing was assigned.
        return passes(explicitRoot) ? explicitRoot : nullptr;
    }
    SceneObject* child = Owner()->FindChild("BoardRoot");
    if (!child)
        child = Owner()->FindChild("Root");
    Transform* candidate = child ? child->GetTransform() : nullptr;
    return passes(candidate) ? candidate : nullptr;
}

// ---- generation ------------------------------------------------------------------------------------------

std::shared_ptr<engine::Template> BoardManager::TemplateOr(const std::shared_ptr<engine::Template>& assigned,
                                                           const char* path) {
    // The authored template wins, and the resource path is read only when none is set.
    if (assigned)
        return assigned;
    return engine::Resources::Load<engine::Template>(path);
}

SceneObject* BoardManager::InstantiateAtCell(const std::shared_ptr<engine::Template>& blueprint,
                                             SceneObject* parent, const char* namePrefix, int row,
                                             int column) const {
    if (!blueprint)
        return nullptr; // a missing placeholder template was reported once, before the loop
    SceneObject* object = engine::Instantiate(blueprint, parent);
    if (!object)
        return nullptr;
    // Built by hand: a thousand cells at a level's start, and the general formatter costs more than the copy.
    std::string name = namePrefix;
    name += '_';
    name += std::to_string(row);
    name += '_';
    name += std::to_string(column);
    object->SetName(std::move(name));
    // The position comes from the current level's size, so _levelData must already describe the
    // board being built.
    object->GetTransform()->SetLocalPosition(CellCenter(row, column));
    return object;
}

SceneObject* BoardManager::TileParent() const {
    Transform* root = tileRoot.Get();
    return root ? root->Owner() : Owner();
}

SceneObject* BoardManager::BlockParent() const {
    Transform* root = blockRoot.Get();
    return root ? root->Owner() : Owner();
}

void BoardManager::InitForCurrentLevel() {
    // Tiles come first: this step loads the level that GenerateBlocks reads and fills the grid
    // where each block looks up its tile.
    GenerateTiles();
    GenerateBlocks();
}

void BoardManager::CleanBoardForNewLevel() {
    // Blocks go first, while the tile grid still exists, so that each tile can be told its block
    // is gone.
    ClearBlocks();
    ClearTiles();
}

void BoardManager::ClearTiles() {
    // From here TileAt returns null, so nothing can reach a tile through the grid while the tiles
    // are being destroyed.
    _tileGrid.reset();
    for (auto& ref : _tiles)
        if (Tile* tile = ref.Get())
            engine::Destroy(tile->Owner());
    for (auto& ref : _tilePlaceholders)
        if (SceneObject* placeholder = ref.Get())
            engine::Destroy(placeholder);
    _tiles.clear();
    _tilePlaceholders.clear();
}

void BoardManager::ClearBlocks() {
    // Runs before the blocks are destroyed, as it calls into each selected one.
    UnselectAll();
    // Tiles can outlive the blocks when only the blocks are rebuilt, so their links are cleared
    // here.
    if (_tileGrid)
        for (auto& cell : _tileGrid->Cells())
            if (Tile* tile = cell.Get())
                tile->SetCurrentBlock(nullptr);
    _blockGrid.reset();
    for (auto& ref : _blocks)
        if (Block* block = ref.Get())
            engine::Destroy(block->Owner());
    for (auto& ref : _blockPlaceholders)
        if (SceneObject* placeholder = ref.Get())
            engine::Destroy(placeholder);
    _blocks.clear();
    _blockPlaceholders.clear();
}

void BoardManager::GenerateTiles() {
    GameManager* gm = gameManager ? gameManager.Get() : GameManager::Instance();
    // Without a game manager the board shows level 1.
    int index = gm ? gm->GetLevelDataIndex() : 1;

    std::optional<LevelData> level = LoadPlayableLevel(index);
    if (!level) {
        engine::Log::Error(engine::Format("[BoardManager] Failed to load level {0}", index));
        // Level 1 is the fallback, so a failure of level 1 itself is not tried again.
        if (index != 1) {
            level = LoadPlayableLevel(1);
            engine::Log::Warning("[BoardManager] Falling back to Level 1 because the requested level data "
                                 "could not be loaded.");
            if (level)
                index = 1;
        }
        // Leaving here keeps the former level data and tiles, since neither has been touched yet.
        if (!level)
            return;
    }
    _levelData = std::move(level);

    // Must come before the new grid is made, because clearing also drops the grid.
    ClearTiles();
    auto tileBlueprint = TemplateOr(tileTemplate, TileTemplatePath);
    if (!tileBlueprint) {
        engine::Log::Error("[BoardManager] Tile prefab not found.");
        return;
    }
    auto placeholderBlueprint = TemplateOr(emptyTileTemplate, EmptyTileTemplatePath);
    if (!placeholderBlueprint)
        engine::Log::Warning(
            "[BoardManager] EmptyTile prefab not found. Cells with value 0 will have no visual placeholder.");

    int rows = _levelData->Rows();
    int columns = _levelData->Columns();
    _tileGrid.emplace(rows, columns);
    // Only works out the collider's limit; FitToScreen applies it once the tiles exist.
    FitToBounds();

    SceneObject* parent = TileParent();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            int v = _levelData->GetCompleteBlockIndex(r, c);
            // Value 0 is a hole: it gets at most a placeholder, and its grid cell stays empty, so
            // TileAt returns null there.
            if (v == 0) {
                if (SceneObject* placeholder =
                        InstantiateAtCell(placeholderBlueprint, parent, "EmptyTile", r, c))
                    _tilePlaceholders.emplace_back(placeholder);
                continue;
            }
            SceneObject* object = InstantiateAtCell(tileBlueprint, parent, "Tile", r, c);
            if (!object)
                continue;
            Tile* tile = object->GetComponent<Tile>();
            if (!tile) {
                _tilePlaceholders.emplace_back(object); // cleared with the board, but no cell of its own
                continue;
            }
            tile->SetGridData(r, c, v);
            tile->Setup(GetBlockConfig(v));
            _tiles.emplace_back(tile);
            // The list owns the clean-up and the grid the lookup, so a tile has to be entered in
            // both.
            _tileGrid->At(r, c) = tile;
        }

    FitToScreen();
    engine::Log::Info(engine::Format("[BoardManager] Created {0} tiles for Level {1} ({2}x{3})",
                                     _tiles.size(), index, rows, columns));
}

void BoardManager::GenerateBlocks() {
    if (!_levelData)
        return;
    // Clears through the new tile grid. After a plain regeneration of the blocks, this is what
    // frees the tiles from the old ones.
    ClearBlocks();
    auto blockBlueprint = TemplateOr(blockTemplate, BlockTemplatePath);
    if (!blockBlueprint) {
        engine::Log::Error("[BoardManager] Block prefab not found.");
        return;
    }
    auto placeholderBlueprint = TemplateOr(emptyBlockTemplate, EmptyBlockTemplatePath);
    if (!placeholderBlueprint)
        engine::Log::Warning(
            "[BoardManager] EmptyBlock prefab not found. Cells with value 0 will have no visual "
            "placeholder for blocks.");

    int rows = _levelData->Rows();
    int columns = _levelData->Columns();
    // Made after the clearing above, which resets the grid, and before the loop that fills it.
    _blockGrid.emplace(rows, columns);
    int layer = PhysicsLayers::NameToLayer(blockLayerName);

    SceneObject* parent = BlockParent();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // Read from the shuffled layout, while the tiles came from the complete one; a block
            // starts collapsed where both hold the same value.
            int v = _levelData->GetShuffleBlockIndex(r, c);
            if (v == 0) {
                if (SceneObject* placeholder =
                        InstantiateAtCell(placeholderBlueprint, parent, "EmptyBlock", r, c))
                    _blockPlaceholders.emplace_back(placeholder);
                continue;
            }
            SceneObject* object = InstantiateAtCell(blockBlueprint, parent, "Block", r, c);
            if (!object)
                continue;
            // A negative number means there is no layer to assign, and the template's own layers
            // stay.
            if (layer >= 0)
                SetLayerRecursive(object, layer);
            Block* block = object->GetComponent<Block>();
            if (!block) {
                _blockPlaceholders.emplace_back(object);
                continue;
            }
            // The colour must be set before the collapse test compares it with the tile's. Setup
            // comes between them because it hides the collapsed view, which SetCollapse may need
            // to show.
            block->SetGridData(r, c, v);
            block->Setup(GetBlockConfig(v));
            Tile* tile = TileAt(r, c);
            // Blocks that start in place lock silently: no particles and no sound while the level
            // is built.
            block->SetCollapse(tile, false);
            if (tile)
                tile->SetCurrentBlock(block);
            // Left until after Setup, because the box is measured from the sprite then in place.
            EnsureBlockCollider(object);
            _blocks.emplace_back(block);
            _blockGrid->At(r, c) = block;
        }
    engine::Log::Info(engine::Format("[BoardManager] Created {0} blocks from Shuffle Level ({1}x{2})",
                                     _blocks.size(), rows, columns));
}

void BoardManager::EnsureBlockCollider(SceneObject* object) const {
    // A collider authored in the template is kept with its own size.
    if (object->GetComponent<engine::Collider2D>())
        return;
    auto* box = object->AddComponent<engine::BoxCollider2D>();
    engine::SpriteView* view = object->GetComponentInChildren<engine::SpriteView>(false);
    // With no sprite to measure, the new box keeps its default size.
    if (!view || !view->sprite)
        return;
    engine::Bounds bounds = view->WorldBounds();
    Vec3 scale = object->GetTransform()->LossyScale();
    // The board is already scaled when blocks are made, so the world size is divided by the
    // object's scale: 0.5 units wide at scale 0.5 gives a local width of 1. The lower bound avoids
    // dividing by zero.
    float sx = std::max(std::fabs(scale.x), 0.001f);
    float sy = std::max(std::fabs(scale.y), 0.001f);
    box->size = Vec2(bounds.Size().x / sx, bounds.Size().y / sy);
    // The box offset is local, so the sprite's world centre is brought into the object's space; a
    // sprite drawn off-centre keeps its box over it.
    Vec3 center = object->GetTransform()->InverseTransformPoint(bounds.center);
    box->offset = Vec2(center.x, center.y);
}

// ---- fitting ---------------------------------------------------------------------------------------------

void BoardManager::FitToBounds() {
    // The largest float stands for "no limit" and remains when there is no collider or the board
    // has no area.
    _scaleFromCollider = std::numeric_limits<float>::max();
    engine::BoxCollider2D* bounds = boardBoundsCollider.Get();
    if (!bounds || !_levelData)
        return;
    float boardWidth = cellSize * static_cast<float>(_levelData->Columns());
    float boardHeight = cellSize * static_cast<float>(_levelData->Rows());
    // Written as a negated comparison so that a NaN size is turned away along with zero and
    // negative ones.
    if (!(boardWidth > 0.f) || !(boardHeight > 0.f))
        return;
    Vec3 scale = bounds->GetTransform()->LossyScale();
    float width = bounds->size.x * std::fabs(scale.x);
    float height = bounds->size.y * std::fabs(scale.y);
    // The tighter side decides, and the cap of 1 means a collider only shrinks the board: 6x8
    // bounds around an 8x8 board give 0.75.
    _scaleFromCollider = std::min({width / boardWidth, height / boardHeight, 1.f});
}

engine::Camera* BoardManager::ActiveCamera() const {
    // Remembered once found: looking the main camera up scans the scene, and this runs every frame.
    if (!mainCamera)
        mainCamera = engine::Camera::Main();
    return mainCamera.Get();
}

void BoardManager::FitToScreen() {
    engine::Camera* camera = ActiveCamera();
    // The view size below is valid only for an orthographic camera; with any other the present
    // scale stays.
    if (!camera || !camera->orthographic || !_levelData)
        return;
    float h = 2.f * camera->orthographicSize;
    // Avoids a division by zero when the screen reports no height.
    int screenHeight = std::max(engine::Screen::Height(), 1);
    float w = h * static_cast<float>(engine::Screen::Width()) / static_cast<float>(screenHeight);
    // The narrower fit wins. Orthographic size 5 on a 1080x1920 screen gives h 10 and w 5.625;
    // with padding 0.9 and 8x8 cells of size 1 that is min(0.633, 1.125) = 0.633. Without a
    // collider limit a small board may grow beyond 1.
    float s = std::min(portraitPadding * w / (cellSize * static_cast<float>(_levelData->Columns())),
                       portraitPadding * h / (cellSize * static_cast<float>(_levelData->Rows())));
    if (_scaleFromCollider < std::numeric_limits<float>::max())
        s = std::min(s, _scaleFromCollider);

    // One shared root scales tiles and blocks together and keeps its position.
    if (Transform* zoomRoot = BoardZoomRoot()) {
        zoomRoot->SetLocalScale(Vec3(s));
    } else {
        // Without it, both parents get the same scale and are moved back to their origin so that
        // the cells still line up. When both are the same object, the values are simply set twice.
        for (Transform* root : {TileParent()->GetTransform(), BlockParent()->GetTransform()}) {
            root->SetLocalScale(Vec3(s));
            root->SetLocalPosition(Vec3(0.f));
        }
    }
    // Sent last, so a listener that reads the board's scale finds the new one.
    BoardZoomController::NotifyBoardRefit(this);
}

} // namespace Tessary
