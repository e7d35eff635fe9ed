/*
 * Keeps a grid of slots that hold blocks, adds rows to it, and gathers blocks of one colour. Init
 * or ResetToOneRow builds the slots; _slots lists them row by row, so an index gives both row and
 * column. TryPlaceBlocksFromSlot claims free slots at once, flies the blocks in with staggered
 * tweens and schedules SortTrayBlocksByColor for the end of the last flight.
 * TryHandleMoreSlotClick charges coins and calls ExpandRowsByOne. Occupancy lives in the slots and
 * changes before the blocks have finished moving.
 */
#include "puzzle/core/TrayManager.h"
#include "puzzle/core/TutorialGate.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Resources.h"
#include "engine/data/Template.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/render/SpriteView.h"
#include "puzzle/core/Block.h"
#include "puzzle/core/GameAudio.h"
#include "puzzle/core/GameConfig.h"
#include "puzzle/core/GameManager.h"
#include "puzzle/core/SimpleAnimation.h"
#include "puzzle/core/TraySlot.h"
#include "puzzle/ui/BasePanel.h"
#include "puzzle/ui/UIManager.h"

#include <algorithm>
#include <optional>
#include <set>

namespace Tessary {

using engine::Vec3;

void TrayManager::Fields(engine::FieldTable& t) {
    t.Add("slotTemplate", slotTemplate);
    t.Add("slotRoot", slotRoot);
    t.Add("trayBG", trayBG);
    t.Add("moreSlotTransform", moreSlotTransform);
    t.Add("moreSlotCollider", moreSlotCollider);
    t.AddInRange("rows", rows, 1, MaxRows);
    t.Add("cellSize", cellSize);
    t.Add("heightPerRow", heightPerRow);
    t.Add("moreSlotYPadding", moreSlotYPadding);
    t.Add("moreSlotsBuyPrice", moreSlotsBuyPrice);
    t.Add("moveToTrayDuration", moveToTrayDuration);
    t.Add("staggerDelay", staggerDelay);
    t.Add("sortDuration", sortDuration);
    t.Add("moveEase", moveEase);
}

// References set through the field data win, and children found by name fill the gaps. The
// button's transform is resolved before its collider because the collider is taken from the same
// object.
void TrayManager::OnCreate() {
    if (!slotRoot)
        if (engine::SceneObject* child = Owner()->FindChild("SlotRoot"))
            slotRoot = child->GetTransform();
    if (!trayBG)
        if (engine::SceneObject* child = Owner()->FindChild("TrayBG"))
            trayBG = child->GetComponent<engine::SpriteView>();
    if (!moreSlotTransform)
        if (engine::SceneObject* child = Owner()->FindChild("MoreSlots"))
            moreSlotTransform = child->GetTransform();
    if (!moreSlotCollider && moreSlotTransform)
        moreSlotCollider = moreSlotTransform->Owner()->GetComponent<engine::Collider2D>();
}

std::vector<TraySlot*> TrayManager::Slots() const {
    std::vector<TraySlot*> out;
    out.reserve(_slots.size());
    // Destroyed slots stay in the result as null, which keeps the indices aligned with _slots;
    // callers must check each entry.
    for (auto& slot : _slots)
        out.push_back(slot.Get());
    return out;
}

engine::SceneObject* TrayManager::MoreSlotsObject() const {
    engine::Transform* t = moreSlotTransform.Get();
    return t ? t->Owner() : nullptr;
}

// ---- building ---------------------------------------------------------------------------------------------

void TrayManager::ApplyGameConfig() {
    GameManager* gm = GameManager::Instance();
    if (!gm)
        gm = engine::FindObjectOfType<GameManager>();
    GameConfig* config = gm ? gm->GetGameConfig() : nullptr;
    // Without a config the timing fields keep the values they already hold, and Init still goes on
    // to build the slots.
    if (!config) {
        engine::Log::Warning("[TrayManager] GameConfig is null. Using default tray move timings.");
        return;
    }
    moveToTrayDuration = config->moveToTrayDuration;
    staggerDelay = config->trayStaggerDelay;
    sortDuration = config->traySortDuration;
    moveEase = config->trayMoveEase;
    engine::Log::Info(
        engine::Format("[TrayManager] Config applied: moveToTrayDuration={0}, stagger={1}, sort={2}, "
                       "ease={3}",
                       moveToTrayDuration, staggerDelay, sortDuration, SimpleEaseName(moveEase)));
}

void TrayManager::Init() {
    ApplyGameConfig();
    GenerateSlots();
}

void TrayManager::ResetToOneRow() {
    rows = 1;
    GenerateSlots();
}

std::shared_ptr<engine::Template> TrayManager::SlotTemplate() {
    if (slotTemplate)
        return slotTemplate;
    return engine::Resources::Load<engine::Template>(TraySlotTemplatePath);
}

engine::SceneObject* TrayManager::SlotParent() const {
    engine::Transform* root = slotRoot.Get();
    return root ? root->Owner() : Owner();
}

// Centres the grid on the parent's origin, with row 0 on top. With cellSize 1, column 0 lies at x
// = -5.5 and column 11 at 5.5; with two rows, row 0 lies at y = 0.5 and row 1 at -0.5.
Vec3 TrayManager::SlotLocalPosition(int index, int rowCount) const {
    int row = index / SlotsPerRow;
    int column = index % SlotsPerRow;
    return Vec3((static_cast<float>(column) - 5.5f) * cellSize,
                cellSize * ((static_cast<float>(rowCount) - 1.f) * 0.5f - static_cast<float>(row)), 0.f);
}

void TrayManager::CreateSlot(const std::shared_ptr<engine::Template>& blueprint, int row, int column) {
    engine::SceneObject* object = engine::Instantiate(blueprint, SlotParent());
    if (!object)
        return;
    object->SetName(engine::Format("TraySlot_{0}_{1}", row, column));
    // The position depends on the total row count, so rows must hold its new value before this is
    // called.
    object->GetTransform()->SetLocalPosition(SlotLocalPosition(row * SlotsPerRow + column, rows));
    if (TraySlot* slot = object->GetComponent<TraySlot>())
        _slots.emplace_back(slot);
}

void TrayManager::ClearSlots() {
    for (auto& slot : _slots)
        if (TraySlot* s = slot.Get())
            engine::Destroy(s->Owner());
    // Destroyed objects go at the end of the frame, but the list is emptied now, so slots created
    // later in the same call start again at index 0.
    _slots.clear();
}

void TrayManager::GenerateSlots() {
    ClearSlots();
    auto blueprint = SlotTemplate();
    if (!blueprint) {
        engine::Log::Error("[TrayManager] TraySlot prefab not found.");
        return;
    }
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < SlotsPerRow; ++column)
            CreateSlot(blueprint, row, column);
    // The background is resized first because the button is then placed from its bounds.
    // ExpandRowsByOne keeps the same order.
    UpdateTrayBGHeight();
    UpdateMoreSlotPositionAndVisibility();
    engine::Log::Info(
        engine::Format("[TrayManager] Created {0} slots ({1}x{2})", _slots.size(), rows, SlotsPerRow));
}

