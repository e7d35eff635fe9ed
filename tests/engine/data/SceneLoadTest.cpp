/*
 * Checks how scenes, templates and data assets written as JSON become live objects, and what is
 * logged when the JSON is faulty. Most tests write files below a resource root, load a scene
 * through the test app, then read the built components and the captured log lines. Small
 * components defined here declare their fields in a table, and the tests use those names as JSON
 * keys and expect them in messages. Files have to be written before the load that names them.
 * Later tests cover copying of templates and live objects, nesting limits, listing of resources
 * and looking up scenes by name.
 */
#include "support/Recorder.h"
#include "support/TestApp.h"

#include "engine/data/DataAsset.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneCatalog.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/Template.h"
#include "engine/ui/InterfaceEvent.h"
#include "support/TestTypes.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace engine;
using testing_support::Recorder;
using testing_support::TestApp;

namespace {

// The values skip from 0 to 3, so an authored 3 that reads back as Angry shows that the number
// itself is taken, not the position in the list.
enum class Mood { Calm = 0, Angry = 3 };

// Has no component base: its Fields is a plain method with the same shape, which lets a list of
// these be read element by element.
struct Reward {
    int coins = 0;
    std::string label;
    void Fields(FieldTable& t) {
        t.Add("coins", coins);
        t.Add("label", label);
    }
};

// Holds one member for each kind of value the field table is tested with. The defaults differ from
// what the first test authors, such as count 7 against 3 and speed 1.5 against 2, so a field that
// was never read shows up as its default.
class Tunable : public Component {
public:
    int count = 7;
    float speed = 1.5f;
    bool flag = false;
    std::string title = "none";
    Vec3 offset{0, 0, 0};
    Color tint = Color::White();
    Mood mood = Mood::Calm;
    std::vector<int> steps;
    std::vector<Reward> rewards;
    // Authored as the path of an object; what it ends up pointing at is the Recorder on that
    // object.
    Ref<Recorder> recorder;
    // Authored as a resource path without extension, such as "Prefabs/Thing", and null when
    // nothing was authored.
    std::shared_ptr<Template> blueprint;
    // The strings are the JSON keys and also appear in the expected log lines, so renaming one
    // breaks both. A key in the JSON without an entry here is logged as an unknown field.
    void Fields(FieldTable& t) override {
        t.Add("count", count);
        t.Add("speed", speed);
        t.Add("flag", flag);
        t.Add("title", title);
        t.Add("offset", offset);
        t.Add("tint", tint);
        t.Add("mood", mood);
        t.Add("steps", steps);
        t.Add("rewards", rewards);
        t.Add("recorder", recorder);
        t.Add("blueprint", blueprint);
    }
};
// Ties the class to the "type" name that the JSON below uses; a component entry with a name nobody
// registered is only logged.
TEST_COMPONENT(Tunable)

class Tuning : public DataAssetOf<Tuning> {
public:
    int level = 1;
    std::vector<Reward> rewards;
    void Fields(FieldTable& t) override {
        t.Add("level", level);
        t.Add("rewards", rewards);
    }
};
// Data files select this class by their "type" entry, as in {"type": "Tuning", "level": 4}.
ENGINE_DATA_ASSET(Tuning)

// Scene-bound listeners are copied with an object; listeners added by code are not.
class Clicker : public Component {
public:
    InterfaceEvent<> onClick;
    void Fields(FieldTable& t) override { t.Add("onClick", onClick); }
};
// Unlisted, declared next, gets no such line. The clone test relies on that: the copy has to lack
// the component and a log line has to say so.
TEST_COMPONENT(Clicker)

class Unlisted : public Component {};

// GoogleTest builds a new fixture for each test, so every test starts with its own app and calls
// SetUp before its body runs.
struct ResourceFixture : ::testing::Test {
    TestApp app;
    std::filesystem::path root;
    void SetUp() override {
        root = app.DataDir() / "res";
        std::filesystem::create_directories(root / "Prefabs");
        std::filesystem::create_directories(root / "Configs");
        // Resource paths are taken relative to this root: a test writes "Prefabs/Card.json" and
        // then names it "Prefabs/Card".
        Resources::AddRoot(root, true);
    }
    // The stream is a temporary, so the file is flushed and closed by the end of the statement and
    // can be read on the next line. The folder must exist already, because an ofstream does not
    // create one and a failed open would pass unnoticed here.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
};

} // namespace

