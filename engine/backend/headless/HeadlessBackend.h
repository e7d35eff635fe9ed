// engine::HeadlessBackend — deterministic frames, scripted input, no window.
#pragma once

#include "engine/app/App.h"

namespace engine {

class HeadlessBackend : public Backend {
public:
    HeadlessBackend(double dt, InputScript* script) : _dt(dt), _script(script) {}
    bool Init(std::string&) override { return true; }
    void PollInput() override;
    void Draw() override {}
    bool QuitRequested() override { return false; }
    // Returns the same step for every frame, however long the frame really took.
    double FrameSeconds() override { return _dt; }

private:
    double _dt;
    // May be null, which PollInput checks, and is not owned: nothing here deletes it.
    InputScript* _script;
};

} // namespace engine
