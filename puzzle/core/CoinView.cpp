#include "puzzle/core/CoinView.h"

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "puzzle/core/GameAudio.h"
#include "puzzle/core/GameManager.h"
#include "puzzle/core/SimpleAnimation.h"
#include "puzzle/ui/UIManager.h"
#include "puzzle/ui/ViewId.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <utility>

namespace Tessary {

using engine::RectTransform;
using engine::Ref;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float DirectionEpsilon = 0.00001f;
constexpr double ScheduleTolerance = 1e-6; // seconds: the frame clock sums float frame times

void CollectByPrefix(engine::SceneObject* object, const std::string& prefix,
                     std::vector<Ref<RectTransform>>& out) {
    for (engine::SceneObject* child : object->Children()) {
        if (child->Name().starts_with(prefix))
            if (auto* rect = dynamic_cast<RectTransform*>(child->GetTransform()))
                out.emplace_back(rect);
        CollectByPrefix(child, prefix, out);
    }
}

} // namespace

CoinView::CoinView() {
    fadeDuration = 0.25f;
    curveProfile = DefaultCurveProfile();
}

engine::Curve CoinView::DefaultCurveProfile() {
    return engine::Curve{{0.f, 0.f}, {0.25f, 0.18f}, {0.7f, 1.f}, {1.f, 0.f}};
}

void CoinView::Fields(engine::FieldTable& t) {
    BasePanel::Fields(t);
    t.Add("coinValue", coinValue);
    t.Add("targetTransform", targetTransform);
    t.Add("plusObjectName", plusObjectName);
    t.Add("bindPlusAutomatically", bindPlusAutomatically);
    t.Add("flyCoins", flyCoins);
    t.Add("autoCollectFlyCoins", autoCollectFlyCoins);
    t.Add("flyCoinNamePrefix", flyCoinNamePrefix);
    t.Add("burstRadiusMin", burstRadiusMin);
    t.Add("burstRadiusMax", burstRadiusMax);
    t.Add("burstDuration", burstDuration);
    t.Add("burstEase", burstEase);
    t.Add("perCoinDelay", perCoinDelay);
    t.Add("flyDuration", flyDuration);
    t.Add("flyEase", flyEase);
    t.Add("curveStrength", curveStrength);
    t.AddInRange("curveSmoothness", curveSmoothness, 4, 256); // points built per flight
    t.Add("useConsistentCurve", useConsistentCurve);
    t.Add("curveDirection", curveDirection);
    t.Add("curveProfile", curveProfile);
    t.Add("coinValueTweenDuration", coinValueTweenDuration);
    t.Add("coinValueTweenEase", coinValueTweenEase);
    t.Add("showTrajectoryGizmos", showTrajectoryGizmos);
    t.Add("trajectoryGizmoColor", trajectoryGizmoColor);
    t.Add("trajectoryPreviewCount", trajectoryPreviewCount);
}

// ---- life cycle ----------------------------------------------------------------------------------------

void CoinView::OnCreate() {
    BasePanel::OnCreate();
    CollectFlyCoinsIfNeeded();
    ResetFlyCoins();
}

void CoinView::OnEnable() {
    BindAndRefresh();
    if (bindPlusAutomatically)
        BindPlusButton();
}

void CoinView::OnStart() {
    BindAndRefresh();
    // While a scene loads, its later objects are not active yet when this view is enabled: a plus
    // button further down was not found then.
    if (bindPlusAutomatically)
        BindPlusButton();
}

void CoinView::OnUpdate() {
    if (engine::Input::GetKeyDown(engine::Key::G))
        ReceiveCoin(200, targetTransform.Get(), {});
}

void CoinView::OnDisable() {
    Unsubscribe();
    StopCountUp();
    StopReceive();
}

void CoinView::OnDestroy() {
    StopCountUp();
    StopReceive();
    BasePanel::OnDestroy();
}

// ---- the game manager ------------------------------------------------------------------------------------

GameManager* CoinView::FindGameManager() {
    if (GameManager* gm = GameManager::Instance())
        return gm;
    return engine::FindObjectOfType<GameManager>();
}

void CoinView::BindAndRefresh() {
    GameManager* gm = FindGameManager();
    if (!gm)
        return;
    if (!_isSubscribed) {
        Ref<CoinView> self(this);
        _coinToken = gm->OnCoinChanged.Subscribe([self](int coin) {
            if (CoinView* view = self.Get())
                view->OnCoinChanged(coin);
        });
        _subscribedTo = gm;
        _isSubscribed = true;
    }
    if (!_suppressCoinChanged)
        ShowNumber(gm->CurrentCoin());
}

