/*
 * Gives AmountText the tray's moreSlotsBuyPrice, read at each call, or no amount without a tray.
 * FindSource searches the owner's parents only when no tray was set.
 */
#include "puzzle/ui/TrayPriceText.h"

#include "engine/core/SceneObject.h"
#include "engine/data/FieldTable.h"
#include "puzzle/core/TrayManager.h"

namespace Tessary {

void TrayPriceText::Fields(engine::FieldTable& t) {
    t.Add("trayManager", trayManager);
    AmountText::Fields(t);
}

void TrayPriceText::FindSource() {
    if (!trayManager)
        trayManager = Owner()->GetComponentInParent<TrayManager>();
}

std::optional<int> TrayPriceText::Amount() const {
    if (TrayManager* tray = trayManager.Get())
        return tray->moreSlotsBuyPrice;
    return std::nullopt;
}
} // namespace Tessary
