/*
 * Exercises a block's visible states on a loaded puzzle level: selection, collapse onto a tile,
 * and the looks taken from its configuration. Each test fetches blocks by board position and calls
 * their methods directly, then checks the icon views, particles and sound count. The level
 * supplies both a block that is already collapsed and one that is not.
 */
#include "puzzle/core/PuzzleScene.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SpriteView.h"
#include "puzzle/core/BlockConfig.h"
#include "puzzle/ui/AudioManager.h"

#include <gtest/gtest.h>

using namespace Tessary;
using puzzle_testing::PuzzleScene;

namespace {

struct Blocks : PuzzleScene {
    AudioManager* audio = nullptr;
    void SetUp() override {
        Load(902); // (1,2) stands on its own tile; (0,0) on a tile of another colour
        // Added after the level has loaded, so its sound count starts at zero even though one
        // block is already collapsed.
        audio = engine::SceneObject::Create("Audio")->AddComponent<AudioManager>();
    }
    int SoundsPlayed() { return audio->sfxSource->OneShotCount(); }
};

} // namespace

TEST_F(Blocks, SelectingLiftsOnlyTheIconAndIgnoresCollapsedOrRepeatedCalls) {
    Block* block = board->BlockAt(0, 0);
    // Local to the block, whereas position below is the block's own, so the two can show that only
    // the icon moves.
    engine::Vec3 rest = block->IconView()->GetTransform()->LocalPosition();
    engine::Vec3 position = block->GetTransform()->Position();

    block->UnSelectBlock(); // not selected: nothing
    EXPECT_EQ(block->IconView()->sortingOrder, Block::UnselectSortingOrder);
    block->SelectBlock();
    // A second lift would put the icon at rest.y + 0.6; the expected 0.3 shows that the repeat is
    // ignored.
    block->SelectBlock();
    EXPECT_TRUE(block->IsSelected());
    EXPECT_FLOAT_EQ(block->IconView()->GetTransform()->LocalPosition().y, rest.y + 0.3f);
    EXPECT_EQ(block->IconView()->sortingOrder, 32767);
    EXPECT_EQ(block->GetTransform()->Position(), position);
    block->UnSelectBlock();
    EXPECT_EQ(block->IconView()->GetTransform()->LocalPosition(), rest);
    EXPECT_EQ(block->IconView()->sortingOrder, Block::UnselectSortingOrder);

    // Already collapsed when the level loads, so selecting it must have no effect.
    Block* collapsed = board->BlockAt(1, 2);
    collapsed->SelectBlock();
    EXPECT_FALSE(collapsed->IsSelected());
}

TEST_F(Blocks, ASecondCollapsePlaysItsParticlesAgainButNotTheSound) {
    Block* block = board->BlockAt(1, 2);
    ASSERT_TRUE(block->IsCollapsed());
    EXPECT_FALSE(block->IconView()->Owner()->ActiveSelf());
    EXPECT_TRUE(block->IconCollapsed()->Owner()->ActiveSelf());

    block->SetCollapse(board->TileAt(1, 2), true);
    EXPECT_TRUE(block->collapseParticles->IsPlaying());
    // The sound belongs to the change from open to collapsed, while the particles restart on each
    // collapsing call.
    EXPECT_EQ(SoundsPlayed(), 0); // it was collapsed before

    block->SetCollapse(nullptr, false); // no tile: never collapsed
    EXPECT_FALSE(block->IsCollapsed());
    EXPECT_TRUE(block->IconView()->Owner()->ActiveSelf());
    // Now a real change of state, so the count goes from 0 to 1.
    block->SetCollapse(board->TileAt(1, 2), true);
    EXPECT_EQ(SoundsPlayed(), 1);
}

TEST_F(Blocks, ConfigsGiveTheLooksAndTheSortingLayerFollowsTheBlock) {
    const BlockConfig* config = board->GetBlockConfig(5);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->color, BlockColor::Green);
    // Numbers outside the configured range give null, so callers must check the result. 0 is
    // inside it and has an entry of its own, with the colour None.
    EXPECT_EQ(board->GetBlockConfig(22), nullptr);
    EXPECT_EQ(board->GetBlockConfig(-1), nullptr);
    ASSERT_NE(board->GetBlockConfig(0), nullptr);
    EXPECT_EQ(board->GetBlockConfig(0)->color, BlockColor::None);

    Block* block = board->BlockAt(0, 0);
    // Block and tile at (0,0) use different configurations, 1 and 2, which is why this block does
    // not start collapsed.
    EXPECT_EQ(block->IconView()->sprite, board->GetBlockConfig(1)->blockSprite);
    EXPECT_EQ(board->TileAt(0, 0)->View()->sprite, board->GetBlockConfig(2)->tileSprite);
    block->SetIconSortingLayer("");
    EXPECT_EQ(block->IconView()->sortingLayerName, "Block");
    block->SetIconSortingLayer("Tray");
    EXPECT_EQ(block->IconView()->sortingLayerName, "Tray");
    // Both icons get the layer, so a later collapse does not change the drawing layer.
    EXPECT_EQ(block->IconCollapsed()->sortingLayerName, "Tray");
    // Scales the child named "Root" rather than the block's own transform.
    block->SetRootScale(0.5f);
    EXPECT_EQ(block->Owner()->FindChild("Root")->GetTransform()->LocalScale(), engine::Vec3(0.5f));
}
