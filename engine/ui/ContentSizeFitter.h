// engine::ContentSizeFitter — sizes its rectangle to the text label on the same object: with
// verticalFit PreferredSize the height becomes the height of all the label's lines at its current
// width, with horizontalFit PreferredSize the width becomes its widest line. Applied when enabled and
// in every frame the text or its size changed, so a long text in a scroll view's content gets its
// whole height and the view scrolls over all of it.
#pragma once

#include "engine/core/Component.h"
#include "engine/data/FieldTable.h"

#include <cstdint>

namespace engine {

enum class FitMode { Unconstrained = 0, PreferredSize = 1 };

template <> struct EnumNames<FitMode> {
    static const std::vector<std::pair<FitMode, const char*>>& Get() {
        static const std::vector<std::pair<FitMode, const char*>> names = {
            {FitMode::Unconstrained, "Unconstrained"}, {FitMode::PreferredSize, "PreferredSize"}};
        return names;
    }
};

class ContentSizeFitter : public Component {
public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::PreferredSize;

    void Apply(); // now

    void Fields(FieldTable& t) override;

protected:
    void OnEnable() override;
    void OnLateUpdate() override;

private:
    std::uint64_t _appliedVersion = 0;
};

} // namespace engine
