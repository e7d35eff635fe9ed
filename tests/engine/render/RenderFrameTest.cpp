// What a frame would draw, headless: which mesh views each camera sees (culled by their bounds against the
// frustum), how they batch by mesh and material, and where the light's shadow map lies and what casts into
// it.
#include "support/TestApp.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshView.h"
#include "engine/render/RenderFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

using namespace engine;
using testing_support::TestApp;

namespace {

std::set<std::string> Seen(const RenderFrame& frame, const CameraPass& pass) {
    std::set<std::string> names;
    for (const MeshBatch* b = frame.BatchesBegin(pass); b != frame.BatchesEnd(pass); ++b)
        for (std::size_t i = b->firstInstance; i < b->firstInstance + b->instanceCount; ++i)
            names.insert(frame.instanceViews[i]->Owner()->Name());
    return names;
}

std::set<std::string> Casters(const RenderFrame& frame) {
    std::set<std::string> names;
    for (std::size_t b = frame.shadow.firstBatch; b < frame.shadow.endBatch; ++b)
        for (std::size_t i = 0; i < frame.batches[b].instanceCount; ++i)
            names.insert(frame.instanceViews[frame.batches[b].firstInstance + i]->Owner()->Name());
    return names;
}

std::string Cube(const std::string& name, Vec3 at, Vec3 scale = {1, 1, 1}, const std::string& extra = "") {
    auto v = [](Vec3 p) {
        return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]";
    };
    return R"({"name": ")" + name + R"(", "transform": {"position": )" + v(at) + R"(, "scale": )" + v(scale) +
           R"(}, "components": [{"type": "MeshView")" + extra + "}]}";
}

class RenderFrameTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::SetSize(1080, 1920); }
    RenderFrame Build() {
        RenderFrame frame;
        frame.Build();
        return frame;
    }
    TestApp app;
};

// A camera at the origin looking along +z (60 degrees, 0.3 to 100): what it sees and what it culls.
TEST_F(RenderFrameTest, ACameraDrawsOnlyWhatItsFrustumTouches) {
    const std::string camera =
        R"({"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera",
        "orthographic": false, "fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 100}]})";
    app.LoadScene("S", "{\"objects\": [" + camera + "," + Cube("Ahead", {0, 0, 10}) +
                           "," +                                 // in the middle of the view
                           Cube("Behind", {0, 0, -5}) + "," +    // behind the camera
                           Cube("PastFar", {0, 0, 102}) + "," +  // beyond the far plane
                           Cube("FarLeft", {-40, 0, 10}) + "," + // well outside on the left
                           Cube("Edge", {-3.6f, 0, 10}) + "," +  // reaching over the left edge (x -3.25)
                           Cube("Wall", {0, 30, 10}, {200, 1, 1}) + "," + // centre outside, reaching in
                           Cube("Hidden", {0, 0, 12}, {1, 1, 1}, R"(, "visible": false)") + "," +
                           Cube("Disabled", {0, 0, 12}, {1, 1, 1}, R"(, "enabled": false)") + "]}");
    RenderFrame frame = Build();
    ASSERT_EQ(frame.cameras.size(), 1u);
    EXPECT_EQ(Seen(frame, frame.cameras[0]), (std::set<std::string>{"Ahead", "Edge"}));
    EXPECT_EQ(frame.culled, 4u); // Behind, PastFar, FarLeft, Wall (which passes above the top plane)

    // The same views come back when the camera turns to them.
    app.Find("Main Camera")->GetTransform()->SetEulerAngles({0, 180, 0});
    frame = Build();
    EXPECT_EQ(Seen(frame, frame.cameras[0]), (std::set<std::string>{"Behind"}));
    app.Find("Main Camera")->GetTransform()->SetEulerAngles({-90, 0, 0}); // looking up
    frame = Build();
    EXPECT_EQ(Seen(frame, frame.cameras[0]), (std::set<std::string>{"Wall"}));
}

