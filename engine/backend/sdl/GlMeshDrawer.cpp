#include "engine/backend/sdl/GlMeshDrawer.h"

#include "engine/core/Log.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshView.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

namespace engine {
namespace {

const char* MeshVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec2 vUv;
void main() {
    gl_Position = uViewProjection * uModel * vec4(aPos, 1.0);
    vNormal = uNormalMatrix * aNormal;
    vUv = vec2(aUv.x, 1.0 - aUv.y); // texture rows are stored from the top
})";

const char* MeshFragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform vec3 uLightDirection; // the way the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 fragColor;
void main() {
    vec4 base = texture(uTexture, vUv) * vec4(uColor.rgb * uColor.a, uColor.a);
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    vec3 light = min(uAmbient + uLightColor * diffuse, vec3(1.0));
    fragColor = vec4(base.rgb * light, base.a);
})";

struct MeshVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

} // namespace

GlMeshDrawer::~GlMeshDrawer() {
    for (auto& [_, b] : _buffers)
        Release(b);
}

void GlMeshDrawer::Release(Buffers& b) {
    if (b.ibo)
        glDeleteBuffers(1, &b.ibo);
    if (b.vbo)
        glDeleteBuffers(1, &b.vbo);
    if (b.vao)
        glDeleteVertexArrays(1, &b.vao);
    b.vao = b.vbo = b.ibo = 0;
    b.indexCount = 0;
}

bool GlMeshDrawer::Init(std::string& error) {
    return _program.Build(MeshVertexShader, MeshFragmentShader, error);
}

const GlMeshDrawer::Buffers* GlMeshDrawer::Upload(const std::shared_ptr<const Mesh>& mesh) {
    auto it = _buffers.find(mesh.get());
    if (it != _buffers.end() && !it->second.mesh.expired() && it->second.version == mesh->version)
        return &it->second;
    Buffers& b = _buffers[mesh.get()];
    Release(b);
    b.mesh = mesh;
    b.version = mesh->version;

    const std::size_t count = mesh->vertices.size();
    for (std::uint32_t index : mesh->indices)
        if (index >= count) {
            Log::Warning("The mesh \"" + mesh->name + "\" has an index past its " + std::to_string(count) +
                         " vertices; it is not drawn.");
            return &b;
        }
    if (mesh->indices.empty() || count == 0)
        return &b;
    std::vector<MeshVertex> vertices(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Vec3& p = mesh->vertices[i];
        Vec3 n = i < mesh->normals.size() ? mesh->normals[i] : Vec3(0, 0, -1);
        Vec2 uv = i < mesh->uvs.size() ? mesh->uvs[i] : Vec2(0, 0);
        vertices[i] = {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y};
    }
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    glGenBuffers(1, &b.ibo);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)), mesh->indices.data(),
                 GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glBindVertexArray(0);
    b.indexCount = static_cast<int>(mesh->indices.size() / 3 * 3);
    return &b;
}

void GlMeshDrawer::Draw(const std::vector<const MeshView*>& meshes, const Mat4& viewProjection,
                        const DirectionalLight* light, TextureCache& textures) {
    if (meshes.empty())
        return;
    Vec3 direction{0, 0, 1}, lightColor{0, 0, 0}, ambient{1, 1, 1};
    if (light) {
        direction = light->Direction();
        lightColor = Vec3(light->color.r, light->color.g, light->color.b) * light->intensity;
        ambient = Vec3(light->ambient.r, light->ambient.g, light->ambient.b);
    }
    _program.Use();
    glUniformMatrix4fv(_program.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(_program.Uniform("uLightDirection"), 1, glm::value_ptr(direction));
    glUniform3fv(_program.Uniform("uLightColor"), 1, glm::value_ptr(lightColor));
    glUniform3fv(_program.Uniform("uAmbient"), 1, glm::value_ptr(ambient));
    glUniform1i(_program.Uniform("uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    for (const MeshView* view : meshes) {
        auto mesh = view->GetMesh();
        if (!mesh)
            continue;
        const Buffers* b = Upload(mesh);
        if (!b || b->indexCount == 0)
            continue;
        const Mat4& model = view->LocalToWorld();
        glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
        const Color& c = view->material.color;
        glUniformMatrix4fv(_program.Uniform("uModel"), 1, GL_FALSE, glm::value_ptr(model));
        glUniformMatrix3fv(_program.Uniform("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normalMatrix));
        glUniform4f(_program.Uniform("uColor"), c.r, c.g, c.b, c.a);
        glBindTexture(GL_TEXTURE_2D, textures.Get(view->material.texture));
        glBindVertexArray(b->vao);
        glDrawElements(GL_TRIANGLES, b->indexCount, GL_UNSIGNED_INT, nullptr);
        ++_drawCalls;
    }
    glBindVertexArray(0);
}

void GlMeshDrawer::Collect() {
    for (auto it = _buffers.begin(); it != _buffers.end();) {
        if (it->second.mesh.expired()) {
            Release(it->second);
            it = _buffers.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine
