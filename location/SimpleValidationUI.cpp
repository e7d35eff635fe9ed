/*
 * Ties the panel's widgets to one Corvel2019IPValidator. At start the panel finds or adds the
 * validator, then registers button listeners and event subscriptions and keeps their tokens. A
 * button press goes through the panel to the validator, and the answer comes back later through
 * the result, failure or progress event, which updates the texts, slider and panels. The tokens
 * kept at start are what teardown uses to undo the registrations.
 */
#include "location/SimpleValidationUI.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/data/FieldTable.h"

namespace location {
void SimpleValidationUI::Fields(engine::FieldTable& t) {
    t.Add("statusText", statusText);
    t.Add("cityText", cityText);
    t.Add("resultText", resultText);
    t.Add("validateButton", validateButton);
    t.Add("clearCacheButton", clearCacheButton);
    t.Add("progressSlider", progressSlider);
    t.Add("loadingPanel", loadingPanel);
    t.Add("blockedPanel", blockedPanel);
}

void SimpleValidationUI::OnStart() {
    // A validator already on the object is reused, so its settings and cache are shared with
    // whatever else uses it.
    Corvel2019IPValidator* found = GetComponent<Corvel2019IPValidator>();
    if (!found)
        found = Owner()->AddComponent<Corvel2019IPValidator>();
    validator = found;

    // The buttons may outlive this panel: their listeners hold a weak handle, and are removed at teardown.
    engine::Ref<SimpleValidationUI> self(this);
    if (validateButton)
        _validateToken = validateButton->onClick.AddListener([self] {
            if (self)
                self->OnValidateClicked();
        });
    if (clearCacheButton)
        _clearToken = clearCacheButton->onClick.AddListener([self] {
            if (self)
                self->OnClearCacheClicked();
        });
    // The three subscriptions are made before any button can start a run from this panel, so no
    // event of such a run is missed.
    _resultToken = found->OnConsensusReached.Subscribe([self](const MultiAPIVerification& r) {
        if (self)
            self->OnResult(r);
    });
    _failedToken = found->OnVerificationFailed.Subscribe([self](const std::string& e) {
        if (self)
            self->OnFailed(e);
    });
    _progressToken = found->OnProgressUpdate.Subscribe([self](float p) {
        if (self)
            self->OnProgress(p);
    });
    Show(loadingPanel, true);
}

void SimpleValidationUI::OnDestroy() {
    // The handle is empty once the validator is gone, and then there is nothing left to
    // unsubscribe from.
    if (validator) {
        validator->OnConsensusReached.Unsubscribe(_resultToken);
        validator->OnVerificationFailed.Unsubscribe(_failedToken);
        validator->OnProgressUpdate.Unsubscribe(_progressToken);
    }
    // A token of 0 means the listener was not added, for instance when the button was unset at
    // start.
    if (validateButton && _validateToken)
        validateButton->onClick.RemoveListener(_validateToken);
    if (clearCacheButton && _clearToken)
        clearCacheButton->onClick.RemoveListener(_clearToken);
}

void SimpleValidationUI::OnValidateClicked() {
    Show(loadingPanel, true);
    SetText(statusText, "验证中...");
    Show(blockedPanel, false);
    if (validator)
        validator->StartVerification();
}

void SimpleValidationUI::OnClearCacheClicked() {
    if (!validator)
        return;
    // Clearing comes first, so the run that follows starts with the cache already emptied.
    validator->ClearCache();
    validator->StartVerification();
}

void SimpleValidationUI::OnResult(const MultiAPIVerification& r) {
    Show(loadingPanel, false);
    if (r.isBlocked)
        Show(blockedPanel, true);
    SetText(cityText, r.city);
    SetText(resultText, "城市: " + r.city + "\n" + engine::Format("置信度: {0:P0}\n", r.confidence) +
                            engine::Format("投票数: {0}\n", r.voteCount) +
                            "共识: " + (r.consensusReached ? "是" : "否") + "\n" +
                            "访问: " + (r.accessAllowed ? "允许" : "拒绝"));
    SetText(statusText, r.accessAllowed ? "验证通过" : "访问受限");
    // The final visibility follows accessAllowed, so an allowed result also hides a panel left
    // over from an earlier refusal.
    Show(blockedPanel, !r.accessAllowed);
}

void SimpleValidationUI::OnFailed(const std::string& error) {
    Show(loadingPanel, false);
    SetText(statusText, "验证失败");
    engine::Log::Error("验证失败: " + error);
}

void SimpleValidationUI::OnProgress(float progress) {
    if (progressSlider)
        progressSlider->SetValue(progress);
}

void SimpleValidationUI::Show(const engine::Ref<engine::SceneObject>& panel, bool shown) {
    if (panel)
        panel->SetActive(shown);
}

void SimpleValidationUI::SetText(const engine::Ref<engine::TextLabel>& label, const std::string& text) {
    if (label)
        label->SetText(text);
}

} // namespace location
