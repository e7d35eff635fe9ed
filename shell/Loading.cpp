#include "shell/Loading.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Prefs.h"
#include "engine/ui/Image.h"
#include "shell/ClickRewardPanel.h"

namespace shell {

void Loading::Fields(engine::FieldTable& t) {
    t.Add("EndTime", EndTime);
    t.Add("StartTime", StartTime);
    t.Add("Di", Di);
    t.Add("_deeplink", _deeplink);
}

void Loading::OnCreate() {
    // The bar grows from the left whatever the scene set its image to.
    if (Di)
        Di->SetType(engine::ImageType::Filled);
    if (engine::Prefs::GetInt("fristdeep", 0) != 0)
        return;
    if (_deeplink) {
        _deeplink->SetActive(true);
        if (auto* panel = _deeplink->GetComponent<ClickRewardPanel>())
            panel->OpenPanel();
    } else {
        engine::Log::Warning("Loading has no first-launch panel to show.");
    }
    engine::Prefs::SetInt("fristdeep", 1);
}

void Loading::OnUpdate() {
    StartTime += engine::Time::DeltaTime();
    if (!Di || Di->FillAmount() > FullBeyond)
        return;
    // A zero EndTime would divide by zero; it means "full at once".
    Di->SetFillAmount(EndTime > 0 ? StartTime / EndTime : 1.f);
}
} // namespace shell
