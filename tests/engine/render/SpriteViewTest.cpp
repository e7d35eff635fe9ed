/*
 * Covers how 2D views are ordered and shaped: sort keys built from layer and order, the draw list
 * merged from sprites and particles, world bounds, and the vertices of plain and sliced sprites.
 * Scenes are loaded from JSON, pictures are assigned in code, and the tests then read back keys,
 * bounds or vertices. Views work these out from their current fields, so a test can change a field
 * and check again without stepping the app. The list of sorting layers is shared by the whole
 * process, which is why the fixture resets it around each test.
 */
#include "support/TestApp.h"

#include "engine/core/Transform.h"
#include "engine/render/DrawList.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/SpriteView.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::TestApp;

namespace {

// The last argument is pixels per unit: at 100, a 200 x 100 picture measures 2 x 1 units before
// scaling.
std::shared_ptr<Sprite> Picture(int w, int h, Vec2 pivot = {0.5f, 0.5f}) {
    return Sprite::Create(Texture::Create(w, h, Color::White()),
                          {0, 0, static_cast<float>(w), static_cast<float>(h)}, pivot, 100);
}

class SortingFixture : public ::testing::Test {
protected:
    // Reset on both sides, so a test that replaces the layers, as the one calling Set does, cannot
    // change the order another test relies on.
    void SetUp() override { SortingLayers::Reset(); }
    void TearDown() override { SortingLayers::Reset(); }
    TestApp app;
};

} // namespace

TEST_F(SortingFixture, KeysOrderByLayerThenByOrder) {
    // The layer outweighs any order: Default at 100 still comes below Block at -5. The orders
    // include 32767 and -40000, which lies outside the signed 16-bit range, so a key that cut them
    // to 16 bits would sort wrongly.
    struct View {
        const char* layer;
        int order;
    } ascending[] = {{"Default", -40000}, {"Default", 100}, {"Block", -5}, {"Block", 10},
                     {"Block", 32767},    {"Tray", -1},     {"Tray", 0}};
    // Strict comparison of neighbours is enough to prove the whole sequence, since less-than
    // carries over from pair to pair.
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        auto a = SpriteView::MakeSortKey(SortingLayers::Resolve(ascending[i].layer), ascending[i].order);
        auto b =
            SpriteView::MakeSortKey(SortingLayers::Resolve(ascending[i + 1].layer), ascending[i + 1].order);
        EXPECT_LT(a, b) << ascending[i].layer << " " << ascending[i].order;
    }
}

TEST_F(SortingFixture, DrawListFollowsLayersOrdersAndDistance) {
    app.LoadScene("S", R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
       "components": [{"type": "Camera"}]},
      {"name": "TrayIcon", "components": [{"type": "SpriteView", "sortingLayerName": "Tray"}]},
      {"name": "Moving", "components": [{"type": "SpriteView", "sortingLayerName": "Block", "sortingOrder": 32767}]},
      {"name": "Near", "transform": {"position": [0, 0, -1]},
       "components": [{"type": "SpriteView", "sortingLayerName": "Block", "sortingOrder": 10}]},
      {"name": "Far", "transform": {"position": [0, 0, 1]},
       "components": [{"type": "SpriteView", "sortingLayerName": "Block", "sortingOrder": 10}]},
      {"name": "Hidden", "components": [{"type": "SpriteView", "visible": false}]},
      {"name": "Background", "components": [{"type": "SpriteView", "sortingOrder": 999}]},
      {"name": "Sparks", "components": [{"type": "ParticleEffect", "sortingLayerName": "Block", "sortingOrder": 11,
         "playOnAwake": false, "rateOverTime": 0, "bursts": [{"time": 0, "count": 3}]}]}]})");
    for (auto* v : World::Get().FindObjectsOfType<SpriteView>())
        v->sprite = Picture(10, 10);
    // With playOnAwake off and a rate of 0, particles can only come from the burst at time 0, so
    // the effect is started by hand and given one frame.
    app.Find("Sparks")->GetComponent<ParticleEffect>()->Play();
    app.Step();

    std::vector<std::string> order;
    // An item without a sprite stands for a particle effect, so the name is taken from whichever
    // of the two is set.
    for (auto& item : DrawList::Collect2D(nullptr))
        order.push_back(item.sprite ? item.sprite->Name() : item.particles->Name());
    // Background's 999 cannot lift it out of Default. Far and Near share layer and order, so
    // distance decides: from the camera at z -10 they are 11 and 9 away, and the farther one is
    // drawn first.
    EXPECT_EQ(order, (std::vector<std::string>{"Background", "Far", "Near", "Sparks", "Moving", "TrayIcon"}));

    // Moving an icon to another layer changes its place at once.
    app.Find("TrayIcon")->GetComponent<SpriteView>()->sortingLayerName = "Block";
    EXPECT_EQ(DrawList::Collect2D(nullptr).back().sprite->Name(), "Moving");
}

