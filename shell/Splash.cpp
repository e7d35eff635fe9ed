/*
 * Sets the picture, then leaves for the next scene from a task that waits a tenth of a second.
 */
#include "shell/Splash.h"

#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/data/SceneManager.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"

namespace shell {

void Splash::Fields(engine::FieldTable& t) {
    t.Add("SplashImage", SplashImage);
    t.Add("splashSprite", splashSprite);
}

void Splash::OnCreate() {
    // With either one unset the picture is skipped, but the route still runs.
    if (SplashImage && splashSprite)
        SplashImage->SetSprite(splashSprite);
    StartTask(Route());
}

engine::Task Splash::Route() {
    co_await engine::Delay(RouteAfterSeconds);
    engine::SceneManager::RequestSceneLoad(TargetScenePosition);
}
} // namespace shell
