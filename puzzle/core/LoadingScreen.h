// Tessary::LoadingScreen — fills a progress bar over a fixed time on unscaled time, then loads the
// puzzle scene.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tasks/Task.h"

#include <string>

namespace engine {
class Image;
}

namespace Tessary {

class LoadingScreen : public engine::Component {
public:
    engine::Ref<engine::Image> progressBar; // an image with a horizontal fill
    std::string sceneToLoad = "GameScene";  // nothing is loaded when empty
    float loadingDuration = 2.f;            // seconds

    void Fields(engine::FieldTable& t) override;

protected:
    void OnStart() override;

private:
    engine::Task Fill();
    void SetFill(float amount);
};

} // namespace Tessary
