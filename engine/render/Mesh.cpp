/*
 * Builds the primitive meshes in code and works out the box around a mesh's vertices. A generator
 * first lays down vertices with their normals through AddVertex, then joins the returned indices
 * through AddTriangle, which reads those normals to settle the winding; vertices therefore have to
 * exist before the triangles that use them. Primitive hands out one shared set of default-sized
 * meshes, while the generators themselves return a new mesh that the caller may edit. LocalBounds
 * keeps its result in mutable fields and recomputes it when the version, the vertex storage or the
 * vertex count differs.
 */
#include "engine/render/Mesh.h"

#include <array>
#include <cmath>

namespace engine {

// Moving vertices in place changes neither their address nor their count, so such an edit is
// noticed only if `version` is bumped as well.
Bounds Mesh::LocalBounds() const {
    // Drawing asks for every instance every frame; the vertices are walked once per edit.
    if (_boundsVersion == version && _boundsData == vertices.data() && _boundsCount == vertices.size())
        return _bounds;
    // The key is stored before the empty check, so an empty mesh is remembered too and yields a
    // default Bounds. `_boundsVersion` starts at 0 and `version` at 1, which makes the first call
    // on a new mesh compute.
    _boundsVersion = version;
    _boundsData = vertices.data();
    _boundsCount = vertices.size();
    _bounds = {};
    if (vertices.empty())
        return _bounds;
    // Starting from a real vertex rather than from zero keeps the origin out of the box when the
    // mesh lies away from it.
    Vec3 lo = vertices.front(), hi = vertices.front();
    for (const Vec3& v : vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    _bounds = Bounds::FromMinMax(lo, hi);
    return _bounds;
}

// The three arrays grow together, so one index serves position, normal and uv. The index returned
// is the place just filled: the first vertex gives 0.
std::uint32_t Mesh::AddVertex(const Vec3& p, const Vec3& n, const Vec2& uv) {
    vertices.push_back(p);
    normals.push_back(n);
    uvs.push_back(uv);
    return static_cast<std::uint32_t>(vertices.size() - 1);
}

void Mesh::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    // The generators below do not track handedness by hand: each triangle is put in front-face order
    // from its vertices' normals (counter-clockwise seen from the normal's side, left-handed axes).
    Vec3 cross = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    // The cross product is twice the triangle's area, and its squared length is tested: anything
    // with a cross product shorter than 1e-7 is left out. The limit is absolute and does not
    // shrink with the mesh.
    if (glm::dot(cross, cross) < 1e-14f)
        return; // degenerate (a pole of a sphere): nothing to draw
    // Only the sign of the dot product counts, so the sum of the normals needs no normalising. In
    // the cylinder's bottom cap the cross product and the normal both point to -y, so b and c
    // change places; in its top cap they are opposed and the order stays.
    Vec3 n = normals[a] + normals[b] + normals[c];
    if (glm::dot(cross, n) > 0)
        std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
}

std::shared_ptr<const Mesh> Mesh::Primitive(PrimitiveMesh kind) {
    // The order must match the values of PrimitiveMesh, which index this array directly. The first
    // call builds all six meshes, whichever kind it asks for.
    static const std::array<std::shared_ptr<const Mesh>, 7> built{nullptr,    Cube(),  Sphere(), Capsule(),
                                                                  Cylinder(), Plane(), Quad()};
    auto index = static_cast<std::size_t>(kind);
    // A value outside the enum gives nullptr, as None does; a negative one becomes a huge size_t
    // and fails the same test.
    return index < built.size() ? built[index] : nullptr;
}

std::shared_ptr<Mesh> Mesh::Cube(float size) {
    auto m = std::make_shared<Mesh>();
    m->name = "Cube";
    float h = size * 0.5f;
    // Each face: its normal and two axes spanning it.
    const std::array<std::array<Vec3, 3>, 6> faces{{{Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0)},
                                                    {Vec3(-1, 0, 0), Vec3(0, 0, -1), Vec3(0, 1, 0)},
                                                    {Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)},
                                                    {Vec3(0, -1, 0), Vec3(1, 0, 0), Vec3(0, 0, -1)},
                                                    {Vec3(0, 0, 1), Vec3(-1, 0, 0), Vec3(0, 1, 0)},
                                                    {Vec3(0, 0, -1), Vec3(1, 0, 0), Vec3(0, 1, 0)}}};
    // Faces share no vertices, so each keeps a flat normal: 24 vertices and 12 triangles. For the
    // first face with h = 0.5, a is (0.5, -0.5, -0.5) and c is (0.5, 0.5, 0.5).
    for (auto& f : faces) {
        Vec3 n = f[0], u = f[1], v = f[2];
        std::uint32_t a = m->AddVertex((n - u - v) * h, n, {0, 1});
        std::uint32_t b = m->AddVertex((n + u - v) * h, n, {1, 1});
        std::uint32_t c = m->AddVertex((n + u + v) * h, n, {1, 0});
        std::uint32_t d = m->AddVertex((n - u + v) * h, n, {0, 0});
        m->AddTriangle(a, b, c);
        m->AddTriangle(a, c, d);
    }
    return m;
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments, int rings) {
    auto m = std::make_shared<Mesh>();
    m->name = "Sphere";
    // Fewer than three segments or two rings would enclose no volume, and zero would divide by
    // zero below.
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    for (int r = 0; r <= rings; ++r) {
        float v = static_cast<float>(r) / static_cast<float>(rings);
        float phi = v * glm::pi<float>(); // 0 at the top
        // The column at s == segments repeats the positions of column 0 with u = 1, so the texture
        // does not run backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            float u = static_cast<float>(s) / static_cast<float>(segments);
            float theta = u * 2 * glm::pi<float>();
            Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            m->AddVertex(n * radius, n, {u, v});
        }
    }
    // A row holds segments + 1 vertices: with 24 segments, row 1, column 2 is vertex 27.
    auto at = [segments](int r, int s) { return static_cast<std::uint32_t>(r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // In the top row the second triangle collapses at the pole, in the bottom row the
            // first one does. AddTriangle drops them, leaving 720 of 768 triangles at the default
            // settings.
            m->AddTriangle(at(r, s), at(r + 1, s), at(r + 1, s + 1));
            m->AddTriangle(at(r, s), at(r + 1, s + 1), at(r, s + 1));
        }
    return m;
}

