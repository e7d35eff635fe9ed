// One benchmark frame of a walking player: D held, then A, then D again every 120 frames, so a run stays
// on the same stretch of ground however long the benchmark lasts.
#pragma once

#include "support/TestApp.h"

#include "engine/input/Input.h"

inline void StepWalkingSideToSide(testing_support::TestApp& app, int& frames) {
    app.Step();
    if (++frames % 120 == 30) {
        engine::Input::ReleaseKey(engine::Key::D);
        engine::Input::PressKey(engine::Key::A);
    } else if (frames % 120 == 90) {
        engine::Input::ReleaseKey(engine::Key::A);
        engine::Input::PressKey(engine::Key::D);
    }
}
