/*
 * Ties a click listener to the time the component is enabled: OnEnable adds it and keeps the
 * token, and OnDisable hands that token back.
 */
#include "app/demo/DemoClickLogger.h"

#include "engine/core/Log.h"
#include "engine/data/FieldTable.h"
#include "engine/ui/Button.h"

namespace demo {

void DemoClickLogger::Fields(engine::FieldTable& t) {
    t.Add("line", line);
}

void DemoClickLogger::OnEnable() {
    auto* button = GetComponent<engine::Button>();
    if (!button) {
        engine::Log::Warning("DemoClickLogger on \"" + Name() + "\" has no button to listen to.");
        return;
    }
    // The lambda reads line at click time, so changed text shows in the next log.
    _token = button->onClick.AddListener([this] { engine::Log::Info(line); });
}

void DemoClickLogger::OnDisable() {
    if (auto* button = GetComponent<engine::Button>(); button && _token)
        button->onClick.RemoveListener(_token);
    _token = 0;
}
} // namespace demo
