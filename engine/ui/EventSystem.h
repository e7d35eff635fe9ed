// engine::EventSystem — pointer input for the interface, once per frame right after input.
//
// Each frame it lays out the canvases, finds for the primary pointer and for every finger the
// top-most raycast target under it (overlay canvases above camera and world canvases, then higher
// sortingOrder, then later in the scene; within a canvas later siblings and children above their
// parents), and delivers press, drag, release and click to the handlers (InterfacePointerHandler).
// Graphics under a fade group that does not block raycasts are passed through; under one that is not
// interactable they still block but get no presses or clicks. While fingers touch the screen the
// primary pointer is not dispatched again (back-ends may mirror the first finger as the mouse).
//
// Install() once per app: it tells Physics2D which presses the interface took. The app runs ProcessFrame
// in the interface-pointer stage, before the world's pointer, and lays out the canvases before drawing.
#pragma once

#include "engine/core/Math.h"

#include <vector>

namespace engine {

class Graphic;

class EventSystem {
public:
    static void Install();

    // ---- queries (answers for this frame's input) ----------------------------------------------------
    static bool IsPointerOverInterface();             // the primary pointer (mouse or first finger)
    static bool IsPointerOverInterface(int fingerId); // a finger by id; -1 is the primary pointer
    // The top-most graphic that takes a hit at a screen point, now (null when none).
    static Graphic* RaycastTop(const Vec2& screen);
    // Every graphic under a screen point that takes hits, top-most first.
    static std::vector<Graphic*> RaycastAll(const Vec2& screen);

    // ---- frame -------------------------------------------------------------------------------------------
    static void ProcessFrame(); // what the hook runs; tests without an App may call it
    static void Reset();        // forgets pointers and presses
};

} // namespace engine
