/*
 * Polls the Escape key each frame and deactivates the owner on its release.
 */
#include "shell/GoAwayAtEscapeKey.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"

namespace shell {

void GoAwayAtEscapeKey::OnUpdate() {
    if (engine::Input::GetKeyUp(engine::Key::Escape))
        Owner()->SetActive(false);
}
} // namespace shell
