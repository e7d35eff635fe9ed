// glTF 2.0 models as meshes. The only file that sees the glTF library's header.
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/render/Mesh.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <tiny_gltf.h>

#include <cstring>
#include <filesystem>
#include <functional>

namespace engine {
namespace {

// Pictures inside a model are not read: a mesh view's material gives colour and texture.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
               void*) {
    // Reporting success lets the load go on with the picture left undecoded; false would make the
    // loader reject the model.
    return true;
}

// The model and the buffers it names are read only from regular files: a named pipe or a device in a
// file's place is refused rather than waited on.
bool ReadModelFile(std::vector<unsigned char>* out, std::string* error, const std::string& file, void*) {
    auto text = Resources::ReadFile(file);
    if (!text) {
        // The loader may pass no error string. Text is appended so that messages already gathered
        // are kept.
        if (error)
            *error += "File open error : " + file + "\n";
        return false;
    }
    out->assign(text->begin(), text->end());
    return true;
}

// Reads `components` floats (or normalised integers) per element of an accessor; false when the accessor
// is of another shape or reaches outside its buffer.
bool ReadFloats(const tinygltf::Model& model, int index, int components, std::vector<float>& out,
                std::string& error) {
    // The comma expression sets the message and returns false. The sign is tested before the cast,
    // because a negative index would turn into a huge unsigned one.
    if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size())
        return error = "an accessor that does not exist", false;
    const tinygltf::Accessor& a = model.accessors[static_cast<std::size_t>(index)];
    // The caller states the shape it needs: 3 for positions and normals, 2 for texture
    // coordinates, 1 for indices.
    if (tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type)) != components)
        return error = "an accessor of the wrong type", false;
    if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= model.bufferViews.size())
        return error = "an accessor without data", false;
    const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model.buffers.size())
        return error = "a buffer view without a buffer", false;
    const std::vector<unsigned char>& data = model.buffers[static_cast<std::size_t>(view.buffer)].data;
    const int componentBytes = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    if (componentBytes <= 0)
        return error = "an accessor of an unknown component type", false;
    const std::size_t element = static_cast<std::size_t>(componentBytes * components);
    // A stride of 0 means the elements are tightly packed, so the step is the element's own size:
    // 12 bytes for three floats.
    const std::size_t stride = view.byteStride ? view.byteStride : element;
    const std::size_t start = view.byteOffset + a.byteOffset;
    // The last element needs only its own bytes, not a whole stride: three packed positions need
    // 12 * 2 + 12 = 36. Both the buffer and the view must hold them. A count of 0 is let through
    // first, since count - 1 would wrap around.
    if (a.count > 0 && (start + stride * (a.count - 1) + element > data.size() ||
                        a.byteOffset + stride * (a.count - 1) + element > view.byteLength))
        return error = "an accessor reaching past its buffer", false;
    out.resize(a.count * static_cast<std::size_t>(components));
    for (std::size_t i = 0; i < a.count; ++i)
        for (int c = 0; c < components; ++c) {
            const unsigned char* p =
                data.data() + start + stride * i + static_cast<std::size_t>(c * componentBytes);
            float v = 0;
            switch (a.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT:
                // Copied byte by byte because the data need not be aligned for a float; the
                // integer cases below do the same.
                std::memcpy(&v, p, 4);
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                // Normalised bytes map 0..255 to 0..1, so 51 becomes 0.2; otherwise the number is
                // kept as it is, which ReadIndices relies on.
                v = static_cast<float>(*p) / (a.normalized ? 255.f : 1.f);
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t s;
                std::memcpy(&s, p, 2);
                v = static_cast<float>(s) / (a.normalized ? 65535.f : 1.f);
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                std::uint32_t s;
                std::memcpy(&s, p, 4);
                v = static_cast<float>(s);
                break;
            }
            // Signed integers end here too: only floats and the three unsigned types are read.
            default:
                return error = "an accessor of an unsupported component type", false;
            }
            // The output is flat: component c of element i sits at i * components + c, so the y of
            // the third position is at 7.
            out[i * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)] = v;
        }
    return true;
}

