/*
 * Checks the built-in meshes as pure geometry, then mesh views and the main light in a loaded
 * scene. Each primitive is tested for size, centring, matching array lengths, winding and normals.
 * The view test follows one sphere through its bounds, its animated material values and the
 * replacement of its mesh.
 */
#include "support/TestApp.h"

#include "engine/core/Transform.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/MeshView.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::TestApp;

TEST(Mesh, PrimitivesHaveTheirSizeAndFaceOutwards) {
    // These are full extents, not half sizes: the capsule is 2 tall with its caps. The plane is
    // flat in y and the quad in z.
    struct Case {
        PrimitiveMesh kind;
        Vec3 size;
    } cases[] = {
        {PrimitiveMesh::Cube, {1, 1, 1}},    {PrimitiveMesh::Sphere, {1, 1, 1}},
        {PrimitiveMesh::Capsule, {1, 2, 1}}, {PrimitiveMesh::Cylinder, {1, 2, 1}},
        {PrimitiveMesh::Plane, {10, 0, 10}}, {PrimitiveMesh::Quad, {1, 1, 0}},
    };
    for (auto& c : cases) {
        auto mesh = Mesh::Primitive(c.kind);
        ASSERT_TRUE(mesh);
        SCOPED_TRACE(mesh->name);
        Bounds b = mesh->LocalBounds();
        EXPECT_NEAR(glm::length(b.Size() - c.size), 0, 1e-4f);
        EXPECT_NEAR(glm::length(b.center), 0, 1e-4f);
        ASSERT_EQ(mesh->normals.size(), mesh->vertices.size());
        ASSERT_EQ(mesh->uvs.size(), mesh->vertices.size());
        ASSERT_EQ(mesh->indices.size() % 3, 0u);
        ASSERT_GT(mesh->TriangleCount(), 0u);
        // Bad triangles are counted and reported once, instead of one message for each triangle.
        int wrong = 0;
        for (std::size_t i = 0; i < mesh->indices.size(); i += 3) {
            std::uint32_t a = mesh->indices[i], bb = mesh->indices[i + 1], cc = mesh->indices[i + 2];
            // This must stop the test, because the lines below use the indices to read the arrays.
            ASSERT_LT(std::max({a, bb, cc}), mesh->vertices.size());
            Vec3 cross =
                glm::cross(mesh->vertices[bb] - mesh->vertices[a], mesh->vertices[cc] - mesh->vertices[a]);
            // Only the sign of the dot products matters, so the sum is not normalised. A triangle
            // without area has a zero cross product and counts as wrong too.
            Vec3 n = mesh->normals[a] + mesh->normals[bb] + mesh->normals[cc];
            // Counter-clockwise seen from outside, in left-handed axes: the cross product points inwards.
            wrong += glm::dot(cross, n) >= 0;
            // The flat shapes are left out because their centre lies in their own surface: for the
            // quad, (0, 0, -1) with a centre at z 0 gives 0, which would count as wrong.
            Vec3 centre = (mesh->vertices[a] + mesh->vertices[bb] + mesh->vertices[cc]) / 3.f;
            if (c.kind != PrimitiveMesh::Plane && c.kind != PrimitiveMesh::Quad)
                wrong += glm::dot(n, centre) <= 0; // closed shapes: normals point away from the centre
        }
        EXPECT_EQ(wrong, 0);
        for (auto& n : mesh->normals)
            EXPECT_NEAR(glm::length(n), 1, 1e-4f);
    }
    EXPECT_EQ(Mesh::Primitive(PrimitiveMesh::None), nullptr);
    EXPECT_EQ(Mesh::Primitive(PrimitiveMesh::Cube), Mesh::Primitive(PrimitiveMesh::Cube)); // built once
}

TEST(Mesh, QuadFacesTheDefaultCamera) {
    // The front looks towards negative z, so a camera placed there and looking along +z sees it.
    auto quad = Mesh::Primitive(PrimitiveMesh::Quad);
    for (auto& n : quad->normals)
        EXPECT_EQ(n, Vec3(0, 0, -1));
}

TEST(MeshView, SceneMeshesCarryMaterialBoundsAndLight) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [
      {"name": "Sun", "transform": {"rotation": [90, 0, 0]},
       "components": [{"type": "DirectionalLight", "intensity": 0.8, "ambient": "#404040FF"}]},
      {"name": "Ball", "transform": {"position": [0, 1, 0], "scale": [2, 2, 2]},
       "components": [{"type": "MeshView", "primitive": "Sphere", "material": {"color": [1, 0, 0, 1]}}]},
      {"name": "Ghost", "components": [{"type": "MeshView", "visible": false}]}]})");
    auto* ball = app.Find("Ball")->GetComponent<MeshView>();
    EXPECT_EQ(ball->GetMesh(), Mesh::Primitive(PrimitiveMesh::Sphere));
    // A sphere of diameter 1 scaled by 2 and raised by 1 spans y from 0 to 2.
    EXPECT_NEAR(ball->WorldBounds().Size().y, 2, 1e-4f);
    EXPECT_NEAR(ball->WorldBounds().center.y, 1, 1e-4f);
    EXPECT_TRUE(ball->IsDrawn());
    EXPECT_FALSE(app.Find("Ghost")->GetComponent<MeshView>()->IsDrawn());

    ASSERT_TRUE(ball->GetAnimatedFloat("color.a"));
    // "alpha" writes the alpha of the material's colour. A name the view does not have, such as
    // "fill", is refused with false.
    ball->SetAnimatedFloat("alpha", 0.25f);
    EXPECT_FLOAT_EQ(ball->material.color.a, 0.25f);
    EXPECT_FALSE(ball->SetAnimatedFloat("fill", 1));

    // The cube is copied because the primitive itself is shared by everyone who asks for it.
    auto custom = std::make_shared<Mesh>(*Mesh::Primitive(PrimitiveMesh::Cube));
    ball->SetMesh(custom);
    EXPECT_EQ(ball->GetMesh(), custom);
    // Null does not leave the view empty: it falls back to the primitive named in the scene.
    ball->SetMesh(nullptr);
    EXPECT_EQ(ball->GetMesh(), Mesh::Primitive(PrimitiveMesh::Sphere));

    DirectionalLight* sun = DirectionalLight::Main();
    ASSERT_NE(sun, nullptr);
    EXPECT_FLOAT_EQ(sun->intensity, 0.8f);
    EXPECT_NEAR(sun->Direction().y, -1, 1e-4f); // pitched down 90 degrees: shining straight down
}