void CoinView::Unsubscribe() {
    if (!_isSubscribed)
        return;
    if (GameManager* gm = _subscribedTo.Get())
        gm->OnCoinChanged.Unsubscribe(_coinToken);
    _subscribedTo = nullptr;
    _isSubscribed = false;
}

void CoinView::OnCoinChanged(int coin) {
    if (_suppressCoinChanged)
        return;
    ShowNumber(coin);
}

void CoinView::ShowNumber(int coin) {
    if (engine::TextLabel* label = coinValue.Get())
        label->SetText(std::to_string(coin));
    _displayedCoin = coin;
}

// ---- the plus button -------------------------------------------------------------------------------------

void CoinView::BindPlusButton() {
    if (plusObjectName.empty())
        return;
    engine::SceneObject* plus = engine::World::Get().Find(plusObjectName);
    if (!plus)
        return;
    auto* button = plus->GetComponent<engine::Button>();
    if (!button)
        button = plus->AddComponent<engine::Button>();
    if (!button)
        return;
    if (!button->TargetGraphic())
        if (auto* graphic = plus->GetComponent<engine::Graphic>())
            button->SetTargetGraphic(graphic);
    button->onClick.RemoveAllListeners();
    Ref<CoinView> self(this);
    button->onClick.AddListener([self] {
        GameAudio::PlayUiButtonClick();
        if (CoinView* view = self.Get())
            view->OpenShop();
    });
}

void CoinView::OpenShop() {
    GameManager* gm = FindGameManager();
    UIManager* ui = gm ? gm->GetUIManager() : nullptr;
    if (!ui)
        ui = engine::FindObjectOfType<UIManager>();
    if (ui) {
        ui->Show(ViewId::Shop);
        return;
    }
    if (BasePanel* shop = UIManager::FindSceneView(ViewId::Shop))
        shop->Show();
}

// ---- fly coins
// ---------------------------------------------------------------------------------------------

void CoinView::CollectFlyCoinsIfNeeded() {
    if (!autoCollectFlyCoins || !flyCoins.empty())
        return;
    CollectByPrefix(Owner(), flyCoinNamePrefix, flyCoins);
}

void CoinView::ResetFlyCoins() {
    for (auto& ref : flyCoins)
        if (RectTransform* coin = ref.Get()) {
            coin->SetAnchoredPosition(Vec2(0.f));
            coin->Owner()->SetActive(false);
        }
}

void CoinView::StopCountUp() {
    if (_countUpHandle)
        _countUpHandle.Stop();
    _countUpHandle = {};
    if (!_suppressCoinChanged)
        return;
    // The stored total is already final (it is written when a count-up starts); show it rather than
    // leave a half-counted number, and let coin changes through again.
    _suppressCoinChanged = false;
    if (GameManager* gm = FindGameManager())
        ShowNumber(gm->CurrentCoin());
}

void CoinView::StopReceive() {
    if (_receiveHandle)
        _receiveHandle.Stop();
    _receiveHandle = {};
    // A reward cut short (by a new one, or by the view going away) still pays out: the coins are
    // stored at once, without the show.
    int pending = std::exchange(_pendingAmount, 0);
    if (pending > 0)
        if (GameManager* gm = FindGameManager())
            gm->AddCoin(pending);
}

// ---- receiving -------------------------------------------------------------------------------------------

void CoinView::ReceiveCoin(int amount) {
    ReceiveCoin(amount, targetTransform.Get(), {});
}

void CoinView::ReceiveCoin(int amount, Action onCompleted) {
    ReceiveCoin(amount, targetTransform.Get(), std::move(onCompleted));
}

