#include "support/TestApp.h"

#include "engine/platform/Platform.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::TestApp;

TEST(SafeAreaFitter, FitsTheRectangleToTheSafeAreaAndFollowsChanges) {
    TestApp app;
    Screen::SetSafeArea({0, 100, 1080, 1700}); // a notch at the top, a bar at the bottom
    app.LoadScene("S", R"({"objects": [{"name": "Canvas", "rect": {},
      "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "referenceResolution": [540, 960]}],
      "children": [{"name": "Root", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                    "components": [{"type": "SafeAreaFitter"}]}]}]})");
    auto* root = dynamic_cast<RectTransform*>(app.Find("Canvas/Root")->GetTransform());
    RectF r = root->ScreenRect();
    EXPECT_NEAR(r.y, 100, 1e-3);
    EXPECT_NEAR(r.height, 1700, 1e-3);
    EXPECT_NEAR(root->AnchorMin().y, 100.f / 1920, 1e-6);

    // Turned to landscape with a side cut-out; one reported partly off the screen is cut to it.
    Screen::SetSize(1920, 1080);
    Screen::SetSafeArea({-50, 0, 1870, 1080});
    app.Step();
    r = root->ScreenRect();
    EXPECT_NEAR(r.x, 0, 1e-3);
    EXPECT_NEAR(r.width, 1820, 1e-3);
    EXPECT_NEAR(r.height, 1080, 1e-3);

    Screen::SetSafeArea({0, 0, 1920, 1080}); // leave the whole screen for the next test
}
