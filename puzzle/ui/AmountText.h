// Tessary::AmountText — a label's language-table text with one number filled in ("{0}"), the number
// read from the object the label belongs to, so the label always names the amount that object really
// uses, in either language. Each kind of label (TrayPriceText, ShopCoinsText) says where its number
// comes from. Put it beside the label's LocalizedText (the authored texts stay when the key or the
// number's owner is missing).
#pragma once

#include "engine/core/Component.h"

#include <optional>
#include <string>

namespace Tessary {

class AmountText : public engine::Component {
public:
    // ---- authored ------------------------------------------------------------------------------------
    std::string textKey; // "{0}" is the amount

    void Fields(engine::FieldTable& t) override;

    void Refresh(); // formats the text again with the current amount

protected:
    explicit AmountText(std::string defaultKey) : textKey(std::move(defaultKey)) {}

    void OnStart() override; // after every LocalizedText has taken its label

    virtual void FindSource() = 0;                 // fills an unset reference to the number's owner
    virtual std::optional<int> Amount() const = 0; // none without an owner
    virtual const char* SourceName() const = 0;    // the owner in the warning: "tray", "shop"
};

} // namespace Tessary