void CoinView::ReceiveCoin(int amount, RectTransform* target, Action onCompleted) {
    if (amount <= 0)
        return;
    GameManager* gm = FindGameManager();
    if (!gm) {
        engine::Log::Warning("[CoinView] GameManager not found.");
        return;
    }
    CollectFlyCoinsIfNeeded();
    // A receive cut short still ends for its caller: its coins are paid by StopReceive, and whatever
    // waits for it (the win view's Next) goes on, so nothing stays locked on a completion that never runs.
    Action interrupted = std::exchange(_waiting, {});
    StopCountUp();
    StopReceive();
    if (interrupted)
        interrupted();
    ResetFlyCoins();

    int start = gm->CurrentCoin();
    int end = engine::SaturatingAdd(start, amount);

    // An inactive view cannot run frame tasks: the coins are granted at once instead of being lost.
    if (!IsActiveAndEnabled()) {
        gm->SetCoin(end);
        ShowNumber(gm->CurrentCoin());
        if (onCompleted)
            onCompleted();
        return;
    }

    // The caller's completion is kept here until it runs, once: at the end of the count-up, or when a
    // later receive interrupts this one.
    _waiting = std::move(onCompleted);
    Ref<CoinView> self(this);
    Action completed = [self] {
        if (CoinView* view = self.Get())
            if (Action waiting = std::exchange(view->_waiting, {}))
                waiting();
    };
    bool anyCoin = std::any_of(flyCoins.begin(), flyCoins.end(), [](auto& c) { return c.Get() != nullptr; });
    if (anyCoin && target) {
        _pendingAmount = amount;
        _receiveHandle = StartTask(ReceiveSequence(gm, target, start, amount, std::move(completed)));
        return;
    }
    ApplyCoinIncreaseWithTween(gm, start, end, std::move(completed));
}

engine::Task CoinView::ReceiveSequence(Ref<GameManager> gm, Ref<RectTransform> target, int start, int amount,
                                       Action onCompleted) {
    std::vector<Ref<RectTransform>> coins = flyCoins;

    // Burst: every coin springs from the centre to a random point of the ring at once.
    std::vector<engine::TaskHandle> bursts;
    for (auto& ref : coins) {
        RectTransform* coin = ref.Get();
        if (!coin)
            continue;
        coin->Owner()->SetActive(true);
        coin->SetAnchoredPosition(Vec2(0.f));
        Vec2 direction = engine::Random::InsideUnitCircle();
        float length = glm::length(direction);
        direction = length < DirectionEpsilon ? Vec2(0.f) : direction / length;
        float distance = engine::Random::Range(burstRadiusMin, burstRadiusMax);
        Ref<RectTransform> moving = ref;
        std::function<bool(const Vec2&)> write = [moving](const Vec2& p) {
            RectTransform* rect = moving.Get();
            if (!rect)
                return false;
            rect->SetAnchoredPosition(p);
            return true;
        };
        bursts.push_back(StartTask(SimpleAnimation::TweenTask<Vec2>(
            coin->AnchoredPosition(), direction * distance, burstDuration, burstEase, write, {})));
    }
    for (engine::TaskHandle& burst : bursts)
        co_await burst;

    // Flights: the gaps grow by perCoinDelay, so coin i leaves perCoinDelay * i * (i + 1) / 2 after
    // the first. Each wait lasts at least until the next frame.
    // The departures are kept on one schedule counted from the first coin's, so the rounding of each
    // wait to whole frames does not pile up over ten waits.
    std::vector<engine::TaskHandle> flights;
    double firstDeparture = 0.0;
    double offset = 0.0; // this coin's departure after the first one's
    for (std::size_t i = 0; i < coins.size(); ++i) {
        if (!coins[i])
            continue;
        if (!flights.empty())
            offset += static_cast<double>(perCoinDelay) * static_cast<double>(i);
        co_await engine::NextFrame(); // every wait, even one of 0, lasts until the next frame
        while (!flights.empty() && engine::Time::Elapsed() < firstDeparture + offset - ScheduleTolerance)
            co_await engine::NextFrame();
        if (!coins[i])
            continue;
        if (flights.empty())
            firstDeparture = engine::Time::Elapsed();
        GameAudio::PlayFlyCoin();
        flights.push_back(StartTask(FlyTask(coins[i], target)));
    }
    for (engine::TaskHandle& flight : flights)
        co_await flight;

    _pendingAmount = 0;
    if (GameManager* manager = gm.Get()) {
        // Coins spent while the coins flew (a booster bought meanwhile) stay spent: the reward is added
        // to what the player has now, counting up from the number on show.
        int now = manager->CurrentCoin();
        int from = now == start ? start : _displayedCoin;
        ApplyCoinIncreaseWithTween(manager, from, engine::SaturatingAdd(now, amount), std::move(onCompleted));
    } else {
        engine::Log::Warning("[CoinView] GameManager not found.");
    }
    ResetFlyCoins();
}

