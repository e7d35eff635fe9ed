// The tutorial: its six tap gates walked step by step on a copy of the first level, the step
// clamping, availability and restarts, the outside interface, the colour lookup, the hole overlay's
// radius and the pointing hand; and the shipped scene's tutorial played through.
#include "puzzle/core/PuzzleScene.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/MaterialParams.h"
#include "engine/ui/RectTransform.h"
#include "puzzle/ui/BasePanel.h"
#include "puzzle/ui/HandClickAnimation.h"
#include "puzzle/ui/TutorialView.h"
#include "puzzle/ui/UIHoleController.h"

#include <fstream>

using namespace Tessary;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr int TutorialLevel = 951; // the first level's picture: pink row over a green hook

// The stream is a temporary, closed at the end of its statement, so the file is complete on disk
// before a caller registers the root or loads from it.
void WriteTutorialFile(const std::filesystem::path& root, const std::string& path, const std::string& text) {
    std::filesystem::path file = root / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// Names count from 1 while the step indices count from 0, so index 0 belongs to Step1View. The
// objects are created without a FadeGroup; the opacity checks depend on the tutorial giving them
// one.
std::string StepViews() {
    std::string out;
    for (int k = 1; k <= TutorialView::StepCount; ++k)
        out += engine::Format(R"({0}{{"name": "Step{1}View"}})", k > 1 ? ", " : "", k);
    return out;
}

// Adds a tutorial and two panels to the puzzle scene. The level file is written by the
// constructor, so a test may still add configs or choose fields before it calls LoadTutorial.
struct Tutorial : puzzle_testing::PuzzleScene {
    TutorialView* tutorial = nullptr;
    BasePanel* coins = nullptr;
    BasePanel* game = nullptr;

    Tutorial() {
        auto root = app.DataDir() / "resources";
        // The rows above the dashes are the finished picture, those below the starting blocks.
        // With 5 for green and 10 for pink, the start is a green row over a pink hook at (1,0),
        // (1,1) and (2,1). The solution swaps them: greens to the tray, pinks to the top row,
        // greens to the hook.
        WriteTutorialFile(root, engine::Format("Levels/Level{0}_Complete.txt", TutorialLevel),
                          "10 10 10\n 5  5  0\n 0  5  0\n---\n 5  5  5\n10 10  0\n 0 10  0\n");
        engine::Resources::AddRoot(root, true);
    }

    // `tutorialFields` start with a comma.
    void LoadTutorial(const std::string& tutorialFields = "", int tutorialLevel = TutorialLevel) {
        // The level being played and the tutorial's own level are passed separately, so a test can
        // make them differ. The fields follow directly after the level number in the JSON, hence
        // their leading comma.
        Load(TutorialLevel, "", R"(, "coinView": "UI/Coins", "views": [{"id": "Game", "view": "UI/Game"}])",
             R"({"name": "Coins", "components": [{"type": "BasePanel"}]},
                {"name": "Game", "components": [{"type": "BasePanel"}]},
                {"name": "Tutorial", "components": [{"type": "FadeGroup"}, {"type": "TutorialView", "levelIndexForTutorial": )" +
                 std::to_string(tutorialLevel) + tutorialFields + R"(}],
                 "children": [{"name": "Root", "children": [)" +
                 StepViews() + "]}]}");
        tutorial = TutorialView::Instance();
        coins = app.Find("UI/Coins")->GetComponent<BasePanel>();
        game = app.Find("UI/Game")->GetComponent<BasePanel>();
        ASSERT_NE(tutorial, nullptr);
    }

    // Takes the index from 0 and adds 1 for the object's name. A step without a group gives -1,
    // which is neither shown nor hidden and so fails the check in VisibleStep.
    float StepAlpha(int k) {
        auto* group = app.Find(engine::Format("UI/Tutorial/Root/Step{0}View", k + 1))
                          ->GetComponent<engine::FadeGroup>();
        return group ? group->Alpha() : -1.f;
    }
    float RootAlpha() { return app.Find("UI/Tutorial")->GetComponent<engine::FadeGroup>()->Alpha(); }
    // The step pictures' opacities say which one is shown, or none (-1).
    int VisibleStep() {
        // Starts at "none". The first opaque step gives its index and a second one turns the
        // result into -2, which matches no expected step. The others must be exactly 0, so a
        // half-faded picture fails too.
        int visible = -1;
        for (int k = 0; k < TutorialView::StepCount; ++k)
            if (StepAlpha(k) == 1.f)
                visible = visible == -1 ? k : -2;
            else
                EXPECT_EQ(StepAlpha(k), 0.f) << "step " << k;
        return visible;
    }
    // Aims at the slot's position, where a parked block lies, so that the tap lands on the block.
    // A slot number out of range throws instead of tapping somewhere else.
    void TapTrayBlock(int slot) {
        TapAt(tray->Slots().at(static_cast<std::size_t>(slot))->GetTransform()->Position());
    }
    std::size_t Selected() { return board->SelectedBlocks().size(); }
};

} // namespace

// ---- the gates -----------------------------------------------------------------------------------------

TEST_F(Tutorial, EachStepLetsOnlyItsOwnTapThroughAndTheLastOneFinishes) {
    // Plays the whole solution with wrong taps in between. Each wrong tap must leave both the
    // selection and the step as they were; each right one must do its normal work on the board and
    // also advance the step.
    LoadTutorial();
    ASSERT_TRUE(tutorial->IsTutorialActive());
    ASSERT_EQ(tutorial->CurrentStepIndex(), 0);
    EXPECT_EQ(VisibleStep(), 0);
    EXPECT_FALSE(tray->MoreSlotsObject()->ActiveSelf());

    // Step 0 wants a green block: a pink one, a slot and an empty-tile tap do nothing at all.
    TapBlock(1, 0);
    TapSlot(0);
    EXPECT_EQ(Selected(), 0u);
    EXPECT_EQ(tutorial->CurrentStepIndex(), 0);
    TapBlock(0, 0);
    // Tapping one block selects its whole connected group, here the three greens of the top row.
    EXPECT_EQ(Selected(), 3u);
    EXPECT_EQ(tutorial->CurrentStepIndex(), 1);
    EXPECT_EQ(VisibleStep(), 1);

    // Step 1 wants a tray slot: another block tap keeps the greens selected.
    TapBlock(1, 1);
    // An active gate also refuses null, so a call without a slot cannot advance the step.
    EXPECT_FALSE(tutorial->TryHandleTraySlotClick(nullptr));
    EXPECT_EQ(Selected(), 3u);
    EXPECT_EQ(board->SelectedBlocks().front()->ColorIndex(), 5);
    TapSlot(0);
    Settle();
    EXPECT_EQ(tutorial->CurrentStepIndex(), 2);
    EXPECT_TRUE(tray->IsBlockOnTray(tray->Slots()[0]->CurrentBlock()));

    // Step 2 wants a pink block: the greens in the tray are refused.
    TapTrayBlock(0);
    EXPECT_EQ(Selected(), 0u);
    TapBlock(1, 0);
    EXPECT_EQ(Selected(), 3u);
    EXPECT_EQ(tutorial->CurrentStepIndex(), 3);

    // Step 3 wants an empty tile: a tile holding a block does nothing, the freed pink tile advances.
    TapTile(1, 0);
    EXPECT_FALSE(tutorial->TryHandleTileClick(board->TileAt(1, 0))); // the gate itself, past the block
    EXPECT_FALSE(tutorial->TryHandleTileClick(nullptr));
    EXPECT_EQ(tutorial->CurrentStepIndex(), 3);
    // The 5 here is the tile's colour in the finished picture: (1,0) belongs to the green hook
    // although a pink block still lies on it. The line's absence shows that the refused tap did
    // not reach the board's tile handling.
    EXPECT_FALSE(app.Log().Contains("[BoardManager] Tile click: (1,0) ColorIndex=5 IsEmpty=False"));
    // (0,1) became free when the greens went to the tray, and the pinks belong in that row.
    TapTile(0, 1);
    EXPECT_EQ(tutorial->CurrentStepIndex(), 4);
    EXPECT_TRUE(app.Log().Contains("[BoardManager] Placed 3 block(s) to tiles."));
    Settle();

    // Step 4 wants a green block (now in the tray), step 5 an empty tile.
    TapTrayBlock(0);
    EXPECT_EQ(tutorial->CurrentStepIndex(), 5);
    EXPECT_EQ(Selected(), 3u);
    // The pinks have left the hook, so the greens go there and complete the picture. The tutorial
    // ends with the tap itself, whereas the win is checked only after the blocks have settled.
    TapTile(1, 0);
    EXPECT_FALSE(tutorial->IsShowing());
    EXPECT_EQ(tutorial->CurrentStepIndex(), -1);
    EXPECT_FALSE(tutorial->IsTutorialActive());
    EXPECT_EQ(VisibleStep(), -1);
    EXPECT_EQ(RootAlpha(), 0.f);
    Settle();
    EXPECT_EQ(gm->CurrentState(), GameManager::State::LEVEL_COMPLETE);

    gm->OnLevelLoaded(TutorialLevel); // a replay: a finished tutorial stays hidden
    EXPECT_FALSE(tutorial->IsShowing());
}

TEST_F(Tutorial, StepsAreClampedAndNextAndPrevSayWhetherTheStepChanged) {
    LoadTutorial();
    // A step of -1 stands for hidden. The three other answers of the tutorial are derived from it
    // in the loop, so a case names just the step and the return value.
    struct Case {
        const char* what;
        std::function<bool()> act; // the returned flag, true for plain calls
        bool returns;
        int step;
    };
    // The order matters, because each case starts from the step the one before it left. With six
    // steps the valid range is 0 to 5: 9 becomes 5 and -2 becomes 0.
    const Case cases[] = {
        {"ShowStep(9)",
         [&] {
             tutorial->ShowStep(9);
             return true;
         },
         true, 5},
        {"NextStep at 5", [&] { return tutorial->NextStep(); }, false, 5},
        {"PrevStep at 5", [&] { return tutorial->PrevStep(); }, true, 4},
        {"ShowStep(-2)",
         [&] {
             tutorial->ShowStep(-2);
             return true;
         },
         true, 0},
        {"PrevStep at 0", [&] { return tutorial->PrevStep(); }, false, 0},
        {"Hide",
         [&] {
             tutorial->Hide();
             return true;
         },
         true, -1},
        {"PrevStep while hidden", [&] { return tutorial->PrevStep(); }, false, -1},
        {"NextStep while hidden", [&] { return tutorial->NextStep(); }, true, 0},
        {"SetShowing(true, 3)",
         [&] {
             tutorial->SetShowing(true, 3);
             return true;
         },
         true, 3},
        {"SetShowing(false)",
         [&] {
             // The step number is ignored when hiding: the index becomes -1, not 3.
             tutorial->SetShowing(false, 3);
             return true;
         },
         true, -1},
    };
    // The step number counts from 1, so it is always the index plus one: 6 for the last step and 0
    // while hidden.
    for (const Case& c : cases) {
        EXPECT_EQ(c.act(), c.returns) << c.what;
        EXPECT_EQ(tutorial->CurrentStepIndex(), c.step) << c.what;
        EXPECT_EQ(tutorial->IsShowing(), c.step >= 0) << c.what;
        EXPECT_EQ(VisibleStep(), c.step) << c.what;
        EXPECT_EQ(tutorial->CurrentStepNumber(), c.step + 1) << c.what;
    }
}

// ---- availability and restarts ---------------------------------------------------------------------------

TEST_F(Tutorial, OnAnotherLevelItIsHiddenAndEveryTapIsAllowed) {
    // The scene plays level 951 while the tutorial is meant for level 1, so it is present but not
    // available.
    LoadTutorial("", 1);
    EXPECT_FALSE(tutorial->IsAvailableForCurrentLevel());
    EXPECT_FALSE(tutorial->IsShowing());
    // Null passes here although an active gate refuses it: outside its level the tutorial answers
    // before it looks at what was tapped.
    EXPECT_TRUE(tutorial->TryHandleBlockClick(nullptr));
    EXPECT_TRUE(tutorial->TryHandleTileClick(nullptr));
    EXPECT_TRUE(tray->MoreSlotsObject()->ActiveSelf());
    TapBlock(1, 0); // pink: refused by step 0 of an active tutorial
    EXPECT_EQ(Selected(), 3u);

    // Shown by hand on a level it is not available for, it still lets everything through.
    tutorial->Show(1);
    EXPECT_FALSE(tutorial->IsTutorialActive());
    EXPECT_TRUE(tutorial->TryHandleTraySlotClick(nullptr));
}

TEST_F(Tutorial, ALevelChangeRestartsAnUnfinishedTutorialAndLeavingTheLevelHidesIt) {
    LoadTutorial();
    // Moves away from the first step, so that the 0 after the reload can only come from a restart.
    tutorial->ShowStep(3);
    gm->OnLevelLoaded(TutorialLevel); // the same level again
    EXPECT_EQ(tutorial->CurrentStepIndex(), 0);

    // For leaving, the field and the argument both change to 902. For the return below only the
    // argument goes back to 951, and that alone has to bring the tutorial back.
    gm->testLevelIndex = 902;
    gm->OnLevelLoaded(902);
    EXPECT_FALSE(tutorial->IsShowing());
    EXPECT_FALSE(tutorial->IsTutorialHidingMoreSlots());
    gm->OnLevelLoaded(TutorialLevel);
    EXPECT_EQ(tutorial->CurrentStepIndex(), 0);

    // Finishing is remembered, unlike leaving the level: a reload no longer shows the tutorial.
    // Only the explicit start at step 0 gets past that.
    tutorial->FinishTutorial();
    gm->OnLevelLoaded(TutorialLevel);
    EXPECT_FALSE(tutorial->IsShowing());
    tutorial->StartTutorialAtStep0();
    EXPECT_TRUE(tutorial->IsTutorialActive());
}

TEST_F(Tutorial, TheCoinAndGameViewsAreHiddenOnceAndShownAgainWhenItHides) {
    LoadTutorial();
    // Both panels are forced visible while the tutorial is running. If it hid them on each step
    // and not just on its first show, NextStep would make them disappear again.
    game->Show(true);
    coins->Show(true);
    tutorial->NextStep(); // already hidden by the first show: no second hide
    EXPECT_TRUE(game->IsVisible());
    tutorial->Hide();
    EXPECT_FALSE(tutorial->IsTutorialHidingMoreSlots());
    // Gives the panels time to finish their opening animation.
    app.StepSeconds(0.5);
    EXPECT_TRUE(game->IsVisible());
    EXPECT_TRUE(coins->IsVisible());
    EXPECT_FALSE(tray->MoreSlotsObject()->ActiveSelf()) << "left to the tray's own refresh";

    // Hiding ended the earlier round, so a new show hides the panels again, and does so at once:
    // no frame is stepped before the checks.
    tutorial->Show(0);
    EXPECT_FALSE(game->IsVisible());
    EXPECT_FALSE(coins->IsVisible());
    EXPECT_FALSE(tray->MoreSlotsObject()->ActiveSelf());
    // The tutorial only sets opacities; its groups keep taking input.
    auto* step = app.Find("UI/Tutorial/Root/Step1View")->GetComponent<engine::FadeGroup>();
    EXPECT_TRUE(step->Interactable());
    EXPECT_TRUE(step->BlocksRaycasts());
}

TEST_F(Tutorial, TheColoursComeFromTheFirstGreenAndPinkConfigs) {
    // A second root next to the one holding the level. It has to be registered before
    // LoadTutorial, because the colours are looked up while the scene starts.
    auto root = app.DataDir() / "configs";
    WriteTutorialFile(root, "Configs/Blocks/Block0.json", R"({"type": "BlockConfig", "color": "Pink"})");
    WriteTutorialFile(root, "Configs/Blocks/Block1.json", R"({"type": "BlockConfig", "color": "Green"})");
    WriteTutorialFile(root, "Configs/Blocks/Block2.json", R"({"type": "BlockConfig", "color": "Green"})");
    engine::Resources::AddRoot(root, true);
    LoadTutorial(R"(, "tutorialGreenColorIndex": 7, "tutorialPinkColorIndex": 8)");
    // The index is the config's position plus one: Block0 is the first pink and gives 1, Block1
    // the first green and gives 2. Block2 is green as well and would give 3 if the last match won.
    // The authored 7 and 8 are overwritten.
    EXPECT_EQ(tutorial->tutorialPinkColorIndex, 1);
    EXPECT_EQ(tutorial->tutorialGreenColorIndex, 2);
}

// The two colours are swapped on purpose. Step 0 asks for "green", which is now index 10, so the
// pink hook at (1,0) is accepted; a lookup that still ran could not be told apart without such a
// swap.
TEST_F(Tutorial, AuthoredColoursStayWhenTheLookupIsOffAndASecondTutorialRemovesItself) {
    LoadTutorial(R"(, "autoResolveColorIndicesFromConfigs": false, "tutorialGreenColorIndex": 10,
                    "tutorialPinkColorIndex": 5)");
    EXPECT_EQ(tutorial->tutorialGreenColorIndex, 10);
    TapBlock(1, 0); // pink on the board, "green" for this tutorial
    EXPECT_EQ(tutorial->CurrentStepIndex(), 1);

    // The later instance has to give way with its whole object, and the first one stays the one
    // that Instance returns. The removal is checked after one frame.
    engine::SceneObject* second = engine::SceneObject::Create("Second", nullptr);
    second->AddComponent<TutorialView>();
    app.Step();
    EXPECT_EQ(TutorialView::Instance(), tutorial);
    EXPECT_EQ(app.Find("Second"), nullptr);
}

// ---- the hole overlay ------------------------------------------------------------------------------------

TEST(TutorialHole, TheAutomaticRadiusIsHalfTheLargerSideAndAtLeastTwentyPixels) {
    testing_support::TestApp app;
    auto root = app.DataDir() / "resources";
    // The softness of 3 differs from both values expected below, so a controller that left the
    // shared value alone would be noticed.
    WriteTutorialFile(root, "Materials/SharedHole.json",
                      R"({"name": "Hole", "floats": {"_HoleSoftnessPx": 3}})");
    engine::Resources::AddRoot(root, true);
    // An overlay canvas without a scaler: canvas units are screen pixels (1080 x 1920).
    app.LoadScene("Hole", R"({"objects": [{"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}],
      "children": [
        {"name": "Small", "rect": {"anchoredPosition": [-240, 340], "sizeDelta": [30, 10]}},
        {"name": "Wide", "rect": {"anchoredPosition": [100, -460], "sizeDelta": [100, 60]}},
        {"name": "Tall", "rect": {"sizeDelta": [40, 90]}},
        {"name": "A", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         "components": [{"type": "Image", "material": "Materials/SharedHole", "raycastTarget": false},
                        {"type": "UIHoleController", "holeTarget": "Canvas/Small", "holeSoftnessPx": 12}]},
        {"name": "B", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         "components": [{"type": "Image", "material": "Materials/SharedHole", "raycastTarget": false},
                        {"type": "UIHoleController", "holeTarget": "Canvas/Wide"}]}]}]})");
    app.Step();
    auto* a = app.Find("Canvas/A")->GetComponent<UIHoleController>();
    auto* b = app.Find("Canvas/B")->GetComponent<UIHoleController>();
    // Loads the same material the two images name, to check that it was not written to. If the
    // overlays shared it, the last one refreshed would move the hole of the other.
    auto shared = engine::Resources::Load<engine::MaterialParams>("Materials/SharedHole");
    ASSERT_TRUE(a->Material() && b->Material() && shared);
    EXPECT_NE(a->Material(), b->Material()) << "each overlay holds its own copy";
    EXPECT_EQ(app.Find("Canvas/A")->GetComponent<engine::Image>()->Material(), a->Material());
    EXPECT_FALSE(shared->HasFloat("_HoleRadiusPx"));

    EXPECT_FLOAT_EQ(a->Material()->GetFloat("_HoleRadiusPx"), 20.f); // 30 x 10: 15, raised to 20
    EXPECT_FLOAT_EQ(a->Material()->GetFloat("_HoleSoftnessPx"), 12.f);
    // The targets are anchored at the middle of the canvas, so half its size is added: -240 + 540
    // = 300 and 340 + 960 = 1300. Dividing by the screen size gives the normalised centre, counted
    // from the bottom left.
    EXPECT_EQ(a->Material()->GetVector("_HoleCenterNorm"),
              engine::Vec4(300.f / 1080.f, 1300.f / 1920.f, 0, 0));
    EXPECT_FLOAT_EQ(b->Material()->GetFloat("_HoleRadiusPx"), 50.f); // 100 x 60
    // B sets no softness, so it gets the controller's own 8 and not the 3 of the shared material.
    EXPECT_FLOAT_EQ(b->Material()->GetFloat("_HoleSoftnessPx"), 8.f);
    EXPECT_EQ(b->Material()->GetVector("_HoleCenterNorm"),
              engine::Vec4(640.f / 1080.f, 500.f / 1920.f, 0, 0));

    // It follows the target each frame; a new target or an explicit radius takes over at once.
    app.Find("Canvas/Wide")->GetComponent<engine::RectTransform>()->SetSizeDelta({100, 160});
    app.Step();
    EXPECT_FLOAT_EQ(b->Material()->GetFloat("_HoleRadiusPx"), 80.f);
    b->SetTarget(app.Find("Canvas/Tall")->GetComponent<engine::RectTransform>());
    // No frame is stepped after SetTarget: half of Tall's 90 is 45, and its centre is the middle
    // of the canvas.
    EXPECT_FLOAT_EQ(b->Material()->GetFloat("_HoleRadiusPx"), 45.f);
    EXPECT_EQ(b->Material()->GetVector("_HoleCenterNorm"), engine::Vec4(0.5f, 0.5f, 0, 0));
    // Setting the field alone changes nothing in the material until the next refresh, so the test
    // asks for one. The explicit 33 then replaces the automatic 45.
    b->holeRadiusPx = 33.f;
    b->RefreshHole();
    EXPECT_FLOAT_EQ(b->Material()->GetFloat("_HoleRadiusPx"), 33.f);
}

