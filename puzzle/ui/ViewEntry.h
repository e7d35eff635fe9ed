// Tessary::ViewEntry — one row of the UI manager's view list, filled in the scene.
#pragma once

#include "engine/core/Ref.h"
#include "engine/data/FieldTable.h"
#include "puzzle/ui/ViewId.h"

namespace Tessary {

class BasePanel;

struct ViewEntry {
    ViewId id = ViewId::Game;
    engine::Ref<BasePanel> view; // e.g. {"ref": "Canvas/GameView", "component": "GameView"}

    void Fields(engine::FieldTable& t);
};

} // namespace Tessary