engine::Task CoinView::FlyTask(Ref<RectTransform> coin, Ref<RectTransform> target) {
    RectTransform* rect = coin.Get();
    RectTransform* goal = target.Get();
    if (!rect || !goal)
        co_return;
    // The target is read once: a target that moves during the flight is not followed.
    Vec3 start = rect->Position();
    Vec3 end = goal->Position();
    float sign = CurveSign(start, end);
    std::vector<Vec3> path =
        BuildCurvePath(start, end, curveStrength, std::max(curveSmoothness, 4), sign, &curveProfile);
    int resolution = std::max(curveSmoothness, 5);
    float elapsed = 0.f;
    while (elapsed < flyDuration) {
        elapsed += engine::Time::DeltaTime();
        float p = std::clamp(elapsed / flyDuration, 0.f, 1.f);
        float q = SimpleAnimation::EvaluateEase(flyEase, p);
        if (RectTransform* moving = coin.Get())
            moving->SetPosition(EvaluateCatmullRom(path, q, resolution));
        else
            co_return;
        co_await engine::NextFrame();
    }
    if (RectTransform* landed = coin.Get()) {
        landed->SetPosition(end);
        landed->Owner()->SetActive(false);
        landed->SetAnchoredPosition(Vec2(0.f));
    }
}

void CoinView::ApplyCoinIncreaseWithTween(GameManager* gm, int from, int to, Action onCompleted) {
    StopCountUp();
    _suppressCoinChanged = true;
    gm->SetCoin(to);

    Ref<CoinView> self(this);
    std::function<bool(const double&)> write = [self](const double& value) {
        CoinView* view = self.Get();
        if (!view)
            return false;
        view->ShowNumber(engine::RoundHalfEvenToInt(value));
        return true;
    };
    Action finish = [self, onCompleted = std::move(onCompleted)] {
        CoinView* view = self.Get();
        if (!view)
            return;
        view->_suppressCoinChanged = false;
        if (GameManager* manager = FindGameManager())
            view->ShowNumber(manager->CurrentCoin());
        if (onCompleted)
            onCompleted();
    };
    _countUpHandle = StartTask(SimpleAnimation::TweenTask<double>(
        static_cast<double>(from), static_cast<double>(to), coinValueTweenDuration, coinValueTweenEase, write,
        std::move(finish)));
}

// ---- geometry --------------------------------------------------------------------------------------------

float CoinView::CurveSign(const Vec3& start, const Vec3& end) const {
    if (!useConsistentCurve)
        return engine::Random::Value() > 0.5f ? 1.f : -1.f;
    switch (curveDirection) {
    case CurveDirection::Left:
        return -1.f;
    case CurveDirection::Right:
        return 1.f;
    case CurveDirection::Auto:
    default:
        return start.x <= end.x ? 1.f : -1.f;
    }
}

std::vector<Vec3> CoinView::BuildCurvePath(const Vec3& start, const Vec3& end, float strength, int n,
                                           float sign, const engine::Curve* profile) {
    std::vector<Vec3> points;
    if (n <= 0)
        return points;
    Vec3 d = end - start;
    float length = glm::length(d);
    Vec3 dir = length > DirectionEpsilon ? d / length : Vec3(0.f);
    // dir crossed with the forward axis (0, 0, 1): the right-hand side of the direction of travel.
    Vec3 side(dir.y, -dir.x, 0.f);
    points.reserve(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        float f = static_cast<float>(k + 1) / static_cast<float>(n);
        float bend = profile ? std::max(profile->Evaluate(f), 0.f) : 0.f;
        points.push_back(start + d * f + side * (bend * strength * sign));
    }
    return points;
}

Vec3 CoinView::EvaluateCatmullRom(const std::vector<Vec3>& points, float t, int resolution) {
    int m = static_cast<int>(points.size());
    if (m < 2)
        return Vec3(0.f);
    float w = 1.f / static_cast<float>(resolution);
    float quotient = std::floor(t / w);
    // A quotient that is not a finite number counts as the smallest integer, which the clamp makes 0.
    int i =
        std::isfinite(quotient)
            ? static_cast<int>(std::clamp(quotient, static_cast<float>(INT_MIN), static_cast<float>(INT_MAX)))
            : INT_MIN;
    i = std::clamp(i, 0, m - 2);
    const Vec3& p0 = points[static_cast<std::size_t>(std::max(i - 1, 0))];
    const Vec3& p1 = points[static_cast<std::size_t>(i)];
    const Vec3& p2 = points[static_cast<std::size_t>(std::min(i + 1, m - 1))];
    const Vec3& p3 = points[static_cast<std::size_t>(std::min(i + 2, m - 1))];
    float s = (t - w * static_cast<float>(i)) / w;
    float s2 = s * s;
    float s3 = s2 * s;
    return 0.5f * (2.f * p1 + (p2 - p0) * s + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * s2 +
                   (-p0 + 3.f * p1 - 3.f * p2 + p3) * s3);
}
} // namespace Tessary
