/*
 * Checks that the first component to claim a Singleton slot keeps it, and that both this slot and
 * a Provided interface slot empty once that component is destroyed. Destroying takes effect in
 * app.Step(), so each check for something gone comes after a step.
 */
#include "support/TestApp.h"

#include "engine/core/Singleton.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class Greeter {
public:
    virtual const char* Greeting() const = 0;

protected:
    // Protected and not virtual, so nothing can be deleted through a Greeter pointer.
    ~Greeter() = default;
};

class Keeper : public Component, public Greeter {
public:
    const char* Greeting() const override { return "hello"; }
};

} // namespace

TEST(Singleton, TheFirstLiveInstanceWinsAndTheSlotEmptiesWithIt) {
    testing_support::TestApp app;
    auto* first = SceneObject::Create("First")->AddComponent<Keeper>();
    auto* second = SceneObject::Create("Second")->AddComponent<Keeper>();
    EXPECT_TRUE(Singleton<Keeper>::ClaimForApp(first));
    EXPECT_FALSE(Singleton<Keeper>::ClaimForApp(second)); // the duplicate's object goes at the frame's end
    EXPECT_EQ(Singleton<Keeper>::Get(), first);
    EXPECT_EQ(first->Owner()->GetScene(), World::Get().PersistentScene());
    // The same object is passed twice: as the interface to hand out and as the component whose
    // life limits it.
    Provided<Greeter>::Set(first, first);
    app.Step();
    EXPECT_EQ(app.Find("Second"), nullptr);
    ASSERT_NE(Provided<Greeter>::Get(), nullptr);
    EXPECT_STREQ(Provided<Greeter>::Get()->Greeting(), "hello");

    Destroy(first->Owner());
    app.Step();
    EXPECT_EQ(Singleton<Keeper>::Get(), nullptr);
    EXPECT_EQ(Provided<Greeter>::Get(), nullptr); // its provider is gone, no dangling pointer
}
