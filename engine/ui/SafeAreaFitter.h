// engine::SafeAreaFitter — keeps a full-screen interface root inside the device's safe area.
//
// At creation and whenever the safe area, the screen size or the orientation changed since the last
// frame, the rectangle's anchors become the safe area as fractions of the screen (its offsets stay as
// authored, normally zero). Put it on a child of a screen-space canvas that covers the screen.
#pragma once

#include "engine/core/Component.h"
#include "engine/platform/Platform.h"

namespace engine {

class SafeAreaFitter : public Component {
public:
    void Apply(); // now, changed or not

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;

private:
    bool Changed() const;
    Screen::Rect _lastArea{-1, -1, -1, -1};
    int _lastWidth = -1, _lastHeight = -1;
};

} // namespace engine
