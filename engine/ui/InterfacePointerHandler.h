// engine::InterfacePointerHandler — what a component implements to hear the pointer on the interface.
//
// The event system finds the top-most raycast target under a pointer and hands the press to the first
// component at that object or above it that implements this interface. The handler that got the press
// hears every drag and the release of that pointer, wherever it goes; a click follows the release when
// the pointer is released over the same handler. Presses and clicks are not delivered while a fade
// group above the handler is not interactable.
#pragma once

#include "engine/core/Math.h"

namespace engine {

class Camera;
class SceneObject;

struct InterfacePointerEvent {
    int pointerId = -1;             // -1 the mouse (or primary pointer), else the finger id
    Vec2 position{0, 0};            // screen pixels, origin bottom left
    Vec2 pressPosition{0, 0};       // where the press began
    Vec2 delta{0, 0};               // movement since the last event of this pointer
    const Camera* camera = nullptr; // the camera of the canvas that was hit (null on an overlay)
    SceneObject* hit = nullptr;     // the object whose graphic was hit (may be a child of the handler)
};

class InterfacePointerHandler {
public:
    virtual ~InterfacePointerHandler() = default;
    virtual void OnInterfacePointerDown(const InterfacePointerEvent&) {}
    virtual void OnInterfacePointerDrag(const InterfacePointerEvent&) {}
    virtual void OnInterfacePointerUp(const InterfacePointerEvent&) {}
    virtual void OnInterfaceClick(const InterfacePointerEvent&) {}
};

} // namespace engine
