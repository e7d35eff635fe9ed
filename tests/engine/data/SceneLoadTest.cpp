#include "support/Recorder.h"
#include "support/TestApp.h"

#include "engine/data/DataAsset.h"
#include "engine/data/Resources.h"
#include "engine/data/Template.h"
#include "support/TestTypes.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace engine;
using testing_support::Recorder;
using testing_support::TestApp;

namespace {

enum class Mood { Calm = 0, Angry = 3 };

struct Reward {
    int coins = 0;
    std::string label;
    void Fields(FieldTable& t) {
        t.Add("coins", coins);
        t.Add("label", label);
    }
};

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
    Ref<Recorder> recorder;
    std::shared_ptr<Template> blueprint;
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
ENGINE_DATA_ASSET(Tuning)

struct ResourceFixture : ::testing::Test {
    TestApp app;
    std::filesystem::path root;
    void SetUp() override {
        root = app.DataDir() / "res";
        std::filesystem::create_directories(root / "Prefabs");
        std::filesystem::create_directories(root / "Configs");
        Resources::AddRoot(root, true);
    }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
};

} // namespace

TEST_F(ResourceFixture, AuthoredFieldsOfEveryKindAreRead) {
    Write("Prefabs/Thing.json", R"({"name": "Thing"})");
    app.LoadScene("S", R"({"objects": [
        {"name": "R", "components": [{"type": "Recorder", "label": "r"}]},
        {"name": "T", "components": [{"type": "Tunable", "count": 3, "speed": 2, "flag": true, "title": "hi",
          "offset": [1, 2, 3], "tint": "#FF000080", "mood": 3, "steps": [1, 2, 3],
          "rewards": [{"coins": 5, "label": "a"}, {"coins": 9}], "recorder": "R", "blueprint": "Prefabs/Thing"}]}]})");
    auto* t = app.Find("T")->GetComponent<Tunable>();
    EXPECT_EQ(t->count, 3);
    EXPECT_FLOAT_EQ(t->speed, 2);
    EXPECT_TRUE(t->flag);
    EXPECT_EQ(t->title, "hi");
    EXPECT_EQ(t->offset, Vec3(1, 2, 3));
    EXPECT_NEAR(t->tint.a, 0.5f, 0.01f);
    EXPECT_EQ(t->mood, Mood::Angry);
    EXPECT_EQ(t->steps, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(t->rewards.size(), 2u);
    EXPECT_EQ(t->rewards[1].coins, 9);
    EXPECT_EQ(t->recorder.Get(), app.Find("R")->GetComponent<Recorder>());
    ASSERT_TRUE(t->blueprint);
    EXPECT_EQ(Instantiate(t->blueprint)->Name(), "Thing");
    EXPECT_TRUE(app.Log().Lines().empty());
}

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

TEST_F(ResourceFixture, BrokenJsonSceneLogsAndLoadsNothing) {
    app.LoadScene("Garbage", "{\"objects\": [ {\"name\": ");
    EXPECT_TRUE(app.Log().ContainsSubstring("scene Garbage is not valid JSON"));
    EXPECT_EQ(World::Get().ActiveScene()->name, "Garbage");
}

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

TEST_F(ResourceFixture, DataAssetsAndTextByPathWithoutExtension) {
    Write("Configs/Tune.json", R"({"type": "Tuning", "level": 4, "rewards": [{"coins": 2}]})");
    Write("Configs/Bad.json", R"({"type": "Tuning", "level": "x"})");
    Write("Configs/Note.txt", "hello");
    auto tune = Resources::Load<Tuning>("Configs/Tune");
    ASSERT_TRUE(tune);
    EXPECT_EQ(tune->level, 4);
    EXPECT_EQ(tune->rewards[0].coins, 2);
    EXPECT_EQ(Resources::Load<Tuning>("Configs/Tune"), tune); // cached
    ASSERT_TRUE(Resources::Load<Tuning>("Configs/Bad"));
    EXPECT_TRUE(app.Log().ContainsSubstring("Bad.json: field \"level\" expects a number"));
    EXPECT_EQ(Resources::Load<TextAsset>("Configs/Note")->text, "hello");
    EXPECT_EQ(Resources::Load<TextAsset>("Configs/Nothing"), nullptr);
    EXPECT_EQ(Resources::Load<TextAsset>("../etc/passwd"), nullptr); // never outside the resource roots
    EXPECT_EQ(Resources::LoadAll<Tuning>("Configs").size(), 2u);
}
