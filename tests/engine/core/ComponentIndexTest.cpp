#include "support/TestApp.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::TestApp;

namespace {

// Looked up by an interface that is not a component, as the engine's own lookups do.
class Tagged {
public:
    virtual ~Tagged() = default;
};

class Marker : public Component {
public:
    std::string label;
};
class SpecialMarker : public Marker, public Tagged {};

// Looks for a Marker while it is being created, as components fill their references.
class Seeker : public Component {
public:
    std::string found = "-";

protected:
    void OnCreate() override {
        Marker* m = FindObjectOfType<Marker>();
        found = m ? m->label : "none";
    }
};

Marker* Mark(SceneObject* o, const char* label, bool special = false) {
    Marker* m = special ? o->AddComponent<SpecialMarker>() : o->AddComponent<Marker>();
    m->label = label;
    return m;
}

std::vector<std::string> Labels(const std::vector<Marker*>& markers) {
    std::vector<std::string> out;
    for (Marker* m : markers)
        out.push_back(m->label);
    return out;
}

using Labels_ = std::vector<std::string>;

} // namespace

TEST(ComponentIndex, LookupsFollowSceneOrderAndFindDerivedTypes) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [{"name": "First"}, {"name": "Second"}]})");
    // Nothing derived exists when the base type is first looked up: types seen later still match.
    EXPECT_EQ(FindObjectOfType<Tagged>(), nullptr);
    SceneObject* second = app.Find("Second");
    SceneObject* first = app.Find("First");
    Mark(second, "second", true);
    SceneObject* child = SceneObject::Create("Child", first);
    Mark(child, "child");
    Mark(first, "first-b", true);
    Mark(first, "first-a"); // the same object: component order decides
    // Scene order (roots, then depth first, then components), not the order of creation.
    EXPECT_EQ(FindObjectOfType<Marker>()->label, "first-b");
    EXPECT_EQ(Labels(FindObjectsOfType<Marker>()), (Labels_{"first-b", "first-a", "child", "second"}));
    EXPECT_EQ(dynamic_cast<Marker*>(FindObjectOfType<Tagged>())->label, "first-b");
    EXPECT_EQ(FindObjectsOfType<SpecialMarker>().size(), 2u);
    second->GetTransform()->SetSiblingIndex(0);
    EXPECT_EQ(FindObjectOfType<Marker>()->label, "second");
}

TEST(ComponentIndex, OnlyEnabledComponentsOfActiveObjectsUnlessInactiveAreAsked) {
    TestApp app;
    app.LoadScene("S",
                  R"({"objects": [{"name": "Parent", "children": [{"name": "Kid"}]}, {"name": "Other"}]})");
    SceneObject* parent = app.Find("Parent");
    Marker* kid = Mark(app.Find("Parent/Kid"), "kid");
    Marker* other = Mark(app.Find("Other"), "other");

    parent->SetActive(false); // hides its child too
    EXPECT_EQ(FindObjectOfType<Marker>(), other);
    EXPECT_EQ(FindObjectOfType<Marker>(true), kid);
    other->SetEnabled(false);
    EXPECT_EQ(FindObjectOfType<Marker>(), nullptr);
    EXPECT_EQ(FindObjectsOfType<Marker>(true).size(), 2u);
    parent->SetActive(true);
    other->SetEnabled(true);
    EXPECT_EQ(Labels(FindObjectsOfType<Marker>()), (Labels_{"kid", "other"}));

    // Gone as soon as the destroy is asked, not only at the end of the frame.
    Destroy(other->Owner());
    EXPECT_EQ(FindObjectsOfType<Marker>(true), std::vector<Marker*>{kid});
    Destroy(parent);
    app.Step();
    EXPECT_EQ(FindObjectOfType<Marker>(true), nullptr);
    Mark(SceneObject::Create("Late"), "late");
    EXPECT_EQ(FindObjectOfType<Marker>()->label, "late");
}

TEST(ComponentIndex, ComponentsOfAnObjectBeingWokenAreFoundFromItsOnCreate) {
    TestApp app;
    app.LoadScene("S", R"({"objects": []})");
    SceneObject* o = SceneObject::Create("O");
    o->SetActive(false);
    auto* seeker = o->AddComponent<Seeker>();
    Mark(o, "beside");
    o->SetActive(true); // the seeker wakes first and finds its sibling, not yet enabled
    EXPECT_EQ(seeker->found, "beside");
}

// ---- events scoped to a component --------------------------------------------------------------------

namespace {

Event<int>& Scores() {
    static Event<int> event;
    return event;
}

class Listener : public Component {
public:
    std::vector<int> heard;

protected:
    void OnEnable() override {
        Scores().Subscribe(this, [this](int v) { heard.push_back(v); });
    }
};

} // namespace

TEST(ScopedSubscription, EndsWhenTheOwnerIsDisabledOrDestroyed) {
    TestApp app;
    app.LoadScene("S", R"({"objects": []})");
    auto* listener = SceneObject::Create("L")->AddComponent<Listener>();
    Scores().Raise(1);
    listener->SetEnabled(false);
    Scores().Raise(2);
    listener->SetEnabled(true); // subscribes again: once, not twice
    Scores().Raise(3);
    EXPECT_EQ(listener->heard, (std::vector<int>{1, 3}));
    Destroy(listener->Owner());
    app.Step();
    EXPECT_TRUE(Scores().Empty());

    // The event may go before its subscriber: the subscriber's end leaves nothing behind.
    auto owner = SceneObject::Create("M")->AddComponent<Marker>();
    {
        Event<int> local;
        local.Subscribe(owner, [](int) {});
        EXPECT_EQ(local.Count(), 1u);
    }
    owner->SetEnabled(false);
}
