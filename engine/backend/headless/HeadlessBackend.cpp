#include "engine/backend/headless/HeadlessBackend.h"

#include "engine/core/Time.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Platform.h"

namespace engine {

void HeadlessBackend::PollInput() {
    // The frame about to run is FrameCount() + 1.
    if (_script)
        _script->Apply(Time::FrameCount() + 1, static_cast<float>(Screen::Height()));
}

} // namespace engine
