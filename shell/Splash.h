// shell::Splash — the router scene: shows its picture, then always goes on to scene position 1.
//
// The "Scene" key that mode choosers write before coming here is deliberately not consulted.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>

namespace engine {
class Image;
class Sprite;
} // namespace engine

namespace shell {

class Splash : public engine::Component {
public:
    static constexpr double RouteAfterSeconds = 0.1;
    static constexpr int TargetScenePosition = 1;

    engine::Ref<engine::Image> SplashImage;
    std::shared_ptr<engine::Sprite> splashSprite;

    void Fields(engine::FieldTable& t) override;

protected:
    void OnCreate() override;

private:
    engine::Task Route();
};

} // namespace shell
