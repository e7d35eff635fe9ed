/*
 * Drives the tray through the real scene, by tapping slots and blocks or by parking blocks
 * straight into slots, and compares what each slot then holds. Board tests load a level, tap a
 * block to select its group, tap a slot to send the group over and settle before reading
 * positions. Sorting and run tests skip the board and build the tray's contents by hand, so that
 * gaps and split colours can be set up exactly. The last tests cover the price of a further row
 * and the reset to one row.
 */
#include "puzzle/core/PuzzleScene.h"

#include "engine/data/Prefs.h"
#include "engine/data/Template.h"
#include "puzzle/core/PhysicsLayers.h"
#include "puzzle/ui/BasePanel.h"

#include <gtest/gtest.h>

using namespace Tessary;
using puzzle_testing::PuzzleScene;

namespace {

// Walks the whole subtree depth first, so that a nested child ends up on the same layer as its
// root.
void SetLayer(engine::SceneObject* object, int layer) {
    object->SetLayer(layer);
    for (engine::SceneObject* child : object->Children())
        SetLayer(child, layer);
}

// Adds to the shared scene a way to fill slots without moves and a way to read the tray back as
// plain colour numbers.
struct Tray : PuzzleScene {
    // Puts a block of `colour` into slot `index` directly, at rest (local position 0, scale 0.5).
    Block* Park(int index, int colour) {
        auto blueprint = engine::Resources::Load<engine::Template>("Prefabs/Blocks/Block");
        TraySlot* slot = tray->Slots().at(static_cast<std::size_t>(index));
        // The slot's own object is the parent, so the block rides along when its row moves.
        engine::SceneObject* object = engine::Instantiate(blueprint, slot->Owner());
        object->GetTransform()->SetLocalScale(engine::Vec3(0.5f));
        SetLayer(object, PhysicsLayers::Block);
        auto* block = object->GetComponent<Block>();
        // Row and column -1 lie outside the board; only the colour matters for a parked block.
        block->SetGridData(-1, -1, colour);
        // Without this link the block would be drawn in the slot while the tray still took the
        // slot for empty.
        slot->SetCurrentBlock(block);
        return block;
    }
    // Gives one number per slot from slot 0, with 0 for an empty one, and drops the zeros at the
    // end. Slots holding 3, nothing, 5 and then nothing read as {3, 0, 5}: a gap inside stays
    // visible, while the expected lists need not depend on the slot count.
    std::vector<int> Colours() {
        std::vector<int> out;
        for (TraySlot* slot : tray->Slots())
            out.push_back(slot->CurrentBlock() ? slot->CurrentBlock()->ColorIndex() : 0);
        while (!out.empty() && out.back() == 0)
            out.pop_back();
        return out;
    }
    engine::Vec3 MoreSlotsWorld() { return tray->MoreSlotsObject()->GetTransform()->Position(); }
};

} // namespace

TEST_F(Tray, SlotsAreLaidOutRowByRowAndGrowByOneRowUpToThree) {
    Load(905);
    ASSERT_EQ(tray->SlotCount(), 12);
    EXPECT_TRUE(app.Log().Contains("[TrayManager] Created 12 slots (1x12)"));
    EXPECT_TRUE(app.Log().Contains(
        "[TrayManager] Config applied: moveToTrayDuration=0.25, stagger=0.1, sort=0.2, ease=OutQuad"));
    EXPECT_EQ(tray->Slots()[0]->Owner()->Name(), "TraySlot_0_0");
    // Twelve slots centred on the tray put the first one (12 - 1) / 2 = 5.5 pitches to the left;
    // at a pitch of 0.85 that is x = -4.675.
    EXPECT_FLOAT_EQ(tray->Slots()[0]->GetTransform()->LocalPosition().x, -5.5f * 0.85f);
    Block* parked = Park(0, 3);

    tray->ExpandRowsByOne();
    ASSERT_EQ(tray->SlotCount(), 24);
    // Slots are numbered row by row, so index 12 is column 0 of row 1.
    EXPECT_EQ(tray->Slots()[12]->Owner()->Name(), "TraySlot_1_0");
    // The old row moves up by half a row; its blocks go with it.
    EXPECT_FLOAT_EQ(tray->Slots()[0]->GetTransform()->LocalPosition().y, 0.425f);
    // Two rows lie half a pitch, 0.85 / 2 = 0.425, on either side of the tray's centre, the new
    // one below.
    EXPECT_FLOAT_EQ(tray->Slots()[12]->GetTransform()->LocalPosition().y, -0.425f);
    EXPECT_FLOAT_EQ(parked->GetTransform()->Position().y, -5.5f + 0.425f);
    EXPECT_TRUE(tray->MoreSlotsObject()->ActiveSelf());

    // The first of these calls makes the third row; the second finds the limit reached and adds
    // nothing, so the count stops at 3 x 12 = 36.
    tray->ExpandRowsByOne();
    tray->ExpandRowsByOne();
    EXPECT_EQ(tray->SlotCount(), 36);
    EXPECT_FALSE(tray->MoreSlotsObject()->ActiveSelf());
}