TEST_F(ResourceFixture, AuthoredFieldsOfEveryKindAreRead) {
    // Has to be on disk before the scene loads, since the blueprint field names it.
    Write("Prefabs/Thing.json", R"({"name": "Thing"})");
    app.LoadScene("S", R"({"objects": [
        {"name": "R", "components": [{"type": "Recorder", "label": "r"}]},
        {"name": "T", "components": [{"type": "Tunable", "count": 3, "speed": 2, "flag": true, "title": "hi",
          "offset": [1, 2, 3], "tint": "#FF000080", "mood": 3, "steps": [1, 2, 3],
          "rewards": [{"coins": 5, "label": "a"}, {"coins": 9}], "recorder": "R", "blueprint": "Prefabs/Thing"}]}]})");
    auto* t = app.Find("T")->GetComponent<Tunable>();
    EXPECT_EQ(t->count, 3);
    // Authored as the whole number 2, so this also covers an integer read into a float.
    EXPECT_FLOAT_EQ(t->speed, 2);
    EXPECT_TRUE(t->flag);
    EXPECT_EQ(t->title, "hi");
    EXPECT_EQ(t->offset, Vec3(1, 2, 3));
    // The last two hex digits are the alpha: 80 is 128, and 128 / 255 is about 0.502, within 0.01
    // of 0.5.
    EXPECT_NEAR(t->tint.a, 0.5f, 0.01f);
    EXPECT_EQ(t->mood, Mood::Angry);
    EXPECT_EQ(t->steps, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(t->rewards.size(), 2u);
    // The second reward names only its coins; leaving out the label is no fault, as the empty log
    // below confirms.
    EXPECT_EQ(t->rewards[1].coins, 9);
    EXPECT_EQ(t->recorder.Get(), app.Find("R")->GetComponent<Recorder>());
    ASSERT_TRUE(t->blueprint);
    EXPECT_EQ(Instantiate(t->blueprint)->Name(), "Thing");
    // Part of the check: a well-formed scene may not produce a single line, not even a warning.
    EXPECT_TRUE(app.Log().Lines().empty());
}

// Puts several faults into one component and an unknown component type beside it. Each fault has
// to give a line of its own and cost only the field or component it sits in: speed still becomes
// 4, and the object after the faulty one is still built.
TEST_F(ResourceFixture, BadFieldsAreErrorsNamingFileObjectAndFieldAndTheRestLoads) {
    app.LoadScene("Broken", R"({"objects": [
        {"name": "T", "components": [{"type": "Tunable", "count": "three", "speed": 4, "nosuch": 1,
                                      "recorder": "Missing/Path", "blueprint": "Prefabs/None"},
                                     {"type": "NoSuchComponent"}]},
        {"name": "Fine", "components": [{"type": "Recorder", "label": "fine"}]}]})");
    auto* t = app.Find("T")->GetComponent<Tunable>();
    EXPECT_EQ(t->count, 7); // the default stays
    EXPECT_FLOAT_EQ(t->speed, 4);
    auto& log = app.Log();
    EXPECT_TRUE(log.Contains("scene Broken: object \"T\": field \"count\" expects a number, found a text"));
    EXPECT_TRUE(
        log.Contains("scene Broken: object \"T\": component Tunable has an unknown field \"nosuch\""));
    EXPECT_TRUE(log.Contains("scene Broken: object \"T\": field \"recorder\" names \"Missing/Path\", which "
                             "is not an object of this scene"));
    EXPECT_TRUE(log.Contains("scene Broken: object \"T\": field \"blueprint\" names the resource "
                             "\"Prefabs/None\", which does not exist"));
    EXPECT_TRUE(
        log.Contains("scene Broken: object \"T\": has an unknown component type \"NoSuchComponent\""));
    EXPECT_NE(app.Find("Fine"), nullptr);
}

