#include "location/GameController.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace location {
void GameController::OnStart() {
    engine::SceneObject* holder = engine::SceneObject::Create("LocationBlocker");
    auto* blocker = holder->AddComponent<MultiAPILocationBlocker>();
    _blocker = blocker;
    // The blocker lives on its own object and may outlive us; the handlers check that we still exist.
    const engine::Ref<GameController> self(this);
    _checkToken = blocker->OnCheckComplete.Subscribe(
        [self](const std::string& result,
               const std::optional<MultiAPILocationBlocker::LocationData>& location, bool blocked) {
            if (self) {
                self->OnLocationChecked(result, location, blocked);
            }
        });
    _statusToken = blocker->OnStatusUpdate.Subscribe([self](const std::string& message) {
        if (self) {
            self->OnStatusUpdate(message);
        }
    });
    blocker->debugMode = true;
    blocker->minConsensus = 2;
    blocker->maxAPIAttempts = 5;
}

void GameController::OnDestroy() {
    if (auto* blocker = _blocker.Get()) {
        blocker->OnCheckComplete.Unsubscribe(_checkToken);
        blocker->OnStatusUpdate.Unsubscribe(_statusToken);
    }
}

void GameController::OnLocationChecked(const std::string& result,
                                       const std::optional<MultiAPILocationBlocker::LocationData>& location,
                                       bool blocked) {
    (void)result;
    // Before any check has reached consensus there is no city to name.
    const std::string city = location ? location->city : std::string("未知");
    if (blocked) {
        engine::Log::Info("游戏在该地区不可用: " + city);
        const std::string message = "抱歉，本服务在 " + city + " 地区不可用";
        (void)message; // no panel shows it; the marker object is the whole of the blocking
        engine::SceneObject::Create("BlockMessage");
        return;
    }
    engine::Log::Info("欢迎来自 " + city + " 的用户");
    engine::Log::Info("游戏开始!");
}

void GameController::OnStatusUpdate(const std::string& message) {
    engine::Log::Info("状态更新: " + message);
}

} // namespace location
