// runner::ClothBtn — one button of the wardrobe's outfit list: a click shows the outfit of its place in
// the list (HomeGetMoney::choiceBtns, or its place among its siblings when the list does not hold it).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine {
class TextLabel;
}

namespace runner {

class ClothBtn : public engine::Component {
public:
    std::string clothName;                         // shown in the wardrobe's name label
    engine::Ref<engine::TextLabel> clothName_text; // the button's own label, when it has one

    void Fields(engine::FieldTable& t) override;

    void Choose();
    int ListIndex() const;

protected:
    void OnCreate() override;
};

} // namespace runner
