/*
 * Checks what interface graphics hand over for drawing: cropped fills, nine-slice borders, aspect
 * fitting, placeholders for missing pictures, and the finished draw list. The geometry tests
 * change the Image of one small scene, collect its quads and compare corners and texture
 * coordinates, all in local space measured from the pivot. The last test builds the draw list for
 * two canvases and checks order, colours and materials.
 */
#include "support/TestApp.h"

#include "engine/render/Texture.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InterfaceDrawList.h"
#include "engine/ui/MaterialParams.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::TestApp;

namespace {

// The bar's rectangle is 200 x 100 with its pivot at the lower left: local x 0..200, y 0..100.
const char* BarScene = R"({"objects": [{"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}],
  "children": [{"name": "Bar", "rect": {"pivot": [0, 0], "sizeDelta": [200, 100]},
                "components": [{"type": "Image", "imageType": "Filled", "fillAmount": 0.25}]}]}]})";

// Starts from an empty vector on each call, so quads of an earlier setting cannot mix with the new
// ones.
std::vector<InterfaceQuad> Quads(const Graphic* g) {
    std::vector<InterfaceQuad> out;
    g->PopulateQuads(out);
    return out;
}

// The sprite covers its whole texture, so texture coordinates run from 0 to 1 and the expected
// values are plain fractions of the picture.
std::shared_ptr<Sprite> TestSprite(int w, int h, Vec4 border = Vec4(0)) {
    auto sprite = Sprite::Create(Texture::Create(w, h, Color::White(), "Test"), {0, 0, float(w), float(h)});
    sprite->border = border;
    return sprite;
}

} // namespace

TEST(InterfaceImage, HorizontalFillCropsGeometryAndTextureFromEitherSide) {
    TestApp app;
    app.LoadScene("S", BarScene);
    auto* bar = app.Find("Canvas/Bar")->GetComponent<Image>();
    bar->SetSprite(TestSprite(64, 32));
    struct Case {
        FillOrigin origin;
        float amount;
        float xMin, xMax, uMin, uMax;
    };
    // A quarter of 200 is 50. From the left that keeps x 0..50 with u 0..0.25, from the right x
    // 150..200 with u 0.75..1: the picture is cut off, not squeezed.
    const Case cases[] = {
        {FillOrigin::Left, 0.25f, 0, 50, 0, 0.25f},
        {FillOrigin::Right, 0.25f, 150, 200, 0.75f, 1},
        {FillOrigin::Left, 1, 0, 200, 0, 1},
    };
    for (const auto& c : cases) {
        bar->SetFillOrigin(c.origin);
        bar->SetFillAmount(c.amount);
        auto quads = Quads(bar);
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_FLOAT_EQ(quads[0].min.x, c.xMin);
        EXPECT_FLOAT_EQ(quads[0].max.x, c.xMax);
        EXPECT_FLOAT_EQ(quads[0].uvMin.x, c.uMin);
        EXPECT_FLOAT_EQ(quads[0].uvMax.x, c.uMax);
        EXPECT_FLOAT_EQ(quads[0].max.y, 100);
    }
    bar->SetFillAmount(0);
    // An empty bar gives no quad at all instead of one without width.
    EXPECT_TRUE(Quads(bar).empty());
    bar->SetFillAmount(1.7f);
    EXPECT_FLOAT_EQ(bar->FillAmount(), 1);
    // A fill without a sprite is a plain coloured bar, cropped the same way.
    bar->SetSprite(nullptr);
    bar->SetFillAmount(0.5f);
    // The origin is still Left from the last case, so half of 200 ends at x 100.
    EXPECT_FLOAT_EQ(Quads(bar)[0].max.x, 100);
}

TEST(InterfaceImage, NineSliceKeepsBordersAndShrinksThemInSmallRectangles) {
    TestApp app;
    app.LoadScene("S", BarScene);
    auto* img = app.Find("Canvas/Bar")->GetComponent<Image>();
    img->SetType(ImageType::Sliced);
    img->SetSprite(TestSprite(30, 30, {10, 10, 10, 10}));
    auto quads = Quads(img);
    // Three rows of three starting at the lower left, so index 0 is that corner, 4 the middle and
    // 8 the upper right corner.
    ASSERT_EQ(quads.size(), 9u);
    EXPECT_EQ(quads[0].max, Vec2(10, 10));        // lower left corner keeps its size
    EXPECT_EQ(quads[8].min, Vec2(190, 90));       // upper right corner
    // The border takes 10 of the picture's 30 pixels, so the middle runs from 1/3 to 2/3.
    EXPECT_NEAR(quads[4].uvMin.x, 1.f / 3, 1e-5); // the middle takes the middle of the picture
    EXPECT_NEAR(quads[4].uvMax.y, 2.f / 3, 1e-5);
    img->SetFillCenter(false);
    EXPECT_EQ(Quads(img).size(), 8u);

    // In 10 x 10 the borders halve and the middle rows and columns vanish.
    img->SetFillCenter(true);
    // Two borders of 10 need 20 but only 10 is there, so they shrink by 10 / 20 to 5 each. Nothing
    // is left between them, and just the four corners are drawn.
    img->GetRectTransform()->SetSizeDelta({10, 10});
    quads = Quads(img);
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_EQ(quads[0].max, Vec2(5, 5));
}