std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, int segments, int rings) {
    auto m = std::make_shared<Mesh>();
    m->name = "Capsule";
    segments = std::max(3, segments);
    rings = std::max(1, rings);
    // When the height is no more than the diameter this is 0: the two middle rows coincide, the
    // band between them is dropped as degenerate, and a sphere remains.
    float half = std::max(0.f, height * 0.5f - radius); // half the straight middle
    // Rows from the top pole to the bottom pole: a hemisphere, the middle's two edges, a hemisphere.
    struct Row {
        float phi;  // angle from +y of the normal
        float yOff; // centre of the hemisphere the row belongs to
    };
    std::vector<Row> rows;
    for (int r = 0; r <= rings; ++r)
        rows.push_back({static_cast<float>(r) / static_cast<float>(rings) * glm::half_pi<float>(), half});
    // This starts again at the equator, so there are two rows with the same normals, one at +half
    // and one at -half; the band joining them is the straight wall.
    for (int r = 0; r <= rings; ++r)
        rows.push_back({glm::half_pi<float>() +
                            static_cast<float>(r) / static_cast<float>(rings) * glm::half_pi<float>(),
                        -half});
    float total = 2 * (half + radius);
    for (const Row& row : rows)
        for (int s = 0; s <= segments; ++s) {
            float u = static_cast<float>(s) / static_cast<float>(segments);
            float theta = u * 2 * glm::pi<float>();
            Vec3 n{std::sin(row.phi) * std::cos(theta), std::cos(row.phi),
                   std::sin(row.phi) * std::sin(theta)};
            Vec3 p = n * radius + Vec3(0, row.yOff, 0);
            // The v coordinate follows height, not angle. With radius 0.5 and height 2, y = 1
            // gives 0, y = 0.5 gives 0.25 and y = -1 gives 1.
            m->AddVertex(p, n, {u, total > 0 ? 1.f - (p.y + half + radius) / total : 0.f});
        }
    auto at = [segments](std::size_t r, int s) {
        return static_cast<std::uint32_t>(r * static_cast<std::size_t>(segments + 1) +
                                          static_cast<std::size_t>(s));
    };
    for (std::size_t r = 0; r + 1 < rows.size(); ++r)
        for (int s = 0; s < segments; ++s) {
            m->AddTriangle(at(r, s), at(r + 1, s), at(r + 1, s + 1));
            m->AddTriangle(at(r, s), at(r + 1, s + 1), at(r, s + 1));
        }
    return m;
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
    auto m = std::make_shared<Mesh>();
    m->name = "Cylinder";
    segments = std::max(3, segments);
    float h = height * 0.5f;
    // The side, with its own vertices so the rims stay sharp.
    for (int s = 0; s <= segments; ++s) {
        float u = static_cast<float>(s) / static_cast<float>(segments);
        float theta = u * 2 * glm::pi<float>();
        Vec3 n{std::cos(theta), 0, std::sin(theta)};
        m->AddVertex(n * radius + Vec3(0, h, 0), n, {u, 0});
        m->AddVertex(n * radius - Vec3(0, h, 0), n, {u, 1});
    }
    for (int s = 0; s < segments; ++s) {
        // Vertices were added in pairs, top then bottom, so column s starts at 2 * s and the next
        // column is two further on.
        auto top = static_cast<std::uint32_t>(2 * s), bottom = top + 1, nextTop = top + 2,
             nextBottom = top + 3;
        m->AddTriangle(top, bottom, nextBottom);
        m->AddTriangle(top, nextBottom, nextTop);
    }
    // The caps: a centre and a rim each.
    for (float side : {1.f, -1.f}) {
        Vec3 n{0, side, 0};
        std::uint32_t centre = m->AddVertex({0, side * h, 0}, n, {0.5f, 0.5f});
        for (int s = 0; s <= segments; ++s) {
            float theta = static_cast<float>(s) / static_cast<float>(segments) * 2 * glm::pi<float>();
            Vec3 p{std::cos(theta) * radius, side * h, std::sin(theta) * radius};
            std::uint32_t v =
                m->AddVertex(p, n, {0.5f + 0.5f * std::cos(theta), 0.5f + 0.5f * std::sin(theta)});
            // Rim vertices follow one another directly, so v - 1 is the previous one. At s == 0 it
            // would be the centre, hence the wait for the second.
            if (s > 0)
                m->AddTriangle(centre, v - 1, v);
        }
    }
    return m;
}

