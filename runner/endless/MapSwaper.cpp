/*
 * Keeps an endless run going by recycling segments, and tracks its blood, distance and end.
 * OnEnable measures the loop; each update then swaps, tests for the end and lowers maxz, and the
 * late update clamps the player's z against that maxz. Contacts feed TakeDamage, which sets the
 * timer that OnUpdate counts down. GameOver stops the time scale, and LeaveTo or OnDestroy sets it
 * back to 1.
 */
#include "runner/endless/MapSwaper.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/data/SceneManager.h"
#include "engine/physics3d/Body.h"
#include "engine/physics3d/Contact.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "runner/endless/MapItem.h"
#include "runner/endless/SceneEvent.h"

#include <algorithm>
#include <string>

namespace runner {

void MapSwaper::Fields(engine::FieldTable& f) {
    f.Add("maps", maps);
    f.Add("s", s);
    f.Add("die", die);
    f.Add("t", t);
    f.Add("dis", dis);
    f.Add("summary", summary);
    f.Add("hubScene", hubScene);
}

// z falls as the run proceeds, so the result grows: maxz 180 gives 0 and maxz 150.5 gives 29.
int MapSwaper::Distance() const {
    return static_cast<int>(DistanceZero - maxz);
}

void MapSwaper::OnCreate() {
    RegisterMessage("Retry", [this] { Retry(); });
    RegisterMessage("BackToHub", [this] { BackToHub(); });
}

void MapSwaper::OnDestroy() {
    // Leaving the track by any other way than the panel's buttons must not carry the pause along.
    if (_over)
        engine::Time::SetTimeScale(1);
}

void MapSwaper::OnEnable() {
    if (maps.empty())
        return;
    if (maps.size() < 2)
        engine::Log::Warning("无尽跑道至少需要两段，现有 " + std::to_string(maps.size()) + " 段");
    // The reference edge is the object's own z at enabling, so every later swap point depends on
    // where it stands then.
    current = GetTransform()->Position().z;
    max = 0;
    for (const engine::Ref<MapItem>& m : maps)
        if (const MapItem* item = m.Get())
            max += item->mapsize;
    currentBlood = FullBlood;
    maxz = current;
}

void MapSwaper::OnUpdate() {
    if (maps.empty()) // not a track: nothing was measured at enabling, so nothing to keep
        return;
    timer -= engine::Time::DeltaTime();
    engine::Vec3 p = GetTransform()->Position();
    SwapIfPassed(p.z);
    if (p.y < FallLine)
        GameOver("掉下来了", p.z);
    if (currentBlood < 1)
        GameOver("体力耗尽", p.z);
    maxz = std::min(maxz, p.z);
    if (engine::TextLabel* label = dis.Get())
        label->SetText(std::to_string(Distance()));
}

void MapSwaper::OnLateUpdate() {
    if (maps.empty())
        return;
    engine::Vec3 p = GetTransform()->Position();
    // With maxz at 100, a player at z 107 is put back to 105; x and y are kept.
    if (p.z <= maxz + FallBack)
        return;
    p.z = maxz + FallBack;
    if (engine::Body* body = GetComponent<engine::Body>())
        body->SetPosition(p);
    else
        GetTransform()->SetPosition(p);
}

void MapSwaper::SwapIfPassed(float z) {
    if (maps.size() < 2)
        return;
    MapItem* first = maps[0].Get();
    MapItem* second = maps[1].Get();
    // With segments of 30 and current at 180, the swap waits until z is 135 or less (180 - 30 -
    // 15). current then drops to 150, which puts the next swap at 105.
    if (!first || !second || z > current - first->mapsize - 0.5f * second->mapsize)
        return;
    current -= first->mapsize;
    engine::Transform* tf = first->GetTransform();
    engine::Vec3 at = tf->Position();
    // With three segments of 30, an origin at 180 moves to 90, the far edge of the segment that
    // was last until now.
    at.z -= max;
    tf->SetPosition(at);
    first->ShowStars();
    // Keeps maps in track order, so index 0 is again the rearmost segment for the next test.
    std::rotate(maps.begin(), maps.begin() + 1, maps.end());
}

void MapSwaper::OnContactBegin(const engine::Contact& contact) {
    engine::SceneObject* other = contact.Other();
    const SceneEvent* obstacle = other ? other->GetComponentInParent<SceneEvent>() : nullptr;
    if (!obstacle)
        return;
    TakeDamage(static_cast<std::int32_t>(obstacle->damage));
    // Only logged here; the run is ended by the blood test in OnUpdate.
    if (currentBlood < 1)
        engine::Log::Info("DIE");
}

void MapSwaper::TakeDamage(std::int32_t damage) {
    // A hit during protection changes nothing, and does not extend the clock either.
    if (timer > 0)
        return;
    currentBlood -= damage;
    // Set before Blink starts, because Blink takes its resting value from the slider.
    if (engine::Slider* slider = s.Get())
        slider->SetValue(static_cast<float>(currentBlood));
    // An older blink still running would write its own earlier value over the new one.
    StopTask(_blink);
    _blink = StartTask(Blink());
    timer = ProtectSeconds;
}

engine::Task MapSwaper::Blink() {
    engine::Slider* slider = s.Get();
    if (!slider)
        co_return;
    float v = slider->Value();
    // At 4 blood the slider is set to 5, 4, 5, 4, so the blink ends on the true value.
    for (float shown : {v + 1, v, v + 1, v}) {
        // Looked up again after each wait, since the slider may have gone in the meantime.
        if (engine::Slider* still = s.Get())
            still->SetValue(shown);
        co_await engine::Delay(0.2f);
    }
}

void MapSwaper::ResetBlood() {
    StopTask(_blink); // a blink would write the old value back
    currentBlood = FullBlood;
    if (engine::Slider* slider = s.Get())
        slider->SetValue(static_cast<float>(FullBlood));
}

void MapSwaper::GameOver(const char* reason, float z) {
    if (engine::SceneObject* panel = die.Get())
        panel->SetActive(true);
    if (engine::TextLabel* label = t.Get())
        label->SetText(reason);
    // Later calls only show the panel and replace the reason text; the pause, the summary and the
    // log line belong to the first.
    if (_over)
        return;
    _over = true;
    engine::Time::SetTimeScale(0);
    maxz = std::min(maxz, z); // the run's last step counts in its result
    if (engine::TextLabel* label = summary.Get())
        label->SetText("距离 " + std::to_string(Distance()) + " 米    星星 " + std::to_string(starsThisRun));
    engine::Log::Info(std::string("无尽模式结束：") + reason + "，距离 " + std::to_string(Distance()) +
                      "，星星 " + std::to_string(starsThisRun));
}

void MapSwaper::Retry() {
    engine::World& world = engine::World::Get();
    if (engine::Scene* scene = world.ActiveScene())
        LeaveTo(scene->name);
}

void MapSwaper::BackToHub() {
    LeaveTo(hubScene);
}

void MapSwaper::LeaveTo(const std::string& scene) {
    engine::Time::SetTimeScale(1);
    engine::SceneManager::RequestSceneLoad(scene);
}

} // namespace runner
