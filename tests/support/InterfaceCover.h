// What the interface draws over a panel, and which of its buttons leave the screen: checks for screens
// whose controls must not hide behind (or show through) what is drawn above them.
#pragma once

#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

namespace testing_support {

// Graphics outside `panel`'s subtree that this frame's interface draws after the panel's first graphic
// and that overlap one of the panel's graphics on screen, by object name. Empty: the panel is on top.
std::vector<std::string> DrawnOver(const engine::SceneObject* panel);

// Graphics outside `object`'s subtree that this frame's interface draws, in any order, where one of
// the object's own graphics is on screen, by object name. Empty: it shares its place with nothing.
std::vector<std::string> SharingTheScreenWith(const engine::SceneObject* object);

// Active buttons under `panel` whose screen rectangle is not wholly on a screen of `screen` pixels.
std::vector<std::string> ButtonsOffScreen(const engine::SceneObject* panel, engine::Vec2 screen);

} // namespace testing_support
