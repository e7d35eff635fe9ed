// runner::MapItem — one segment of the endless track. Its object's origin is the segment's near edge;
// the segment reaches `mapsize` units from there towards negative z. The stars among its children are
// collected once, at creation (hidden ones too), so a segment that moves on ahead can show them all again.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace runner {

class Star;

class MapItem : public engine::Component {
public:
    float mapsize = 30; // length along z

    void Fields(engine::FieldTable& t) override;

    // ---- readable state --------------------------------------------------------------------------------
    std::vector<engine::Ref<Star>> stars;

    void ShowStars(); // every collected star visible again

protected:
    void OnCreate() override;
};

} // namespace runner
