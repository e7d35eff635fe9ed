// runner::TestAnim and runner::HintDestroy — the goal banner at the start of every level. In a scene
// whose name contains "RunningScene", TestAnim builds an overlay canvas "HintCanvas" with a background
// ("UI/HintBackground", or translucent black without it) and the goal text; HintDestroy on that
// canvas removes it 3 seconds (game time) after it starts.
#pragma once

#include "engine/core/Component.h"

#include <string>

namespace engine {
class SceneObject;
}

namespace runner {

class TestAnim : public engine::Component {
public:
    static constexpr const char* BackgroundPath = "UI/HintBackground";
    static constexpr const char* DefaultText = "目标：到达终点";

    std::string hintFont;               // font resource; empty: the app's default font
    std::string hintText = DefaultText; // a level may tell its own goal

    void Fields(engine::FieldTable& t) override;

    // The banner's canvas while it is up.
    static engine::SceneObject* Banner();

protected:
    void OnCreate() override;

private:
    void Build();
};

class HintDestroy : public engine::Component {
public:
    static constexpr float Seconds = 3;

protected:
    void OnStart() override;

private:
    engine::Task Remove();
};

} // namespace runner
