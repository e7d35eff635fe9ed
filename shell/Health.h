// shell::Health — the healthy-gaming advisory scene: shows the rights holder and the registration
// number for channels that need them, then moves on to `NextScene`.
//
// At creation it asks the bridge for the channel (afresh for every comparison). Channels "none" (test
// mode), "overseas" and "hwedu" skip the advisory and load `NextScene` at once; any other shows the
// panel for exactly 3 seconds. Either way "lang" is reset from the channel ("en" overseas, else "zh").
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

#include <string>

namespace shell {

class Health : public engine::Component {
public:
    static constexpr double ShowSeconds = 3.0;

    engine::Ref<engine::SceneObject> health; // the advisory panel
    std::string NextScene;                   // loaded after the advisory

    void DownHealth(); // loads NextScene (at the end of the frame)
    // Sets the text of the panel's child `textName` (a name or an "a/b" path below the panel).
    void SetHealthText(const std::string& textName, const std::string& content);

    void Fields(engine::FieldTable& t) override;

protected:
    void OnCreate() override;

private:
    engine::Task DownHealthLater();
};

} // namespace shell
