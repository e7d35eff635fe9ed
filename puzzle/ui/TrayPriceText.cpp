#include "puzzle/ui/TrayPriceText.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/FieldTable.h"
#include "puzzle/core/TrayManager.h"
#include "puzzle/ui/LanguageTable.h"
#include "puzzle/ui/LocalizedText.h"

namespace Tessary {

void TrayPriceText::Fields(engine::FieldTable& t) {
    t.Add("trayManager", trayManager);
    t.Add("textKey", textKey);
}

void TrayPriceText::OnStart() {
    if (!trayManager)
        trayManager = Owner()->GetComponentInParent<TrayManager>();
    Refresh();
}

void TrayPriceText::Refresh() {
    TrayManager* tray = trayManager.Get();
    if (!tray) {
        engine::Log::Warning(
            engine::Format("[TrayPriceText] '{0}' has no tray; its price text stays as authored.", Name()));
        return;
    }
    auto* text = GetComponent<LocalizedText>();
    if (!text) {
        engine::Log::Warning(engine::Format(
            "[TrayPriceText] '{0}' has no LocalizedText; its price text stays as authored.", Name()));
        return;
    }
    // A missing key would blank both texts; the label then keeps what it shows.
    if (!LanguageTable::Has(textKey)) {
        LanguageTable::Chinese(textKey); // logs the missing key once
        return;
    }
    text->SetFormatted(textKey, tray->moreSlotsBuyPrice);
}

ENGINE_COMPONENT(TrayPriceText)

} // namespace Tessary
