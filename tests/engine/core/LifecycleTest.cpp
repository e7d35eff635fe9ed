/*
 * Checks when objects and components are created, woken, started, updated, disabled and destroyed,
 * and how references, searches and messages behave along the way. Recorder components write
 * labelled lines into a shared journal; a test clears it, acts, and then takes the lines to
 * compare. Creation and activation act at once, while starts, destroys and scene loads wait for a
 * later step, so several tests look at the state both before and after Step.
 */
#include "support/Recorder.h"
#include "support/TestApp.h"

#include "engine/core/World.h"
#include "engine/data/SceneManager.h"
#include "engine/data/Template.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::Journal;
using testing_support::Recorder;
using testing_support::TestApp;

namespace {

// Empties the journal as it reads it, so each expectation covers only what happened since the last
// one.
std::vector<std::string> Take() {
    auto out = Journal();
    Journal().clear();
    return out;
}

using Lines = std::vector<std::string>;

// B refers to A/Hidden, an inactive object, which shows that a reference in scene text can point
// at something a search by name would skip.
const char* TwoObjects = R"({"objects": [
  {"name": "A", "components": [{"type": "Recorder", "label": "A"}],
   "children": [{"name": "Hidden", "active": false, "components": [{"type": "Recorder", "label": "H"}]}]},
  {"name": "B", "components": [{"type": "Recorder", "label": "B", "target": "A/Hidden"}]}
]})";

} // namespace

TEST(Lifecycle, LoadedSceneCreatesEverythingBeforeAnyStart) {
    TestApp app;
    // The journal outlives a single test, so lines from earlier ones have to go first.
    Journal().clear();
    app.LoadScene("S", TwoObjects);
    // Inactive objects are not woken at all; references are filled before OnCreate.
    EXPECT_EQ(Take(), (Lines{"A.OnCreate", "A.OnEnable", "B.OnCreate", "B.OnEnable"}));
    auto* b = app.Find("B")->GetComponent<Recorder>();
    ASSERT_TRUE(b->target);
    EXPECT_EQ(b->target->Name(), "Hidden");

    app.Step();
    EXPECT_EQ(Take(), (Lines{"A.OnStart", "B.OnStart", "A.OnUpdate", "B.OnUpdate", "A.OnLateUpdate",
                             "B.OnLateUpdate"}));

    // First activation wakes the hidden child: OnCreate, OnEnable now, OnStart before its first update.
    b->target->SetActive(true);
    EXPECT_EQ(Take(), (Lines{"H.OnCreate", "H.OnEnable"}));
    app.Step();
    auto frame = Take();
    // A and B write their lines in this frame too; the first line is enough, because starts come
    // ahead of all updates.
    EXPECT_EQ(frame.front(), "H.OnStart");
}

TEST(Lifecycle, InstantiateWakesBeforeReturning) {
    TestApp app;
    app.LoadScene("S", R"({"objects": []})");
    // The target path is Child, counted from the template's root, while scene text spells the path
    // from the top, as in A/Hidden.
    auto blueprint = Template::FromText(
        R"({"name": "T", "components": [{"type": "Recorder", "label": "T", "target": "Child"}],
            "children": [{"name": "Child"}]})",
        "test template");
    Journal().clear();
    SceneObject* a = Instantiate(blueprint);
    SceneObject* b = Instantiate(blueprint);
    EXPECT_EQ(Take(), (Lines{"T.OnCreate", "T.OnEnable", "T.OnCreate", "T.OnEnable"}));
    // Each copy's reference points at its own child.
    EXPECT_EQ(a->GetComponent<Recorder>()->target.Get(), a->FindChild("Child"));
    EXPECT_EQ(b->GetComponent<Recorder>()->target.Get(), b->FindChild("Child"));
    EXPECT_NE(a->FindChild("Child"), b->FindChild("Child"));
    app.Step();
    EXPECT_EQ(Take().front(), "T.OnStart");
}

TEST(Lifecycle, DeactivationDisablesTheSubtreeAndStopsTasks) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [{"name": "P", "components": [{"type": "Recorder", "label": "P"}],
        "children": [{"name": "C", "components": [{"type": "Recorder", "label": "C"}]}]}]})");
    app.Step();
    auto* c = app.Find("P/C")->GetComponent<Recorder>();
    int resumed = 0;
    // The counter is a parameter and not a capture: a coroutine copies its parameters into its own
    // frame, while captures stay in the lambda object and could be gone at a later resume.
    auto loop = [](int* counter) -> Task {
        while (true) {
            co_await NextFrame();
            ++*counter;
        }
    };
    TaskHandle handle = c->StartTask(loop(&resumed));
    app.Step();
    EXPECT_EQ(resumed, 1);
    Journal().clear();
    app.Find("P")->SetActive(false);
    EXPECT_EQ(Take(), (Lines{"P.OnDisable", "C.OnDisable"}));
    // The task belongs to C, and switching off its parent is enough to end it.
    EXPECT_FALSE(handle.IsRunning());
    app.Step(3);
    EXPECT_EQ(resumed, 1);
    EXPECT_TRUE(Take().empty()); // nothing updates while inactive
}

