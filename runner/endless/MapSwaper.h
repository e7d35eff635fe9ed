// runner::MapSwaper — the endless track, on the player object beside MonkeyMove. The track runs towards
// negative z as a loop of segments (`maps`, in track order, each laid at the far edge of the one before).
// Once the runner is half-way along the second segment, the first one is moved on ahead by the loop's
// whole length, its stars shown again, and it becomes the last: nothing is created or destroyed.
//
// Without segments it does nothing at all. Each frame, in this order: the protection clock; at most one
// segment swap; game over when the runner has fallen below y = -5 ("掉下来了") or has no blood left
// ("体力耗尽"); the furthest point and the distance text. After every other update (late update) the runner
// is held at most 5 units behind the furthest point reached. Running into an obstacle (SceneEvent) costs its
// damage in blood, then two seconds of protection; the blood slider blinks.
//
// Game over shows `die` with its text and pauses the game (time scale 0); `Retry` and `BackToHub`
// (messages for the panel's buttons) restart the time and load the track again or the hub.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
class Slider;
class TextLabel;
} // namespace engine

namespace runner {

class MapItem;

class MapSwaper : public engine::Component {
public:
    static constexpr std::int32_t FullBlood = 5;
    static constexpr float DistanceZero = 180; // the z at which the distance counter reads 0
    static constexpr float FallBack = 5;       // how far behind the furthest point the runner may go
    static constexpr float FallLine = -5;      // below this height the runner has fallen off
    static constexpr float ProtectSeconds = 2;

    // ---- authored --------------------------------------------------------------------------------------
    std::vector<engine::Ref<MapItem>> maps; // in track order; at least two
    engine::Ref<engine::Slider> s;          // shows the blood (0..5)
    engine::Ref<engine::SceneObject> die;   // the game-over panel
    engine::Ref<engine::TextLabel> t;       // its reason text
    engine::Ref<engine::TextLabel> dis;     // the distance counter
    engine::Ref<engine::TextLabel> summary; // optional: the run's distance and stars on the panel
    std::string hubScene = "12 - Home";     // where BackToHub goes

    void Fields(engine::FieldTable& t) override;

    // ---- readable state --------------------------------------------------------------------------------
    float current = 0; // z of the reference edge
    float max = 0;     // the loop's whole length
    std::int32_t currentBlood = FullBlood;
    float maxz = 0;  // the smallest z reached
    float timer = 0; // seconds of damage protection left
    int starsThisRun = 0;
    bool IsOver() const { return _over; }
    int Distance() const; // (180 - maxz), truncated

    // ---- operations ------------------------------------------------------------------------------------
    void TakeDamage(std::int32_t damage); // ignored while protected
    void ResetBlood();                    // a heal of the player: full blood again
    void CountStar() { ++starsThisRun; }  // a star was collected on this run
    void Retry();                         // the track again, from the start
    void BackToHub();

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;
    void OnLateUpdate() override;
    void OnContactBegin(const engine::Contact& contact) override;
    void OnDestroy() override;

private:
    void SwapIfPassed(float z);
    void GameOver(const char* reason, float z);
    void LeaveTo(const std::string& scene);
    engine::Task Blink();

    bool _over = false;
    engine::TaskHandle _blink;
};

} // namespace runner