TEST(InterfaceImage, PreserveAspectFitsAroundThePivot) {
    TestApp app;
    app.LoadScene("S", BarScene);
    auto* img = app.Find("Canvas/Bar")->GetComponent<Image>();
    img->SetType(ImageType::Simple);
    img->SetSprite(TestSprite(100, 100)); // square in a 200 x 100 rectangle with its pivot at x = 0
    img->SetPreserveAspect(true);
    // The square is limited by the height of 100, which leaves 100 of the width unused. The pivot
    // decides where the picture goes: at 0 it starts at the left edge, at 0.5 it is centred and
    // runs from -50 to 50.
    RectF r = img->DrawnRect();
    EXPECT_FLOAT_EQ(r.x, 0);
    EXPECT_FLOAT_EQ(r.width, 100);
    img->GetRectTransform()->SetPivot({0.5f, 0.5f});
    r = img->DrawnRect();
    EXPECT_FLOAT_EQ(r.x, -50);
    EXPECT_FLOAT_EQ(r.width, 100);
    // Gives the rectangle the sprite's own size, replacing 200 x 100.
    img->SetNativeSize();
    EXPECT_EQ(img->GetRectTransform()->SizeDelta(), Vec2(100, 100));
}

TEST(InterfaceImage, MissingPicturesWarnAndShowThePlaceholder) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [{"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}],
      "children": [{"name": "Icon", "rect": {}, "components": [{"type": "Image", "sprite": "UI/NoSuchSprite"}]},
                   {"name": "Raw", "rect": {}, "components": [{"type": "RawImage", "texture": "UI/NoSuchTexture"}]}]}]})");
    EXPECT_TRUE(app.Log().Contains(
        "Image Canvas/Icon: the sprite \"UI/NoSuchSprite\" does not exist; a placeholder is shown."));
    EXPECT_TRUE(app.Log().Contains(
        "RawImage Canvas/Raw: the texture \"UI/NoSuchTexture\" does not exist; a placeholder is shown."));
    auto* icon = app.Find("Canvas/Icon")->GetComponent<Image>();
    EXPECT_EQ(icon->GetSprite(), Sprite::Placeholder());
    EXPECT_EQ(app.Find("Canvas/Raw")->GetComponent<RawImage>()->GetTexture(), Texture::Placeholder());
    // A failed load reports false and leaves the placeholder in place, so the image still has
    // something to draw.
    EXPECT_FALSE(icon->LoadSprite("UI/AlsoMissing"));
    EXPECT_EQ(icon->GetSprite(), Sprite::Placeholder());
    // A frame also has to pass with the placeholders in use.
    app.Step();
}

TEST(InterfaceDrawList, OrderColoursMaterialsAndText) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [
      {"name": "Top", "rect": {}, "components": [{"type": "Canvas", "sortingOrder": 2}],
       "children": [{"name": "Overlay", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         "components": [{"type": "Image", "color": [0, 0, 0, 0.7],
                         "material": {"name": "Hole", "floats": {"_HoleRadiusPx": 50}}}]}]},
      {"name": "Base", "rect": {}, "components": [{"type": "Canvas"}, {"type": "FadeGroup", "alpha": 0.5}],
       "children": [{"name": "Back", "rect": {}, "components": [{"type": "Image", "color": "#FF0000"}]},
                    {"name": "Hidden", "rect": {}, "components": [{"type": "Image", "color": [1, 1, 1, 0]}]},
                    {"name": "Title", "rect": {}, "components": [{"type": "TextLabel", "text": "标题"}]},
                    {"name": "Mask", "rect": {}, "components": [{"type": "RawImage", "uvRect": [0, 0, 0.5, 1]}]}]}]})");
    auto batches = InterfaceDrawList::Build();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].canvas->Name(), "Base"); // lower sorting order first
    ASSERT_EQ(batches[0].items.size(), 3u);       // the fully transparent one is left out
    const auto& back = batches[0].items[0];
    EXPECT_EQ(back.graphic->Name(), "Back");
    EXPECT_FLOAT_EQ(back.color.r, 1);
    EXPECT_FLOAT_EQ(back.color.a, 0.5f); // the fade group's alpha applied
    // Back has no size or pivot in the scene and gets 100 x 100 around its centre, so its lower
    // left corner is (540 - 50, 960 - 50).
    EXPECT_EQ(InterfaceDrawList::ToWorld(back, back.quads[0].min), Vec3(490, 910, 0)); // screen pixels
    // With Hidden left out, Title is item 1 and Mask item 2. A label carries its text in the item,
    // from which the line layout can be read.
    EXPECT_NE(batches[0].items[1].text, nullptr);
    EXPECT_EQ(batches[0].items[1].text->Layout().lines.size(), 1u);
    EXPECT_FLOAT_EQ(batches[0].items[2].quads[0].uvMax.x, 0.5f);

    const auto& overlay = batches[1].items.at(0);
    ASSERT_NE(overlay.material, nullptr);
    EXPECT_EQ(overlay.material->name, "Hole");
    EXPECT_FLOAT_EQ(overlay.material->GetFloat("_HoleRadiusPx"), 50);
    // The fade group sits on the Base canvas, so its 0.5 must not touch this colour.
    EXPECT_NEAR(overlay.color.a, 0.7f, 1e-6);

    // A copied material is the caller's own: the scene's stays as it was.
    auto* img = app.Find("Top/Overlay")->GetComponent<Image>();
    // Keeps hold of the scene's material, so it can still be read after the image has switched to
    // the clone.
    auto shared = img->Material();
    img->SetMaterial(shared->Clone());
    img->Material()->SetVector("_HoleCenterNorm", {0.5f, 0.25f, 0, 0});
    img->Material()->SetFloat("_HoleRadiusPx", 20);
    EXPECT_FLOAT_EQ(shared->GetFloat("_HoleRadiusPx"), 50);
    EXPECT_EQ(img->Material()->GetVector("_HoleCenterNorm"), Vec4(0.5f, 0.25f, 0, 0));
}
