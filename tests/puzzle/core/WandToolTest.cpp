// The wand: shown by the board, dragged from the board's press or its own collider, used up and
// hidden on release, refused during the tutorial.
#include "puzzle/core/PuzzleScene.h"

#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "puzzle/core/WandTool.h"
#include "puzzle/ui/TutorialView.h"

using namespace Tessary;
using engine::Vec2;
using engine::Vec3;

namespace {

// Adds a wand to the scene and helpers that drag it frame by frame and take snapshots of the
// board.
struct Wand : puzzle_testing::PuzzleScene {
    WandTool* wand = nullptr;

    // `extraObjects` is pasted right after the wand's JSON, so it must begin with a comma.
    void LoadWand(const std::string& extraObjects = "") {
        // Level 902: 2 x 5, two misplaced rows. The wand waits below the tray's button.
        Load(902, "", "",
             R"({"name": "Wand", "transform": {"position": [3, -7.5, -1]},
                 "components": [{"type": "WandTool", "boardManager": "Board"},
                                {"type": "CircleCollider2D", "radius": 0.6}]})" +
                 extraObjects);
        wand = app.Find("UI/Wand")->GetComponent<WandTool>();
        // Linked by hand once the scene is up, so the board had no wand to hide during the load
        // and the wand starts out visible.
        board->wandTool = wand;
    }

    // Pointer input is in screen coordinates while the tests think in world positions; the
    // projected depth is dropped.
    Vec2 Screen(const Vec3& world) {
        Vec3 s = engine::Camera::Main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    Vec3 WandPosition() { return wand->GetTransform()->Position(); }

    // Presses on `grab` (world), drags to `drop` in `steps` moves, releases there.
    void DragWand(Vec3 grab, Vec3 drop, int steps = 4) {
        Vec2 from = Screen(grab), to = Screen(drop);
        // Press, moves and release each get a frame of their own, so the game sees them in
        // sequence as it would a real drag.
        app.App().Step([from] { engine::Input::PointerPress(0, from); });
        for (int i = 1; i <= steps; ++i) {
            // With four steps the pointer stands at 1/4, 2/4, 3/4 and 4/4 of the way, so it has
            // reached the drop point before the release.
            Vec2 at = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
            app.App().Step([at] { engine::Input::PointerMove(at); });
        }
        app.App().Step([to] { engine::Input::PointerRelease(0, to); });
    }

    struct Cell {
        int row, column, color;
        bool collapsed;
        // Memberwise equality lets two whole snapshots be compared as vectors.
        bool operator==(const Cell&) const = default;
    };
    // Covers place, colour and collapsed state, so a block that moved, changed or went missing
    // makes two snapshots differ.
    std::vector<Cell> BoardState() {
        std::vector<Cell> cells;
        for (Block* block : board->Blocks())
            cells.push_back({block->Row(), block->Column(), block->ColorIndex(), block->IsCollapsed()});
        return cells;
    }
};

} // namespace

TEST_F(Wand, TheBoardHidesItUntilShownAndItFollowsTheDragKeepingTheGrabOffset) {
    LoadWand();
    wand->Owner()->SetActive(false); // as the board does at creation when its wand is set
    // The A key makes the wand appear in this scene.
    app.Key(engine::Key::A);
    app.Step();
    ASSERT_TRUE(wand->Owner()->ActiveSelf());

    Vec3 start = WandPosition();
    // Off centre on purpose, yet only about 0.36 from it and so inside the collider's radius of
    // 0.6.
    Vec3 grab = start + Vec3(0.3f, 0.2f, 0);
    Vec2 from = Screen(grab);
    app.App().Step([from] { engine::Input::PointerPress(0, from); });
    ASSERT_TRUE(wand->IsDragging());
    Vec2 to = Screen(grab + Vec3(-2, 1.5f, 0));
    app.App().Step([to] { engine::Input::PointerMove(to); });
    // The wand moves by the pointer's own shift of -2. Had it jumped to the pointer, it would
    // stand at start.x - 1.7, the grab offset included.
    EXPECT_NEAR(WandPosition().x, start.x - 2, 1e-4f);
    EXPECT_NEAR(WandPosition().y, start.y + 1.5f, 1e-4f);
    EXPECT_FLOAT_EQ(WandPosition().z, start.z) << "the wand keeps its resting depth";
}

TEST_F(Wand, ADropOverNothingUsesTheWandAndLeavesTheBoardAlone) {
    LoadWand();
    std::vector<Cell> before = BoardState();
    Vec3 drop(-4, -7.5f, 0); // beside the tray, far from any block
    DragWand(WandPosition(), drop);
    EXPECT_FALSE(wand->IsDragging());
    EXPECT_FALSE(wand->Owner()->ActiveSelf());
    // Leaves a second for anything the drop might have set off later, before the board is
    // compared.
    app.StepSeconds(1.0);
    EXPECT_EQ(BoardState(), before);
    EXPECT_TRUE(board->SelectedBlocks().empty());
    EXPECT_FALSE(board->IsMoveToTilesInProgress());

    wand->Owner()->SetActive(true); // shown again: it stands where it was dropped
    EXPECT_NEAR(WandPosition().x, drop.x, 1e-4f);
    EXPECT_NEAR(WandPosition().y, drop.y, 1e-4f);
}

TEST_F(Wand, NoDragStartsWhileTheTutorialIsActive) {
    LoadWand(
        R"(, {"name": "Tutorial", "components": [{"type": "TutorialView", "onlyRunOnLevelOne": false}]})");
    TutorialView* tutorial = TutorialView::Instance();
    ASSERT_NE(tutorial, nullptr);
    ASSERT_TRUE(tutorial->IsTutorialActive());
    Vec3 start = WandPosition();
    // The same kind of drag that uses up the wand elsewhere; here the press is refused, so the
    // wand does not move at all and exact equality holds.
    DragWand(start, start + Vec3(-3, 4, 0));
    EXPECT_EQ(WandPosition(), start);
    EXPECT_TRUE(wand->Owner()->ActiveSelf()) << "an unused wand stays shown";

    // With the tutorial over, a drag from the same spot works, which pins the earlier refusal on
    // the tutorial.
    tutorial->FinishTutorial();
    DragWand(start, start + Vec3(-3, 0, 0));
    EXPECT_FALSE(wand->Owner()->ActiveSelf());
}

TEST_F(Wand, APausedGameHidesTheWandAndTheBoardWillNotShowIt) {
    LoadWand();
    gm->SetPause();
    // The pause alone does not hide the wand within the call; the check comes after one frame.
    app.Step();
    EXPECT_FALSE(wand->Owner()->ActiveSelf());
    // Asking the board during the pause changes nothing; the same call after SetPlaying brings the
    // wand back, since hiding by a pause does not use it up.
    board->ShowWandTool();
    EXPECT_FALSE(wand->Owner()->ActiveSelf());
    gm->SetPlaying();
    board->ShowWandTool();
    EXPECT_TRUE(wand->Owner()->ActiveSelf());
}
