/*
 * Finds the slot's sprite view and puts the configured tile picture on it; a view assigned
 * beforehand wins over the child lookup.
 */
#include "puzzle/core/TraySlot.h"

#include "engine/core/SceneObject.h"
#include "engine/data/FieldTable.h"
#include "engine/render/SpriteView.h"
#include "puzzle/core/Block.h"
#include "puzzle/core/BlockConfig.h"

namespace Tessary {

void TraySlot::Fields(engine::FieldTable& t) {
    t.Add("view", view);
}

void TraySlot::OnCreate() {
    if (view)
        return;
    // Without such a child the view stays unset, and Setup then changes nothing.
    if (engine::SceneObject* child = Owner()->FindChild("View"))
        view = child->GetComponent<engine::SpriteView>();
}

engine::SpriteView* TraySlot::View() const {
    return view.Get();
}

void TraySlot::Setup(const BlockConfig* config) {
    engine::SpriteView* v = view.Get();
    if (config && v && config->tileSprite)
        v->sprite = config->tileSprite;
}
} // namespace Tessary
