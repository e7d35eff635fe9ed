// shell::Demo — the connectivity panel: shown while the device is offline, hidden once it is back.
//
// Nothing in the game calls it: the host (or a connectivity plugin) sends the message "MyListener" with
// 1 (online) or 0 (offline) to its object, which survives scene loads. The first one is `instance`.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Singleton.h"

namespace engine {
class SceneObject;
}

namespace shell {

class Demo : public engine::Component {
public:
    static inline engine::Singleton<Demo> instance;

    engine::Ref<engine::SceneObject> internetPanel; // the "no connection" panel
    engine::Ref<engine::SceneObject> internet;      // carried for the scene; not used

    void MyListener(bool isInternetAvailable);
    void CheckInternetConn() {} // the check is the host's

    void Fields(engine::FieldTable& t) override;

protected:
    void OnCreate() override;
};

} // namespace shell
