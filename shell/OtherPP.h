// shell::OtherPP — the in-game privacy panel with its privacy-policy and user-agreement windows.
//
// At creation it puts the privacy text (the first of "yinsi", "Company/yinsi", "Company/yinsi_ly") into
// the privacy window's text control — `YsWord`, else the label at
// "PrivacyurlPanel/YSZC/Scroll View/Viewport/Content/Text" below the panel — and wires the four buttons
// to open and close the two windows. The user agreement is a web page (setting "shell.agreementUrl"),
// opened in the system browser by OnAgreement.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine {
class Button;
class SceneObject;
class TextLabel;
} // namespace engine

namespace shell {

class OtherPP : public engine::Component {
public:
    static constexpr const char* TextPath = "PrivacyurlPanel/YSZC/Scroll View/Viewport/Content/Text";

    engine::Ref<engine::SceneObject> PrivacyPanel;
    engine::Ref<engine::SceneObject> YSZCWindows; // privacy-policy window
    engine::Ref<engine::SceneObject> XYWindows;   // user-agreement window
    engine::Ref<engine::Button> YSZCBtn;          // shows YSZCWindows
    engine::Ref<engine::Button> XieYIBtn;         // shows XYWindows
    engine::Ref<engine::Button> CloseYSZ;         // hides YSZCWindows
    engine::Ref<engine::Button> CloseXY;          // hides XYWindows
    engine::Ref<engine::TextLabel> YsWord;        // the privacy window's text; found by TextPath when unset

    void YesButon(); // hides PrivacyPanel
    void NoButon() {}
    void OnAgreement(); // the user agreement in the system browser
    void OnPrivacy();   // shows YSZCWindows
    void LoadPrivacyText();

    static std::string AgreementUrl(); // setting "shell.agreementUrl"

    void Fields(engine::FieldTable& t) override;

protected:
    void OnCreate() override;
};

} // namespace shell
