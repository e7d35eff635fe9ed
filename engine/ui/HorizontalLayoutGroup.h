// engine::HorizontalLayoutGroup — lines up the active children of its rectangle from left to right,
// `spacing` apart, as a group aligned left, centred or right within the rectangle (less `padding` at
// either side). Hidden children take no room, so a row of buttons that show by rule closes up. Each
// child keeps its size delta and vertical placement; its horizontal anchors are set to the centre. Applied
// when enabled and every frame after the updates.
#pragma once

#include "engine/core/Component.h"
#include "engine/data/FieldTable.h"

namespace engine {

enum class RowAlignment { Left = 0, Center = 1, Right = 2 };

template <> struct EnumNames<RowAlignment> {
    static const std::vector<std::pair<RowAlignment, const char*>>& Get() {
        static const std::vector<std::pair<RowAlignment, const char*>> names = {
            {RowAlignment::Left, "Left"}, {RowAlignment::Center, "Center"}, {RowAlignment::Right, "Right"}};
        return names;
    }
};

class HorizontalLayoutGroup : public Component {
public:
    float spacing = 0; // between neighbours, canvas units
    float padding = 0; // kept free at the left and right ends
    RowAlignment childAlignment = RowAlignment::Center;

    void Apply(); // now

    void Fields(FieldTable& t) override;

protected:
    void OnEnable() override;
    void OnLateUpdate() override;
};

} // namespace engine