void TrayManager::ExpandRowsByOne() {
    if (rows >= MaxRows)
        return;
    ++rows;
    auto blueprint = SlotTemplate();
    if (!blueprint) {
        engine::Log::Error("[TrayManager] TraySlot prefab not found (ExpandRowsByOne).");
        return;
    }
    // One more row moves the centre of the grid, so the old slots shift as well: from one row to
    // two, row 0 goes from y = 0 to half a cell up. Blocks in them are children and move along.
    for (std::size_t i = 0; i < _slots.size(); ++i)
        if (TraySlot* slot = _slots[i].Get())
            slot->GetTransform()->SetLocalPosition(SlotLocalPosition(static_cast<int>(i), rows));
    int newRow = rows - 1;
    for (int column = 0; column < SlotsPerRow; ++column)
        CreateSlot(blueprint, newRow, column);
    UpdateTrayBGHeight();
    UpdateMoreSlotPositionAndVisibility();
}

void TrayManager::UpdateTrayBGHeight() {
    engine::SpriteView* bg = trayBG.Get();
    if (!bg)
        return;
    float height = heightPerRow * static_cast<float>(rows);
    if (bg->drawMode == engine::SpriteDrawMode::Sliced) {
        bg->size.y = height;
        return;
    }
    // A simple picture is stretched by its object's scale instead.
    engine::Vec2 native = bg->DrawnSize();
    // Guards the division below. A target height of 3 and a drawn height of 1.5 give a y scale of
    // 2.
    if (native.y <= 0.f)
        return;
    engine::Transform* t = bg->GetTransform();
    Vec3 scale = t->LocalScale();
    scale.y = height / native.y;
    t->SetLocalScale(scale);
}

