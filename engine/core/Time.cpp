/*
 * Serves the app's clock from one static State that the frame loop writes through Mutable() and
 * the getters read; nothing is computed here beyond picking the step length and clamping the
 * scale.
 */
#include "engine/core/Time.h"

namespace engine {

Time::State& Time::Mutable() {
    static State state;
    return state;
}

void Time::Reset() {
    Mutable() = State{};
}

float Time::DeltaTime() {
    auto& s = Mutable();
    return s.inPhysicsStep ? FixedDeltaTime() : s.deltaTime;
}
float Time::UnscaledDeltaTime() {
    return Mutable().unscaledDeltaTime;
}
double Time::Elapsed() {
    return Mutable().elapsed;
}
double Time::UnscaledElapsed() {
    return Mutable().unscaledElapsed;
}
double Time::RealtimeSinceStartup() {
    return Mutable().realtime;
}
float Time::TimeScale() {
    return Mutable().timeScale;
}
void Time::SetTimeScale(float scale) {
    // A NaN scale fails the comparison, so it is stored as 0 too.
    Mutable().timeScale = scale > 0 ? scale : 0;
}
std::int64_t Time::FrameCount() {
    return Mutable().frameCount;
}
int Time::TargetFrameRate() {
    return Mutable().targetFrameRate;
}
void Time::SetTargetFrameRate(int fps) {
    Mutable().targetFrameRate = fps;
}
bool Time::InPhysicsStep() {
    return Mutable().inPhysicsStep;
}

} // namespace engine
