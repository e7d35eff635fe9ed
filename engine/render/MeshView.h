// engine::MeshView — draws a mesh (a primitive, a glTF model or one set in code) with a colour material.
//
// The drawer takes LocalToWorld() of the object, the mesh's local geometry and the material; lighting
// comes from the scene's DirectionalLight.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/FieldTable.h"
#include "engine/render/AnimatableProperties.h"
#include "engine/render/Bounds.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

#include <memory>
#include <vector>

namespace engine {

template <> struct EnumNames<PrimitiveMesh> {
    static const std::vector<std::pair<PrimitiveMesh, const char*>>& Get() {
        static const std::vector<std::pair<PrimitiveMesh, const char*>> names{
            {PrimitiveMesh::None, "None"},         {PrimitiveMesh::Cube, "Cube"},
            {PrimitiveMesh::Sphere, "Sphere"},     {PrimitiveMesh::Capsule, "Capsule"},
            {PrimitiveMesh::Cylinder, "Cylinder"}, {PrimitiveMesh::Plane, "Plane"},
            {PrimitiveMesh::Quad, "Quad"}};
        return names;
    }
};

// A flat colour, optionally multiplied by a texture.
struct ColorMaterial {
    Color color = Color::White();
    std::shared_ptr<Texture> texture;
    void Fields(FieldTable& t);
};

class MeshView : public Component, public AnimatableProperties {
public:
    // ---- authored ------------------------------------------------------------------------------------
    PrimitiveMesh primitive = PrimitiveMesh::Cube;
    std::shared_ptr<Mesh>
        mesh; // a model file ("Models/Crate", glTF); when set it is drawn, not the primitive
    ColorMaterial material;
    bool visible = true;
    bool castShadows =
        true; // off for what only receives shadows (a ground nothing lies under): a cheaper map

    void Fields(FieldTable& t) override;

    // ---- mesh ----------------------------------------------------------------------------------------
    // The mesh drawn: the one set in code, else the authored model, else the primitive. nullptr draws
    // nothing.
    std::shared_ptr<const Mesh> GetMesh() const;
    void SetMesh(std::shared_ptr<const Mesh> mesh); // nullptr goes back to the primitive

    // ---- drawing -------------------------------------------------------------------------------------
    bool IsDrawn() const; // visible, active and enabled, with a mesh
    const Mat4& LocalToWorld() const;
    Bounds WorldBounds() const;
    void SetColor(const Color& c) { material.color = c; }
    static const std::vector<MeshView*>& Enabled(); // every enabled view, in the order enabled

    // ---- animation ("color.r|g|b|a", "alpha") -------------------------------------------------------------
    bool SetAnimatedFloat(std::string_view property, float value) override;
    std::optional<float> GetAnimatedFloat(std::string_view property) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<const Mesh> _mesh;
};

} // namespace engine