// The text stops in the middle of an object, so nothing of it can be used. The scene still becomes
// the active one under its name, which leaves callers with an empty scene instead of none.
TEST_F(ResourceFixture, BrokenJsonSceneLogsAndLoadsNothing) {
    app.LoadScene("Garbage", "{\"objects\": [ {\"name\": ");
    EXPECT_TRUE(app.Log().ContainsSubstring("scene Garbage is not valid JSON"));
    EXPECT_EQ(World::Get().ActiveScene()->name, "Garbage");
}

// Two instances of one template differ only in what the scene adds. A component entry is merged
// with the template's component of the same type: A gets count 5 instead of 1 but keeps the
// recorder authored in the template. A child entry is matched by name: B only switches its Face
// off and still has count 1.
TEST_F(ResourceFixture, TemplateInstancesMergeOverrides) {
    Write("Prefabs/Card.json",
          R"({"name": "Card", "components": [{"type": "Tunable", "count": 1, "recorder": "Face"}],
        "children": [{"name": "Face", "components": [{"type": "Recorder", "label": "face"}]}]})");
    app.LoadScene("S", R"({"objects": [
        {"template": "Prefabs/Card", "name": "A", "components": [{"type": "Tunable", "count": 5}]},
        {"template": "Prefabs/Card", "name": "B", "children": [{"name": "Face", "active": false}]}]})");
    auto* a = app.Find("A")->GetComponent<Tunable>();
    EXPECT_EQ(a->count, 5);
    EXPECT_EQ(a->recorder->Owner(), app.Find("A/Face")); // relative to its own instance
    EXPECT_EQ(app.Find("B")->GetComponent<Tunable>()->count, 1);
    EXPECT_FALSE(app.Find("B")->FindChild("Face")->ActiveSelf());
}

// A kit of every field kind, references within the tree, a disabled component, an inactive child and a
// nested template instance with an override.
const char* KitTemplate = R"({"name": "Kit", "tag": "Enemy", "layer": 3,
    "transform": {"position": [1, 2, 3], "rotation": [10, 90, 30], "scale": [2, 1, 1]},
    "components": [{"type": "Tunable", "count": 3, "speed": 2, "flag": true, "title": "hi", "offset": [1, 2, 3],
                    "tint": "#FF000080", "mood": 3, "steps": [1, 2], "rewards": [{"coins": 5, "label": "a"}],
                    "recorder": "Face", "blueprint": "Prefabs/Card"},
                   {"type": "Recorder", "label": "off", "enabled": false, "target": "Face"}],
    "children": [{"name": "Face", "components": [{"type": "Recorder", "label": "face", "target": "/"}]},
                 {"name": "Hidden", "active": false, "rect": {"anchorMin": [0.5, 0.5], "sizeDelta": [4, 5]}},
                 {"template": "Prefabs/Card", "name": "Inner", "components": [{"type": "Tunable", "count": 9}]}]})";

// The kit template refers to "Prefabs/Card" twice, as a blueprint and as the template of its Inner
// child, so a test that loads the kit has to write this file too. Count is 1 here and 9 in Inner,
// which makes the override visible.
const char* CardTemplate =
    R"({"name": "Card", "components": [{"type": "Tunable", "count": 1, "recorder": "Face"}],
        "children": [{"name": "Face", "components": [{"type": "Recorder", "label": "face"}]}]})";