TEST_F(Tray, ATapOnAFreeSlotSendsOnlyAsManyBoardBlocksAsThereAreFreeSlots) {
    Load(903);
    TapBlock(0, 0);
    ASSERT_EQ(board->SelectedBlocks().size(), 10u);
    TapSlot(5); // any empty slot: blocks fill from slot 0
    EXPECT_TRUE(board->SelectedBlocks().empty());
    EXPECT_EQ(Colours(), std::vector<int>(10, 1));
    EXPECT_TRUE(board->TileAt(0, 0)->IsEmpty()); // tiles released at once
    Settle();

    // Ten of the twelve slots are taken, so two of these five blocks can go and three must stay on
    // the board.
    TapBlock(1, 0);
    ASSERT_EQ(board->SelectedBlocks().size(), 5u);
    TapSlot(11);
    // The selection is dropped as a whole, including the blocks that found no slot.
    EXPECT_TRUE(board->SelectedBlocks().empty());
    Settle();
    EXPECT_EQ(Colours(), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 4}));
    int stillOnBoard = 0;
    for (int c = 0; c < 5; ++c)
        stillOnBoard += board->BlockAt(1, c) ? 1 : 0;
    EXPECT_EQ(stillOnBoard, 3);
    // A parked block sits in its slot at half size.
    Block* parked = tray->Slots()[10]->CurrentBlock();
    // Exact equality holds because the move has settled; during the flight the local position
    // would differ.
    EXPECT_EQ(parked->GetTransform()->LocalPosition(), engine::Vec3(0));
    EXPECT_FLOAT_EQ(parked->GetTransform()->LocalScale().x, 0.5f);
}

TEST_F(Tray, BlocksComeBackFromTheTrayAsARunAndTheTrayRepacks) {
    Load(903);
    TapBlock(0, 0);
    TapSlot(0);
    Settle();
    // All ten 1-blocks are in the tray; a tap on one selects its whole run, a tile tap brings it back.
    TapAt(SlotWorld(3));
    EXPECT_EQ(board->SelectedBlocks().size(), 10u);
    TapAt(SlotWorld(3)); // a second tap deselects
    EXPECT_TRUE(board->SelectedBlocks().empty());

    TapBlock(1, 0); // five 4-blocks go to slots 10, 11 and... only two fit
    TapSlot(10);
    Settle();
    EXPECT_EQ(Colours(), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 4}));
}

// A tray is in order when its blocks start at slot 0 without gaps and each colour forms one group.
// The order of the groups themselves is free.
TEST_F(Tray, ReSortsOnlyWhenNotPackedLeftOrAColourIsSplit) {
    Load(905);
    struct Case {
        std::vector<int> before; // colour per slot from 0, 0 = empty
        bool needsSort;
        std::vector<int> after;
    };
    // {3, 3, 0, 5} has a gap and {3, 5, 3} splits colour 3, so both are sorted. {5, 5, 3} stays as
    // it is although 5 stands before 3, which shows that colours are not put in ascending order.
    const Case cases[] = {
        {{3, 3, 0, 5}, true, {3, 3, 5}}, {{3, 5, 3}, true, {3, 3, 5}},
        {{5, 5, 3}, false, {5, 5, 3}},   {{0, 3}, true, {3}},
        {{3, 0, 0}, false, {3}},         {{}, false, {}},
    };
    for (const Case& c : cases) {
        // Builds fresh slots, so that no block of the case before is counted in this one.
        tray->GenerateSlots();
        for (std::size_t i = 0; i < c.before.size(); ++i)
            if (c.before[i])
                Park(static_cast<int>(i), c.before[i]);
        EXPECT_EQ(tray->NeedSortTray(), c.needsSort) << ::testing::PrintToString(c.before);
        // Called for the ordered cases too, which must come out unchanged.
        tray->SortTrayBlocksByColor();
        // Read before a frame has passed: the slots get their new blocks within the call, whatever
        // the blocks still have to travel.
        EXPECT_EQ(Colours(), c.after) << ::testing::PrintToString(c.before);
        app.Step();
    }
}

