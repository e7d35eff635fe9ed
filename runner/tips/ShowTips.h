// runner::ShowTips — the one-time spotlight tips of a hub or level interface. Each frame it walks the
// table of tips in order and shows the first whose control is on screen and whose key (the tip's own
// text) is not yet 1; the mask shows one tip at a time, so the next follows once the shown one is
// dismissed (a tap) or has timed out (10 s). Keys are stored when a tip shows, so each tip is seen
// once per installation; a control missing from the current scene leaves its tip for a later scene,
// and one under another interface (the opening cover, a panel) leaves it until it is uncovered.
//
// Controls are found by the names of the table. A scene whose controls carry other names maps them in
// `targetPaths` ({"name": "跳", "path": "GameCanvas/New_JumpBtn"}); a name found as itself wins.
// The setting "runner.spotlightTips": false keeps them away (scripted runs that tap the interface).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldTable.h"
#include "runner/tips/TipMask.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {
class SceneObject;
}

namespace runner {

struct TipTarget {
    std::string name; // the control's name in the tip table
    std::string path; // where this scene keeps it ("Canvas/Group/Control")

    void Fields(engine::FieldTable& t) {
        t.Add("name", name);
        t.Add("path", path);
    }
};

class ShowTips : public engine::Component {
public:
    static constexpr float TimeoutSeconds = 10;
    static constexpr const char* SwitchSetting = "runner.spotlightTips";

    // One row of the table: the control, the text (also its store key), the box side, the hole.
    struct Tip {
        const char* target;
        const char* text;
        FingerPlace place;
        float radius;
        bool clicksTarget; // dismissing (or the time-out) clicks the control's button
    };
    static const std::vector<Tip>& Table();

    // ---- authored (unset: the scene's TipMask, made when there is none; "OpenBag" and "SynthesisTip"
    //      by name) --------------------------------------------------------------------------------------
    engine::Ref<TipMask> tipMask;
    engine::Ref<engine::SceneObject> openBagTip;
    engine::Ref<engine::SceneObject> synthesisTip;
    std::vector<TipTarget> targetPaths;
    float CHECK_INTERVAL = 0; // seconds between walks of the table (0: every frame)

    void Fields(engine::FieldTable& t) override;

    // ---- playing ----------------------------------------------------------------------------------
    void PlayTip(std::string_view tipName, const std::string& tips, FingerPlace place, float radius,
                 std::function<void()> callback);
    void PlayTip(engine::SceneObject* target, const std::string& tips, FingerPlace place, float radius,
                 std::function<void()> callback);
    // The same at the end of this frame (after layout has settled).
    void PlayTipWait(std::string_view tipName, const std::string& tips, FingerPlace place, float radius,
                     std::function<void()> callback);
    static bool IsPlay(const std::string& tips); // the key `tips` is 1: shown already

    // The control a tip points at: by name, else through `targetPaths`; null when not on screen.
    engine::SceneObject* FindTarget(std::string_view tipName) const;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    // Found controls are kept while they stay alive and shown; a miss is looked up again after
    // MissRetrySeconds, so a scene without some controls does not search the world every frame.
    struct TargetLookup {
        engine::Ref<engine::SceneObject> found;
        double retryAt = 0;
    };
    static constexpr double MissRetrySeconds = 0.25;
    mutable std::unordered_map<std::string, TargetLookup> _targets;
    engine::SceneObject* LookUpTarget(std::string_view tipName) const;
    engine::Task TimeOut(std::function<void()> finish);
    engine::Task AtEndOfFrame(std::string tipName, std::string tips, FingerPlace place, float radius,
                              std::function<void()> callback);

    float checkTimer = 0;
    engine::TaskHandle _timer;
};

// Where a control is on screen: the centre of an interface element's rectangle, or a world object
// through the main camera.
engine::Vec2 TipScreenPosition(engine::SceneObject* target);

// Whether another interface (a level's opening cover, a panel) takes the touches at an interface
// control's centre, so that the control cannot be seen there yet.
bool TipTargetCovered(engine::SceneObject* target);

} // namespace runner