// Compares two ways to the same tree: the loader building it from JSON, and Instantiate making
// copies of it. Describe turns a tree back into JSON, so one comparison covers all the values it
// writes out.
TEST_F(ResourceFixture, TemplateInstancesAreCopiesOfWhatTheLoaderBuilds) {
    Write("Prefabs/Card.json", CardTemplate);
    Write("Prefabs/Kit.json", KitTemplate);
    app.LoadScene("S", R"({"objects": []})");
    auto kit = Resources::Load<Template>("Prefabs/Kit");
    ASSERT_TRUE(kit);
    // The yardstick: built straight from the template's JSON without a parent, not through
    // Instantiate.
    SceneObject* built = SceneLoader::BuildTree(kit->data, kit->source, nullptr);
    SceneObject* first = Instantiate(kit);
    // The given position takes the place of the authored (1, 2, 3) on the root, so this copy
    // cannot be compared with the loader's tree as a whole.
    SceneObject* second = Instantiate(kit, Vec3(5, 0, 0), Quat(1, 0, 0, 0));
    // A template without faults has a compiled form after it was instantiated; the test of a
    // faulty template below expects null here.
    ASSERT_TRUE(kit->Compiled());
    // Every value of every object, references as paths within the tree: as the loader made them.
    const Json expected = SceneLoader::Describe(built);
    EXPECT_EQ(SceneLoader::Describe(first), expected);
    EXPECT_TRUE(first->GetTransform()->LocalRotation() == EulerToQuat({10, 90, 30})); // not via a round trip
    EXPECT_EQ(second->GetTransform()->Position(), Vec3(5, 0, 0));

    // References inside the tree have to lead into the same copy. One that still led to the
    // template's tree or to the other copy would pass a check by name, so the objects themselves
    // are compared.
    for (SceneObject* copy : {first, second}) {
        auto* tunable = copy->GetComponent<Tunable>();
        EXPECT_EQ(tunable->recorder->Owner(), copy->FindChild("Face"));
        // The kit authors this target as "/", which means the root of the tree, so it has to be
        // the copy itself.
        EXPECT_EQ(copy->FindChild("Face")->GetComponent<Recorder>()->target.Get(), copy);
        SceneObject* inner = copy->FindChild("Inner");
        EXPECT_EQ(inner->GetComponent<Tunable>()->count, 9);
        EXPECT_FALSE(copy->GetComponents<Recorder>()[0]->IsActiveAndEnabled());
        // Hidden was authored with "active": false, and that state has to survive the copying.
        EXPECT_FALSE(copy->FindChild("Hidden")->ActiveInHierarchy());
    }
    // Copies share nothing: a change to one shows in no other, nor in later instances.
    first->GetComponent<Tunable>()->rewards[0].coins = 99;
    first->GetComponent<Tunable>()->steps.push_back(7);
    // The second copy is compared with a fresh one at the same placement, since placement is part
    // of the description.
    EXPECT_EQ(SceneLoader::Describe(second),
              SceneLoader::Describe(Instantiate(kit, Vec3(5, 0, 0), Quat(1, 0, 0, 0))));
    // Needed besides the comparison above: if the edit had reached the template's own data, the
    // second copy and the fresh one could both hold 99 and still be equal.
    EXPECT_EQ(second->GetComponent<Tunable>()->rewards[0].coins, 5);
    EXPECT_TRUE(app.Log().Lines().empty());
}

// A template with faults must not go quiet after its first use. Two faults in two instances have
// to give four lines, and the values that are in order still have to arrive in both.
TEST_F(ResourceFixture, TemplateWithProblemsReportsThemAtEveryInstance) {
    // The template is made from text alone; the second argument is the name under which its
    // messages appear, and no such file is written.
    auto broken = Template::FromText(R"({"name": "Broken", "components": [{"type": "Tunable", "nosuch": 1,
        "count": 4}], "children": [{"name": "Kid", "components": [{"type": "Recorder", "target": "Nobody"}]}]})",
                                     "Prefabs/Broken.json");
    app.LoadScene("S", R"({"objects": [{"name": "Holder"}]})");
    // With a parent given, the path in the messages starts there: "Holder/Broken" for this
    // instance, plain "Broken" for the next.
    SceneObject* a = Instantiate(broken, app.Find("Holder"));
    SceneObject* b = Instantiate(broken);
    // Null because the template has faults, unlike the kit above.
    EXPECT_EQ(broken->Compiled(), nullptr);
    // Expected once, not twice, because the parent's name is part of the line and only the first
    // instance has that parent.
    EXPECT_EQ(
        app.Log().Count("Prefabs/Broken.json: object \"Holder/Broken\": component Tunable has an unknown "
                        "field \"nosuch\""),
        1);
    EXPECT_EQ(
        app.Log().Count("Prefabs/Broken.json: object \"Broken/Kid\": field \"target\" names \"Nobody\", "
                        "which is not an object of this scene"),
        1);
    // Two faults, the unknown field and the target that names nobody, times two instances.
    EXPECT_EQ(app.Log().Lines().size(), 4u);
    EXPECT_EQ(a->GetComponent<Tunable>()->count, 4);
    EXPECT_EQ(b->GetComponent<Tunable>()->count, 4);
}

