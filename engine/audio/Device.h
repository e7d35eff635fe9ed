// engine::Device — what the phone itself can do beyond the screen: vibrate.
#pragma once

#include <functional>

namespace engine {

class Device {
public:
    // One short vibration. Without a vibration handler (desktop, headless) it logs "Vibrate".
    static void Vibrate();
    // The platform layer of a real device installs the motor here; an empty function removes it.
    static void SetVibrationHandler(std::function<void()> handler);
};

} // namespace engine
