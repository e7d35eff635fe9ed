// The zoom controller on big boards: the wheel and pinch factors, the pan limits, the snap back to
// the designer's position, the size threshold and the wand's veto on panning.
#include "puzzle/core/PuzzleScene.h"

#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "puzzle/core/BoardZoomController.h"
#include "puzzle/core/WandTool.h"

#include <fstream>

using namespace Tessary;
using engine::Vec2;
using engine::Vec3;

namespace {

// The two sizes straddle the threshold. The big level has only 54 cells against 289 in the small
// one, so it is the length of a side that enables zooming, not the number of cells.
constexpr int BigLevel = 960;   // 18 rows x 3 columns
constexpr int SmallLevel = 961; // 17 x 17

// Each cell is colour 1 and there is no shuffle part, so UniformLevel(2, 3) gives two lines of "1
// 1 1". The zoom tests need a board of a given size, not a puzzle to solve.
std::string UniformLevel(int rows, int columns) {
    std::string text;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            text += c ? " 1" : "1";
        text += "\n";
    }
    return text;
}

struct Zoom : puzzle_testing::PuzzleScene {
    BoardZoomController* zoom = nullptr;
    engine::Transform* root = nullptr;

    // The base class has already built the app, so its data directory can be used here. Both
    // levels are written before a test body runs, which lets one test switch between them.
    Zoom() {
        auto resources = app.DataDir() / "resources";
        std::filesystem::create_directories(resources / "Levels");
        std::ofstream(resources / "Levels" / engine::Format("Level{0}_Complete.txt", BigLevel))
            << UniformLevel(18, 3);
        std::ofstream(resources / "Levels" / engine::Format("Level{0}_Complete.txt", SmallLevel))
            << UniformLevel(17, 17);
        engine::Resources::AddRoot(resources, true);
    }

    // The extra objects are pasted directly after the zoom object in the scene's list, so a
    // non-empty string has to begin with a comma.
    void LoadZoom(int level, const std::string& extraObjects = "") {
        Load(level, "", "",
             R"({"name": "Zoom", "components": [{"type": "BoardZoomController", "boardManager": "Board"}]})" +
                 extraObjects);
        zoom = engine::FindObjectOfType<BoardZoomController>();
        root = board->BoardZoomRoot();
        ASSERT_NE(zoom, nullptr);
        ASSERT_NE(root, nullptr);
    }

    // The wheel value counts for this one frame only; later frames stepped without it leave the
    // zoom alone.
    void Wheel(float y) {
        app.App().Step([y] { engine::Input::Mutable().wheel.y = y; });
    }
    // One call is one frame, and the list is the full set of fingers in it. An empty list is a
    // frame with no touch.
    void Touches(std::vector<engine::Touch> touches) {
        app.App().Step([&touches] { engine::Input::Mutable().touches = touches; });
    }
    // A mouse drag in steps of `step` pixels, `count` times, then the release.
    void Drag(Vec2 from, Vec2 step, int count) {
        // Press, moves and release each get their own frame, so the controller sees every step.
        // Five steps of 100 pixels add up to a drag of 500.
        app.App().Step([from] { engine::Input::PointerPress(0, from); });
        Vec2 at = from;
        for (int i = 0; i < count; ++i) {
            at += step;
            app.App().Step([at] { engine::Input::PointerMove(at); });
        }
        app.App().Step([at] { engine::Input::PointerRelease(0, at); });
    }
    void SwitchToLevel(int level) {
        // The index is set before the board is rebuilt. No frame runs in this helper, so callers
        // can check what the rebuild alone did before the controller's next step.
        gm->testLevelIndex = level;
        board->CleanBoardForNewLevel();
        board->InitForCurrentLevel();
    }
};

// Position and delta are given separately and must agree: a finger going from 400 to 300 needs a
// delta of -100.
engine::Touch TouchAt(int id, engine::TouchPhase phase, Vec2 position, Vec2 delta = {0, 0}) {
    return engine::Touch{id, phase, position, delta};
}

} // namespace

TEST_F(Zoom, TheWheelZoomsBySensitivityPerUnitWithinTheLimits) {
    LoadZoom(BigLevel);
    // The multiplier is relative to the scale that fits the board to the screen, so that scale is
    // saved as the base.
    float fitted = root->LocalScale().x;
    Wheel(1.f);
    EXPECT_FLOAT_EQ(zoom->ZoomMultiplier(), 1.08f);
    EXPECT_FLOAT_EQ(root->LocalScale().x, fitted * 1.08f);
    EXPECT_TRUE(zoom->IsZoomMode());

    // The factor is 1 + 0.08 per unit, here 9, and 1.08 times 9 is 9.72, which is clamped to 4.
    Wheel(100.f);
    EXPECT_FLOAT_EQ(zoom->ZoomMultiplier(), 4.f);
    Wheel(-100.f); // a factor of 1 - 8 is no factor at all: ignored, not clamped
    EXPECT_FLOAT_EQ(zoom->ZoomMultiplier(), 4.f);
    Wheel(-10.f);
    EXPECT_FLOAT_EQ(zoom->ZoomMultiplier(), 4.f * 0.2f);
    // The factor is again 0.2, and 0.8 times 0.2 is 0.16, which is raised to the lower limit of
    // 0.5.
    Wheel(-10.f);
    EXPECT_FLOAT_EQ(zoom->ZoomMultiplier(), 0.5f);
    Wheel(-0.0005f); // below the dead band
    EXPECT_FLOAT_EQ(zoom->ZoomMultiplier(), 0.5f);
}