// Copies an object of the running scene instead of a template. The changes made from code before
// the copy have to show in it, references within the copied tree have to move to the copy, and
// references to objects outside have to stay as they are.
TEST_F(ResourceFixture, ClonesCopyTheLiveStateAndPointInsideAtTheCopies) {
    app.LoadScene("S", R"({"objects": [
        {"name": "Outside", "components": [{"type": "Recorder", "label": "outside"}]},
        {"name": "Root", "transform": {"position": [3, 0, 0]},
         "components": [{"type": "Tunable", "recorder": "Root/Kid"}, {"type": "Recorder", "target": "Outside"},
                        {"type": "Clicker", "onClick": [{"target": "Root/Kid", "message": "OnTap"}]}],
         "children": [{"name": "Kid", "components": [{"type": "Recorder", "label": "kid"}]}]}]})");
    SceneObject* root = app.Find("Root");
    auto* tunable = root->GetComponent<Tunable>();
    tunable->count = 42; // live values, not the authored ones
    tunable->rewards.push_back({8, "live"});
    // Added from code, so it counts as a runtime listener; the clone must end up with none of
    // these but keep the one authored in the scene.
    root->GetComponent<Clicker>()->onClick.AddListener([] {});
    root->AddComponent<Unlisted>();
    root->FindChild("Kid")->SetActive(false);

    SceneObject* clone = Instantiate(root);
    // A clone of a live object gets "(Clone)" added to its name, while an instance of a template
    // keeps the template's name.
    EXPECT_EQ(clone->Name(), "Root(Clone)");
    EXPECT_EQ(clone->GetTransform()->Position(), Vec3(3, 0, 0));
    auto* copied = clone->GetComponent<Tunable>();
    EXPECT_EQ(copied->count, 42);
    ASSERT_EQ(copied->rewards.size(), 1u);
    EXPECT_EQ(copied->rewards[0].label, "live");
    EXPECT_EQ(copied->recorder->Owner(), clone->FindChild("Kid"));
    EXPECT_FALSE(clone->FindChild("Kid")->ActiveSelf());
    EXPECT_EQ(clone->GetComponent<Recorder>()->target.Get(), app.Find("Outside")); // outside: the same
    const auto& clicks = clone->GetComponent<Clicker>()->onClick;
    ASSERT_EQ(clicks.PersistentListeners().size(), 1u);
    // The target within a persistent listener is a reference like any other and has to lead to the
    // clone's own Kid.
    EXPECT_EQ(clicks.PersistentListeners()[0].target.Get(), clone->FindChild("Kid"));
    EXPECT_EQ(clicks.RuntimeListenerCount(), 0u);
    // A component of an unregistered type is left out of the clone, and the log says so, rather
    // than the whole copy failing.
    EXPECT_EQ(clone->GetComponent<Unlisted>(), nullptr);
    EXPECT_TRUE(app.Log().Contains("A component of Root has no registered type and is not copied."));
}

TEST_F(ResourceFixture, DataAssetsAndTextByPathWithoutExtension) {
    Write("Configs/Tune.json", R"({"type": "Tuning", "level": 4, "rewards": [{"coins": 2}]})");
    Write("Configs/Bad.json", R"({"type": "Tuning", "level": "x"})");
    Write("Configs/Note.txt", "hello");
    auto tune = Resources::Load<Tuning>("Configs/Tune");
    ASSERT_TRUE(tune);
    EXPECT_EQ(tune->level, 4);
    EXPECT_EQ(tune->rewards[0].coins, 2);
    // Compares the pointers, not the contents: the second load hands out the same asset.
    EXPECT_EQ(Resources::Load<Tuning>("Configs/Tune"), tune); // cached
    // A field of the wrong kind does not make the load fail; the asset is still returned and the
    // fault goes to the log.
    ASSERT_TRUE(Resources::Load<Tuning>("Configs/Bad"));
    EXPECT_TRUE(app.Log().ContainsSubstring("Bad.json: field \"level\" expects a number"));
    EXPECT_EQ(Resources::Load<TextAsset>("Configs/Note")->text, "hello");
    // A missing resource gives null, so a caller has to check before using the text.
    EXPECT_EQ(Resources::Load<TextAsset>("Configs/Nothing"), nullptr);
    EXPECT_EQ(Resources::Load<TextAsset>("../etc/passwd"), nullptr); // never outside the resource roots
    // The folder holds three files, and the text note is not a Tuning. Bad.json counts, since it
    // loads in spite of its faulty field.
    EXPECT_EQ(Resources::LoadAll<Tuning>("Configs").size(), 2u);
}

