// GameController — the weighted blocker's consumer: makes a blocker at start, configures it and answers
// its decisions with log lines (and a "BlockMessage" marker object when blocked).
//
// It does not start a check; callers reach the blocker through Blocker() and call Revalidate().
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "location/MultiAPILocationBlocker.h"

#include <optional>
#include <string>

namespace location {

class GameController : public engine::Component {
public:
    MultiAPILocationBlocker* Blocker() const { return _blocker.Get(); } // empty before start

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void OnLocationChecked(const std::string& result,
                           const std::optional<MultiAPILocationBlocker::LocationData>& location,
                           bool blocked);
    void OnStatusUpdate(const std::string& message);

    engine::Ref<MultiAPILocationBlocker> _blocker;
    engine::EventToken _checkToken = 0;
    engine::EventToken _statusToken = 0;
};

} // namespace location
