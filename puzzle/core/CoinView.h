// Tessary::CoinView — the coin counter: shows the player's coins, opens the shop from its plus button
// and plays the reward when coins are earned.
//
// The reward (ReceiveCoin) runs: burst (the fly coins spring out from the view's centre) -> flights
// (one after another, each along a bent path to the target) -> count-up (the number rolls to the new
// total). The new total is stored through the game manager when the count-up starts, after the last
// flight has landed, never when the reward starts. A new reward at any point stops the running one
// and starts over from the stored coins; the stopped one's coins are stored and its completion runs.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldTable.h"
#include "engine/render/Curve.h"
#include "engine/tasks/Task.h"
#include "puzzle/core/SimpleEase.h"
#include "puzzle/ui/BasePanel.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class RectTransform;
class TextLabel;
} // namespace engine

namespace Tessary {

class GameManager;

class CoinView : public BasePanel {
public:
    enum class CurveDirection : std::int32_t { Auto = 0, Left = 1, Right = 2 };
    using Action = std::function<void()>;

    CoinView();

    // ---- authored ------------------------------------------------------------------------------------
    engine::Ref<engine::TextLabel> coinValue;                 // shows the number
    engine::Ref<engine::RectTransform> targetTransform;       // where coins fly by default
    std::string plusObjectName = "Plus";                      // the scene object that acts as the plus button
    bool bindPlusAutomatically = true;                        // wire it whenever the view is enabled
    std::vector<engine::Ref<engine::RectTransform>> flyCoins; // in flight order
    bool autoCollectFlyCoins = true; // an empty list is filled from the descendants named below
    std::string flyCoinNamePrefix = "FlyCoin";
    float burstRadiusMin = 40.f; // interface units
    float burstRadiusMax = 120.f;
    float burstDuration = 0.2f; // seconds
    SimpleEase burstEase = SimpleEase::OutQuad;
    float perCoinDelay = 0.05f; // growth of the gap between successive flights: coin i starts
                                // perCoinDelay * i * (i + 1) / 2 after the first
    float flyDuration = 0.45f;  // one flight
    SimpleEase flyEase = SimpleEase::InQuad;
    float curveStrength = 80.f;     // largest sideways bend, world units
    int curveSmoothness = 16;       // points of a flight path, 4 to 256
    bool useConsistentCurve = true; // false: each flight bends to a random side
    CurveDirection curveDirection = CurveDirection::Right;
    engine::Curve curveProfile; // bend along the flight, 0..1 of curveStrength
    float coinValueTweenDuration = 0.35f;
    SimpleEase coinValueTweenEase = SimpleEase::OutCubic;
    // Trajectory previews for scene editing; the running game ignores them.
    bool showTrajectoryGizmos = true;
    engine::Color trajectoryGizmoColor{1.f, 0.85f, 0.2f, 0.9f};
    int trajectoryPreviewCount = 3;

    void Fields(engine::FieldTable& t) override;

    // ---- rewards -------------------------------------------------------------------------------------
    // Plays the reward and adds `amount` to the coins; `onCompleted` runs when the count-up has
    // finished, or at once when a later receive interrupts this one. Nothing at all for amounts of 0 or
    // less (onCompleted does not run either).
    void ReceiveCoin(int amount);
    void ReceiveCoin(int amount, Action onCompleted);
    void ReceiveCoin(int amount, engine::RectTransform* target, Action onCompleted);

    void BindPlusButton(); // the plus object opens the shop

    // ---- readable ------------------------------------------------------------------------------------
    int DisplayedCoin() const { return _displayedCoin; }
    bool IsCountingUp() const { return _suppressCoinChanged; }
    bool IsReceiving() const { return _receiveHandle.IsRunning(); }
    const std::vector<engine::Ref<engine::RectTransform>>& FlyCoins() const { return flyCoins; }

    // ---- the flight geometry (pure) ------------------------------------------------------------------
    // +1 bends to the right of the direction of travel, -1 to the left.
    float CurveSign(const engine::Vec3& start, const engine::Vec3& end) const;
    // `n` points from one n-th of the way to `end` itself (the start is not on the path), each pushed
    // sideways by max(profile(f), 0) * strength * sign. `profile` may be null (no bend).
    static std::vector<engine::Vec3> BuildCurvePath(const engine::Vec3& start, const engine::Vec3& end,
                                                    float strength, int n, float sign,
                                                    const engine::Curve* profile);
    // The uniform Catmull-Rom spline through `points` at t, cut into `resolution` segments; the origin
    // for fewer than two points. For the last segment s may run past 1.
    static engine::Vec3 EvaluateCatmullRom(const std::vector<engine::Vec3>& points, float t, int resolution);
    static engine::Curve DefaultCurveProfile(); // (0, 0), (0.25, 0.18), (0.7, 1), (1, 0), flat

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    static GameManager* FindGameManager();
    void BindAndRefresh();
    void Unsubscribe();
    void OnCoinChanged(int coin);
    void ShowNumber(int coin);
    void CollectFlyCoinsIfNeeded();
    void ResetFlyCoins();
    void StopCountUp();
    void StopReceive();
    void OpenShop();

    engine::Task ReceiveSequence(engine::Ref<GameManager> gm, engine::Ref<engine::RectTransform> target,
                                 int start, int amount, Action onCompleted);
    engine::Task FlyTask(engine::Ref<engine::RectTransform> coin, engine::Ref<engine::RectTransform> target);
    void ApplyCoinIncreaseWithTween(GameManager* gm, int from, int to, Action onCompleted);

    bool _isSubscribed = false;
    bool _suppressCoinChanged = false; // a count-up runs: coin change events wait for its end
    engine::TaskHandle _countUpHandle;
    engine::TaskHandle _receiveHandle;
    int _displayedCoin = 0;
    engine::Ref<GameManager> _subscribedTo;
    engine::EventToken _coinToken = 0;
    int _pendingAmount = 0; // the coins of a running receive that are not stored yet
    Action _waiting;        // the completion of the running receive, until it runs
};

} // namespace Tessary

template <> struct engine::EnumNames<Tessary::CoinView::CurveDirection> {
    static const std::vector<std::pair<Tessary::CoinView::CurveDirection, const char*>>& Get() {
        using D = Tessary::CoinView::CurveDirection;
        static const std::vector<std::pair<D, const char*>> names = {
            {D::Auto, "Auto"}, {D::Left, "Left"}, {D::Right, "Right"}};
        return names;
    }
};