// ---- bad files: a clear line under the file that holds the fault, never a crash -------------------------

namespace {
// Both fields carry a range, and a value outside it is moved to the nearer end: 1000000 rows
// become 3, a volume of -2 becomes 0. The defaults, 2 and 1, differ from those results, so they
// cannot be mistaken for them.
class Bounded : public Component {
public:
    int rows = 2;
    float volume = 1.f;
    void Fields(FieldTable& t) override {
        t.AddInRange("rows", rows, 1, 3);
        t.AddInRange("volume", volume, 0.f, 1.f);
    }
};
TEST_COMPONENT(Bounded)

std::string LogText(const CaptureLogSink& log) {
    std::string text;
    for (auto& line : log.Lines())
        text += line + "\n";
    return text;
}

// Wraps the inner text in depth pairs: Nested("[", "", "]", 3) gives "[[[]]]".
std::string Nested(const std::string& open, const std::string& inner, const std::string& close, int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}
} // namespace

// Runs a table of small scenes, each with one odd node followed by a node named Fine. The expected
// line has to appear, and Fine has to exist afterwards, which shows that the fault did not stop
// the load.
TEST_F(ResourceFixture, ANodeKeyOfTheWrongKindIsNamedAndTheRestLoads) {
    struct Case {
        const char* node;
        // Looked for as part of a line, after the prefix "scene Bad: ", so it may leave out the
        // end of the message.
        const char* message;
    } cases[] = {
        {R"({"name": 5})",
         R"(object "Object": "name" must be a text, found a number; it is called "Object")"},
        {R"({"name": "D", "dontDestroyOnLoad": "yes"})",
         R"(object "D": "dontDestroyOnLoad" must be true or false, found a text; it is ignored)"},
        {R"({"name": "T", "template": 5})",
         R"(object "T": "template" must be a template's resource path, found a )"
         R"(number; the object is built without a template)"},
        {R"({"name": "P", "transform": [1, 2]})",
         R"(object "P": "transform" must be an object, found a list; the object keeps its default placement)"},
        {R"({"name": "L", "layer": "ui", "tag": 3, "active": 1})",
         R"(object "L": "layer" must be a whole number)"},
        {R"({"name": "E", "components": [{"type": "Recorder", "enabled": "no"}]})",
         R"(object "E": component Recorder: "enabled" must be true or false, found a text; it is ignored)"},
        {R"({"name": "N", "components": [{"type": "Tunable", "count": 1e30, "speed": -1e300}]})",
         R"(object "N": field "count" is 1e+30, which does not fit its number type)"},
        {R"({"name": "B", "components": [{"type": "Bounded", "rows": 1000000, "volume": -2}]})",
         R"(object "B": field "rows" is 1000000, outside 1..3; using 3)"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.node);
        // Without this, a line left by an earlier case could satisfy a later one.
        app.Log().Clear();
        app.LoadScene("Bad", std::string(R"({"objects": [)") + c.node + R"(, {"name": "Fine"}]})");
        EXPECT_TRUE(app.Log().ContainsSubstring(std::string("scene Bad: ") + c.message))
            << LogText(app.Log());
        EXPECT_NE(app.Find("Fine"), nullptr);
    }
    // These checks use the scene and the log of the last round, so the Bounded case has to stay
    // last in the table.
    auto* b = app.Find("B")->GetComponent<Bounded>();
    EXPECT_EQ(b->rows, 3);
    EXPECT_EQ(b->volume, 0.f);
    EXPECT_TRUE(app.Log().ContainsSubstring(R"(field "volume" is -2.0, outside 0.0..1.0; using 0.0)"));
}

