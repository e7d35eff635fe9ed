/*
 * Keeps a tile's grid cell and colour, and links it to the sprite view that shows it.
 */
#include "puzzle/core/Tile.h"

#include "engine/core/SceneObject.h"
#include "engine/data/FieldTable.h"
#include "engine/render/SpriteView.h"
#include "puzzle/core/Block.h"
#include "puzzle/core/BlockConfig.h"

namespace Tessary {

void Tile::Fields(engine::FieldTable& t) {
    t.Add("view", view);
}

void Tile::OnCreate() {
    // A view set through the field data wins over the child lookup. If neither gives one, View
    // returns null and Setup does nothing.
    if (view)
        return;
    if (engine::SceneObject* child = Owner()->FindChild("Root/View"))
        view = child->GetComponent<engine::SpriteView>();
}

engine::SpriteView* Tile::View() const {
    return view.Get();
}

void Tile::SetGridData(int row, int column, int colorIndex) {
    _row = row;
    _column = column;
    _colorIndex = colorIndex;
}

void Tile::Setup(const BlockConfig* config) {
    engine::SpriteView* v = view.Get();
    // A config without a tile sprite leaves the present picture in place.
    if (config && v && config->tileSprite)
        v->sprite = config->tileSprite;
}
} // namespace Tessary
