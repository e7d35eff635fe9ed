/*
 * Fills the number supplied by a derived label into the translated text beside it, and leaves that
 * text alone when the number, the LocalizedText or the table entry is missing.
 */
#include "puzzle/ui/AmountText.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/data/FieldTable.h"
#include "puzzle/ui/LanguageTable.h"
#include "puzzle/ui/LocalizedText.h"

namespace Tessary {

void AmountText::Fields(engine::FieldTable& t) {
    t.Add("textKey", textKey);
}

void AmountText::OnStart() {
    // Must come first, since Refresh reads the amount from the source found here.
    FindSource();
    Refresh();
}

void AmountText::Refresh() {
    // Tests for a missing value, not for zero: an amount of 0 is still shown.
    std::optional<int> amount = Amount();
    if (!amount) {
        engine::Log::Warning(engine::Format("[{0}] '{1}' has no {2}; its text stays as authored.", TypeName(),
                                            Name(), SourceName()));
        return;
    }
    auto* text = GetComponent<LocalizedText>();
    if (!text) {
        engine::Log::Warning(engine::Format("[{0}] '{1}' has no LocalizedText; its text stays as authored.",
                                            TypeName(), Name()));
        return;
    }
    // A missing key would blank both texts; the label then keeps what it shows.
    if (!LanguageTable::Has(textKey)) {
        LanguageTable::Chinese(textKey); // logs the missing key once
        return;
    }
    text->SetFormatted(textKey, *amount);
}

} // namespace Tessary
