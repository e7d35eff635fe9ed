/*
 * Binds the owner's button at creation to a listener that activates the window.
 */
#include "shell/OpenYszc.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/FieldTable.h"
#include "engine/ui/Button.h"

namespace shell {

void OpenYszc::Fields(engine::FieldTable& t) {
    t.Add("yszc", yszc);
}

void OpenYszc::OnCreate() {
    auto* button = Owner()->GetComponent<engine::Button>();
    if (!button) {
        engine::Log::Warning("OpenYszc has no button on \"" + Owner()->Name() + "\".");
        return;
    }
    // Captures a copy of the reference, not this; changing yszc later does not affect the
    // listener.
    button->onClick.AddListener([window = yszc] {
        if (engine::SceneObject* w = window.Get())
            w->SetActive(true);
    });
}
} // namespace shell
