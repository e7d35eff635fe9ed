#include "shell/OtherPP.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Settings.h"
#include "engine/data/FieldTable.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "shell/Constant.h"

namespace shell {

namespace {

// The project's own page; a build for a publisher sets its address in the settings file.
constexpr const char* DefaultAgreementUrl = "https://tessary.example/user-agreement";

// Binds `button` to show or hide `window`; the handles make a late click after either is gone harmless.
void Bind(engine::Button* button, const engine::Ref<engine::SceneObject>& window, bool show) {
    if (!button)
        return;
    button->onClick.AddListener([window, show] {
        if (engine::SceneObject* w = window.Get())
            w->SetActive(show);
    });
}

} // namespace

void OtherPP::Fields(engine::FieldTable& t) {
    t.Add("PrivacyPanel", PrivacyPanel);
    t.Add("YSZCWindows", YSZCWindows);
    t.Add("XYWindows", XYWindows);
    t.Add("YSZCBtn", YSZCBtn);
    t.Add("XieYIBtn", XieYIBtn);
    t.Add("CloseYSZ", CloseYSZ);
    t.Add("CloseXY", CloseXY);
    t.Add("YsWord", YsWord);
}

void OtherPP::OnCreate() {
    RegisterMessage("YesButon", [this] { YesButon(); });
    RegisterMessage("NoButon", [this] { NoButon(); });
    RegisterMessage("OnAgreement", [this] { OnAgreement(); });
    RegisterMessage("OnPrivacy", [this] { OnPrivacy(); });
    LoadPrivacyText();
    Bind(YSZCBtn.Get(), YSZCWindows, true);
    Bind(XieYIBtn.Get(), XYWindows, true);
    Bind(CloseYSZ.Get(), YSZCWindows, false);
    Bind(CloseXY.Get(), XYWindows, false);
}

void OtherPP::LoadPrivacyText() {
    engine::TextLabel* label = YsWord.Get();
    if (!label)
        if (engine::SceneObject* found = Owner()->FindChild(TextPath))
            label = found->GetComponent<engine::TextLabel>();
    if (!label) {
        engine::Log::Warning("NewYSZC privacy Text was not found.");
        return;
    }
    // The bridge's reading of the resources; without a bridge the same resources are read directly.
    std::string text;
    if (Constant* bridge = Constant::instance.Get())
        text = bridge->getPrivacyContent();
    else
        text = Constant::ReadPrivacyText();
    if (!text.empty())
        label->SetText(text);
}

void OtherPP::YesButon() {
    if (PrivacyPanel)
        PrivacyPanel->SetActive(false);
}

void OtherPP::OnPrivacy() {
    if (YSZCWindows)
        YSZCWindows->SetActive(true);
}

void OtherPP::OnAgreement() {
    engine::Application::OpenUrl(AgreementUrl());
}

std::string OtherPP::AgreementUrl() {
    return engine::Settings::Current().GetString("shell.agreementUrl", DefaultAgreementUrl);
}
} // namespace shell
