// location::SimpleValidationUI — a small panel that drives one consensus validator: a validate button,
// a clear-cache button, a progress slider, status, city and result texts, a loading panel and a
// "blocked" panel.
//
// The validator is the one on the same scene object (one is added when there is none). Nothing is
// verified until a button is pressed. Every control is optional; a missing one is skipped.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "location/Corvel2019IPValidator.h"

#include <cstdint>
#include <string>

namespace location {

class SimpleValidationUI : public engine::Component {
public:
    // ---- authored fields -----------------------------------------------------------------------------
    engine::Ref<engine::TextLabel> statusText;
    engine::Ref<engine::TextLabel> cityText;
    engine::Ref<engine::TextLabel> resultText;
    engine::Ref<engine::Button> validateButton;
    engine::Ref<engine::Button> clearCacheButton;
    engine::Ref<engine::Slider> progressSlider; // 0..1
    engine::Ref<engine::SceneObject> loadingPanel;
    engine::Ref<engine::SceneObject> blockedPanel;

    void Fields(engine::FieldTable& t) override;

    // ---- what the buttons do ---------------------------------------------------------------------------
    void OnValidateClicked();   // shows the loading panel and "验证中...", then starts a verification
    void OnClearCacheClicked(); // clears the validator's cache, then starts a verification

    Corvel2019IPValidator* Validator() const { return validator.Get(); }

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void OnResult(const MultiAPIVerification& result);
    void OnFailed(const std::string& error);
    void OnProgress(float progress);
    static void Show(const engine::Ref<engine::SceneObject>& panel, bool shown);
    static void SetText(const engine::Ref<engine::TextLabel>& label, const std::string& text);

    engine::Ref<Corvel2019IPValidator> validator;
    engine::EventToken _resultToken = 0, _failedToken = 0, _progressToken = 0;
    std::uint64_t _validateToken = 0, _clearToken = 0;
};

} // namespace location