void TrayManager::UpdateMoreSlotPositionAndVisibility() {
    engine::Transform* button = moreSlotTransform.Get();
    engine::SpriteView* bg = trayBG.Get();
    if (!button || !bg)
        return;
    TutorialGate* tutorial = engine::Provided<TutorialGate>::Get();
    bool show = rows < MaxRows && !(tutorial && tutorial->IsTutorialHidingMoreSlots());
    // Hiding the object also stops purchases, as TryHandleMoreSlotClick ignores an inactive
    // button.
    button->Owner()->SetActive(show);
    if (!show)
        return;
    engine::Bounds bounds = bg->WorldBounds();
    Vec3 position = button->Position();
    // Follows the bottom edge of the background as the tray grows: an edge at y = -2 with a
    // padding of 0.3 puts the button at -1.7. Its own z is kept.
    button->SetPosition(Vec3(bounds.center.x, bounds.Min().y + moreSlotYPadding, position.z));
}

// ---- blocks ----------------------------------------------------------------------------------------------

bool TrayManager::IsBlockOnTray(const Block* block) const {
    return FindSlotForBlock(block) != nullptr;
}

TraySlot* TrayManager::FindSlotForBlock(const Block* block) const {
    // Without this check a null block would match the first empty slot, whose current block is
    // null too.
    if (!block)
        return nullptr;
    for (auto& ref : _slots)
        if (TraySlot* slot = ref.Get(); slot && slot->CurrentBlock() == block)
            return slot;
    return nullptr;
}

bool TrayManager::RemoveBlockFromTray(const Block* block) {
    TraySlot* slot = FindSlotForBlock(block);
    if (!slot)
        return false;
    // Frees the slot and nothing else: the block keeps its parent and place until the caller moves
    // it, and the gap stays until the next sort.
    slot->SetCurrentBlock(nullptr);
    return true;
}

void TrayManager::AttachToSlot(Block* block, TraySlot* slot) {
    engine::Transform* t = block->GetTransform();
    // Read before the parent changes, since the world scale depends on the parent chain. The x
    // value is then used for all axes, so blocks are taken to be scaled evenly.
    float worldScale = t->LossyScale().x;
    t->SetParent(slot->GetTransform(), true);
    t->SetLocalScale(Vec3(worldScale));
}