TEST(Lifecycle, DestroyIsDeferredToTheEndOfTheFrame) {
    TestApp app;
    app.LoadScene("S", TwoObjects);
    app.Step();
    SceneObject* a = app.Find("A");
    // These follow the object without keeping it alive: they test true until it is destroyed and
    // false afterwards.
    Ref<SceneObject> ref(a);
    Ref<Recorder> comp(a->GetComponent<Recorder>());
    Journal().clear();
    Destroy(a);
    EXPECT_TRUE(ref); // still there until the frame ends
    app.Step();
    auto frame = Take();
    // A still updated in its last frame; OnDisable and OnDestroy come at the end, the hidden child only
    // gets OnDestroy if it was ever created (it was not).
    EXPECT_EQ(frame, (Lines{"A.OnUpdate", "B.OnUpdate", "A.OnLateUpdate", "B.OnLateUpdate", "A.OnDisable",
                            "A.OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(comp);
    EXPECT_EQ(app.Find("A"), nullptr);
}

TEST(Lifecycle, DestroyAfterADelayUsesScaledTime) {
    TestApp app;
    app.LoadScene("S", TwoObjects);
    Ref<SceneObject> a(app.Find("A"));
    Destroy(a.Get(), 0.5f);
    // 0.4 s falls short of the 0.5 s delay and the further 0.2 s passes it, with 0.1 s to spare on
    // both sides for frame rounding.
    app.StepSeconds(0.4);
    EXPECT_TRUE(a);
    app.StepSeconds(0.2);
    EXPECT_FALSE(a);
}

TEST(Lifecycle, SceneLoadKeepsObjectsMarkedToSurvive) {
    TestApp app;
    app.RegisterScene("Next", R"({"objects": [{"name": "N"}]})");
    app.LoadScene("First", R"({"objects": [{"name": "Keep", "dontDestroyOnLoad": true,
        "children": [{"name": "Inner"}]}, {"name": "Go"}]})");
    Ref<SceneObject> keep(app.Find("Keep"));
    Ref<SceneObject> go(app.Find("Go"));
    SceneManager::RequestSceneLoad("Next");
    EXPECT_TRUE(go); // deferred
    app.Step();
    EXPECT_TRUE(keep);
    // Inner carries no mark of its own and survives as a child of Keep.
    EXPECT_TRUE(app.Find("Keep/Inner"));
    EXPECT_FALSE(go);
    EXPECT_TRUE(app.Find("N"));
    EXPECT_EQ(World::Get().ActiveScene()->name, "Next");
}

TEST(Lifecycle, LoadByPositionAndUnknownScenes) {
    TestApp app;
    app.RegisterScene("Zero", R"({"objects": [{"name": "Z"}]})");
    app.RegisterScene("One", R"({"objects": [{"name": "O"}]})");
    app.SetSceneList({"Zero", "One"});
    app.LoadScene("Zero", R"({"objects": [{"name": "Z"}]})");
    SceneManager::RequestSceneLoad(1);
    app.Step();
    EXPECT_EQ(World::Get().ActiveScene()->name, "One");
    EXPECT_EQ(World::Get().ActiveScene()->buildIndex, 1);
    // The list holds two scenes, at positions 0 and 1, so 7 is out of range: the request leaves a
    // log line and the current scene stays.
    SceneManager::RequestSceneLoad(7);
    app.Step();
    EXPECT_TRUE(app.Log().Contains("There is no scene at position 7 of the scene list."));
    EXPECT_EQ(World::Get().ActiveScene()->name, "One");
}

TEST(Lifecycle, FindByNameTagAndType) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [
        {"name": "Cam", "tag": "MainCamera"},
        {"name": "Off", "active": false, "tag": "Enemy", "components": [{"type": "Recorder", "label": "off"}]},
        {"name": "On", "tag": "Enemy", "components": [{"type": "Recorder", "label": "on"}]}]})");
    EXPECT_EQ(World::Get().FindWithTag("MainCamera")->Name(), "Cam");
    // Two objects carry the tag, but Off is inactive and is left out.
    EXPECT_EQ(World::Get().FindAllWithTag("Enemy").size(), 1u);
    EXPECT_EQ(app.Find("Off"), nullptr); // inactive objects are not found by name
    EXPECT_EQ(FindObjectOfType<Recorder>()->label, "on");
    EXPECT_EQ(FindObjectsOfType<Recorder>(true).size(), 2u);
}

TEST(Lifecycle, NamedMessagesReachRegisteredHandlers) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [{"name": "Node", "components": [{"type": "Recorder"}]}]})");
    SceneObject* node = app.Find("Node");
    std::string got;
    // std::get throws if the argument holds another type, so the handler relies on the sender
    // passing a string.
    node->GetComponent<Recorder>()->RegisterMessage(
        "budan", [&](const MessageArg& a) { got = std::get<std::string>(a); });
    EXPECT_TRUE(node->SendMessage("budan", std::string("42")));
    EXPECT_EQ(got, "42");
    EXPECT_FALSE(node->SendMessage("unknown"));
}

TEST(Lifecycle, CloneKeepsOutsideReferencesAndRemapsInsideOnes) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [
        {"name": "Outside"},
        {"name": "Orig", "components": [{"type": "Recorder", "label": "o", "target": "Orig/Kid"}],
         "children": [{"name": "Kid", "components": [{"type": "Recorder", "label": "k", "target": "Outside"}]}]}]})");
    SceneObject* copy = Instantiate(app.Find("Orig"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), "Orig(Clone)");
    // Orig/Kid lies inside the copied tree, so the reference moves to the copy's own Kid.
    EXPECT_EQ(copy->GetComponent<Recorder>()->target.Get(), copy->FindChild("Kid"));
    // Outside is not part of the copy, so it stays shared with the original.
    EXPECT_EQ(copy->FindChild("Kid")->GetComponent<Recorder>()->target.Get(), app.Find("Outside"));
}
