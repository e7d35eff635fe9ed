// Tessary::TrayManager — the holding area below the board: 12 slots per row, one to three rows.
//
// Slot order is creation order: row 0 (top) left to right, then row 1, then row 2; "first", "left"
// and "contiguous" all follow it, so a run continues from the end of one row to the start of the
// next. Blocks in the tray never collapse and never leave on their own. After blocks arrive or leave
// the tray re-sorts by colour unless they already sit packed to the left in single-colour runs.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "puzzle/core/SimpleEase.h"

#include <memory>
#include <vector>

namespace engine {
class Collider2D;
class SceneObject;
class SpriteView;
class Template;
class Transform;
} // namespace engine

namespace Tessary {

class Block;
class TraySlot;

class TrayManager : public engine::Component {
public:
    static constexpr const char* TraySlotTemplatePath = "Prefabs/Blocks/TraySlot";
    static constexpr int SlotsPerRow = 12;
    static constexpr const char* TraySortingLayerName = "Tray";
    static constexpr int MaxRows = 3;

    // ---- authored ------------------------------------------------------------------------------------
    std::shared_ptr<engine::Template> slotTemplate;   // unset: loaded by path
    engine::Ref<engine::Transform> slotRoot;          // unset: child "SlotRoot"
    engine::Ref<engine::SpriteView> trayBG;           // unset: the sprite view of child "TrayBG"
    engine::Ref<engine::Transform> moreSlotTransform; // the buy-a-row button; unset: child "MoreSlots"
    engine::Ref<engine::Collider2D> moreSlotCollider; // unset: the one on moreSlotTransform
    int rows = 2;                                     // current rows, 1 to 3
    float cellSize = 1.f;                             // slot spacing
    float heightPerRow = 1.5f;                        // background height per row
    float moreSlotYPadding = 0.f;                     // button height above the background's lower edge
    int moreSlotsBuyPrice = 250;                      // coins per extra row
    float moveToTrayDuration = 0.25f;                 // copied from GameConfig
    float staggerDelay = 0.1f;                        // GameConfig.trayStaggerDelay
    float sortDuration = 0.2f;                        // GameConfig.traySortDuration
    SimpleEase moveEase = SimpleEase::OutQuad;        // GameConfig.trayMoveEase

    void Fields(engine::FieldTable& t) override;

    // ---- readable ------------------------------------------------------------------------------------
    float MoveToTrayDuration() const { return moveToTrayDuration; }
    SimpleEase TrayMoveEase() const { return moveEase; }
    std::vector<TraySlot*> Slots() const; // slot order
    int SlotCount() const { return static_cast<int>(_slots.size()); }
    engine::SceneObject* MoreSlotsObject() const;

    // ---- building ------------------------------------------------------------------------------------
    void ApplyGameConfig(); // the four timings from the game manager's config
    void Init();            // ApplyGameConfig, GenerateSlots
    void GenerateSlots();   // rebuilds the tray with `rows` rows (the blocks held go with the old slots)
    void ResetToOneRow();
    void ExpandRowsByOne(); // at most 3 rows; old rows shift up by half a row
    void ClearSlots();
    void UpdateTrayBGHeight();
    void UpdateMoreSlotPositionAndVisibility();
    engine::Vec3 SlotLocalPosition(int index, int rowCount) const;

    // ---- blocks --------------------------------------------------------------------------------------
    bool IsBlockOnTray(const Block* block) const;
    TraySlot* FindSlotForBlock(const Block* block) const;
    bool RemoveBlockFromTray(const Block* block); // empties its slot; the block itself is not moved
    // Sends blocks (in order, skipping those already in the tray) into the free slots counted from
    // slot 0. `startSlot` must be an empty slot of this tray. True when at least one block was sent.
    bool TryPlaceBlocksFromSlot(TraySlot* startSlot, const std::vector<Block*>& blocks);
    // The start block, then its same-colour neighbours leftwards, then rightwards.
    std::vector<Block*> GetContiguousBlocksSameColor(const Block* startBlock) const;

    // ---- taps and views --------------------------------------------------------------------------------
    bool TryHandleMoreSlotClick(const engine::Vec2& worldPoint); // true when the point hit the button
    void OpenShopView();

    // ---- sorting -------------------------------------------------------------------------------------
    bool NeedSortTray() const; // not packed left, or a colour split into more than one run
    void SortTrayBlocksByColor();

protected:
    void OnCreate() override;

private:
    std::shared_ptr<engine::Template> SlotTemplate();
    engine::SceneObject* SlotParent() const;
    void CreateSlot(const std::shared_ptr<engine::Template>& blueprint, int row, int column);
    // Attaches `block` to `slot` keeping its world position; its local scale becomes its world scale.
    static void AttachToSlot(Block* block, TraySlot* slot);

    std::vector<engine::Ref<TraySlot>> _slots;
};

} // namespace Tessary
