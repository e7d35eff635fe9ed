/*
 * Keeps a block's colour, cell and collapse state, and switches its sprite views to match.
 * Creation finds the views and records the icon's resting position; the board then sets the grid
 * data, applies a config and decides the collapse against the tile, in that order. Alongside the
 * objects runs one shared table of group keys, indexed by object slot, which is rewritten whenever
 * colour or collapse changes and read by GroupKey without touching the block.
 */
#include "puzzle/core/Block.h"

#include "engine/core/SceneObject.h"
#include "engine/data/FieldTable.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SpriteView.h"
#include "puzzle/core/BlockConfig.h"
#include "puzzle/core/GameAudio.h"
#include "puzzle/core/Tile.h"

#include <cstdint>
#include <vector>

namespace Tessary {

using engine::SpriteView;

namespace {

SpriteView* ViewAt(const engine::SceneObject* owner, std::string_view path) {
    engine::SceneObject* child = owner->FindChild(path);
    return child ? child->GetComponent<SpriteView>() : nullptr;
}

void SetObjectVisible(SpriteView* view, bool visible) {
    // Switches the whole scene object that holds the view, so anything below it is hidden or shown
    // as well.
    if (view)
        view->Owner()->SetActive(visible);
}

struct GroupKeyEntry {
    std::uint32_t generation = 0; // of the block that wrote it; 0 = none
    std::int32_t key = -1;
};

std::vector<GroupKeyEntry>& GroupKeys() {
    static std::vector<GroupKeyEntry> keys;
    return keys;
}

} // namespace

Block::Block() {
    // Gives the slot an entry under this block's generation from the start, replacing whatever an
    // earlier object in that slot left.
    StoreGroupKey();
}

Block::~Block() {
    auto& keys = GroupKeys();
    if (Id().slot < keys.size())
        keys[Id().slot] = GroupKeyEntry{};
}

void Block::StoreGroupKey() {
    engine::ObjectId id = Id();
    auto& keys = GroupKeys();
    // Grows by half again to avoid a resize for each new slot: slot 100 makes 151 entries.
    if (id.slot >= keys.size())
        keys.resize(static_cast<std::size_t>(id.slot) + 1 + id.slot / 2);
    // Every change to _colorIndex or _isCollapsed must be followed by this call, or group searches
    // go on using the old key.
    keys[id.slot] = GroupKeyEntry{id.generation, _isCollapsed ? -1 : _colorIndex};
}

int Block::GroupKey(const engine::Ref<Block>& block) {
    engine::ObjectId id = block.Id();
    const auto& keys = GroupKeys();
    // Slot 0 stands for no block. A generation that differs means the slot now belongs to another
    // object or none, so a stale reference gets -1 instead of a stranger's colour.
    if (id.slot == 0 || id.slot >= keys.size() || keys[id.slot].generation != id.generation)
        return -1;
    return keys[id.slot].key;
}

void Block::Fields(engine::FieldTable& t) {
    t.Add("iconView", iconView);
    t.Add("iconCollapsed", iconCollapsed);
    t.Add("collapseEffect", collapseEffect);
    t.Add("collapseParticles", collapseParticles);
    t.Add("selectHeightOffset", selectHeightOffset);
    t.Add("selectSortingOrder", selectSortingOrder);
}

void Block::OnCreate() {
    // Looked up once: later changes to the template's children are not followed.
    if (!iconView)
        iconView = ViewAt(Owner(), "Root/IconView");
    if (!iconCollapsed)
        iconCollapsed = ViewAt(Owner(), "Root/IconCollapsed");
    if (!collapseEffect)
        collapseEffect = ViewAt(Owner(), "Root/CollapseEffect");
    if (!collapseParticles)
        collapseParticles = Owner()->GetComponentInChildren<engine::ParticleEffect>(true);
    // Taken while the icon is at rest. Selecting offsets from this point and unselecting returns
    // to it, so repeated selections do not add up.
    if (SpriteView* icon = iconView.Get())
        _iconViewOriginalLocalPosition = icon->GetTransform()->LocalPosition();
}

SpriteView* Block::IconView() const {
    return iconView.Get();
}
SpriteView* Block::IconCollapsed() const {
    return iconCollapsed.Get();
}
SpriteView* Block::CollapseEffect() const {
    return collapseEffect.Get();
}

void Block::SetGridData(int row, int column, int colorIndex) {
    _row = row;
    _column = column;
    _colorIndex = colorIndex;
    StoreGroupKey();
}

// Changes the looks only. The collapsed view is hidden whatever _isCollapsed says, so SetCollapse
// has to run afterwards to show the true state.
void Block::Setup(const BlockConfig* config) {
    if (!config)
        return;
    if (SpriteView* icon = iconView.Get()) {
        // A config without a sprite leaves the template's own in place.
        if (config->blockSprite)
            icon->sprite = config->blockSprite;
        icon->sortingOrder = UnselectSortingOrder;
    }
    if (SpriteView* collapsed = iconCollapsed.Get(); collapsed && config->collapseBlockSprite)
        collapsed->sprite = config->collapseBlockSprite;
    SetIconCollapsedVisible(false);
    SetCollapseEffectVisible(false);
}

void Block::SelectBlock() {
    if (_isCollapsed || _isSelected)
        return;
    _isSelected = true;
    if (SpriteView* icon = iconView.Get()) {
        icon->GetTransform()->SetLocalPosition(_iconViewOriginalLocalPosition +
                                               engine::Vec3(0, selectHeightOffset, 0));
        icon->sortingOrder = selectSortingOrder;
    }
}

void Block::UnSelectBlock() {
    if (!_isSelected)
        return;
    _isSelected = false;
    if (SpriteView* icon = iconView.Get()) {
        icon->GetTransform()->SetLocalPosition(_iconViewOriginalLocalPosition);
        icon->sortingOrder = UnselectSortingOrder;
    }
}

void Block::SetCollapse(const Tile* tile, bool playCollapseFeedback) {
    // Read before the flag is overwritten, so the sound can tell a new collapse from a repeated
    // one.
    bool wasCollapsed = _isCollapsed;
    // Works both ways: a null tile or one of another colour releases a collapsed block, which can
    // then join groups again.
    _isCollapsed = tile && tile->ColorIndex() == _colorIndex;
    StoreGroupKey();
    if (_isCollapsed) {
        SetIconCollapsedVisible(true);
        SetObjectVisible(iconView.Get(), false);
        if (playCollapseFeedback) {
            PlayCollapseParticles();
            if (!wasCollapsed)
                GameAudio::PlayGemCollapse();
        }
        return;
    }
    SetIconCollapsedVisible(false);
    SetObjectVisible(iconView.Get(), true);
}

void Block::SetRootScale(float scale) {
    engine::SceneObject* root = Owner()->FindChild("Root");
    // Without a "Root" child the scale lands on the block's own transform.
    engine::Transform* t = root ? root->GetTransform() : GetTransform();
    t->SetLocalScale(engine::Vec3(scale));
}

void Block::SetSortingToSelectedOrder() {
    SetIconSortingOrder(selectSortingOrder);
}

void Block::SetSortingToDefaultOrder() {
    SetIconSortingOrder(UnselectSortingOrder);
}

void Block::SetIconSortingOrder(int order) {
    if (SpriteView* icon = iconView.Get())
        icon->sortingOrder = order;
}

void Block::SetIconSortingLayer(const std::string& sortingLayerName) {
    if (sortingLayerName.empty())
        return;
    if (SpriteView* icon = iconView.Get())
        icon->sortingLayerName = sortingLayerName;
    if (SpriteView* collapsed = iconCollapsed.Get())
        collapsed->sortingLayerName = sortingLayerName;
}

void Block::PlayCollapseParticles() {
    engine::ParticleEffect* particles = collapseParticles.Get();
    if (!particles)
        return;
    // The effect's object may be inactive, so it is switched on first; clearing then removes
    // particles of an earlier burst before the new one starts.
    particles->Owner()->SetActive(true);
    particles->Clear(true);
    particles->Play(true);
}

void Block::SetIconCollapsedVisible(bool visible) {
    SetObjectVisible(iconCollapsed.Get(), visible);
}

void Block::SetCollapseEffectVisible(bool visible) {
    SetObjectVisible(collapseEffect.Get(), visible);
}
} // namespace Tessary
