/*
 * Gives AmountText the shop's freeCoins, or no amount without a shop. A shop set in the scene is
 * kept; otherwise FindSource looks among the owner's parents.
 */
#include "puzzle/ui/ShopCoinsText.h"

#include "engine/core/SceneObject.h"
#include "engine/data/FieldTable.h"
#include "puzzle/ui/ShopView.h"

namespace Tessary {

void ShopCoinsText::Fields(engine::FieldTable& t) {
    t.Add("shop", shop);
    AmountText::Fields(t);
}

void ShopCoinsText::FindSource() {
    if (!shop)
        shop = Owner()->GetComponentInParent<ShopView>();
}

std::optional<int> ShopCoinsText::Amount() const {
    if (ShopView* view = shop.Get())
        return view->freeCoins;
    return std::nullopt;
}
} // namespace Tessary