TEST_F(RenderFrameTest, InstancesBatchByMeshAndTextureWithTheBlendedOnesLast) {
    app.LoadScene("S", R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -20]},
       "components": [{"type": "Camera", "orthographic": false}]},
      {"name": "Red", "components": [{"type": "MeshView", "material": {"color": "#FF0000"}}]},
      {"name": "Glass", "components": [{"type": "MeshView", "material": {"color": "#FFFFFF80"}}]},
      {"name": "Ball", "transform": {"position": [2, 0, 0]}, "components": [{"type": "MeshView", "primitive": "Sphere"}]},
      {"name": "Blue", "transform": {"position": [-2, 0, 0]}, "components": [{"type": "MeshView", "material": {"color": "#0000FF"}}]},
      {"name": "Green", "transform": {"position": [0, 2, 0], "scale": [2, 1, 1]},
       "components": [{"type": "MeshView", "material": {"color": "#00FF00"}}]}]})");
    auto textured = app.Find("Green")->GetComponent<MeshView>();
    textured->material.texture = Texture::Create(2, 2, Color::White());
    textured->material.texture->opaque = true;
    RenderFrame frame = Build();
    const CameraPass& pass = frame.cameras.at(0);
    ASSERT_EQ(pass.endBatch - pass.firstBatch, 4u);
    struct Expected {
        PrimitiveMesh mesh;
        bool textured, blended;
        std::vector<std::string> views;
    };
    const Expected expected[] = {{PrimitiveMesh::Cube, false, false, {"Red", "Blue"}},
                                 {PrimitiveMesh::Sphere, false, false, {"Ball"}},
                                 {PrimitiveMesh::Cube, true, false, {"Green"}},
                                 {PrimitiveMesh::Cube, false, true, {"Glass"}}};
    for (std::size_t i = 0; i < 4; ++i) {
        const MeshBatch& b = frame.batches[pass.firstBatch + i];
        SCOPED_TRACE(i);
        EXPECT_EQ(b.mesh, Mesh::Primitive(expected[i].mesh));
        EXPECT_EQ(b.texture != nullptr, expected[i].textured);
        EXPECT_EQ(b.blended, expected[i].blended);
        std::vector<std::string> views;
        for (std::size_t k = 0; k < b.instanceCount; ++k)
            views.push_back(frame.instanceViews[b.firstInstance + k]->Owner()->Name());
        EXPECT_EQ(views, expected[i].views);
    }
    // Each instance carries its own colour and placement; normals of a stretched cube stay square to its
    // faces (the x face's normal is not stretched along x).
    const MeshInstance& blue = frame.instances[frame.batches[pass.firstBatch].firstInstance + 1];
    EXPECT_EQ(blue.color, (Color{0, 0, 1, 1}));
    EXPECT_EQ(Vec3(blue.model[3]), Vec3(-2, 0, 0));
    const MeshInstance& green = frame.instances[frame.batches[pass.firstBatch + 2].firstInstance];
    const Vec3 up = glm::normalize(green.normal * Vec3(0, 1, 0));
    const Vec3 side = glm::normalize(green.normal * glm::normalize(Vec3(1, 1, 0)));
    EXPECT_NEAR(up.y, 1, 1e-5);
    EXPECT_GT(side.y, side.x); // a 45-degree normal on a cube stretched along x leans towards y

    // Views leave the frame when disabled or destroyed.
    app.Find("Red")->GetComponent<MeshView>()->SetEnabled(false);
    Destroy(app.Find("Ball"));
    app.Step();
    frame = Build();
    EXPECT_EQ(Seen(frame, frame.cameras.at(0)), (std::set<std::string>{"Blue", "Green", "Glass"}));
}