// Text nested this deeply could exhaust the stack of a recursive parser, so it has to be refused
// by its depth alone. Objects and plain lists are tried separately.
TEST_F(ResourceFixture, NestingDeeperThanTheLimitIsRefusedBeforeParsing) {
    // The first text opens an object and a list on each of 50000 rounds, which makes about 100000
    // levels; the second puts 300000 lists into a single field.
    const std::string cases[] = {
        R"({"objects": [)" + Nested(R"({"name": "n", "children": [)", "", "]}", 50000) + "]}",
        R"({"objects": [{"name": "F", "components": [{"type": "Tunable", "steps": )" +
            Nested("[", "", "]", 300000) + "}]}]}",
    };
    for (auto& text : cases) {
        app.Log().Clear();
        app.LoadScene("Deep", text);
        EXPECT_TRUE(app.Log().ContainsSubstring("scene Deep is not valid JSON")) << LogText(app.Log());
        EXPECT_TRUE(app.Log().ContainsSubstring("nested more than 256 levels deep"));
    }
    // Within the JSON bound, the loader's own bound on objects holds.
    app.Log().Clear();
    // 100 objects with a list of children each make 200 levels, and the enclosing object and list
    // add 2. That is below 256, so the JSON is accepted and the limit on nested objects has to
    // stop it.
    app.LoadScene("Deep",
                  R"({"objects": [)" + Nested(R"({"name": "n", "children": [)", "", "]}", 100) + "]}");
    EXPECT_TRUE(app.Log().ContainsSubstring("objects are nested too deeply"));
}

// Faults are placed both in a template file and in the scene that uses it. A line has to name the
// file that holds the fault, while the object's path is that of the instance, such as "A/Object".
TEST_F(ResourceFixture, ATemplatesFaultsAreReportedUnderItsOwnFile) {
    Write("Prefabs/Faulty.json", R"({"name": "Faulty", "components": [{"type": "Tunable", "count": "x"}],
        "children": [{"name": 7, "dontDestroyOnLoad": 1}, {"name": "Inner", "template": "Prefabs/Missing"}]})");
    // Messages carry the full path of the template file, so the expected text is put together from
    // the root.
    const std::string file = (root / "Prefabs/Faulty.json").string();
    app.LoadScene("S", R"({"objects": [{"template": "Prefabs/Faulty", "name": "A"},
        {"template": "Prefabs/Faulty", "name": "B", "components": [{"type": "Tunable", "speed": "fast"}]}]})");
    auto& log = app.Log();
    EXPECT_TRUE(log.Contains(file + R"(: object "A": field "count" expects a number, found a text)"))
        << LogText(log);
    EXPECT_TRUE(
        log.ContainsSubstring(file + R"(: object "A/Object": "name" must be a text, found a number)"));
    EXPECT_TRUE(log.Contains(file + R"(: the template "Prefabs/Missing" does not exist.)"));
    // Here the fault lies in the scene's override, not in the template, so the line names both
    // places.
    EXPECT_TRUE(log.Contains(file +
                             R"( (overridden in scene S): object "B": field "speed" expects a number, )"
                             R"(found a text)"));

    // At run time too, through the same loader.
    log.Clear();
    // No scene gives this instance another name, so the paths start with the template's own name,
    // Faulty.
    SceneObject* copy = Instantiate(Resources::Load<Template>("Prefabs/Faulty"));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(log.ContainsSubstring(file + R"(: object "Faulty/Object": "name" must be a text)"))
        << LogText(log);
}

// A link into itself or to its own folder is passed over, wherever the resources are listed.
TEST_F(ResourceFixture, ListingPassesOverLinkLoopsAndFolders) {
    std::filesystem::create_directories(root / "Links");
    Write("Links/Good.json", R"({"type": "Tuning"})");
    // A relative link target is resolved from the folder of the link, so this link leads to
    // itself. The next two lead to each other. None of the three ever reaches a file, and the
    // system reports an error when asked to follow one.
    std::filesystem::create_symlink("Loop.json", root / "Links/Loop.json");
    std::filesystem::create_symlink("Two.json", root / "Links/One.json");
    std::filesystem::create_symlink("One.json", root / "Links/Two.json");
    // Leads back to the resource root, which contains Links again; a listing that followed it
    // would go round in circles.
    std::filesystem::create_directory_symlink("..", root / "Links/Up");
    // Names come back relative to the root and without extension, in the form that Load takes.
    EXPECT_EQ(Resources::List("Links", {".json"}), (std::vector<std::string>{"Links/Good"}));
    EXPECT_EQ(Resources::LoadAll<Tuning>("Links").size(), 1u);
}

