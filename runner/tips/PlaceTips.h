// runner::NewPlayer3D and runner::NewPlayerTipUI — tips that fire when the player walks into a place.
//
// NewPlayer3D is a zone (a trigger or a solid collider). The first time the player touches it on this
// installation — its key `tipName` is still 1 (absent reads as 1) — every object of `tipList` and then
// of `uiList` is hidden and told "OnTipPlay", and the key becomes 0. An empty `tipName` keys the zone by
// the text of the first tip carrier it fires, so a zone placed without a name still fires only once.
//
// NewPlayerTipUI is what such a zone tells: on "OnTipPlay" it shows its text in the scene's tip mask,
// with the hole over `tipPlace` (itself unless set; an interface element or a place in the world). A
// scene without a mask gets one (TipMask::FindOrCreate) the first time it is needed.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "runner/tips/TipMask.h"

#include <string>
#include <vector>

namespace engine {
class SceneObject;
struct Contact;
} // namespace engine

namespace runner {

class NewPlayer3D : public engine::Component {
public:
    std::string tipName; // store key: 1 (or absent) = not fired yet, 0 = fired
    std::vector<engine::Ref<engine::SceneObject>> uiList;
    std::vector<engine::Ref<engine::SceneObject>> tipList;

    void Fields(engine::FieldTable& t) override;

    // The key this zone is remembered by (see above).
    std::string Key() const;
    // Whether `object` (or one of its ancestors) is the player's body.
    static bool IsRunner(const engine::SceneObject* object);

protected:
    void OnTriggerEnter(engine::Component* otherCollider) override;
    void OnContactBegin(const engine::Contact& contact) override;

private:
    void Touched(const engine::SceneObject* other);
};

class NewPlayerTipUI : public engine::Component {
public:
    static constexpr float Radius = 100;

    engine::Ref<TipMask> tipMask;
    bool showMask = true;
    FingerPlace place = FingerPlace::Right;
    engine::Ref<engine::SceneObject> tipPlace; // unset: this object
    std::string tip;                           // the text

    void Fields(engine::FieldTable& t) override;

    void OnTipPlay(); // also the receiver of the message "OnTipPlay"

protected:
    void OnCreate() override;
};

} // namespace runner
