// engine::RectMask — clips the interface below its object to its rectangle (a scroll view's viewport).
//
// What lies outside is neither drawn nor hit: the draw list gives each graphic below an enabled mask the
// screen rectangle it is clipped to (the intersection of every mask above it) and leaves out graphics
// wholly outside; the event system lets a pointer hit a clipped graphic only inside that rectangle.
// With no mask enabled anywhere, nothing is looked up.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/RectF.h"

#include <optional>

namespace engine {

class SceneObject;

class RectMask : public Component {
public:
    // The screen rectangle (pixels, origin bottom left) `object` is clipped to; none when no enabled
    // mask sits at or above it. An empty rectangle when the masks do not overlap.
    static std::optional<RectF> ClipOf(const SceneObject* object);
    // Whether a pointer at `screen` may hit `object`: always without a mask.
    static bool Passes(const SceneObject* object, const Vec2& screen);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