bool TrayManager::TryPlaceBlocksFromSlot(TraySlot* startSlot, const std::vector<Block*>& blocks) {
    // startSlot acts as a condition: it must be an empty slot of this tray. The blocks themselves
    // go to the free slots in list order, beginning with the first, whichever slot was given.
    if (blocks.empty() || !startSlot || !startSlot->IsEmpty())
        return false;
    if (std::none_of(_slots.begin(), _slots.end(), [&](auto& s) { return s.Get() == startSlot; }))
        return false;

    // Null entries and blocks already on the tray are dropped, so a block cannot end up in two
    // slots through this call.
    std::vector<Block*> incoming;
    for (Block* block : blocks)
        if (block && !IsBlockOnTray(block))
            incoming.push_back(block);
    if (incoming.empty())
        return false;

    std::vector<TraySlot*> free;
    for (auto& ref : _slots)
        if (TraySlot* slot = ref.Get(); slot && slot->IsEmpty())
            free.push_back(slot);
    if (free.empty())
        return false;

    // With 5 incoming blocks and 3 free slots, the first 3 are placed and the other 2 stay
    // untouched; the call still answers true.
    std::size_t n = std::min(incoming.size(), free.size());
    for (std::size_t i = 0; i < n; ++i) {
        Block* block = incoming[i];
        TraySlot* slot = free[i];
        // The slot is claimed before the flight starts, so another placement made during the
        // animation sees it as taken.
        slot->SetCurrentBlock(block);
        block->UnSelectBlock();
        block->SetRootScale(1.f);
        block->SetSortingToSelectedOrder();
        block->SetIconSortingLayer(TraySortingLayerName);
        // The block must be a child of the slot before its tweens start, because they read and
        // write local values: the flight ends at the slot's own origin.
        AttachToSlot(block, slot);
        GameAudio::PlayMoveGem();

        float delay = staggerDelay * static_cast<float>(i);
        engine::Transform* t = block->GetTransform();
        // The completion action runs later, when the block may be gone, so it holds a Ref and
        // checks it instead of keeping the raw pointer.
        engine::Ref<Block> landing(block);
        SimpleAnimation::DelayedMoveToLocalPosition(this, t, Vec3(0.f), moveToTrayDuration, moveEase, delay,
                                                    [landing] {
                                                        GameAudio::PlayGemStop();
                                                        if (Block* b = landing.Get())
                                                            b->SetSortingToDefaultOrder();
                                                    });
        SimpleAnimation::DelayedScaleTransform(this, t, Vec3(0.5f), moveToTrayDuration, moveEase, delay);
    }
    // The last block starts after n - 1 staggers and then needs its flight time. With 4 blocks, a
    // stagger of 0.05 and a duration of 0.3, the sort comes after 0.15 + 0.3 = 0.45 seconds.
    // Capturing this is sound because the task runs on this component and stops with it.
    float settle = staggerDelay * static_cast<float>(n - 1) + moveToTrayDuration;
    SimpleAnimation::DelayedCall(this, settle, [this] { SortTrayBlocksByColor(); });
    return true;
}

// Finds the start block's slot, then walks left and right until a slot is empty or holds another
// colour. The result is ordered start, left neighbours, right neighbours: for colours 3, 1, 1, 1,
// 2 and a start at index 2, it holds the blocks at 2, 1, 3. Runs continue across row ends, as only
// the list index counts. A null block or one not on the tray gives an empty list.
std::vector<Block*> TrayManager::GetContiguousBlocksSameColor(const Block* startBlock) const {
    std::vector<Block*> run;
    int start = -1;
    for (std::size_t i = 0; i < _slots.size(); ++i)
        if (TraySlot* slot = _slots[i].Get(); slot && startBlock && slot->CurrentBlock() == startBlock) {
            start = static_cast<int>(i);
            break;
        }
    if (start < 0)
        return run;
    int color = startBlock->ColorIndex();
    auto blockAt = [&](int i) -> Block* {
        TraySlot* slot = _slots[static_cast<std::size_t>(i)].Get();
        Block* b = slot ? slot->CurrentBlock() : nullptr;
        return b && b->ColorIndex() == color ? b : nullptr;
    };
    run.push_back(const_cast<Block*>(startBlock));
    for (int i = start - 1; i >= 0; --i) {
        Block* b = blockAt(i);
        if (!b)
            break;
        run.push_back(b);
    }
    for (int i = start + 1; i < static_cast<int>(_slots.size()); ++i) {
        Block* b = blockAt(i);
        if (!b)
            break;
        run.push_back(b);
    }
    return run;
}

// ---- taps and views
// ----------------------------------------------------------------------------------------

