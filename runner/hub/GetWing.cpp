/*
 * Turns a wing pedestal, shows whether its wing is owned or worn, and lets the player take or wear
 * it. Ownership is read from Prefs under a key for each wing and the worn wing from SkinChanger,
 * so this component keeps no copy of either that could go stale.
 */
#include "runner/hub/GetWing.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Prefs.h"
#include "runner/hub/JumpScene.h"
#include "runner/hub/New_UIManager.h"
#include "runner/hub/SkinChanger.h"
#include "shell/Constant.h"

#include <string>

namespace runner {

namespace {
std::string WingKey(int index) {
    return "Wing" + std::to_string(index);
}

void SelectWing(int index) {
    if (SkinChanger* skins = SkinChanger::Instance.Get())
        skins->ChangeWing(index);
}
} // namespace

void GetWing::Fields(engine::FieldTable& t) {
    t.Add("wingIndex", wingIndex);
    t.Add("clock", clock);
    t.Add("eWing", eWing);
    t.Add("rotationSpeed", rotationSpeed);
    t.Add("rotationAxis", rotationAxis);
}

void GetWing::OnCreate() {
    engine::Log::Info(WingKey(wingIndex));
    Refresh();
}

void GetWing::OnUpdate() {
    // A zero axis has no direction, and normalizing it would divide by zero and spoil the
    // rotation, so the pedestal stands still instead.
    if (glm::length(rotationAxis) < 1e-6f)
        return;
    float radians = glm::radians(rotationSpeed * engine::Time::DeltaTime());
    engine::Transform* t = GetTransform();
    // Multiplying from the left turns about the world's axes; from the right it would turn about
    // the object's own. At 30 degrees per second a 0.1 s frame turns 3 degrees.
    t->SetRotation(glm::angleAxis(radians, glm::normalize(rotationAxis)) * t->Rotation());
}

void GetWing::Refresh() {
    bool owned = engine::Prefs::GetInt(WingKey(wingIndex), 0) == 1;
    SkinChanger* skins = SkinChanger::Instance.Get();
    // Without a SkinChanger no wing counts as worn, so the marker stays hidden even for an owned
    // one.
    bool worn = skins && skins->wingIndex == wingIndex;
    if (engine::SceneObject* marker = eWing.Get())
        marker->SetActive(owned && worn);
    if (engine::SceneObject* lock = clock.Get())
        lock->SetActive(!owned);
}

void GetWing::OnTriggerEnter(engine::Component* other) {
    if (!IsPlayerCollider(other))
        return;
    // Copied so that the callback does not need the pedestal: the wing is stored and selected even
    // if this object is gone when the video ends.
    int index = wingIndex;
    if (engine::Prefs::GetInt(WingKey(index), 0) == 1) {
        SelectWing(index);
    } else if (shell::Constant* bridge = shell::Constant::instance.Get()) {
        bridge->openVideo([index] {
            engine::Prefs::SetInt(WingKey(index), 1);
            SelectWing(index);
        });
    }
    if (New_UIManager* ui = New_UIManager::instance.Get())
        ui->UpdateWing();
    else
        Refresh();
}

} // namespace runner
