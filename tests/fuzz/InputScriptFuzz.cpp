// libFuzzer target: an input script is parsed and, when it parses, played frame by frame into the input
// state, as the headless back-end does.
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::InputScript script;
    std::string error;
    if (script.Parse(text, error, "fuzz")) {
        std::int64_t last = 0;
        for (const auto& c : script.Commands())
            last = std::max(last, c.frame);
        // Frames far in the future are not worth stepping to; the commands near the start are.
        for (std::int64_t frame = 0; frame <= std::min<std::int64_t>(last + 2, 64); ++frame) {
            engine::Input::BeginFrame();
            script.Apply(frame, 1920.f);
            (void)script.Finished(frame);
        }
        engine::Input::Reset();
    }
    return 0;
}