// Sun straight down; a camera 10 up and 10 back looking down 45 degrees at a 30 x 30 ground.
std::string ShadowScene(const std::string& cameraExtra, const std::string& lightExtra) {
    return R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 10, -10], "rotation": [45, 0, 0]},
       "components": [{"type": "Camera", "orthographic": false, "fieldOfView": 60, "farClipPlane": 200)" +
           cameraExtra + R"(}]},
      {"name": "Sun", "transform": {"rotation": [90, 0, 0]},
       "components": [{"type": "DirectionalLight", "shadowDistance": 40)" +
           lightExtra + "}]}," + Cube("Ground", {0, -0.5f, 5}, {30, 1, 30}) + "," +
           Cube("Pillar", {0, 1, 2}, {1, 2, 1}) + "," + Cube("Cloud", {0, 60, 2}, {4, 1, 4}) +
           "," +                            // far above the view, right over the pillar
           Cube("Far", {300, 0, 0}) + "," + // nowhere near the view or the light over it
           Cube("Glass", {2, 1, 2}, {1, 2, 1}, R"(, "material": {"color": "#FFFFFF40"})") + "]}";
}

TEST_F(RenderFrameTest, TheShadowMapCoversTheViewAndTakesInCastersTowardsTheLight) {
    app.LoadScene("S", ShadowScene("", ""));
    RenderFrame frame = Build();
    ASSERT_TRUE(frame.shadow.enabled);
    const CameraPass& pass = frame.cameras.at(0);
    EXPECT_TRUE(pass.shadowed);
    EXPECT_EQ(Seen(frame, pass), (std::set<std::string>{"Ground", "Pillar", "Glass"}));
    EXPECT_EQ(Casters(frame), (std::set<std::string>{"Ground", "Pillar", "Cloud"}));

    // Light space of a sun straight down: x is world x, y is world z, z runs down (minus world y).
    const Bounds& box = frame.shadow.lightBounds;
    auto inLight = [&](Vec3 world) { return Vec3(frame.shadow.view * Vec4(world, 1)); };
    EXPECT_TRUE(box.Contains(inLight({0, 2, 2})));     // the pillar's top
    EXPECT_TRUE(box.Contains(inLight({0, 0, 2})));     // its foot, where its shadow falls
    EXPECT_TRUE(box.Contains(inLight({0, 60.4f, 2}))); // the cloud's top: its shadow reaches the ground
    EXPECT_FALSE(box.Contains(inLight({0, 0, -20})));  // the ground behind the camera is not covered
    EXPECT_LE(box.Size().x, 31.f * 1.15f);             // no wider than the ground (plus a size step)
    // Through the map's projection the covered box is exactly clip space.
    const Vec4 lo = frame.shadow.viewProjection * glm::inverse(frame.shadow.view) * Vec4(box.Min(), 1);
    const Vec4 hi = frame.shadow.viewProjection * glm::inverse(frame.shadow.view) * Vec4(box.Max(), 1);
    EXPECT_NEAR(lo.x, -1, 1e-3);
    EXPECT_NEAR(lo.z, -1, 1e-3);
    EXPECT_NEAR(hi.y, 1, 1e-3);
    EXPECT_NEAR(hi.z, 1, 1e-3);
}

TEST_F(RenderFrameTest, TheShadowBoxKeepsItsSizeAndMovesByWholeTexelsAsTheCameraFollows) {
    app.LoadScene("S", ShadowScene("", ""));
    RenderFrame first = Build();
    Transform* camera = app.Find("Main Camera")->GetTransform();
    camera->SetPosition(camera->Position() + Vec3(0.013f, 0, 0.021f));
    RenderFrame second = Build();
    ASSERT_TRUE(first.shadow.enabled && second.shadow.enabled);
    const Vec3 a = first.shadow.lightBounds.Size(), b = second.shadow.lightBounds.Size();
    EXPECT_FLOAT_EQ(a.x, b.x);
    EXPECT_FLOAT_EQ(a.y, b.y);
    const float texel = a.x / static_cast<float>(ShadowPass::Resolution);
    const float moved = (second.shadow.lightBounds.center.x - first.shadow.lightBounds.center.x) / texel;
    EXPECT_NEAR(moved, std::round(moved), 1e-2);
}

TEST_F(RenderFrameTest, NoShadowsSkyOrFogWhereTheyDoNotApply) {
    struct Case {
        const char* what;
        std::string camera, light;
        bool shadow, sky, fog;
    };
    const Case cases[] = {
        {"perspective", "", "", true, true, true},
        {"orthographic camera", R"(, "orthographic": true)", "", false, false, false},
        {"light without shadows", "", R"(, "shadows": false)", false, true, true},
        {"strength 0", "", R"(, "shadowStrength": 0)", false, true, true},
        {"sky and fog off", R"(, "sky": false, "fog": false)", "", true, false, false},
        {"drawing over another camera", R"(, "clearDepthOnly": true)", "", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.LoadScene("S", ShadowScene(c.camera, c.light));
        RenderFrame frame = Build();
        ASSERT_EQ(frame.cameras.size(), 1u);
        EXPECT_EQ(frame.shadow.enabled, c.shadow);
        EXPECT_EQ(frame.cameras[0].shadowed, c.shadow);
        EXPECT_EQ(frame.cameras[0].sky, c.sky);
        EXPECT_EQ(frame.cameras[0].fog, c.fog);
    }
    // Derived colours: the fog fades into the horizon, which is paler than the zenith.
    app.LoadScene("S", ShadowScene(R"(, "backgroundColor": "#8EC5E8", "fogStart": 20, "fogEnd": 90)", ""));
    RenderFrame frame = Build();
    const CameraPass& pass = frame.cameras.at(0);
    EXPECT_EQ(pass.fogColor, pass.skyHorizon);
    EXPECT_GT(pass.skyHorizon.r + pass.skyHorizon.g, pass.skyTop.r + pass.skyTop.g);
    EXPECT_FLOAT_EQ(pass.fogStart, 20);
    EXPECT_FLOAT_EQ(pass.fogEnd, 90);
}

} // namespace
