// Models from glTF 2.0 files: a triangle and a placed node come out in the engine's axes, a mesh view draws
// an authored model, and broken files give an error instead of a mesh.
#include "support/TestApp.h"

#include "engine/data/Resources.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshView.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace engine;
using testing_support::TestApp;

namespace {

std::string Base64(const std::vector<unsigned char>& data) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < data.size(); i += 3) {
        unsigned v = data[i] << 16 | (i + 1 < data.size() ? data[i + 1] << 8 : 0) |
                     (i + 2 < data.size() ? data[i + 2] : 0);
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += i + 1 < data.size() ? digits[(v >> 6) & 63] : '=';
        out += i + 2 < data.size() ? digits[v & 63] : '=';
    }
    return out;
}

// One triangle (0,0,0) (1,0,0) (0,1,0) with 16-bit indices, its node moved by `translation`. `indexCount`
// and `extraIndex` let a case break it.
std::string Triangle(const std::string& node = R"("translation": [0, 0, 2])", int positionCount = 3,
                     std::uint16_t lastIndex = 2) {
    std::vector<unsigned char> bytes(36 + 6);
    const float p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::memcpy(bytes.data(), p, 36);
    const std::uint16_t idx[3] = {0, 1, lastIndex};
    std::memcpy(bytes.data() + 36, idx, 6);
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
      "nodes": [{"mesh": 0, )" +
           node + R"(}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
      "buffers": [{"byteLength": 42, "uri": "data:application/octet-stream;base64,)" +
           Base64(bytes) + R"("}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": )" +
           std::to_string(positionCount) + R"(, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
                    {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}]})";
}

TEST(GltfMesh, ATriangleComesOutMirroredIntoTheEngineAxesWithItsNodePlacement) {
    TestApp app;
    const auto file = app.DataDir() / "tri.gltf";
    std::ofstream(file) << Triangle();
    std::string error;
    auto mesh = Mesh::LoadGltf(file.string(), error);
    ASSERT_TRUE(mesh) << error;
    ASSERT_EQ(mesh->vertices.size(), 3u);
    // x mirrored, the node's translation applied.
    EXPECT_EQ(mesh->vertices[1], Vec3(-1, 0, 2));
    EXPECT_EQ(mesh->vertices[2], Vec3(0, 1, 2));
    // The order is reversed with the mirror, so the front stays where the file had it.
    EXPECT_EQ(mesh->indices, (std::vector<std::uint32_t>{0, 2, 1}));
    // No normals in the file: made from the face. glTF's front (counter-clockwise, +z) faces the engine's
    // +z once mirrored, and so does the made normal.
    for (const Vec3& n : mesh->normals)
        EXPECT_NEAR(std::fabs(n.z), 1, 1e-5);
    EXPECT_EQ(mesh->LocalBounds().Size(), Vec3(1, 1, 0));
}

TEST(GltfMesh, AMeshViewDrawsAnAuthoredModelAndBrokenFilesAreRefused) {
    TestApp app;
    const auto root = app.DataDir() / "res";
    std::filesystem::create_directories(root / "Models");
    std::ofstream(root / "Models" / "Tri.gltf") << Triangle(R"("scale": [2, 2, 2])");
    struct Broken {
        const char* name;
        std::string text;
    };
    const Broken broken[] = {
        {"NotJson", "{ this is not json"},
        {"PastBuffer", Triangle(R"("scale": [1, 1, 1])", 9)},
        {"BadIndex", Triangle(R"("scale": [1, 1, 1])", 3, 7)},
        {"NoNodes", R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": []}]})"},
    };
    for (const Broken& b : broken)
        std::ofstream(root / "Models" / (std::string(b.name) + ".gltf")) << b.text;
    Resources::AddRoot(root, true);
    app.LoadScene(
        "S",
        R"({"objects": [{"name": "Model", "components": [{"type": "MeshView", "mesh": "Models/Tri"}]}]})");
    auto* view = app.Find("Model")->GetComponent<MeshView>();
    ASSERT_TRUE(view->GetMesh());
    EXPECT_EQ(view->GetMesh()->vertices.size(), 3u);
    EXPECT_EQ(view->GetMesh()->LocalBounds().Size(), Vec3(2, 2, 0));
    for (const Broken& b : broken) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(Resources::Load<Mesh>(std::string("Models/") + b.name), nullptr);
        EXPECT_TRUE(
            app.Log().ContainsSubstring(std::string("The model \"Models/") + b.name + "\" cannot be loaded"));
    }
}

} // namespace