TEST_F(Tray, ARunContinuesFromTheEndOfOneRowToTheStartOfTheNext) {
    Load(905);
    tray->ExpandRowsByOne();
    // Colour 5 in slot 9 ends the run on the left; the empty slot 14 ends it on the right.
    Park(9, 5);
    Block* b10 = Park(10, 3);
    Block* b11 = Park(11, 3);
    Block* b12 = Park(12, 3);
    Block* b13 = Park(13, 3);
    // The tapped block comes first, then its neighbours walking left (11, 10), then those to the
    // right (13). Slots 11 and 12 are neighbours here although they lie in different rows.
    EXPECT_EQ(tray->GetContiguousBlocksSameColor(b12), (std::vector<Block*>{b12, b11, b10, b13}));

    TapAt(SlotWorld(12));
    EXPECT_EQ(board->SelectedBlocks(), (std::vector<Block*>{b12, b11, b10, b13}));
}

TEST_F(Tray, BuyingARowCostsItsPriceAndWithTooFewCoinsOpensTheShop) {
    // Registers a shop panel with the scene's views; a fade of 0 makes it visible at once, so no
    // waiting is needed below.
    Load(905, "", R"(, "views": [{"id": "Shop", "view": "UI/Shop"}])",
         R"({"name": "Shop", "components": [{"type": "BasePanel", "fadeDuration": 0}]})");
    auto* shop = app.Find("UI/Shop")->GetComponent<BasePanel>();
    ASSERT_NE(shop, nullptr);

    // One coin short of the price of 250.
    gm->SetCoin(249);
    TapAt(MoreSlotsWorld());
    EXPECT_EQ(tray->rows, 1);
    EXPECT_EQ(gm->CurrentCoin(), 249);
    EXPECT_TRUE(shop->IsVisible());

    gm->SetCoin(250);
    TapAt(MoreSlotsWorld());
    EXPECT_EQ(tray->rows, 2);
    EXPECT_EQ(tray->SlotCount(), 24);
    EXPECT_EQ(gm->CurrentCoin(), 0);
    // The default of -1 tells a stored 0 from a key that was not written.
    EXPECT_EQ(engine::Prefs::GetInt("game_coin", -1), 0);

    // At three rows the button hides, and a fourth row can never be bought.
    gm->SetCoin(1000);
    TapAt(MoreSlotsWorld());
    EXPECT_EQ(tray->rows, 3);
    EXPECT_FALSE(tray->MoreSlotsObject()->ActiveSelf());
    // Forces the hidden button back, to reach the row limit itself and not merely the missing
    // button.
    tray->MoreSlotsObject()->SetActive(true);
    // The tap counts as handled although no row is sold. The coins stay at 1000 - 250 = 750, the
    // price of the third row alone, and the button hides again.
    EXPECT_TRUE(tray->TryHandleMoreSlotClick(engine::Vec2(MoreSlotsWorld())));
    EXPECT_EQ(tray->rows, 3);
    EXPECT_EQ(gm->CurrentCoin(), 750);
    EXPECT_FALSE(tray->MoreSlotsObject()->ActiveSelf());
}

TEST_F(Tray, TheNextLevelResetsTheTrayToOneRow) {
    Load(905);
    tray->ExpandRowsByOne();
    // Clearing for the next level drops the extra row as well as the blocks.
    gm->CleanBoardAndTray();
    EXPECT_EQ(tray->rows, 1);
    EXPECT_EQ(tray->SlotCount(), 12);
}
