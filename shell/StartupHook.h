// shell::StartupHook — makes every launch begin with the advisory scene "health".
//
// Runs once, right after the engine loaded the app's first scene. When that scene is the one the app was
// started in (its --scene, else scene position 0) and is not "health", "health" is loaded at the end of
// the first frame. Scenes loaded any other way — a test building its own scene — are left alone, as are
// apps whose scene list has no "health".
#pragma once

namespace shell {

class StartupHook {
public:
    static constexpr const char* AdvisoryScene = "health";

    static void Run(); // what the hook does; AddGameSubsystems hands it to every app
};

} // namespace shell
