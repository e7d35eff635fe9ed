/*
 * Keeps the one process-wide vibration handler and sends each vibration request to it, or to the
 * log while no handler is installed.
 */
#include "engine/audio/Device.h"

#include "engine/core/Log.h"

namespace engine {
namespace {
std::function<void()>& Handler() {
    static std::function<void()> handler;
    return handler;
}
} // namespace

void Device::Vibrate() {
    if (Handler()) {
        Handler()();
        return;
    }
    Log::Info("Vibrate");
}

void Device::SetVibrationHandler(std::function<void()> handler) {
    Handler() = std::move(handler);
}

} // namespace engine