bool TrayManager::TryHandleMoreSlotClick(const engine::Vec2& worldPoint) {
    // The answer tells whether the tap landed on the button, not whether a row was bought: a
    // missing game manager or too few coins still gives true.
    engine::Collider2D* collider = moreSlotCollider.Get();
    if (!collider || !collider->Owner()->ActiveInHierarchy() || !collider->ContainsPoint(worldPoint))
        return false;
    GameAudio::PlayUiButtonClick();
    if (rows >= MaxRows) {
        // Refreshing here hides a button that is still showing although the tray is full.
        UpdateMoreSlotPositionAndVisibility();
        return true;
    }
    GameManager* gm = GameManager::Instance();
    if (!gm) {
        engine::Log::Warning("[TrayManager] GameManager.Instance is null. Cannot buy MoreSlots.");
        return true;
    }
    // A price of 0 or less makes the row free. With a price of 100 and 80 coins, the shop opens
    // and neither coins nor rows change.
    if (moreSlotsBuyPrice > 0) {
        if (gm->CurrentCoin() < moreSlotsBuyPrice) {
            OpenShopView();
            return true;
        }
        gm->SetCoin(gm->CurrentCoin() - moreSlotsBuyPrice);
    }
    ExpandRowsByOne();
    return true;
}

void TrayManager::OpenShopView() {
    GameManager* gm = GameManager::Instance();
    // The UI manager is preferred; a shop panel found in the scene serves when there is no game
    // manager or it has no UI manager.
    if (UIManager* ui = gm ? gm->GetUIManager() : nullptr) {
        ui->Show(ViewId::Shop);
        return;
    }
    if (BasePanel* shop = UIManager::FindSceneView(ViewId::Shop))
        shop->Show();
}

// ---- sorting
// -------------------------------------------------------------------------------------------------

bool TrayManager::NeedSortTray() const {
    if (_slots.empty())
        return false;
    // The tray needs sorting when a colour appears in two separate runs or when an empty slot
    // stands before an occupied one. Colours 2, 2, 1 are fine although not ascending; 1, 2, 1 are
    // not. Empty slots after the last block do not count.
    std::optional<int> current; // colour of the run being walked
    std::set<int> ended;
    int firstOccupied = -1;
    int lastOccupied = -1;
    bool gapBeforeLast = false;
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        TraySlot* slot = _slots[i].Get();
        Block* block = slot ? slot->CurrentBlock() : nullptr;
        if (!block) {
            if (current)
                ended.insert(*current);
            current.reset();
            continue;
        }
        int c = block->ColorIndex();
        if (!current || *current != c) {
            if (current)
                ended.insert(*current);
            // This colour's run was already closed by another colour or a gap, so it is split and
            // the rest need not be checked.
            if (ended.count(c))
                return true;
            current = c;
        }
        if (firstOccupied < 0)
            firstOccupied = static_cast<int>(i);
        if (lastOccupied >= 0 && static_cast<int>(i) > lastOccupied + 1)
            gapBeforeLast = true;
        lastOccupied = static_cast<int>(i);
    }
    if (firstOccupied > 0)
        return true;
    return gapBeforeLast;
}

// Packs the blocks into the first slots in ascending colour order. An already grouped tray without
// gaps is left alone, so it does not animate again.
void TrayManager::SortTrayBlocksByColor() {
    if (!NeedSortTray())
        return;
    std::vector<Block*> blocks;
    for (auto& ref : _slots)
        if (TraySlot* slot = ref.Get()) {
            if (Block* block = slot->CurrentBlock())
                blocks.push_back(block);
            // All slots are emptied before any is refilled; clearing them during the refill could
            // wipe a block just placed.
            slot->SetCurrentBlock(nullptr);
        }
    if (blocks.empty())
        return;
    // The stable sort keeps blocks of equal colour in their present order, which avoids needless
    // swaps between them.
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const Block* a, const Block* b) { return a->ColorIndex() < b->ColorIndex(); });
    for (std::size_t i = 0; i < blocks.size() && i < _slots.size(); ++i) {
        TraySlot* slot = _slots[i].Get();
        if (!slot)
            continue;
        Block* block = blocks[i];
        slot->SetCurrentBlock(block);
        // Must precede the tween: with a delay of 0 it reads its from value within this call, and
        // that value has to be in the new slot's space.
        AttachToSlot(block, slot);
        block->SetIconSortingLayer(TraySortingLayerName);
        SimpleAnimation::DelayedMoveToLocalPosition(this, block->GetTransform(), Vec3(0.f), sortDuration,
                                                    moveEase, 0.f, [] { GameAudio::PlayGemStop(); });
    }
}
} // namespace Tessary