bool ReadIndices(const tinygltf::Model& model, int index, std::vector<std::uint32_t>& out,
                 std::string& error) {
    std::vector<float> values;
    if (!ReadFloats(model, index, 1, values, error))
        return false;
    // ReadFloats has already checked the index, so the accessor can be looked up directly. It also
    // accepts floats, which are no use as indices, hence the type check after it.
    const auto type = model.accessors[static_cast<std::size_t>(index)].componentType;
    if (type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
        return error = "indices that are not unsigned integers", false;
    out.resize(values.size());
    // Large 32-bit indices lose nothing that matters: past 2^24 the vertex check refuses them anyway.
    for (std::size_t i = 0; i < values.size(); ++i)
        out[i] = static_cast<std::uint32_t>(values[i]);
    return true;
}

Mat4 NodeMatrix(const tinygltf::Node& node) {
    // The sixteen numbers come column by column, as glm stores them: number 12 goes to m[3][0],
    // the x translation. A full matrix takes precedence over separate translation, rotation and
    // scale.
    if (node.matrix.size() == 16) {
        Mat4 m(1.0f);
        for (int i = 0; i < 16; ++i)
            m[i / 4][i % 4] = static_cast<float>(node.matrix[static_cast<std::size_t>(i)]);
        return m;
    }
    // Each part multiplies on the right, so a point is scaled first, then rotated, then moved. A
    // part the node does not give leaves the identity in its place.
    Mat4 m(1.0f);
    if (node.translation.size() == 3)
        m = glm::translate(m, Vec3(node.translation[0], node.translation[1], node.translation[2]));
    // glTF stores a quaternion as x, y, z, w, while this glm constructor takes w first.
    if (node.rotation.size() == 4)
        m *= glm::mat4_cast(
            glm::quat(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                      static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2])));
    if (node.scale.size() == 3)
        m = glm::scale(m, Vec3(node.scale[0], node.scale[1], node.scale[2]));
    return m;
}

// Appends one primitive, placed by `placement`, in the engine's axes: glTF's x is mirrored (its +z, the
// model's front, stays the engine's forward), so each triangle's order is reversed to keep fronts in front.
bool AppendPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& prim, const Mat4& placement,
                     Mesh& mesh, std::string& error) {
    // A mode of -1 means the file named none, and glTF's default is triangles. Strips and fans are
    // passed over as well, without an error.
    if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1)
        return true; // points and lines draw nothing here
    auto position = prim.attributes.find("POSITION");
    if (position == prim.attributes.end())
        return error = "a primitive without positions", false;
    std::vector<float> p, n, uv;
    if (!ReadFloats(model, position->second, 3, p, error))
        return false;
    const std::size_t count = p.size() / 3;
    // Normals go by the same vertex number as positions, so the counts must agree. The message set
    // here replaces the one from ReadFloats.
    if (auto it = prim.attributes.find("NORMAL"); it != prim.attributes.end())
        if (!ReadFloats(model, it->second, 3, n, error) || n.size() != p.size())
            return error = "normals that do not match the positions", false;
    if (auto it = prim.attributes.find("TEXCOORD_0"); it != prim.attributes.end())
        if (!ReadFloats(model, it->second, 2, uv, error) || uv.size() / 2 != count)
            return error = "texture coordinates that do not match the positions", false;
    std::vector<std::uint32_t> indices;
    if (prim.indices >= 0) {
        if (!ReadIndices(model, prim.indices, indices, error))
            return false;
    } else {
        // Without indices the vertices are used in file order, three to a triangle.
        for (std::uint32_t i = 0; i < count; ++i)
            indices.push_back(i);
    }
    // Checked before anything is appended: the loops below use these indices on the mesh without
    // further tests, and a refused primitive adds nothing to it.
    for (std::uint32_t i : indices)
        if (i >= count)
            return error = "an index past the primitive's vertices", false;

    const Mat4 mirror = glm::scale(Mat4(1.0f), Vec3(-1, 1, 1));
    // The mirror stands on the left, so it acts once, after the whole chain of node placements: a
    // placed point (2, 3, 4) becomes (-2, 3, 4).
    const Mat4 m = mirror * placement;
    // Normals need the inverse transpose to stay at right angles to their surface under uneven
    // scale: where positions double along x, normals halve along x. The result is normalised
    // below.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m)));
    // All primitives share the mesh's arrays, so their indices shift by the vertices already
    // there: with 100 present, index 2 becomes 102.
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    for (std::size_t i = 0; i < count; ++i) {
        // Vertices, texture coordinates and normals each grow by one entry per vertex, which keeps
        // the three arrays in step even when the file lacks some of the data.
        mesh.vertices.push_back(Vec3(m * Vec4(p[i * 3], p[i * 3 + 1], p[i * 3 + 2], 1)));
        mesh.uvs.push_back(uv.empty() ? Vec2(0, 0) : Vec2(uv[i * 2], uv[i * 2 + 1]));
        // Zero is a starting sum here: without normals in the file, the block further down adds
        // face normals to it.
        mesh.normals.push_back(
            n.empty() ? Vec3(0, 0, 0)
                      : glm::normalize(normalMatrix * Vec3(n[i * 3], n[i * 3 + 1], n[i * 3 + 2])));
    }
    // Corners (0, 1, 2) are stored as (0, 2, 1). The bound t + 2 drops an incomplete last
    // triangle: 7 indices give two triangles.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3)
        mesh.indices.insert(mesh.indices.end(),
                            {base + indices[t], base + indices[t + 2], base + indices[t + 1]});
    if (n.empty()) {
        // No normals in the file: each vertex gets the average of its faces' (smooth shading).
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
            const std::uint32_t a = base + indices[t], b = base + indices[t + 2], c = base + indices[t + 1];
            const Vec3 face =
                glm::cross(mesh.vertices[c] - mesh.vertices[a], mesh.vertices[b] - mesh.vertices[a]);
            for (std::uint32_t v : {a, b, c})
                mesh.normals[v] += face;
        }
        // Starts at base so that normals of earlier primitives stay as they are. A vertex in no
        // triangle, or whose faces cancel out, has length 0 and gets straight up instead of a
        // division by zero.
        for (std::size_t i = base; i < mesh.normals.size(); ++i) {
            const float len = glm::length(mesh.normals[i]);
            mesh.normals[i] = len > 0 ? mesh.normals[i] / len : Vec3(0, 1, 0);
        }
    }
    return true;
}

} // namespace

