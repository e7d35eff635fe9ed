// The interface draw list a drawer rebuilds every frame into the same storage, and the order of
// canvases that tie.
#include "support/TestApp.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics3d/Contact.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Image.h"
#include "engine/ui/InterfaceDrawList.h"
#include "engine/ui/TextLabel.h"

#include "support/TestTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using testing_support::TestApp;

namespace {

// Walks both lists in step, so it checks the order of canvases and graphics as well as their
// values. It returns void because the fatal ASSERT macros need that; a failed one leaves only this
// helper, and the calling test runs on.
void ExpectSameLists(const std::vector<InterfaceCanvasBatch>& got,
                     const std::vector<InterfaceCanvasBatch>& want) {
    // The size checks are fatal because the loops index `got` with bounds taken from `want`; a
    // shorter `got` would be read past its end.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t b = 0; b < want.size(); ++b) {
        EXPECT_EQ(got[b].canvas, want[b].canvas);
        ASSERT_EQ(got[b].items.size(), want[b].items.size()) << "canvas " << b;
        for (std::size_t i = 0; i < want[b].items.size(); ++i) {
            const InterfaceDrawItem &g = got[b].items[i], &w = want[b].items[i];
            const std::string at = want[b].items[i].graphic->Name();
            EXPECT_EQ(g.graphic, w.graphic) << at;
            EXPECT_EQ(g.text, w.text) << at;
            EXPECT_EQ(g.color, w.color) << at;
            EXPECT_EQ(g.outlineColor, w.outlineColor) << at;
            EXPECT_EQ(g.texture, w.texture) << at;
            EXPECT_EQ(g.material, w.material) << at;
            EXPECT_EQ(g.localToWorld, w.localToWorld) << at;
            ASSERT_EQ(g.quads.size(), w.quads.size()) << at;
            for (std::size_t q = 0; q < w.quads.size(); ++q) {
                EXPECT_EQ(g.quads[q].min, w.quads[q].min) << at;
                EXPECT_EQ(g.quads[q].max, w.quads[q].max) << at;
                EXPECT_EQ(g.quads[q].uvMax, w.quads[q].uvMax) << at;
            }
        }
    }
}

// Copies the names out, since the batches are a temporary that ends with the loop. It runs no
// frame, so it shows the order Build gives at the moment of the call.
std::vector<std::string> CanvasOrder() {
    std::vector<std::string> names;
    for (const InterfaceCanvasBatch& b : InterfaceDrawList::Build())
        names.push_back(b.canvas->Name());
    return names;
}

} // namespace

// What one frame leaves in the reused list (an outline colour, more quads, a later canvas) must never
// show in the next.
TEST(InterfaceDrawList, ARebuiltListMatchesAFreshOne) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [
      {"name": "Main", "rect": {}, "components": [{"type": "Canvas"}],
       "children": [
         {"name": "Bar", "rect": {"sizeDelta": [200, 20]}, "components": [{"type": "Image", "color": "#00FF00"}]},
         {"name": "Title", "rect": {"sizeDelta": [300, 60]},
          "components": [{"type": "TextLabel", "text": "Hello", "outline": true, "outlineColor": "#FF0000"}]},
         {"name": "Note", "rect": {"sizeDelta": [300, 60]}, "components": [{"type": "TextLabel", "text": "Bye"}]},
         {"name": "Badge", "rect": {"anchoredPosition": [50, 50]}, "components": [{"type": "Image"}]}]},
      {"name": "Popup", "rect": {}, "components": [{"type": "Canvas", "sortingOrder": 3}],
       "children": [{"name": "Shade", "rect": {}, "components": [{"type": "Image", "color": [0, 0, 0, 0.5]}]}]}]})");
    app.Step();
    // This one vector goes through all three builds below without being cleared here, and after
    // each it is compared with a list built from nothing.
    std::vector<InterfaceCanvasBatch> reused;
    InterfaceDrawList::Build(reused);
    ExpectSameLists(reused, InterfaceDrawList::Build());

    auto* bar = app.Find("Main/Bar")->GetComponent<Image>();
    bar->SetType(ImageType::Filled);
    bar->SetFillAmount(0); // draws nothing: its entry goes to the next graphic
    app.Find("Main/Title")->GetComponent<TextLabel>()->SetText("");
    app.Find("Main/Note")->GetComponent<TextLabel>()->SetOutline(false);
    // Badge moves up from fourth entry to second, the place Title held with its text and red
    // outline, and gets a new matrix at the same time.
    app.Find("Main/Badge")->GetTransform()->SetLocalScale({2, 2, 1});
    SceneObject* popup = app.Find("Popup");
    popup->SetActive(false);
    app.Step();
    InterfaceDrawList::Build(reused);
    ExpectSameLists(reused, InterfaceDrawList::Build());
    // With Popup inactive its batch must go, so the reused vector has to shrink from two canvases
    // to one.
    ASSERT_EQ(reused.size(), 1u);
    // Bar (fill 0) and Title (empty text) drop out of the four graphics, leaving Note and Badge.
    ASSERT_EQ(reused[0].items.size(), 2u);
    EXPECT_EQ(reused[0].items[0].graphic->Name(), "Note");

    bar->SetFillAmount(1);
    popup->SetActive(true);
    app.Step();
    // Now the list grows again: Bar returns ahead of Note, and Popup's canvas comes back as the
    // second batch. Title stays empty.
    InterfaceDrawList::Build(reused);
    ExpectSameLists(reused, InterfaceDrawList::Build());
    EXPECT_EQ(reused.size(), 2u);
}

