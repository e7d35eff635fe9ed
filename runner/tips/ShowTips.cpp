/*
 * Walks a fixed table of tips and hands the first eligible one to the shared mask. Each row passes
 * through PlayTip by name, which checks the stored key, the mask, the control and whether
 * something covers it, and then through PlayTip by object, which shows the tip and starts its
 * time-out. The mask's showing state keeps later rows waiting, while the cached lookups keep the
 * repeated walk cheap. A tap and the time-out share one finishing function.
 */
#include "runner/tips/ShowTips.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace runner {

// Row order is priority, since the walk starts at the top. The text doubles as the store key, so
// rewording a row makes its tip appear again for players who have seen it.
const std::vector<ShowTips::Tip>& ShowTips::Table() {
    static const std::vector<Tip> table = {
        {"XINSHOU", "点击打开新手教程", FingerPlace::Right, 100, false},
        {"JINBIUI", "探索场景，可以找到场景中的金币", FingerPlace::Right, 100, false},
        {"Fixed Joystick", "拖动摇杆，可以控制角色移动。", FingerPlace::Right, 200, false},
        {"跳", "点击控制角色跳跃。", FingerPlace::Left, 200, false},
        {"RightSkin", "点这里可以切换皮肤", FingerPlace::Bottom, 100, true},
        {"JIESUO", "点这里可以解锁皮肤，首次解锁无需观看广告~", FingerPlace::Top, 100, true},
        {"startButton", "点这里可以进入游戏关卡", FingerPlace::Top, 100, false},
        {"Health", "注意生命值", FingerPlace::Top, 100, false},
        {"Stamina", "注意体力值", FingerPlace::Top, 100, false},
        {"飞行", "点这里使用飞行道具，倒计时结束前可点击对应按钮飞行。", FingerPlace::Left, 100, false},
        {"时间凝固", "点这里使用时间凝固。倒计时期间机关速度变慢。", FingerPlace::Left, 100, false},
        {"加血", "点击这里使用恢复道具，可以立即恢复生命值", FingerPlace::Left, 100, false},
        {"体力", "点击这里使用体力道具，倒计时期间体力恢复速度加快", FingerPlace::Left, 100, false},
        {"YiChu", "点击衣橱打开换装界面。", FingerPlace::Right, 100, false},
    };
    return table;
}

void ShowTips::Fields(engine::FieldTable& t) {
    t.Add("tipMask", tipMask);
    t.Add("openBagTip", openBagTip);
    t.Add("synthesisTip", synthesisTip);
    t.Add("targetPaths", targetPaths);
    t.Add("CHECK_INTERVAL", CHECK_INTERVAL);
}

void ShowTips::OnCreate() {
    if (!tipMask)
        tipMask = TipMask::FindOrCreate();
    if (!openBagTip)
        openBagTip = engine::World::Get().Find("OpenBag");
    if (!synthesisTip)
        synthesisTip = engine::World::Get().Find("SynthesisTip");
}

void ShowTips::OnUpdate() {
    if (!engine::Settings::Current().GetBool(SwitchSetting, true))
        return;
    if (CHECK_INTERVAL > 0) {
        checkTimer += engine::Time::DeltaTime();
        if (checkTimer < CHECK_INTERVAL)
            return;
        // The remainder is dropped, not carried over: with an interval of 0.5 and frames of 0.2 s,
        // the walk happens every third frame, at 0.6 s.
        checkTimer = 0;
    }
    // The loop needs no break: once a row is shown, the mask reports it and PlayTip turns the
    // remaining rows away.
    for (const Tip& tip : Table()) {
        std::function<void()> callback;
        // The control is looked up again by name when the tip ends, because it may have been
        // replaced or destroyed while the tip was up.
        if (tip.clicksTarget)
            callback = [self = engine::Ref<ShowTips>(this), name = std::string(tip.target)] {
                ShowTips* tips = self.Get();
                engine::SceneObject* control = tips ? tips->FindTarget(name) : nullptr;
                if (engine::Button* button = control ? control->GetComponent<engine::Button>() : nullptr)
                    button->Click();
            };
        PlayTip(tip.target, tip.text, tip.place, tip.radius, std::move(callback));
    }
}

bool ShowTips::IsPlay(const std::string& tips) {
    return engine::Prefs::GetInt(tips, 0) == 1;
}

// A live, active control comes straight from the cache. One that is alive but inactive is searched
// for again at once, in case another object now answers to the name. Only a missing one waits: a
// miss at 12.0 s returns null without a search until 12.25 s.
engine::SceneObject* ShowTips::FindTarget(std::string_view tipName) const {
    TargetLookup& lookup = _targets[std::string(tipName)];
    if (engine::SceneObject* kept = lookup.found.Get(); kept && kept->ActiveInHierarchy())
        return kept;
    const double now = engine::Time::UnscaledElapsed();
    if (!lookup.found.Get() && now < lookup.retryAt)
        return nullptr;
    engine::SceneObject* found = LookUpTarget(tipName);
    lookup.found = found;
    // A hit resets the wait to 0, so if the control is destroyed later, the next call searches
    // immediately.
    lookup.retryAt = found ? 0 : now + MissRetrySeconds;
    return found;
}

