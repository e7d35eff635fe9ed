// The UiDemo developer scene, headless: it loads without a warning, its button logs, its toggle and
// slider answer and its cube turns.
#include "support/TestApp.h"

#include "app/demo/DemoSpinner.h"
#include "engine/core/Transform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::TestApp;

namespace {

struct UiDemoFixture : ::testing::Test {
    TestApp app;
    void SetUp() override {
        ASSERT_TRUE(app.LoadShippedScene("UiDemo"));
        app.Step();
    }
};

TEST_F(UiDemoFixture, LoadsEveryPictureAndFieldWithoutComplaint) {
    for (auto& e : app.Log().Entries())
        EXPECT_EQ(e.level, LogLevel::Info) << e.line;
}

TEST_F(UiDemoFixture, TheControlsAnswerThePointer) {
    app.Tap({540, 570}); // the green button
    app.Step(2);
    EXPECT_EQ(app.Log().Count("UiDemo: button clicked"), 1);

    auto* toggle = app.Find("Canvas/Panel/Toggle")->GetComponent<Toggle>();
    ASSERT_TRUE(toggle->IsOn());
    app.Tap({350, 265});
    app.Step(2);
    EXPECT_FALSE(toggle->IsOn());

    auto* slider = app.Find("Canvas/Panel/Slider")->GetComponent<Slider>();
    EXPECT_FLOAT_EQ(slider->Value(), 0.6f);
    app.Tap({240, 155}); // near the left end of the track
    app.Step(2);
    EXPECT_LT(slider->Value(), 0.2f);
}

TEST_F(UiDemoFixture, TheCubeTurns) {
    Transform* cube = app.Find("Cube")->GetTransform();
    Quat before = cube->Rotation();
    app.StepSeconds(0.5);
    EXPECT_GT(AngleBetween(before, cube->Rotation()), 10.f);
}

} // namespace
