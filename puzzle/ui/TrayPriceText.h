// Tessary::TrayPriceText — the label of the tray's buy-a-row button, with the tray's price of one row
// filled in (see AmountText).
#pragma once

#include "engine/core/Ref.h"
#include "puzzle/ui/AmountText.h"

namespace Tessary {

class TrayManager;

class TrayPriceText : public AmountText {
public:
    TrayPriceText() : AmountText("tray.moreSlots") {}

    // ---- authored ------------------------------------------------------------------------------------
    engine::Ref<TrayManager> trayManager; // unset: the tray this label sits under

    void Fields(engine::FieldTable& t) override;

protected:
    void FindSource() override;
    std::optional<int> Amount() const override;
    const char* SourceName() const override { return "tray"; }
};

} // namespace Tessary