engine::SceneObject* ShowTips::LookUpTarget(std::string_view tipName) const {
    engine::World& world = engine::World::Get();
    if (engine::SceneObject* found = world.Find(tipName))
        return found;
    // Several entries may carry the same name; the first whose path leads to an object is used.
    for (const TipTarget& alias : targetPaths)
        if (alias.name == tipName && !alias.path.empty())
            if (engine::SceneObject* found = world.Find(alias.path))
                return found;
    return nullptr;
}

void ShowTips::PlayTip(std::string_view tipName, const std::string& tips, FingerPlace place, float radius,
                       std::function<void()> callback) {
    TipMask* mask = tipMask.Get();
    // These cheap tests come before the world search and the raycast. A tip turned away here or
    // below keeps its key unset and can be tried again.
    if (IsPlay(tips) || !mask || mask->IsShowing())
        return;
    if (engine::SceneObject* target = FindTarget(tipName); target && !TipTargetCovered(target))
        PlayTip(target, tips, place, radius, std::move(callback));
}

// Unlike the overload by name, this one checks neither the key nor whether the mask is busy, so it
// replaces a tip that is up and can repeat one already seen.
void ShowTips::PlayTip(engine::SceneObject* target, const std::string& tips, FingerPlace place, float radius,
                       std::function<void()> callback) {
    TipMask* mask = tipMask.Get();
    if (!target || !mask)
        return;
    // The time-out of an earlier tip must not survive, or it would hide this one early.
    StopAllTasks();
    // Layout is brought up to date before the control's rectangle is read; otherwise the hole
    // could land on its old place.
    engine::Canvas::ForceUpdateCanvases();
    const engine::Vec2 at = TipScreenPosition(target);
    // Dismissing and timing out end the tip the same way, once: whichever comes first stops the other.
    engine::Ref<ShowTips> self = this;
    engine::Ref<TipMask> maskRef = mask;
    // The mask is hidden before the callback runs, so a callback that opens another tip does not
    // have it hidden again.
    auto finish = [self, maskRef, cb = std::move(callback)] {
        if (ShowTips* tips = self.Get())
            tips->StopTask(tips->_timer);
        if (TipMask* m = maskRef.Get())
            m->Hide();
        if (cb)
            cb();
    };
    mask->ShowTip(at, radius, tips, place, finish);
    _timer = StartTask(TimeOut(finish));
    engine::Prefs::SetInt(tips, 1);
}

void ShowTips::PlayTipWait(std::string_view tipName, const std::string& tips, FingerPlace place, float radius,
                           std::function<void()> callback) {
    StartTask(AtEndOfFrame(std::string(tipName), tips, place, radius, std::move(callback)));
}

engine::Task ShowTips::TimeOut(std::function<void()> finish) {
    co_await engine::Delay(TimeoutSeconds);
    // Cleared before finish, which stops whatever task _timer names; left set, that would be this
    // running task.
    _timer = {};
    finish();
}

// The strings are taken by value because the coroutine resumes after the caller has returned, when
// a view or reference could dangle.
engine::Task ShowTips::AtEndOfFrame(std::string tipName, std::string tips, FingerPlace place, float radius,
                                    std::function<void()> callback) {
    co_await engine::EndOfFrame();
    PlayTip(tipName, tips, place, radius, std::move(callback));
}

engine::Vec2 TipScreenPosition(engine::SceneObject* target) {
    if (auto* rect = dynamic_cast<engine::RectTransform*>(target->GetTransform())) {
        const engine::RectF r = rect->ScreenRect();
        // A rectangle at x = 100 with width 80 gives 140.
        return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    }
    engine::Camera* camera = engine::Camera::Main();
    if (!camera)
        return {0, 0};
    const engine::Vec3 p = camera->WorldToScreenPoint(target->GetTransform()->Position());
    return {p.x, p.y};
}

// World objects are never reported as covered; only interface controls are tested.
bool TipTargetCovered(engine::SceneObject* target) {
    if (!dynamic_cast<engine::RectTransform*>(target->GetTransform()))
        return false;
    const engine::Graphic* top = engine::EventSystem::RaycastTop(TipScreenPosition(target));
    // A hit on the control or on something inside it, such as its label, leaves it uncovered. A
    // hit elsewhere covers it, and no hit at all does not.
    for (const engine::SceneObject* o = top ? top->Owner() : nullptr; o; o = o->Parent())
        if (o == target)
            return false;
    return top != nullptr;
}

} // namespace runner