TEST_F(ResourceFixture, AScenesPresenceIsKnownWithoutReadingIt) {
    const auto scenes = root / "scenes";
    // A folder whose name ends like a scene file; going by the name alone would wrongly count it
    // as a scene.
    std::filesystem::create_directories(scenes / "Folder.json");
    // The list names only one of the scenes, so Unlisted has to be found by its file.
    std::ofstream(scenes / "scenes.json") << R"({"scenes": ["Listed"]})";
    std::ofstream(scenes / "Listed.json") << R"({"objects": []})";
    std::ofstream(scenes / "Unlisted.json") << R"({"objects": []})";
    std::ofstream(scenes / "Broken.json") << "{";
    ASSERT_TRUE(SceneCatalog::LoadList(scenes));
    // Has no file at all: it is known only because its text was registered from code.
    app.RegisterScene("Made", R"({"objects": []})");
    // Has answers as Find would: a broken file is a scene that loads empty.
    for (const char* name :
         {"Listed", "Unlisted", "Broken", "Made", "Missing", "Folder", "../scenes/Listed", ""})
        EXPECT_EQ(SceneCatalog::Has(name), SceneCatalog::Find(name).has_value()) << name;
    // The loop shows only that both functions agree, and they could agree on a wrong answer. These
    // two lines fix what the answer is.
    EXPECT_TRUE(SceneCatalog::Has("Broken"));
    EXPECT_FALSE(SceneCatalog::Has("Folder"));
}

// The templates a scene names are read side by side before it is built; what fails there is reported
// by the normal load, once, as it always was.
TEST_F(ResourceFixture, TemplatesReadSideBySideReportEachFaultOnce) {
    Write("Prefabs/Card.json", CardTemplate);
    Write("Prefabs/Kit.json", KitTemplate);
    // Torn breaks off in the middle of an object, while List is valid JSON of the wrong kind, so
    // the two fail at different steps.
    Write("Prefabs/Torn.json", R"({"name": "Torn", )");
    Write("Prefabs/List.json", "[1, 2]");
    // Names templates at the top level and below Holder, names Card twice here and again inside
    // Kit, and names Gone, which has no file. Reading a template early must not add a second
    // report to the normal one.
    app.LoadScene("S", R"({"objects": [{"template": "Prefabs/Torn", "name": "T"},
        {"name": "Holder", "children": [{"template": "Prefabs/Kit", "name": "K"}]},
        {"template": "Prefabs/List", "name": "L"}, {"template": "Prefabs/Card", "name": "C1"},
        {"template": "Prefabs/Card", "name": "C2"}, {"template": "Prefabs/Gone", "name": "G"}]})");
    auto& log = app.Log();
    // Counts lines, not hits: a line that contains the part twice still adds 1.
    auto count = [&](const std::string& part) {
        int n = 0;
        for (const auto& line : log.Lines())
            n += line.find(part) != std::string::npos;
        return n;
    };
    EXPECT_EQ(count("Torn.json"), 1) << LogText(log);
    EXPECT_EQ(count("List.json"), 1) << LogText(log);
    // There is no file to name for this one, so the quoted resource path is searched for instead.
    EXPECT_EQ(count("\"Prefabs/Gone\""), 1) << LogText(log);
    EXPECT_EQ(count("Card.json") + count("Kit.json"), 0) << LogText(log);
    // Inner comes from a template named within a template, and its override of 9 has to hold on
    // this way of loading too.
    EXPECT_EQ(app.Find("Holder/K/Inner")->GetComponent<Tunable>()->count, 9);
    EXPECT_EQ(app.Find("C2/Face")->GetComponent<Recorder>()->label, "face");
    // What was read ahead is what Load hands out afterwards.
    auto card = Resources::Load<Template>("Prefabs/Card");
    ASSERT_TRUE(card);
    // The path of the file is kept with the template, as the prefix of its messages needs it.
    EXPECT_EQ(card->source, (root / "Prefabs/Card.json").string());
    EXPECT_EQ(card, Resources::Load<Template>("Prefabs/Card"));
}
