/*
 * Holds the colour state of a drawn element and works out its final colour, default quad and hit
 * test. The draw colour is multiplied out on request, so tints and fades need no notification;
 * only a change of the authored colour calls OnColorChanged.
 */
#include "engine/ui/Graphic.h"

#include "engine/data/FieldTable.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/MaterialParams.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {

Graphic::Graphic() = default;
Graphic::~Graphic() = default;

void Graphic::SetColor(const engine::Color& color) {
    if (color == _color)
        return;
    _color = color;
    OnColorChanged();
}

void Graphic::SetControlAlpha(float alpha) {
    _controlAlpha = std::clamp(alpha, 0.f, 1.f);
}

void Graphic::Fields(FieldTable& t) {
    // Kept to tell a real change from reading the same colour again.
    engine::Color before = _color;
    t.Add("color", _color);
    t.Add("raycastTarget", _raycastTarget);
    t.Add("material", _material);
    // Resources are shared from the cache; each graphic edits its own copy of a material's parameters.
    if (t.GetMode() == FieldTable::Mode::Read && _material)
        _material = _material->Clone();
    if (t.GetMode() == FieldTable::Mode::Read && !(before == _color))
        OnColorChanged();
}

float Graphic::DrawAlphaFactor() const {
    float fade = Owner() ? FadeGroup::EffectiveAlpha(Owner()) : 1;
    // Leaves out the authored alpha, which DrawColor multiplies in: tint 0.5, control alpha 1 and
    // fade 0.5 give 0.25, and an authored alpha of 0.8 then draws at 0.2.
    return _tint.a * _controlAlpha * fade;
}

engine::Color Graphic::DrawColor() const {
    return {_color.r * _tint.r, _color.g * _tint.g, _color.b * _tint.b, _color.a * DrawAlphaFactor()};
}

RectTransform* Graphic::GetRectTransform() const {
    // Without an owner nothing is remembered, so a later call tries again. A failed cast is
    // remembered too, as null.
    if (!_rectKnown && Owner()) {
        _rect = dynamic_cast<RectTransform*>(GetTransform());
        _rectKnown = true;
    }
    return _rect;
}

Canvas* Graphic::GetCanvas() const {
    return Owner() ? Owner()->GetComponentInParent<Canvas>() : nullptr;
}

void Graphic::PopulateQuads(std::vector<InterfaceQuad>& out) const {
    if (RectTransform* rt = GetRectTransform()) {
        RectF r = rt->Rect();
        out.push_back({r.Min(), r.Max(), {0, 0}, {1, 1}});
    }
}

bool Graphic::HitsScreenPoint(const Vec2& screen) const {
    RectTransform* rt = GetRectTransform();
    return rt && rt->ContainsScreenPoint(screen);
}

} // namespace engine
