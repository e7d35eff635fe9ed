/*
 * Keeps the enabled mesh views in one list for drawing and answers which mesh a view shows, and
 * where. GetMesh makes that choice, and IsDrawn and WorldBounds both go through it, so they agree
 * on the mesh.
 */
#include "engine/render/MeshView.h"

#include "engine/core/Transform.h"
#include "engine/render/LiveList.h"

namespace engine {
namespace {
LiveList<MeshView>& LiveMeshes() {
    static LiveList<MeshView> live;
    return live;
}
} // namespace

// The reference is to the list's own storage: enabling or disabling a view while walking it can
// move the elements or leave nullptr among them.
const std::vector<MeshView*>& MeshView::Enabled() {
    return LiveMeshes().Items();
}

void MeshView::OnEnable() {
    LiveMeshes().Add(this);
}

void MeshView::OnDisable() {
    LiveMeshes().Remove(this);
}

void ColorMaterial::Fields(FieldTable& t) {
    t.Add("color", color);
    t.Add("texture", texture);
}

void MeshView::Fields(FieldTable& t) {
    t.Add("primitive", primitive);
    t.Add("mesh", mesh);
    t.Add("material", material);
    t.Add("visible", visible);
    t.Add("castShadows", castShadows);
}

std::shared_ptr<const Mesh> MeshView::GetMesh() const {
    if (_mesh)
        return _mesh;
    if (mesh)
        return mesh;
    return Mesh::Primitive(primitive);
}

// The parameter hides the authored field `mesh`, which stays untouched. Passing nullptr therefore
// brings back the authored model if there is one, and the primitive otherwise.
void MeshView::SetMesh(std::shared_ptr<const Mesh> mesh) {
    _mesh = std::move(mesh);
}

bool MeshView::IsDrawn() const {
    return visible && IsActiveAndEnabled() && GetMesh();
}

const Mat4& MeshView::LocalToWorld() const {
    return GetTransform()->LocalToWorld();
}

Bounds MeshView::WorldBounds() const {
    auto drawn = GetMesh();
    Bounds local = drawn ? drawn->LocalBounds() : Bounds{};
    return local.Transformed(LocalToWorld());
}

bool MeshView::SetAnimatedFloat(std::string_view property, float value) {
    float* channel = AnimatedColorChannel(material.color, property);
    if (!channel)
        return false;
    *channel = value;
    return true;
}

std::optional<float> MeshView::GetAnimatedFloat(std::string_view property) const {
    // AnimatedColorChannel yields a writable pointer, so this const method looks the channel up in
    // a copy.
    Color copy = material.color;
    if (float* channel = AnimatedColorChannel(copy, property))
        return *channel;
    return std::nullopt;
}

} // namespace engine
