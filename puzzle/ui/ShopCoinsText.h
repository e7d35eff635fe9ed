// Tessary::ShopCoinsText — a label of the shop popup that names the coins a watched video grants, with
// the shop's own amount filled in (see AmountText).
#pragma once

#include "engine/core/Ref.h"
#include "puzzle/ui/AmountText.h"

namespace Tessary {

class ShopView;

class ShopCoinsText : public AmountText {
public:
    ShopCoinsText() : AmountText("shop.videoHint") {}

    // ---- authored ------------------------------------------------------------------------------------
    engine::Ref<ShopView> shop; // unset: the shop popup this label sits in

    void Fields(engine::FieldTable& t) override;

protected:
    void FindSource() override;
    std::optional<int> Amount() const override;
    const char* SourceName() const override { return "shop"; }
};

} // namespace Tessary
