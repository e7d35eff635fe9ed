// engine::FadeGroup — one opacity and two input flags for a whole interface subtree.
//
// Nested groups multiply their alpha and AND their flags, up to and including the first group that
// ignores its parents. A disabled FadeGroup component has no effect. The helpers below answer for any
// object, with or without a group of its own.
#pragma once

#include "engine/core/Component.h"

namespace engine {

class FadeGroup : public Component {
public:
    // ---- authored ----------------------------------------------------------------------------------
    float Alpha() const { return _alpha; }
    void SetAlpha(float alpha); // clamped to 0..1
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool on) { _interactable = on; }
    bool BlocksRaycasts() const { return _blocksRaycasts; } // whether the subtree catches pointer hits
    void SetBlocksRaycasts(bool on) { _blocksRaycasts = on; }
    bool IgnoreParentGroups() const { return _ignoreParentGroups; }
    void SetIgnoreParentGroups(bool on) { _ignoreParentGroups = on; }

    // "alpha", "interactable", "blocksRaycasts", "ignoreParentGroups".
    void Fields(FieldTable& t) override;

    // ---- the combined effect on one object (its own groups and those above it) ----------------------
    static float EffectiveAlpha(const SceneObject* object);
    static bool EffectiveInteractable(const SceneObject* object);
    static bool EffectiveBlocksRaycasts(const SceneObject* object);

private:
    float _alpha = 1;
    bool _interactable = true;
    bool _blocksRaycasts = true;
    bool _ignoreParentGroups = false;
};

} // namespace engine
