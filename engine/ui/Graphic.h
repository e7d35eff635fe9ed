// engine::Graphic — the base of everything an interface canvas draws: a colour, a material and
// whether the element catches pointer hits.
//
// The colour a drawer uses is DrawColor(): the authored colour times the tint of a control (buttons
// tint their target graphic), times the control alpha (a toggle's check mark), times the opacity of
// the fade groups above. Geometry comes from PopulateQuads() in the element's local space.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/RectF.h"

#include <memory>
#include <vector>

namespace engine {

class Canvas;
class MaterialParams;
class RectTransform;
class Texture;

// One textured rectangle in a graphic's local space; uv has its origin at the texture's bottom left.
struct InterfaceQuad {
    Vec2 min{0, 0}, max{0, 0};
    Vec2 uvMin{0, 0}, uvMax{1, 1};
};

class Graphic : public Component {
public:
    Graphic();
    ~Graphic() override;

    // ---- authored ("color", "raycastTarget", "material") --------------------------------------------
    const engine::Color& GetColor() const { return _color; }
    void SetColor(const engine::Color& color);
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool on) { _raycastTarget = on; }
    const std::shared_ptr<MaterialParams>& Material() const { return _material; } // null = default
    void SetMaterial(std::shared_ptr<MaterialParams> material) { _material = std::move(material); }

    void Fields(FieldTable& t) override;

    // ---- set by controls -----------------------------------------------------------------------------
    void SetTint(const engine::Color& tint) { _tint = tint; } // button states
    const engine::Color& Tint() const { return _tint; }
    void SetControlAlpha(float alpha); // toggles show and hide their mark with it
    float ControlAlpha() const { return _controlAlpha; }

    // ---- for drawers and hit tests ---------------------------------------------------------------------
    engine::Color DrawColor() const;         // colour x tint x control alpha x fade groups
    float DrawAlphaFactor() const;           // what multiplies the alpha: tint, control alpha, fade groups
    RectTransform* GetRectTransform() const; // null when the object has a plain Transform
    Canvas* GetCanvas() const;
    // Textured rectangles in local space; the default is the whole rectangle.
    virtual void PopulateQuads(std::vector<InterfaceQuad>& out) const;
    virtual std::shared_ptr<Texture> MainTexture() const { return nullptr; } // null = plain white
    // Whether a screen point hits this graphic (its rectangle), seen through its canvas.
    bool HitsScreenPoint(const Vec2& screen) const;

protected:
    virtual void OnColorChanged() {}

private:
    engine::Color _color = engine::Color::White();
    bool _raycastTarget = true;
    std::shared_ptr<MaterialParams> _material;
    engine::Color _tint = engine::Color::White();
    float _controlAlpha = 1;
    // An object keeps the transform it was made with, so the cast is done once.
    mutable RectTransform* _rect = nullptr;
    mutable bool _rectKnown = false;
};

} // namespace engine