std::shared_ptr<Mesh> Mesh::Plane(float size, int subdivisions) {
    auto m = std::make_shared<Mesh>();
    m->name = "Plane";
    subdivisions = std::max(1, subdivisions);
    float h = size * 0.5f;
    for (int z = 0; z <= subdivisions; ++z)
        for (int x = 0; x <= subdivisions; ++x) {
            float u = static_cast<float>(x) / static_cast<float>(subdivisions);
            float v = static_cast<float>(z) / static_cast<float>(subdivisions);
            // The texture's v is turned round: the edge at z = -h gets 1 and the edge at z = +h
            // gets 0.
            m->AddVertex({-h + u * size, 0, -h + v * size}, {0, 1, 0}, {u, 1 - v});
        }
    auto at = [subdivisions](int x, int z) { return static_cast<std::uint32_t>(z * (subdivisions + 1) + x); };
    for (int z = 0; z < subdivisions; ++z)
        for (int x = 0; x < subdivisions; ++x) {
            m->AddTriangle(at(x, z), at(x + 1, z), at(x + 1, z + 1));
            m->AddTriangle(at(x, z), at(x + 1, z + 1), at(x, z + 1));
        }
    return m;
}

std::shared_ptr<Mesh> Mesh::Quad(float size) {
    auto m = std::make_shared<Mesh>();
    m->name = "Quad";
    float h = size * 0.5f;
    // Both triangles face -z only; no back side is made.
    Vec3 n{0, 0, -1};
    std::uint32_t a = m->AddVertex({-h, -h, 0}, n, {0, 1});
    std::uint32_t b = m->AddVertex({h, -h, 0}, n, {1, 1});
    std::uint32_t c = m->AddVertex({h, h, 0}, n, {1, 0});
    std::uint32_t d = m->AddVertex({-h, h, 0}, n, {0, 0});
    m->AddTriangle(a, b, c);
    m->AddTriangle(a, c, d);
    return m;
}

} // namespace engine
