/*
 * Turns a click on an outfit button into a HomeGetMoney::ChangeClothes call with the button's
 * position. The position is looked up at each click, so it follows later changes to the list.
 */
#include "runner/hub/ClothBtn.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/FieldTable.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "runner/hub/HomeGetMoney.h"

namespace runner {

void ClothBtn::Fields(engine::FieldTable& t) {
    t.Add("clothName", clothName);
    t.Add("clothName_text", clothName_text);
}

void ClothBtn::OnCreate() {
    if (engine::TextLabel* label = clothName_text.Get())
        label->SetText(clothName);
    if (auto* button = GetComponent<engine::Button>()) {
        engine::Ref<ClothBtn> self = this;
        // Holds a Ref, so a click after this component is gone does nothing.
        button->onClick.AddListener([self] {
            if (ClothBtn* b = self.Get())
                b->Choose();
        });
    }
}

// Searches by identity and returns the first match: the third element of `choiceBtns` gives 2. The
// sibling index used otherwise also counts from 0.
int ClothBtn::ListIndex() const {
    if (HomeGetMoney* hub = HomeGetMoney::instance.Get())
        for (std::size_t i = 0; i < hub->choiceBtns.size(); ++i)
            if (hub->choiceBtns[i].Get() == this)
                return static_cast<int>(i);
    return GetTransform()->GetSiblingIndex();
}

void ClothBtn::Choose() {
    if (HomeGetMoney* hub = HomeGetMoney::instance.Get())
        hub->ChangeClothes(ListIndex());
}

} // namespace runner
