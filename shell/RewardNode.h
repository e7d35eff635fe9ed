// shell::RewardNode — receives the host activity's messages and hands them to the bridge.
//
// The host addresses its messages to the scene object carrying this component by name, so that object
// survives scene loads from its first frame on. It also watches the Delete key, which wipes the whole
// key-value store (a developer's reset of every game's progress).
#pragma once

#include "engine/core/Component.h"

#include <string>

namespace shell {

class RewardNode : public engine::Component {
public:
    // ---- host messages (also reachable directly, e.g. from tests) ----------------------------------
    void RewardSuccess();                // fires Constant::instance's rewardEvent
    void buySuccess();                   // fires Constant::instance's orderEvent
    void budan(const std::string& sNum); // the host re-delivered order sNum: stores "budan" + sNum = 1

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
};

} // namespace shell
