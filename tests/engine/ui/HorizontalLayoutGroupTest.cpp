#include "support/TestApp.h"

#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using testing_support::TestApp;

// A row 600 wide with children 100, 50 and 100 wide, 10 apart and 20 of padding; the middle child is
// hidden, so the others close up. Positions are of the children's centres from the row's centre.
TEST(HorizontalLayout, ActiveChildrenLineUpByTheAlignmentAndHiddenOnesTakeNoRoom) {
    const struct {
        const char* alignment;
        float first, last;
    } cases[] = {{"Left", -230, -120}, {"Center", -55, 55}, {"Right", 120, 230}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alignment);
        TestApp app;
        app.LoadScene(
            "Row",
            std::string(R"({"objects": [{"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}],
          "children": [{"name": "Row", "rect": {"sizeDelta": [600, 100]},
            "components": [{"type": "HorizontalLayoutGroup", "spacing": 10, "padding": 20, "childAlignment": ")") +
                c.alignment + R"("}],
            "children": [{"name": "A", "rect": {"sizeDelta": [100, 80]}},
                         {"name": "B", "active": false, "rect": {"sizeDelta": [50, 80]}},
                         {"name": "C", "rect": {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "sizeDelta": [100, 80]}}]}]}]})");
        app.Step();
        auto x = [&](const char* name) {
            return dynamic_cast<RectTransform*>(app.Find(std::string("Canvas/Row/") + name)->GetTransform())
                ->AnchoredPosition()
                .x;
        };
        EXPECT_FLOAT_EQ(x("A"), c.first);
        EXPECT_FLOAT_EQ(x("C"), c.last);
        // Shown again, the hidden child takes its place between them.
        app.Find("Canvas/Row")->FindChild("B")->SetActive(true);
        app.Step();
        EXPECT_FLOAT_EQ(x("C") - x("A"), 100 + 10 + 50 + 10);
    }
}
