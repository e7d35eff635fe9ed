// engine::Time — the clock of the running app, read by every component.
//
// Scaled time follows the time scale (0 pauses it); unscaled and real time do not. Inside a physics
// step, DeltaTime() is the fixed step.
#pragma once

#include <cstdint>

namespace engine {

class Time {
public:
    static float DeltaTime();         // scaled seconds of this frame (the fixed step inside a physics step)
    static float UnscaledDeltaTime(); // seconds of this frame, ignoring the time scale
    static double Elapsed();          // scaled seconds since start
    static double UnscaledElapsed();  // frame-clock seconds since start, ignoring the time scale
    static double RealtimeSinceStartup(); // wall clock (headless runs use frame time unless paced)
    static float TimeScale();
    static void SetTimeScale(float scale); // negative values are taken as 0
    static float FixedDeltaTime() { return 0.02f; }
    static std::int64_t FrameCount(); // frames begun since start (the first frame is 1)
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps); // -1 = back-end default
    static bool InPhysicsStep();

    // ---- driven by the app's frame loop ----------------------------------------------------------
    struct State {
        float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1;
        double elapsed = 0, unscaledElapsed = 0, realtime = 0;
        std::int64_t frameCount = 0;
        int targetFrameRate = -1;
        bool inPhysicsStep = false;
    };
    static State& Mutable();
    static void Reset();
};

} // namespace engine
