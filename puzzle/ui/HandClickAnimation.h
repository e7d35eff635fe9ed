// Tessary::HandClickAnimation — the tutorial's pointing hand: a short press (scale down) and release
// (scale back) of the hand picture, repeated in a loop while the hand is enabled.
//
// The release curve's overshoot is cut off, so the hand never grows past its rest scale. Disabling the
// hand stops the loop and puts the rest scale back.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/tasks/Task.h"
#include "puzzle/core/SimpleEase.h"

namespace engine {
class SceneObject;
}

namespace Tessary {

class HandClickAnimation : public engine::Component {
public:
    // ---- authored ------------------------------------------------------------------------------------
    engine::Ref<engine::SceneObject> handIcon; // unset: the direct child "handIcon"
    float pressScale = 0.88f;                  // scale factor when pressed
    float pressDuration = 0.08f;               // seconds
    float releaseDuration = 0.14f;             // seconds
    SimpleEase pressEase = SimpleEase::OutQuad;
    SimpleEase releaseEase = SimpleEase::OutBack;
    bool playOnEnable = true;
    float intervalBetweenClicks = 1.2f; // seconds between presses of the loop

    void Fields(engine::FieldTable& t) override;

    // ---- playing -------------------------------------------------------------------------------------
    void PlayClick();     // one press and release; cancels a running one
    void StartLoop();     // a press at once, then one every intervalBetweenClicks; needs handIcon
    void StopLoop();      // cancels the loop and the press; the scale stays where it is
    void KillClickOnly(); // cancels only the press
    void Stop() { StopLoop(); }
    bool IsLooping() const { return _loopHandle.IsRunning(); }
    const engine::Vec3& BaseLocalScale() const { return _baseLocalScale; }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Task ClickTask();
    // One scale tween of the icon, ending exactly at `to`.
    engine::Task ScaleTask(engine::Vec3 from, engine::Vec3 to, float duration, SimpleEase ease);
    engine::Task LoopTask();
    void SetIconScale(const engine::Vec3& scale);

    engine::Vec3 _baseLocalScale{1, 1, 1};
    engine::TaskHandle _clickHandle;
    engine::TaskHandle _loopHandle;
};

} // namespace Tessary