TEST(InterfaceDrawList, CanvasesOfTheSameOrderDrawInSceneOrder) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [
      {"name": "High", "rect": {}, "components": [{"type": "Canvas", "sortingOrder": 1}]},
      {"name": "First", "rect": {}, "components": [{"type": "Canvas"}]},
      {"name": "Second", "rect": {}, "components": [{"type": "Canvas"}]},
      {"name": "Lone", "rect": {}, "components": [{"type": "Canvas", "sortingOrder": -1}]}]})");
    // Lower sorting orders come first: Lone at -1, then the two canvases that name no order, then
    // High at 1, although High is listed first in the scene.
    EXPECT_EQ(CanvasOrder(), (std::vector<std::string>{"Lone", "First", "Second", "High"}));
    app.Find("Second")->GetTransform()->SetAsFirstSibling();
    // Second is now the first root object, even before High, yet only its tie with First changes;
    // the sorting order still decides the rest. No frame is stepped between the move and this
    // check.
    EXPECT_EQ(CanvasOrder(), (std::vector<std::string>{"Lone", "Second", "First", "High"}));
}

namespace {
// Opens the scene's hidden panel (first child of "Shade") from inside a contact call, as the runner's death
// does with its revive popup.
class OpenPanelOnTouch : public Component {
protected:
    void OnContactBegin(const Contact&) override {
        // Reaches the panel as child 0 of Shade, so the scene must keep Popup as Shade's first
        // child.
        if (SceneObject* holder = World::Get().Find("Shade"))
            holder->GetTransform()->GetChild(0)->Owner()->SetActive(true);
    }
};
TEST_COMPONENT(OpenPanelOnTouch)

struct ContactPanelCase {
    // Becomes the suffix of the test's name, so it must be unique and hold only characters
    // GoogleTest accepts there, such as letters and digits.
    const char* name;
    // Pasted as raw JSON straight after the Image entry of the component array, so it is either
    // empty or starts with a comma.
    const char* panelComponents; // the panel's own components besides its full-screen picture
};
class PanelOpenedByAContact : public ::testing::TestWithParam<ContactPanelCase> {};
} // namespace

// The panel turns on between the physics steps and the update: its shade covers the screen in the very
// next drawing, like a panel opened in an update.
TEST_P(PanelOpenedByAContact, DrawsItsFullScreenShadeAtOnce) {
    TestApp app;
    // The ball's lowest point starts at 1 - 0.5 = 0.5 and the ground's top is at -0.5 + 0.5 = 0,
    // so it falls half a unit before the contact opens the panel.
    app.LoadScene("S", std::string(R"({"objects": [
      {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
       "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
      {"name": "Ball", "transform": {"position": [0, 1, 0]},
       "components": [{"type": "Body"}, {"type": "SphereCollider", "radius": 0.5}, {"type": "OpenPanelOnTouch"}]},
      {"name": "Shade", "rect": {},
       "components": [{"type": "Canvas", "sortingOrder": 10},
                      {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                       "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5}],
       "children": [{"name": "Popup", "active": false,
                     "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                     "components": [{"type": "Image", "color": [0.05, 0.04, 0.12, 0.62]})") +
                           GetParam().panelComponents + R"(],
                     "children": [{"name": "Panel", "rect": {"sizeDelta": [820, 600]},
                                   "components": [{"type": "Image"}]}]}]}]})");
    SceneObject* popup = app.Find("Shade")->GetTransform()->GetChild(0)->Owner();
    ASSERT_TRUE(app.StepUntil([&] { return popup->ActiveInHierarchy(); }, 120));
    // Built right after the step in which the panel turned on. One more step here would hide a
    // shade that was laid out a frame late.
    const std::vector<InterfaceCanvasBatch> batches = InterfaceDrawList::Build();
    const InterfaceDrawItem* shade = nullptr;
    // Searches all batches, because a panel with its own Canvas need not be in the root canvas's
    // batch. `shade` points into `batches`, which must therefore stay alive and unchanged until
    // the last check.
    for (const InterfaceCanvasBatch& b : batches)
        for (const InterfaceDrawItem& item : b.items)
            if (item.graphic->Owner() == popup)
                shade = &item;
    ASSERT_NE(shade, nullptr);
    ASSERT_EQ(shade->quads.size(), 1u);
    // The panel's anchors span its parent and its sizeDelta is zero, so the single quad must run
    // from (0, 0) to the screen's width and height, within half a pixel.
    const Vec3 low = InterfaceDrawList::ToWorld(*shade, shade->quads[0].min);
    const Vec3 high = InterfaceDrawList::ToWorld(*shade, shade->quads[0].max);
    EXPECT_NEAR(low.x, 0, 0.5f);
    EXPECT_NEAR(low.y, 0, 0.5f);
    EXPECT_NEAR(high.x, static_cast<float>(Screen::Width()), 0.5f);
    EXPECT_NEAR(high.y, static_cast<float>(Screen::Height()), 0.5f);
    EXPECT_NEAR(shade->color.a, 0.62f, 1e-3f);
}

// The same test runs with the panel drawn by Shade's canvas and with a nested Canvas that
// overrides sorting. The lambda replaces GoogleTest's numeric suffixes with the case names.
INSTANTIATE_TEST_SUITE_P(
    InterfaceDrawList, PanelOpenedByAContact,
    ::testing::Values(ContactPanelCase{"InTheRootCanvas", ""},
                      ContactPanelCase{
                          "WithACanvasOfItsOwn",
                          R"(, {"type": "Canvas", "overrideSorting": true, "sortingOrder": 30})"}),
    [](const auto& info) { return std::string(info.param.name); });