TEST_F(SortingFixture, UnknownLayersDrawOnDefaultWithOneWarning) {
    app.LoadScene("S", R"({"objects": [{"name": "Icon", "components": [
        {"type": "SpriteView", "sortingLayerName": "Nope", "sortingOrder": 3}]}]})");
    auto* view = app.Find("Icon")->GetComponent<SpriteView>();
    EXPECT_EQ(view->SortingLayerIndex(), SortingLayers::IndexOf("Default"));
    EXPECT_EQ(view->SortKey(), SpriteView::MakeSortKey(0, 3));
    // Both calls above had to look up the unknown layer, yet the warning is logged once.
    EXPECT_EQ(app.Log().Count("Sorting layer \"Nope\" does not exist; drawing on \"Default\"."), 1);

    SortingLayers::Set({"Back", "Block", "Block", "", "Tray"});
    // Default is put in front although the list given lacks it, and the repeated Block is kept
    // once.
    EXPECT_EQ(SortingLayers::Names(), (std::vector<std::string>{"Default", "Back", "Block", "Tray"}));
    EXPECT_EQ(SortingLayers::Resolve(""), 0);
}

TEST_F(SortingFixture, BoundsFollowPivotScaleAndDrawMode) {
    app.LoadScene("S",
                  R"({"objects": [{"name": "Icon", "transform": {"position": [1, 2, 0], "scale": [2, 1, 1]},
        "components": [{"type": "SpriteView"}]}]})");
    auto* view = app.Find("Icon")->GetComponent<SpriteView>();

    // Without a sprite the bounds shrink to a point at the object's position.
    Bounds none = view->WorldBounds();
    EXPECT_EQ(none.center, Vec3(1, 2, 0));
    EXPECT_EQ(none.Size(), Vec3(0, 0, 0));
    EXPECT_FALSE(view->IsDrawn());

    view->sprite = Picture(200, 100); // 2 x 1 units
    Bounds b = view->WorldBounds();
    // 2 units wide times the x scale of 2.
    EXPECT_NEAR(b.Size().x, 4, 1e-5f);
    EXPECT_NEAR(b.Size().y, 1, 1e-5f);
    EXPECT_NEAR(b.center.x, 1, 1e-5f);

    view->sprite = Picture(200, 100, {0, 0}); // pivot at the bottom left
    b = view->WorldBounds();
    // With the pivot on the left edge the picture runs from x 1 to 1 + 4; flipped, it runs from 1
    // - 4 to 1.
    EXPECT_NEAR(b.Min().x, 1, 1e-5f);
    EXPECT_NEAR(b.Max().x, 5, 1e-5f);
    view->flipX = true; // mirrors around the pivot
    b = view->WorldBounds();
    EXPECT_NEAR(b.Min().x, -3, 1e-5f);
    EXPECT_NEAR(b.Max().x, 1, 1e-5f);

    view->flipX = false;
    view->drawMode = SpriteDrawMode::Sliced;
    view->size = {3, 0.5f};
    b = view->WorldBounds();
    // A sliced view takes its extent from size, not from the picture: 3 times the scale of 2 gives
    // 6, and the height stays 0.5.
    EXPECT_NEAR(b.Size().x, 6, 1e-5f);
    EXPECT_NEAR(b.Size().y, 0.5f, 1e-5f);
}

TEST_F(SortingFixture, SlicedViewsKeepTheirBordersAndFlipsMirrorTexture) {
    app.LoadScene("S", R"({"objects": [{"name": "Panel", "components": [{"type": "SpriteView",
        "drawMode": "Sliced", "size": [4, 0.3], "color": [1, 0, 0, 0.5]}]}]})");
    auto* view = app.Find("Panel")->GetComponent<SpriteView>();
    view->sprite = Picture(100, 100);
    view->sprite->border = {20, 20, 20, 20}; // 0.2 units each side

    // 0.3 high cannot hold two 0.2 borders: they shrink to 0.15 each and the middle row vanishes.
    auto v = view->Vertices();
    // Six vertices per quad, six quads: three columns by the two border rows. A full nine-slice
    // grid would give 54 vertices.
    ASSERT_EQ(v.size(), 6u * 6u);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    // Every x is kept so that the inner edge of the left border can be looked for below, at -2 +
    // 0.2.
    std::vector<float> xs;
    for (auto& vertex : v) {
        minX = std::min(minX, vertex.position.x);
        maxX = std::max(maxX, vertex.position.x);
        minY = std::min(minY, vertex.position.y);
        maxY = std::max(maxY, vertex.position.y);
        EXPECT_EQ(vertex.color, (Color{1, 0, 0, 0.5f}));
        xs.push_back(vertex.position.x);
    }
    EXPECT_NEAR(maxX - minX, 4, 1e-5f);
    EXPECT_NEAR(maxY - minY, 0.3f, 1e-5f);
    // The left border keeps its 0.2 width.
    EXPECT_NE(std::find_if(xs.begin(), xs.end(), [](float x) { return std::fabs(x - (-2 + 0.2f)) < 1e-5f; }),
              xs.end());

    view->drawMode = SpriteDrawMode::Simple;
    auto plain = view->Vertices();
    ASSERT_EQ(plain.size(), 6u);
    // The first corner is the bottom left: left edge of the picture, bottom row (uv from the top).
    EXPECT_EQ(plain[0].uv, Vec2(0, 1));
    view->flipX = true;
    auto flipped = view->Vertices();
    // Simple mode ignores the 4 x 0.3 size: the 100-pixel picture is 1 unit wide, so its left edge
    // moves from -0.5 to 0.5. The flip moves positions and leaves the uv alone.
    EXPECT_NEAR(flipped[0].position.x, 0.5f, 1e-5f); // mirrored: the picture's left edge is now on the right
    EXPECT_EQ(flipped[0].uv, Vec2(0, 1));
}