TEST_F(Zoom, APinchZoomsByTheRatioOfFingerDistancesAndAStillPinchChangesNothing) {
    LoadZoom(BigLevel);
    using P = engine::TouchPhase;
    Touches({TouchAt(0, P::Began, {400, 900}), TouchAt(1, P::Began, {600, 900})});
    Touches({TouchAt(0, P::Stationary, {400, 900}), TouchAt(1, P::Stationary, {600, 900})});
    Touches({TouchAt(0, P::Ended, {400, 900}), TouchAt(1, P::Ended, {600, 900})});
    // A frame without fingers ends the gesture, so the next pinch measures from its own starting
    // distance.
    Touches({});
    EXPECT_FLOAT_EQ(zoom->ZoomMultiplier(), 1.f);

    Touches({TouchAt(0, P::Began, {400, 900}), TouchAt(1, P::Began, {600, 900})});
    // The fingers go from 200 to 400 pixels apart, a ratio of 2.
    Touches({TouchAt(0, P::Moved, {300, 900}, {-100, 0}), TouchAt(1, P::Moved, {700, 900}, {100, 0})});
    EXPECT_FLOAT_EQ(zoom->ZoomMultiplier(), 2.f);
    // The ratio is taken against the previous frame, not the start of the pinch: 350 / 400 =
    // 0.875, and 2 times that is 1.75. One moving finger is enough.
    Touches({TouchAt(0, P::Moved, {350, 900}, {50, 0}), TouchAt(1, P::Stationary, {700, 900})});
    EXPECT_FLOAT_EQ(zoom->ZoomMultiplier(), 2.f * 350.f / 400.f);
    Touches({});
    EXPECT_FLOAT_EQ(zoom->ZoomMultiplier(), 1.75f);
}

TEST_F(Zoom, ThePanStaysWithinTheLimitTimesTheZoomAndSnapsBackNearFactorOne) {
    LoadZoom(BigLevel);
    Vec3 origin = root->LocalPosition();
    zoom->SetZoomMultiplier(2.f);

    // One screen pixel is 0.01 world units (19.2 units over 1920 pixels); the board's parent is unscaled.
    Drag({540, 960}, {100, 0}, 5);
    EXPECT_NEAR(zoom->PanOffsetLocal().x, 5.f, 1e-3f);
    // This asks for 20 units right on top of the 5 already there, and 30 down. At zoom 2 the pan
    // stops at 10 and 16, which is 5 and 8 times the zoom.
    Drag({540, 960}, {200, -300}, 10);
    EXPECT_FLOAT_EQ(zoom->PanOffsetLocal().x, 10.f);
    EXPECT_FLOAT_EQ(zoom->PanOffsetLocal().y, -16.f);
    EXPECT_FLOAT_EQ(root->LocalPosition().x, origin.x + 10.f);
    EXPECT_FLOAT_EQ(root->LocalPosition().y, origin.y - 16.f);
    EXPECT_FLOAT_EQ(root->LocalPosition().z, origin.z);

    // A factor this close to 1 counts as unzoomed, so the pan is dropped completely and the root
    // returns exactly to where it started.
    zoom->SetZoomMultiplier(1.005f);
    EXPECT_FALSE(zoom->IsZoomMode());
    EXPECT_EQ(zoom->PanOffsetLocal(), Vec3(0));
    EXPECT_EQ(root->LocalPosition(), origin);
}

TEST_F(Zoom, OneFingerPansAndASecondFingerEndsThePan) {
    LoadZoom(BigLevel);
    zoom->SetZoomMultiplier(2.f);
    using P = engine::TouchPhase;
    Touches({TouchAt(3, P::Began, {500, 900})});
    Touches({TouchAt(3, P::Moved, {600, 900}, {100, 0})});
    EXPECT_NEAR(zoom->PanOffsetLocal().x, 1.f, 1e-4f);
    Touches({TouchAt(3, P::Stationary, {600, 900}), TouchAt(4, P::Began, {800, 900})});
    Touches({TouchAt(3, P::Stationary, {600, 900})}); // the second finger lifted
    // The finger moves another 100 pixels without a new Began phase. Had the pan resumed, the
    // offset would be 2.
    Touches({TouchAt(3, P::Moved, {700, 900}, {100, 0})});
    EXPECT_NEAR(zoom->PanOffsetLocal().x, 1.f, 1e-4f) << "the finger left over from a pinch does not pan";
}