// Returns null with a reason in the error string when the model cannot be used. A mesh that was
// partly filled before a failure is dropped, never handed out.
std::shared_ptr<Mesh> Mesh::LoadGltf(const std::string& file, std::string& error) {
    tinygltf::TinyGLTF loader;
    // Both hooks must be set before the load call, which is when the loader uses them. Only the
    // reading of whole files is replaced; the other file functions are the library's own.
    loader.SetImageLoader(SkipImage, nullptr);
    loader.SetFsCallbacks({&tinygltf::FileExists, &tinygltf::ExpandFilePath, &ReadModelFile,
                           &tinygltf::WriteWholeFile, nullptr});
    tinygltf::Model model;
    std::string warning;
    const std::filesystem::path path(file);
    // The match is exact and minds case; a file with any other extension is parsed as JSON text.
    const bool binary = path.extension() == ".glb";
    const bool ok = binary ? loader.LoadBinaryFromFile(&model, &error, &warning, file)
                           : loader.LoadASCIIFromFile(&model, &error, &warning, file);
    if (!ok) {
        // The loader can fail without an error message, so its warning and then a fixed text fill
        // in and callers get a reason.
        if (error.empty())
            error = warning.empty() ? "not a glTF file" : warning;
        return nullptr;
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->name = path.stem().string();
    // Every node of the default scene (or of the first), depth first; a node visited twice (a cycle in a
    // broken file) is not followed again.
    std::vector<bool> seen(model.nodes.size(), false);
    // A std::function, because the lambda has to call itself by name. It returns false only when a
    // primitive fails; a bad or repeated node index is skipped and counts as success.
    std::function<bool(int, const Mat4&)> visit = [&](int index, const Mat4& parent) {
        if (index < 0 || static_cast<std::size_t>(index) >= model.nodes.size() ||
            seen[static_cast<std::size_t>(index)])
            return true;
        // Marked before the children are visited, so a cycle stops at its first return. The marks
        // hold across all roots, so a node shared by two parents is placed once, under the first.
        seen[static_cast<std::size_t>(index)] = true;
        const tinygltf::Node& node = model.nodes[static_cast<std::size_t>(index)];
        // The parent multiplies on the left, so a node's own placement applies first and its
        // ancestors' after it.
        const Mat4 placement = parent * NodeMatrix(node);
        if (node.mesh >= 0 && static_cast<std::size_t>(node.mesh) < model.meshes.size())
            for (const tinygltf::Primitive& prim :
                 model.meshes[static_cast<std::size_t>(node.mesh)].primitives)
                if (!AppendPrimitive(model, prim, placement, *mesh, error))
                    return false;
        // Runs for nodes without a mesh too, since they still pass their placement on.
        for (int child : node.children)
            if (!visit(child, placement))
                return false;
        return true;
    };
    if (!model.scenes.empty()) {
        // A default scene that is unset or out of range falls back to scene 0. Nodes the chosen
        // scene does not reach add nothing.
        const std::size_t scene =
            model.defaultScene >= 0 && static_cast<std::size_t>(model.defaultScene) < model.scenes.size()
                ? static_cast<std::size_t>(model.defaultScene)
                : 0;
        for (int root : model.scenes[scene].nodes)
            if (!visit(root, Mat4(1.0f)))
                return nullptr;
    } else {
        // Without scenes there are no roots to walk from, so each mesh is taken once, with no node
        // placement.
        for (const tinygltf::Mesh& m : model.meshes)
            for (const tinygltf::Primitive& prim : m.primitives)
                if (!AppendPrimitive(model, prim, Mat4(1.0f), *mesh, error))
                    return nullptr;
    }
    // Reached by a file that holds only points or lines, for example, since those are skipped
    // without an error.
    if (mesh->indices.empty()) {
        error = "no triangles";
        return nullptr;
    }
    return mesh;
}

// Null has two meanings here: no such file, which is silent, or a file that failed to load, which
// logs a warning with the reason.
std::shared_ptr<Mesh> Mesh::LoadResource(std::string_view path) {
    auto file = Resources::FindFile(path, {".gltf", ".glb"});
    if (!file)
        return nullptr;
    std::string error;
    auto mesh = LoadGltf(file->string(), error);
    if (!mesh)
        Log::Warning("The model \"" + std::string(path) + "\" cannot be loaded (" + error + ").");
    return mesh;
}

} // namespace engine
