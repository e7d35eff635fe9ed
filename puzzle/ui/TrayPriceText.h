// Tessary::TrayPriceText — the label of the tray's buy-a-row button: a language-table text with the
// tray's price filled in, so the label always names what a row really costs, in either language. Put it
// beside the label's LocalizedText (the authored texts stay when the key is missing).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace Tessary {

class TrayManager;

class TrayPriceText : public engine::Component {
public:
    // ---- authored ------------------------------------------------------------------------------------
    engine::Ref<TrayManager> trayManager;   // unset: the tray this label sits under
    std::string textKey = "tray.moreSlots"; // "{0}" is the price of one row

    void Fields(engine::FieldTable& t) override;

    void Refresh(); // formats the text again with the tray's current price

protected:
    void OnStart() override; // after every LocalizedText has taken its label
};

} // namespace Tessary
