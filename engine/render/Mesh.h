// engine::Mesh — triangle geometry in local space: positions, normals, texture coordinates, indices.
//
// Front faces wind counter-clockwise as seen from the side their normal points to (in the engine's
// left-handed coordinates: cross(b - a, c - a) points against the normal). The primitives are built in
// code, centred on the origin: Cube 1 x 1 x 1; Sphere of diameter 1; Capsule and Cylinder of radius
// 0.5 and height 2 along y; Plane 10 x 10 in XZ facing +y; Quad 1 x 1 in XY facing -z (the camera).
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class PrimitiveMesh { None = 0, Cube = 1, Sphere = 2, Capsule = 3, Cylinder = 4, Plane = 5, Quad = 6 };

class Mesh {
public:
    std::string name;
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;          // one per vertex, unit length
    std::vector<Vec2> uvs;              // one per vertex
    std::vector<std::uint32_t> indices; // three per triangle
    std::uint64_t version = 1;          // bump after editing, so a back-end uploads again
    std::shared_ptr<void> backendData;  // owned by the back-end that uploaded it

    std::size_t TriangleCount() const { return indices.size() / 3; }
    Bounds LocalBounds() const; // kept until `version` (or the vertex storage) changes

    // ---- files -------------------------------------------------------------------------------------------
    // glTF 2.0 ("Models/Crate" finds Models/Crate.gltf or .glb): every mesh of the default scene, placed by
    // its nodes, merged into one mesh in the engine's axes. Logs a warning and returns nullptr on a bad file.
    static std::shared_ptr<Mesh> LoadResource(std::string_view path);
    static std::shared_ptr<Mesh> LoadGltf(const std::string& file, std::string& error);

    // ---- primitives --------------------------------------------------------------------------------------
    // Shared, built once; copy before editing.
    static std::shared_ptr<const Mesh> Primitive(PrimitiveMesh kind); // nullptr for None
    static std::shared_ptr<Mesh> Cube(float size = 1);
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
    static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2, int segments = 24,
                                         int rings = 8);
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2, int segments = 24);
    static std::shared_ptr<Mesh> Plane(float size = 10, int subdivisions = 10);
    static std::shared_ptr<Mesh> Quad(float size = 1);

private:
    void AddTriangle(std::uint32_t a, std::uint32_t b,
                     std::uint32_t c); // in front-face order for its normals
    std::uint32_t AddVertex(const Vec3& p, const Vec3& n, const Vec2& uv);

    mutable Bounds _bounds;
    mutable std::uint64_t _boundsVersion = 0;
    mutable const Vec3* _boundsData = nullptr;
    mutable std::size_t _boundsCount = 0;
};

} // namespace engine
