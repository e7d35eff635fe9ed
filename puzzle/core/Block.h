// Tessary::Block — one block of the board: its colour index, its grid cell and its three looks
// (at rest, selected: icon lifted and drawn on top, collapsed: locked onto a tile of its colour).
//
// The block's own object carries its position and parent (board or tray slot); the child "Root"
// carries the scale the tray changes; "Root/IconView", "Root/IconCollapsed" and "Root/CollapseEffect"
// are the sprite views.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine {
class ParticleEffect;
class SpriteView;
} // namespace engine

namespace Tessary {

class BlockConfig;
class Tile;

class Block : public engine::Component {
public:
    static constexpr int UnselectSortingOrder = 10; // sorting order of an icon at rest

    // ---- authored (unset views are found at creation by child name) ------------------------------------
    engine::Ref<engine::SpriteView> iconView;
    engine::Ref<engine::SpriteView> iconCollapsed;
    engine::Ref<engine::SpriteView> collapseEffect;        // an overlay kept hidden
    engine::Ref<engine::ParticleEffect> collapseParticles; // played on collapse
    float selectHeightOffset = 0.3f;                       // local units a selected icon is lifted
    int selectSortingOrder = 32767;                        // a selected or moving icon

    void Fields(engine::FieldTable& t) override;

    // ---- state -------------------------------------------------------------------------------------
    bool IsSelected() const { return _isSelected; }
    bool IsCollapsed() const { return _isCollapsed; }
    int Row() const { return _row; } // the cell it stands on or last left; -1 after the magnet parks it
    int Column() const { return _column; }
    int ColorIndex() const { return _colorIndex; }
    engine::SpriteView* IconView() const;
    engine::SpriteView* IconCollapsed() const;
    engine::SpriteView* CollapseEffect() const;

    // ---- set-up ------------------------------------------------------------------------------------
    void SetGridData(int row, int column, int colorIndex);
    void Setup(const BlockConfig* config); // icons from the config; nothing for none

    // ---- looks -------------------------------------------------------------------------------------
    void SelectBlock();   // nothing when collapsed or already selected
    void UnSelectBlock(); // nothing when not selected
    // Collapsed exactly when `tile` exists and has this block's colour index. With feedback, particles
    // play every time and the collapse sound only when it was not collapsed before.
    void SetCollapse(const Tile* tile, bool playCollapseFeedback);
    void SetRootScale(float scale); // "Root" (or the block itself without one), all three axes
    void SetSortingToSelectedOrder();
    void SetSortingToDefaultOrder();
    void SetIconSortingLayer(const std::string& sortingLayerName); // nothing for ""
    void PlayCollapseParticles();
    void SetIconCollapsedVisible(bool visible);
    void SetCollapseEffectVisible(bool visible);

    // ---- for the board's group search ----------------------------------------------------------------
    // The colour index the block joins groups with, or -1 when it is collapsed or gone. Kept in a dense
    // table by object slot, so a search over a large board need not touch each block's memory.
    static int GroupKey(const engine::Ref<Block>& block);

    Block();
    ~Block() override;

protected:
    void OnCreate() override;

private:
    void SetIconSortingOrder(int order);
    void StoreGroupKey();

    engine::Vec3 _iconViewOriginalLocalPosition{0, 0, 0};
    bool _isSelected = false;
    bool _isCollapsed = false;
    int _row = 0;
    int _column = 0;
    int _colorIndex = 0;
};

} // namespace Tessary
