#include "puzzle/core/BoardManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Resources.h"
#include "engine/data/Template.h"
#include "engine/input/Input.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteView.h"
#include "puzzle/core/Block.h"
#include "puzzle/core/BlockConfig.h"
#include "puzzle/core/BoardZoomController.h"
#include "puzzle/core/GameAudio.h"
#include "puzzle/core/GameConfig.h"
#include "puzzle/core/GameManager.h"
#include "puzzle/core/PhysicsLayers.h"
#include "puzzle/core/SimpleAnimation.h"
#include "puzzle/core/Tile.h"
#include "puzzle/core/TrayManager.h"
#include "puzzle/core/TraySlot.h"
#include "puzzle/core/WandTool.h"
#include "puzzle/ui/TutorialView.h"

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
    if (rows <= 0 || columns <= 0 || startRow < 0 || startRow >= rows || startColumn < 0 ||
        startColumn >= columns)
        return found;
    enum : std::uint8_t { Unseen = 0, Taken = 1, Refused = 2 };
    const std::size_t w = static_cast<std::size_t>(columns) + 2; // padded width
    const std::size_t h = static_cast<std::size_t>(rows) + 2;
    std::vector<std::uint8_t> state(w * h, Unseen);
    for (std::size_t c = 0; c < w; ++c)
        state[c] = state[(h - 1) * w + c] = Refused;
    for (std::size_t r = 0; r < h; ++r)
        state[r * w] = state[r * w + w - 1] = Refused;
    std::ptrdiff_t step[8];
    for (int k = 0; k < 8; ++k)
        step[k] = static_cast<std::ptrdiff_t>(NeighbourOffsets[k][0]) * static_cast<std::ptrdiff_t>(w) +
                  NeighbourOffsets[k][1];
    // Padded cell -> grid cell index.
    auto gridIndex = [&](std::size_t padded) {
        return (padded / w - 1) * static_cast<std::size_t>(columns) + (padded % w - 1);
    };

    std::size_t start =
        (static_cast<std::size_t>(startRow) + 1) * w + static_cast<std::size_t>(startColumn) + 1;
    T* first = accept(gridIndex(start));
    if (!first)
        return found;
    std::vector<std::size_t> queue;
    queue.reserve(256);
    found.reserve(256);
    state[start] = Taken;
    queue.push_back(start);
    found.push_back(first);
    for (std::size_t head = 0; head < queue.size(); ++head) {
        std::size_t at = queue[head];
        for (std::ptrdiff_t delta : step) {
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
    if (std::isnan(value))
        return INT_MIN;
    return static_cast<int>(std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

void SetLayerRecursive(SceneObject* object, int layer) {
    object->SetLayer(layer);
    for (SceneObject* child : object->Children())
        SetLayerRecursive(child, layer);
}

// A block about to fly to the board: under the block root without a jump, drawn above the others.
void LiftOff(Block* block, Transform* root) {
    BoardManager::ReparentBlockToBlockRootPreservingWorld(block, root, block->GetTransform()->Position());
    block->SetSortingToSelectedOrder();
    GameAudio::PlayMoveGem();
}

// The end of a flight onto a board tile: full size, back in the board's drawing order, collapsed when
// the tile is the block's colour (the stop sound otherwise). False when the block is gone.
bool Land(const Ref<Block>& flying, const Ref<Tile>& landing) {
    Block* b = flying.Get();
    if (!b)
        return false;
    b->GetTransform()->SetLocalScale(Vec3(1.f));
    b->SetSortingToDefaultOrder();
    b->SetIconSortingLayer(BoardManager::BoardSortingLayerName);
    b->SetCollapse(landing.Get(), true);
    if (!b->IsCollapsed())
        GameAudio::PlayGemStop();
    return true;
}

// A level the board can play, or none with the reason logged.
std::optional<LevelData> LoadPlayableLevel(int index) {
    std::optional<LevelData> level = LevelData::LoadFromResources(index);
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
    if (GameConfig* config = gm ? gm->GetGameConfig() : nullptr) {
        moveToTileDuration = config->moveToTileDuration;
        moveToTileStaggerDelay = config->moveToTileStaggerDelay;
        moveToTileEase = config->moveToTileEase;
    }
}

void BoardManager::LoadBlockConfigs() {
    for (int i = 0; i < BlockConfigCount; ++i) {
        std::string path = i == 0 ? std::string(BlockConfigPath) + "/BlockEmpty"
                                  : engine::Format("{0}/Block{1}", BlockConfigPath, i - 1);
        _blockConfigs[static_cast<std::size_t>(i)] = engine::Resources::Load<BlockConfig>(path);
    }
}

const BlockConfig* BoardManager::GetBlockConfig(int index) const {
    if (index < 0 || index >= BlockConfigCount)
        return nullptr;
    return _blockConfigs[static_cast<std::size_t>(index)].get();
}

TrayManager* BoardManager::GetTrayManager() const {
    return trayManager.Get();
}

// ---- queries ---------------------------------------------------------------------------------------------

Tile* BoardManager::TileAt(int row, int column) const {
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
    return Vec3((static_cast<float>(column) - static_cast<float>(columns - 1) * 0.5f) * cellSize,
                (static_cast<float>(rows - 1) * 0.5f - static_cast<float>(row)) * cellSize, 0.f);
}

bool BoardManager::IsBlockOnBoard(const Block* block) const {
    if (!block || !_blockGrid || !_blockGrid->InBounds(block->Row(), block->Column()))
        return false;
    return _blockGrid->At(block->Row(), block->Column()).Get() == block;
}

bool BoardManager::AreAllBlocksOnBoardCollapsed() const {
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
    if (!gm || IsPausedOrComplete())
        return;
    if (AreAllBlocksOnBoardCollapsed())
        gm->SetLevelComplete();
}

void BoardManager::UnselectAll() {
    for (auto& ref : _selectedBlocks)
        if (Block* block = ref.Get())
            block->UnSelectBlock();
    _selectedBlocks.clear();
}

void BoardManager::Select(Block* block) {
    if (!block)
        return;
    block->SelectBlock();
    if (std::none_of(_selectedBlocks.begin(), _selectedBlocks.end(),
                     [&](auto& r) { return r.Get() == block; }))
        _selectedBlocks.emplace_back(block);
}

bool BoardManager::IsBoardZoomEnabledForCurrentLevel() const {
    return _levelData &&
           (_levelData->Rows() >= boardZoomMinDimension || _levelData->Columns() >= boardZoomMinDimension);
}

Transform* BoardManager::BoardZoomRoot() const {
    Transform* own = GetTransform();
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
    object->SetName(engine::Format("{0}_{1}_{2}", namePrefix, row, column));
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
    GenerateTiles();
    GenerateBlocks();
}

void BoardManager::CleanBoardForNewLevel() {
    ClearBlocks();
    ClearTiles();
}

void BoardManager::ClearTiles() {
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
    UnselectAll();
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
    int index = gm ? gm->GetLevelDataIndex() : 1;

    std::optional<LevelData> level = LoadPlayableLevel(index);
    if (!level) {
        engine::Log::Error(engine::Format("[BoardManager] Failed to load level {0}", index));
        if (index != 1) {
            level = LoadPlayableLevel(1);
            engine::Log::Warning("[BoardManager] Falling back to Level 1 because the requested level data "
                                 "could not be loaded.");
            if (level)
                index = 1;
        }
        if (!level)
            return;
    }
    _levelData = std::move(level);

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
    FitToBounds();

    SceneObject* parent = TileParent();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            int v = _levelData->GetCompleteBlockIndex(r, c);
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
            _tileGrid->At(r, c) = tile;
        }

    FitToScreen();
    engine::Log::Info(engine::Format("[BoardManager] Created {0} tiles for Level {1} ({2}x{3})",
                                     _tiles.size(), index, rows, columns));
}

void BoardManager::GenerateBlocks() {
    if (!_levelData)
        return;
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
    _blockGrid.emplace(rows, columns);
    int layer = PhysicsLayers::NameToLayer(blockLayerName);

    SceneObject* parent = BlockParent();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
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
            if (layer >= 0)
                SetLayerRecursive(object, layer);
            Block* block = object->GetComponent<Block>();
            if (!block) {
                _blockPlaceholders.emplace_back(object);
                continue;
            }
            block->SetGridData(r, c, v);
            block->Setup(GetBlockConfig(v));
            Tile* tile = TileAt(r, c);
            block->SetCollapse(tile, false);
            if (tile)
                tile->SetCurrentBlock(block);
            EnsureBlockCollider(object);
            _blocks.emplace_back(block);
            _blockGrid->At(r, c) = block;
        }
    engine::Log::Info(engine::Format("[BoardManager] Created {0} blocks from Shuffle Level ({1}x{2})",
                                     _blocks.size(), rows, columns));
}

void BoardManager::EnsureBlockCollider(SceneObject* object) const {
    if (object->GetComponent<engine::Collider2D>())
        return;
    auto* box = object->AddComponent<engine::BoxCollider2D>();
    engine::SpriteView* view = object->GetComponentInChildren<engine::SpriteView>(false);
    if (!view || !view->sprite)
        return;
    engine::Bounds bounds = view->WorldBounds();
    Vec3 scale = object->GetTransform()->LossyScale();
    float sx = std::max(std::fabs(scale.x), 0.001f);
    float sy = std::max(std::fabs(scale.y), 0.001f);
    box->size = Vec2(bounds.Size().x / sx, bounds.Size().y / sy);
    Vec3 center = object->GetTransform()->InverseTransformPoint(bounds.center);
    box->offset = Vec2(center.x, center.y);
}

// ---- fitting ---------------------------------------------------------------------------------------------

void BoardManager::FitToBounds() {
    _scaleFromCollider = std::numeric_limits<float>::max();
    engine::BoxCollider2D* bounds = boardBoundsCollider.Get();
    if (!bounds || !_levelData)
        return;
    float boardWidth = cellSize * static_cast<float>(_levelData->Columns());
    float boardHeight = cellSize * static_cast<float>(_levelData->Rows());
    if (!(boardWidth > 0.f) || !(boardHeight > 0.f))
        return;
    Vec3 scale = bounds->GetTransform()->LossyScale();
    float width = bounds->size.x * std::fabs(scale.x);
    float height = bounds->size.y * std::fabs(scale.y);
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
    if (!camera || !camera->orthographic || !_levelData)
        return;
    float h = 2.f * camera->orthographicSize;
    int screenHeight = std::max(engine::Screen::Height(), 1);
    float w = h * static_cast<float>(engine::Screen::Width()) / static_cast<float>(screenHeight);
    float s = std::min(portraitPadding * w / (cellSize * static_cast<float>(_levelData->Columns())),
                       portraitPadding * h / (cellSize * static_cast<float>(_levelData->Rows())));
    if (_scaleFromCollider < std::numeric_limits<float>::max())
        s = std::min(s, _scaleFromCollider);

    if (Transform* zoomRoot = BoardZoomRoot()) {
        zoomRoot->SetLocalScale(Vec3(s));
    } else {
        for (Transform* root : {TileParent()->GetTransform(), BlockParent()->GetTransform()}) {
            root->SetLocalScale(Vec3(s));
            root->SetLocalPosition(Vec3(0.f));
        }
    }
    BoardZoomController::NotifyBoardRefit(this);
}

// ---- input -----------------------------------------------------------------------------------------------

void BoardManager::OnUpdate() {
    if (IsPausedOrComplete()) {
        if (WandTool* wand = wandTool.Get(); wand && wand->Owner()->ActiveSelf())
            wand->Owner()->SetActive(false);
        UnselectAll();
        return;
    }
    if (engine::Input::GetKeyDown(engine::Key::A) && wandTool)
        ShowWandTool();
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

std::optional<Vec2> BoardManager::PointerWorldPoint() const {
    engine::Camera* camera = ActiveCamera();
    if (!camera)
        return std::nullopt;
    Vec3 world = camera->ScreenToWorldPoint(Vec3(engine::Input::PointerPosition(), 0.f));
    return Vec2(world.x, world.y);
}

void BoardManager::HandlePointer() {
    if (!ActiveCamera())
        return;
    if (!_deferredLeftClickPending) {
        if (!engine::Input::GetMouseButtonDown(0) || _isMoveToTilesInProgress)
            return;
        std::optional<Vec2> point = PointerWorldPoint();
        if (!point)
            return;
        TutorialView* tutorial = TutorialView::Instance();
        bool tutorialActive = tutorial && tutorial->IsTutorialActive();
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

    if (engine::Input::GetMouseButton(0) && !_deferredLeftClickDragged &&
        glm::distance(engine::Input::PointerPosition(), _deferredLeftClickDownScreenPos) >
            LeftClickDragThresholdPixels)
        _deferredLeftClickDragged = true;
    if (!engine::Input::GetMouseButtonUp(0))
        return;
    _deferredLeftClickPending = false;
    if (_deferredLeftClickDragged || _isMoveToTilesInProgress)
        return; // a pan of the zoomed board, or a release during flights
    if (std::optional<Vec2> point = PointerWorldPoint())
        HandleBlockClickAtWorldPoint(*point);
}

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

void BoardManager::HandleBlockClickAtWorldPoint(const Vec2& worldPoint) {
    TutorialView* tutorial = TutorialView::Instance();
    bool t = tutorial && tutorial->IsTutorialActive();

    if (TryHandleWandPress(worldPoint, t))
        return;

    TrayManager* tray = trayManager.Get();
    if (!t && tray && tray->TryHandleMoreSlotClick(worldPoint))
        return;

    int blockLayer = PhysicsLayers::NameToLayer(blockLayerName);
    int blockMask = blockLayer >= 0 ? PhysicsLayers::MaskOf(blockLayer) : -1;
    if (engine::Collider2D* hit = engine::Physics2D::OverlapPoint(worldPoint, blockMask))
        if (Block* block = hit->Owner()->GetComponentInParent<Block>()) {
            if (!t || tutorial->TryHandleBlockClick(block))
                ProcessBlockClicked(block);
            return;
        }

    if (engine::Collider2D* hit = engine::Physics2D::OverlapPoint(worldPoint, PhysicsLayers::HitMask()))
        if (TraySlot* slot = hit->Owner()->GetComponentInParent<TraySlot>()) {
            HandleTraySlotTap(slot, t);
            return;
        }

    if (!_tileGrid || !_levelData)
        return;
    if (Tile* tile = TryGetTileAtWorldPoint(worldPoint))
        HandleTileTap(tile, t);
}

void BoardManager::HandleTraySlotTap(TraySlot* slot, bool tutorialActive) {
    TrayManager* tray = trayManager.Get();
    if (!tray)
        return;
    if (tutorialActive && !TutorialView::Instance()->TryHandleTraySlotClick(slot))
        return;
    std::vector<Block*> onBoard;
    for (Block* block : SelectedBlocks())
        if (IsBlockOnBoard(block))
            onBoard.push_back(block);
    if (onBoard.empty() || !tray->TryPlaceBlocksFromSlot(slot, onBoard))
        return;
    ReleaseTileRelationsForBlocksOnTray();
    UnselectAll();
}

void BoardManager::HandleTileTap(Tile* tile, bool tutorialActive) {
    if (tutorialActive && !TutorialView::Instance()->TryHandleTileClick(tile))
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

void BoardManager::ProcessBlockClicked(Block* block) {
    if (!block)
        return;
    TrayManager* tray = trayManager.Get();
    if (tray && tray->IsBlockOnTray(block)) {
        GameAudio::PlayClickGem();
        std::vector<Block*> run = tray->GetContiguousBlocksSameColor(block);
        if (run.empty())
            return;
        bool wasSelected = block->IsSelected();
        UnselectAll();
        if (wasSelected)
            return; // a second tap deselects
        for (Block* b : run)
            Select(b);
        return;
    }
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
                                     Tile* t = cells[i].Get();
                                     return t && t->IsEmpty() && t->ColorIndex() == color ? t : nullptr;
                                 });
}

Tile* BoardManager::TryGetTileAtWorldPoint(const Vec2& worldPoint) const {
    Transform* root = tileRoot.Get();
    if (!root || !_tileGrid)
        return nullptr;
    Vec3 local = root->InverseTransformPoint(Vec3(worldPoint, 0.f));
    int rows = _tileGrid->Rows();
    int columns = _tileGrid->Columns();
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

// ---- moves -----------------------------------------------------------------------------------------------

void BoardManager::ReparentBlockToBlockRootPreservingWorld(Block* block, Transform* parent,
                                                           const Vec3& worldPosition) {
    if (!block || !parent)
        return;
    Transform* t = block->GetTransform();
    Vec3 worldScale = t->LossyScale();
    t->SetParent(parent, true);
    Vec3 parentScale = parent->LossyScale();
    auto safe = [](float v) { return std::max(v, 0.000001f); };
    t->SetLocalScale(Vec3(worldScale.x / safe(parentScale.x), worldScale.y / safe(parentScale.y),
                          worldScale.z / safe(parentScale.z)));
    t->SetPosition(worldPosition);
    block->SetRootScale(1.f);
}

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
        if (_blockGrid->InBounds(block->Row(), block->Column())) {
            auto& cell = _blockGrid->At(block->Row(), block->Column());
            if (cell.Get() == block)
                cell = nullptr;
            if (Tile* left = TileAt(block->Row(), block->Column()); left && left->CurrentBlock() == block)
                left->SetCurrentBlock(nullptr);
        }
        LiftOff(block, root);

        float delay = moveToTileStaggerDelay * static_cast<float>(i);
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
    float settle = moveToTileStaggerDelay * static_cast<float>(n - 1) + moveToTileDuration;
    SimpleAnimation::DelayedCall(this, settle, [this, trayChanged] {
        _isMoveToTilesInProgress = false;
        UnselectAll();
        if (TrayManager* t = trayManager.Get(); t && trayChanged)
            t->SortTrayBlocksByColor();
        TryTriggerLevelCompleteIfReady();
    });
}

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

// ---- boosters --------------------------------------------------------------------------------------------

void BoardManager::ShowWandTool() {
    GameManager* gm = gameManager.Get();
    if (gm && gm->CurrentState() != GameManager::State::PLAYING)
        return;
    if (WandTool* wand = wandTool.Get())
        wand->Owner()->SetActive(true);
}

void BoardManager::TryCleanTray() {
    if (IsPausedOrComplete() || _isMoveToTilesInProgress)
        return;
    CleanTray();
}

void BoardManager::TryUseMagnet() {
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
    if (!IsBlockOnBoard(sourceBlock))
        return 0;
    Tile* tile = TileAt(sourceBlock->Row(), sourceBlock->Column());
    if (!tile)
        return 0;
    int needed = tile->ColorIndex();

    // The scan stops at the first board partner, so a tray block wins only when it comes earlier in
    // creation order than every matching block on the board.
    TrayManager* tray = trayManager.Get();
    Block* boardPartner = nullptr;
    Block* trayPartner = nullptr;
    for (auto& ref : _blocks) {
        Block* candidate = ref.Get();
        if (!candidate || candidate == sourceBlock || candidate->IsCollapsed() ||
            candidate->ColorIndex() != needed)
            continue;
        if (usedInBatch && usedInBatch->contains(candidate))
            continue;
        if (IsBlockOnBoard(candidate)) {
            boardPartner = candidate;
            break;
        }
        if (!trayPartner && tray && tray->IsBlockOnTray(candidate))
            trayPartner = candidate;
    }
    Block* partner = trayPartner ? trayPartner : boardPartner;
    if (!partner)
        return 0;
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
    if (!_blockGrid->InBounds(source->Row(), source->Column()) ||
        !_blockGrid->InBounds(candidate->Row(), candidate->Column()))
        return;
    Tile* sourceTile = TileAt(source->Row(), source->Column());
    Tile* candidateTile = TileAt(candidate->Row(), candidate->Column());
    if (!sourceTile || !candidateTile)
        return;

    auto& sourceCell = _blockGrid->At(source->Row(), source->Column());
    auto& candidateCell = _blockGrid->At(candidate->Row(), candidate->Column());
    std::swap(sourceCell, candidateCell);
    Block* onSourceTile = sourceTile->CurrentBlock();
    sourceTile->SetCurrentBlock(candidateTile->CurrentBlock());
    candidateTile->SetCurrentBlock(onSourceTile);

    Transform* root = BlockParent()->GetTransform();
    source->GetTransform()->SetParent(root, true);
    candidate->GetTransform()->SetParent(root, true);
    GameAudio::PlayMoveGem();
    Vec3 sourcePosition = source->GetTransform()->LocalPosition();
    source->GetTransform()->SetLocalPosition(candidate->GetTransform()->LocalPosition());
    candidate->GetTransform()->SetLocalPosition(sourcePosition);
    int sourceRow = source->Row();
    int sourceColumn = source->Column();
    source->SetGridData(candidate->Row(), candidate->Column(), source->ColorIndex());
    candidate->SetGridData(sourceRow, sourceColumn, candidate->ColorIndex());

    candidate->SetCollapse(sourceTile, true);
    source->SetCollapse(candidateTile, true);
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
    float duration = tray ? tray->MoveToTrayDuration() : moveToTileDuration;
    SimpleEase ease = tray ? tray->TrayMoveEase() : moveToTileEase;
    int row = boardBlock->Row();
    int column = boardBlock->Column();
    if (!_blockGrid->InBounds(row, column))
        return;
    Tile* tile = TileAt(row, column);
    TraySlot* slot = tray ? tray->FindSlotForBlock(trayBlock) : nullptr;
    if (!tile || !slot)
        return;

    tile->SetCurrentBlock(nullptr);
    _blockGrid->At(row, column) = nullptr;
    slot->SetCurrentBlock(nullptr);

    // The tray block onto the board block's tile, where it collapses.
    LiftOff(trayBlock, BlockParent()->GetTransform());
    _blockGrid->At(row, column) = trayBlock;
    trayBlock->SetGridData(row, column, trayBlock->ColorIndex());
    tile->SetCurrentBlock(trayBlock);
    Ref<Block> arriving(trayBlock);
    Ref<Tile> landing(tile);
    SimpleAnimation::MoveToLocalPosition(this, trayBlock->GetTransform(),
                                         trayBlock->GetTransform()->LocalPosition(), CellCenter(row, column),
                                         duration, ease, [this, arriving, landing] {
                                             if (Land(arriving, landing))
                                                 TryTriggerLevelCompleteIfReady();
                                         });

    // The board block into the freed slot, at half size like every tray block.
    Transform* boardTransform = boardBlock->GetTransform();
    boardTransform->SetParent(slot->GetTransform(), true);
    boardTransform->SetLocalScale(Vec3(1.f));
    boardBlock->SetRootScale(0.5f);
    boardBlock->SetSortingToSelectedOrder();
    boardBlock->SetIconSortingLayer(TraySortingLayerName);
    GameAudio::PlayMoveGem();
    Ref<Block> parked(boardBlock);
    SimpleAnimation::MoveToLocalPosition(this, boardTransform, boardTransform->LocalPosition(), Vec3(0.f),
                                         duration, ease, [parked] {
                                             GameAudio::PlayGemStop();
                                             if (Block* b = parked.Get()) {
                                                 b->SetSortingToDefaultOrder();
                                                 b->SetIconSortingLayer(TraySortingLayerName);
                                             }
                                         });
    slot->SetCurrentBlock(boardBlock);
    boardBlock->SetGridData(-1, -1, boardBlock->ColorIndex());
    boardBlock->SetCollapse(nullptr, true);

    SimpleAnimation::DelayedCall(this, duration, [this] {
        if (TrayManager* t = trayManager.Get())
            t->SortTrayBlocksByColor();
    });
}

void BoardManager::UseMagnet() {
    static constexpr int MagnetLimit = 12;
    if (IsPausedOrComplete() || _blocks.empty() || !_blockGrid)
        return;
    _isUseMagnetInProgress = true;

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
    SimpleAnimation::DelayedCall(this, moveToTileDuration, [this] { TryTriggerLevelCompleteIfReady(); });
}

void BoardManager::MakeCollapseInArea(engine::Collider2D* area) {
    if (IsPausedOrComplete() || !area || _blocks.empty())
        return;
    std::vector<Block*> inside;
    for (auto& ref : _blocks) {
        Block* block = ref.Get();
        if (!block || block->IsCollapsed() || !IsBlockOnBoard(block))
            continue;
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
    for (auto& ref : cells) {
        Tile* tile = ref.Get();
        if (tile && tile->ColorIndex() == color && tile->IsEmpty() && !reserved.contains(tile))
            return tile;
    }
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
    if (_blockGrid->InBounds(block->Row(), block->Column())) {
        auto& cell = _blockGrid->At(block->Row(), block->Column());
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

    std::vector<std::pair<Block*, TraySlot*>> pairs;
    for (TraySlot* slot : tray->Slots())
        if (slot && slot->CurrentBlock())
            pairs.emplace_back(slot->CurrentBlock(), slot);
    if (pairs.empty()) {
        engine::Log::Info("[BoardManager] CleanTray: no blocks on tray.");
        return;
    }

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
            continue;
        }
        if (Block* occupant = target->CurrentBlock()) {
            // The wrong block on the target jumps to a free tile elsewhere to make room.
            Tile* free = nullptr;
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
            JumpBlockToTile(occupant, free);
        }

        reserved.insert(target);
        slot->SetCurrentBlock(nullptr);
        LiftOff(block, root);
        Transform* t = block->GetTransform();
        Ref<Block> flying(block);
        Ref<Tile> landing(target);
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

    SimpleAnimation::DelayedCall(this, moveToTileDuration, [this] {
        if (TrayManager* t = trayManager.Get())
            t->SortTrayBlocksByColor();
        TryTriggerLevelCompleteIfReady();
    });
    engine::Log::Info(
        engine::Format("[BoardManager] CleanTray completed. Moved {0} block(s) from tray to board.", moved));
}

ENGINE_COMPONENT(BoardManager)

} // namespace Tessary