TEST_F(Zoom, NothingZoomsOnASmallBoardAndASmallLevelStartsUnzoomed) {
    LoadZoom(SmallLevel);
    ASSERT_FALSE(board->IsBoardZoomEnabledForCurrentLevel());
    Wheel(1.f);
    using P = engine::TouchPhase;
    // The finger distance doubles over these two frames, which would give a zoom of 2 on a board
    // that allows it.
    Touches({TouchAt(0, P::Began, {400, 900}), TouchAt(1, P::Began, {600, 900})});
    Touches({TouchAt(0, P::Moved, {300, 900}, {-100, 0}), TouchAt(1, P::Moved, {700, 900}, {100, 0})});
    EXPECT_FLOAT_EQ(zoom->ZoomMultiplier(), 1.f);

    SwitchToLevel(BigLevel);
    app.Step();
    Wheel(5.f);
    ASSERT_TRUE(zoom->IsZoomMode());

    SwitchToLevel(SmallLevel); // the refit makes the new fitted scale factor 1
    float smallFitted = root->LocalScale().x;
    // No frame has run since the switch, so these values come from the rebuild and not from the
    // controller's reset.
    EXPECT_FLOAT_EQ(zoom->ZoomMultiplier(), 1.f);
    EXPECT_EQ(zoom->PanOffsetLocal(), Vec3(0));
    zoom->SetZoomMultiplier(2.f); // a zoom the frame routine has not seen yet
    app.Step();
    EXPECT_FLOAT_EQ(zoom->ZoomMultiplier(), 1.f) << "the first frame of a small level resets the zoom";
    EXPECT_FLOAT_EQ(root->LocalScale().x, smallFitted);
}

TEST_F(Zoom, AnActiveWandStopsThePanAndAPausedGameStopsEverything) {
    LoadZoom(BigLevel, R"(, {"name": "Wand", "transform": {"position": [4, -3, -1]},
        "components": [{"type": "WandTool", "boardManager": "Board"}, {"type": "CircleCollider2D"}]})");
    // Zoomed in, the same drag would pan if no wand were active, so a zero offset below is the
    // wand's doing.
    zoom->SetZoomMultiplier(2.f);
    engine::SceneObject* wand = app.Find("UI/Wand");
    ASSERT_NE(wand, nullptr);
    Drag({540, 960}, {100, 0}, 3);
    EXPECT_FLOAT_EQ(zoom->PanOffsetLocal().x, 0.f);

    // With the wand switched off, only the pause can hold back the wheel and the drag that follow.
    wand->SetActive(false);
    gm->SetPause();
    Wheel(1.f);
    Drag({540, 960}, {100, 0}, 3);
    EXPECT_FLOAT_EQ(zoom->ZoomMultiplier(), 2.f);
    EXPECT_FLOAT_EQ(zoom->PanOffsetLocal().x, 0.f);

    gm->SetPlaying();
    Drag({540, 960}, {100, 0}, 3);
    // The drag that did nothing twice now moves the board its full 3 units, well inside the limit
    // at this zoom.
    EXPECT_NEAR(zoom->PanOffsetLocal().x, 3.f, 1e-3f);
}

TEST_F(Zoom, TheBlocksOnScreenFollowEveryZoomAndPanAndStayPutBetween) {
    LoadZoom(BigLevel);
    Block* block = board->BlockAt(0, 0);
    ASSERT_NE(block, nullptr);
    engine::Transform* at = block->GetTransform();
    // Read each frame, as drawing does: the world placements are then cached between the changes.
    const Vec3 pivot = root->Position(), start = at->Position();
    app.Step(3);
    EXPECT_EQ(at->Position(), start);

    Wheel(1.f);
    const Vec3 zoomed = at->Position();
    // Zooming keeps the root's position fixed and stretches each block's distance from it by the
    // factor.
    EXPECT_NEAR(zoomed.x - pivot.x, (start.x - pivot.x) * 1.08f, 1e-4f);
    EXPECT_NEAR(zoomed.y - pivot.y, (start.y - pivot.y) * 1.08f, 1e-4f);
    app.Step(2);
    EXPECT_EQ(at->Position(), zoomed);

    Drag({540, 960}, {100, 0}, 2); // 2 world units to the right
    // The pan moves the root itself, so the block shifts by the full 2 units and not by 2 times
    // 1.08.
    EXPECT_NEAR(at->Position().x, zoomed.x + 2.f, 1e-3f);
    EXPECT_NEAR(at->Position().y, zoomed.y, 1e-4f);

    zoom->SetZoomMultiplier(1.f); // back to the fitted board, the pan dropped
    app.Step();
    // Had the pan survived, the block would sit 2 units to the right of its starting place.
    EXPECT_NEAR(at->Position().x, start.x, 1e-4f);
    EXPECT_NEAR(at->Position().y, start.y, 1e-4f);
}