// ---- the hand ---------------------------------------------------------------------------------------------

TEST(TutorialHand, APressShrinksToThePressScaleAndTheReleaseNeverOvershoots) {
    // At 0.02 s a frame, a press takes 4 frames and a release 7, so the first click is over after
    // 11 of the 20 frames below.
    testing_support::TestApp app{engine::AppOptions{.dt = 0.02}};
    app.LoadScene("Hand", R"({"objects": [{"name": "Hand", "components": [{"type": "HandClickAnimation"}],
      "children": [{"name": "handIcon", "transform": {"scale": [2, 2, 1]}}]}]})");
    auto* hand = app.Find("Hand")->GetComponent<HandClickAnimation>();
    engine::Transform* icon = app.Find("Hand/handIcon")->GetTransform();
    ASSERT_TRUE(hand->IsLooping());
    // The rest scale is taken from the icon as authored. With 2 instead of 1, a press that set an
    // absolute scale would not pass for one relative to the rest scale.
    EXPECT_EQ(hand->BaseLocalScale(), Vec3(2, 2, 1));

    // Both start at the opposite end of the range, so the first frame already replaces them where
    // it should. The extremes are collected on each frame, because a brief overshoot would be gone
    // by the end.
    float lowest = 2.f, highest = 0.f;
    for (int frame = 0; frame < 20; ++frame) { // 0.4 s: one press (0.08 s) and release (0.14 s)
        app.Step();
        lowest = std::min(lowest, icon->LocalScale().x);
        highest = std::max(highest, icon->LocalScale().x);
    }
    // The press scale is a factor on the rest scale: 2 times 0.88 is 1.76.
    EXPECT_FLOAT_EQ(lowest, 2.f * 0.88f);
    EXPECT_LE(highest, 2.f);
    EXPECT_EQ(icon->LocalScale(), Vec3(2, 2, 1));
    EXPECT_FLOAT_EQ(icon->LocalScale().z, 1.f);

    app.StepSeconds(0.9); // 1.3 s in: the loop's second press is under way
    EXPECT_LT(icon->LocalScale().x, 2.f);
    // Ends the running click but not the loop: the icon stops in the middle of its press while the
    // loop still counts as running.
    hand->KillClickOnly();
    float frozen = icon->LocalScale().x;
    app.Step();
    EXPECT_EQ(icon->LocalScale().x, frozen);
    EXPECT_TRUE(hand->IsLooping());

    hand->StopLoop();
    EXPECT_FALSE(hand->IsLooping());
    EXPECT_EQ(icon->LocalScale().x, frozen) << "stopping leaves the scale where it is";

    // A single click works without the loop. It leaves the icon smaller than its rest size, which
    // the disabling below then has to undo.
    hand->PlayClick();
    app.Step();
    ASSERT_LT(icon->LocalScale().x, 2.f);
    hand->Owner()->SetActive(false); // disabling puts the rest scale back
    EXPECT_EQ(icon->LocalScale(), Vec3(2, 2, 1));
    // Enabling starts the loop again even though StopLoop had ended it before.
    hand->Owner()->SetActive(true);
    EXPECT_TRUE(hand->IsLooping());
}

