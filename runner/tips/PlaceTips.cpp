/*
 * Turns a player's touch on a zone into a one-time tip. Trigger and contact events both end in
 * Touched, which filters out other bodies, checks the stored key, hides the listed objects and
 * sends them a message. The receiving component answers that message by handing its text and place
 * to the shared mask, so the two classes meet only through the message name and the tip text.
 */
#include "runner/tips/PlaceTips.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Prefs.h"
#include "engine/physics3d/Contact.h"
#include "runner/tips/ShowTips.h"

namespace runner {

void NewPlayer3D::Fields(engine::FieldTable& t) {
    t.Add("tipName", tipName);
    t.Add("uiList", uiList);
    t.Add("tipList", tipList);
}

// The name test is a substring match, so "Runner_2" passes too. A null object gives false.
bool NewPlayer3D::IsRunner(const engine::SceneObject* object) {
    // The body a player wears after an outfit change is named "Runner"; here the collider stays on the
    // player object above it (tagged "Player"), so both count.
    for (const engine::SceneObject* o = object; o; o = o->Parent())
        if (o->Name().find("Runner") != std::string::npos || o->CompareTag("Player"))
            return true;
    return false;
}

// Unnamed zones whose first tip has the same text share one key. The last resort is the object's
// path, so moving or renaming such a zone gives it a new key and lets it fire again.
std::string NewPlayer3D::Key() const {
    if (!tipName.empty())
        return tipName;
    for (const auto* list : {&tipList, &uiList})
        for (const auto& ref : *list)
            if (engine::SceneObject* o = ref.Get())
                if (auto* carrier = o->GetComponent<NewPlayerTipUI>(); carrier && !carrier->tip.empty())
                    return carrier->tip;
    return "NewPlayer3D:" + Owner()->Path();
}

void NewPlayer3D::OnTriggerEnter(engine::Component* otherCollider) {
    if (otherCollider)
        Touched(otherCollider->Owner());
}

void NewPlayer3D::OnContactBegin(const engine::Contact& contact) {
    Touched(contact.Other());
}

void NewPlayer3D::Touched(const engine::SceneObject* other) {
    if (!IsRunner(other))
        return;
    const std::string key = Key();
    if (engine::Prefs::GetInt(key, 1) != 1)
        return;
    for (const auto* list : {&tipList, &uiList})
        for (const auto& ref : *list)
            if (engine::SceneObject* o = ref.Get()) {
                o->SetActive(false);
                o->SendMessage("OnTipPlay");
            }
    // Stored once after both lists, under the key worked out before any object was hidden or told.
    engine::Prefs::SetInt(key, 0);
}

void NewPlayerTipUI::Fields(engine::FieldTable& t) {
    t.Add("tipMask", tipMask);
    t.Add("showMask", showMask);
    t.Add("place", place);
    t.Add("tipPlace", tipPlace);
    t.Add("tip", tip);
}

void NewPlayerTipUI::OnCreate() {
    if (!tipMask)
        tipMask = engine::FindObjectOfType<TipMask>(true);
    if (!tipPlace)
        tipPlace = Owner();
    RegisterMessage("OnTipPlay", [this] { OnTipPlay(); });
}

void NewPlayerTipUI::OnTipPlay() {
    if (!tipMask)
        tipMask = TipMask::FindOrCreate();
    TipMask* mask = tipMask.Get();
    if (!mask || !showMask)
        return;
    // Clears a tip that is already up; ShowTip then switches the parts it needs back on.
    mask->Hide();
    engine::SceneObject* place_ = tipPlace ? tipPlace.Get() : Owner();
    // The button may outlast the mask object's use, so the callback holds a reference it can test,
    // not a bare pointer.
    engine::Ref<TipMask> maskRef = mask;
    mask->ShowTip(TipScreenPosition(place_), Radius, tip, place, [maskRef] {
        if (TipMask* m = maskRef.Get())
            m->Hide();
    });
}

} // namespace runner