// ---- the shipped scene -----------------------------------------------------------------------------------

TEST(TutorialScene, TheFirstLevelWalksThroughTheSixStepPicturesToTheWin) {
    testing_support::TestApp app;
    ASSERT_TRUE(app.LoadShippedScene("GameScene"));
    app.Step();
    // The scene may log warnings about other things; only entries that name a part of the tutorial
    // must be plain information.
    for (const auto& entry : app.Log().Entries())
        for (const char* mine : {"Tutorial", "Step", "Focus", "Hand", "Hole", "Wand", "BoardZoom"})
            if (entry.level != engine::LogLevel::Info) {
                EXPECT_EQ(entry.line.find(mine), std::string::npos) << entry.line;
            }

    TutorialView* tutorial = TutorialView::Instance();
    GameManager* gm = GameManager::Instance();
    ASSERT_TRUE(tutorial && gm);
    BoardManager* board = gm->GetBoardManager();
    TrayManager* tray = board->GetTrayManager();
    ASSERT_TRUE(tutorial->IsTutorialActive());
    EXPECT_FALSE(tray->MoreSlotsObject()->ActiveSelf());

    engine::Camera* camera = engine::Camera::Main();
    // Expects every step to have its FadeGroup, as in the shipped scene, so there is no fallback
    // value for a missing one.
    auto stepAlpha = [&](int k) {
        return app.Find(engine::Format("TutorialView/Root/Step{0}View", k + 1))
            ->GetComponent<engine::FadeGroup>()
            ->Alpha();
    };
    // Each step's hole sits on what the step asks for, wherever the board was fitted.
    auto expectHoleOn = [&](int k, const Vec3& world) {
        // Compares in screen pixels: the world point goes through the camera, and the normalised
        // centre is scaled back up by 1080 x 1920. One pixel of difference is allowed for
        // rounding.
        auto* hole = app.Find(engine::Format("TutorialView/Root/Step{0}View/Overlay", k + 1))
                         ->GetComponent<UIHoleController>();
        ASSERT_TRUE(hole && hole->Material());
        Vec3 s = camera->WorldToScreenPoint(world);
        engine::Vec4 center = hole->Material()->GetVector("_HoleCenterNorm");
        EXPECT_NEAR(center.x * 1080.f, s.x, 1.f) << "step " << k;
        EXPECT_NEAR(center.y * 1920.f, s.y, 1.f) << "step " << k;
    };
    // The step is checked one frame after the tap. The second that follows lets the blocks finish
    // moving, so that the next tap and the next hole check find them in place.
    auto tap = [&](const Vec3& world, int stepAfter) {
        app.TapWorld(world);
        app.Step();
        EXPECT_EQ(tutorial->CurrentStepIndex(), stepAfter);
        // After the last tap the step is -1 and there is no picture to look at.
        if (stepAfter >= 0) {
            EXPECT_EQ(stepAlpha(stepAfter), 1.f);
        }
        app.StepSeconds(1.0);
    };
    // Positions are read at the moment of use, since they depend on how the board was fitted to
    // the screen.
    auto tileAt = [&](int r, int c) { return board->TileAt(r, c)->GetTransform()->Position(); };
    auto slotAt = [&](int i) {
        return tray->Slots()[static_cast<std::size_t>(i)]->GetTransform()->Position();
    };
    auto between = [](const Vec3& a, const Vec3& b) { return (a + b) * 0.5f; };

    EXPECT_EQ(stepAlpha(0), 1.f);
    // The greens fill (0,0) to (0,2), so the middle of the group is the tile (0,1).
    expectHoleOn(0, tileAt(0, 1));
    tap(tileAt(1, 0), 0); // a pink block first: nothing
    tap(tileAt(0, 0), 1); // the greens
    // The hole is centred on the second slot while the tap goes to the first: the step accepts a
    // slot that is not under the centre of the hole.
    expectHoleOn(1, slotAt(1));
    tap(slotAt(0), 2);
    // The hook spans columns 0 and 1 of rows 1 and 2, so its middle lies halfway between its two
    // end tiles, (1,0) and (2,1).
    expectHoleOn(2, between(tileAt(1, 0), tileAt(2, 1)));
    tap(tileAt(1, 0), 3); // the pinks
    expectHoleOn(3, tileAt(0, 1));
    tap(tileAt(0, 1), 4);
    tap(slotAt(0), 5); // the greens in the tray
    expectHoleOn(5, between(tileAt(1, 0), tileAt(2, 1)));
    // Ends on another tile of the hook than the fixture's walk does, so the last step does not
    // depend on one particular empty tile.
    tap(tileAt(2, 1), -1);

    EXPECT_FALSE(tutorial->IsShowing());
    EXPECT_EQ(gm->CurrentState(), GameManager::State::LEVEL_COMPLETE);
    EXPECT_EQ(app.Find("TutorialView")->GetComponent<engine::FadeGroup>()->Alpha(), 0.f);
}
