/*
 * Turns the frame's mouse and touch state into press, drag, release and click calls on pointer
 * handlers. ProcessFrame refreshes the canvases, builds one list of graphics, and tests each
 * pointer against it; Press, Drag and Release then act on that pointer's record. The records live
 * in one function-local static, so the pointer-over queries answer from the last ProcessFrame
 * rather than testing again. A handler that took a press keeps it until the release, wherever the
 * pointer moves.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/ComponentCast.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InterfacePointerHandler.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <map>

namespace engine {
namespace {

constexpr int PrimaryPointer = -1;

struct PointerRecord {
    int id = PrimaryPointer;
    Vec2 position{0, 0};
    // Set by Press and by each event built, so a delta covers the whole way since the previous
    // event.
    Vec2 lastEventPosition{0, 0};
    Vec2 pressPosition{0, 0};
    bool over = false;
    bool held = false;
    // Cleared for all fingers at the start of a frame and set again for those the input reports; a
    // record left false is dropped.
    bool seen = false;
    Ref<Component> pressed; // the handler that took the press
};

struct SystemState {
    PointerRecord primary;
    std::map<int, PointerRecord> fingers;
};

SystemState& Events() {
    static SystemState s;
    return s;
}

// Every graphic of every canvas, top-most first.
std::vector<Graphic*> TopFirst() {
    std::vector<Graphic*> all;
    for (Canvas* c : Canvas::SortedCanvases())
        c->CollectGraphics(all);
    // Canvases and graphics are collected bottom-most first, so the reversed list lets a hit
    // search stop at its first match.
    std::reverse(all.begin(), all.end());
    return all;
}

bool TakesHit(const Graphic* g, const Vec2& screen) {
    // A graphic that fails one of these tests is passed through, and the search goes on to the one
    // below it. The plain flags come before the checks that walk the parents or need geometry.
    return g->RaycastTarget() && g->IsActiveAndEnabled() && !g->IsDestroyPending() &&
           FadeGroup::EffectiveBlocksRaycasts(g->Owner()) && g->HitsScreenPoint(screen) &&
           RectMask::Passes(g->Owner(), screen);
}

Graphic* TopHit(const std::vector<Graphic*>& order, const Vec2& screen) {
    for (Graphic* g : order)
        if (TakesHit(g, screen))
            return g;
    return nullptr;
}

// Climbs from the object through its parents, so a hit on a label inside a button finds the
// button's handler. A disabled or dying handler does not end the climb. Among several on one
// object the first in component order wins.
Component* FindHandler(SceneObject* object) {
    for (SceneObject* o = object; o; o = o->Parent())
        for (auto& c : o->Components())
            if (ComponentCast<InterfacePointerHandler>(c.get()) && c->IsActiveAndEnabled() &&
                !c->IsDestroyPending())
                return c.get();
    return nullptr;
}

InterfacePointerHandler* AsHandler(Component* c) {
    return c ? ComponentCast<InterfacePointerHandler>(c) : nullptr;
}

// Building an event also uses up the movement: with the last event at (10, 5) and the pointer at
// (14, 5) the delta is (4, 0), and the next event measures from (14, 5). Call it once per delivery
// step, or the second event loses its delta.
InterfacePointerEvent MakeEvent(PointerRecord& p, Component* handler, Graphic* hit) {
    InterfacePointerEvent e;
    e.pointerId = p.id;
    e.position = p.position;
    e.pressPosition = p.pressPosition;
    e.delta = p.position - p.lastEventPosition;
    e.hit = hit ? hit->Owner() : nullptr;
    if (handler)
        if (auto* canvas = handler->Owner()->GetComponentInParent<Canvas>())
            e.camera = canvas->EventCamera();
    p.lastEventPosition = p.position;
    return e;
}

void Press(PointerRecord& p, Graphic* hit) {
    // Set even when no handler takes the press, so the pointer still counts as held until its
    // release.
    p.held = true;
    p.pressPosition = p.position;
    // Gives the press event a zero delta instead of the way travelled since some earlier event.
    p.lastEventPosition = p.position;
    Component* handler = hit ? FindHandler(hit->Owner()) : nullptr;
    if (handler && !FadeGroup::EffectiveInteractable(handler->Owner()))
        handler = nullptr; // it still blocks: the press just goes nowhere
    p.pressed = handler;
    if (handler)
        AsHandler(handler)->OnInterfacePointerDown(MakeEvent(p, handler, hit));
}

// Goes to the handler that took the press, even when the pointer has left it; the current hit is
// only reported in the event.
void Drag(PointerRecord& p, Graphic* hit) {
    if (p.position == p.lastEventPosition)
        return;
    Component* handler = p.pressed.Get();
    if (handler && handler->IsActiveAndEnabled())
        AsHandler(handler)->OnInterfacePointerDrag(MakeEvent(p, handler, hit));
}

void Release(PointerRecord& p, Graphic* hit, bool canceled) {
    p.held = false;
    // The press leaves the record before any callback runs, while this copy lets the handler be
    // looked up again after its release callback.
    Ref<Component> pressed = p.pressed;
    p.pressed.Reset();
    Component* handler = pressed.Get();
    if (!handler || !handler->IsActiveAndEnabled())
        return;
    InterfacePointerEvent e = MakeEvent(p, handler, hit);
    AsHandler(handler)->OnInterfacePointerUp(e);
    // The release handler may have switched things off or destroyed them: look again.
    handler = pressed.Get();
    // A canceled release still delivers the up call, so the handler can end its pressed state, but
    // never a click.
    if (canceled || !handler || !handler->IsActiveAndEnabled())
        return;
    // Compares handlers, not graphics: a press on a button's label and a release on its icon still
    // make a click.
    Component* under = hit ? FindHandler(hit->Owner()) : nullptr;
    if (under == handler && FadeGroup::EffectiveInteractable(handler->Owner()))
        AsHandler(handler)->OnInterfaceClick(e);
}

bool AnyFingerHeld() {
    for (auto& [id, f] : Events().fingers)
        if (f.held)
            return true;
    return false;
}

} // namespace

// Drops held presses silently; their handlers get no release call.
void EventSystem::Reset() {
    Events() = SystemState{};
}

void EventSystem::Install() {
    Reset();
    Physics2D::PointerOverInterface() = [] { return EventSystem::IsPointerOverInterface(); };
}

bool EventSystem::IsPointerOverInterface() {
    return Events().primary.over;
}

// An ended finger keeps its record until the next ProcessFrame no longer sees it, so this still
// answers in the frame of its release. An unknown id gives false.
bool EventSystem::IsPointerOverInterface(int fingerId) {
    if (fingerId == PrimaryPointer)
        return Events().primary.over;
    auto it = Events().fingers.find(fingerId);
    return it != Events().fingers.end() && it->second.over;
}

Graphic* EventSystem::RaycastTop(const Vec2& screen) {
    return TopHit(TopFirst(), screen);
}

std::vector<Graphic*> EventSystem::RaycastAll(const Vec2& screen) {
    std::vector<Graphic*> out;
    for (Graphic* g : TopFirst())
        if (TakesHit(g, screen))
            out.push_back(g);
    return out;
}

void EventSystem::ProcessFrame() {
    Canvas::ForceUpdateCanvases();
    // Shared by all pointers of the frame. TakesHit checks the state anew each time, so a graphic
    // switched off by one pointer's handler is passed through for the next.
    const std::vector<Graphic*> order = TopFirst();
    auto& s = Events();

    // Fingers first: while any finger is on the screen the primary pointer is left alone for presses.
    for (auto& [id, f] : s.fingers)
        f.seen = false;
    const int touchCount = Input::TouchCount();
    for (int i = 0; i < touchCount; ++i) {
        Touch t = Input::GetTouch(i);
        PointerRecord& f = s.fingers[t.fingerId];
        f.id = t.fingerId;
        f.seen = true;
        f.position = t.position;
        Graphic* hit = TopHit(order, f.position);
        f.over = hit != nullptr;
        switch (t.phase) {
        case TouchPhase::Began:
            // The end of the earlier touch was missed: cancel it first, so the old handler gets
            // its release before the new press replaces it.
            if (f.held)
                Release(f, hit, true);
            Press(f, hit);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            if (f.held)
                Drag(f, hit);
            break;
        case TouchPhase::Ended:
            if (f.held)
                Release(f, hit, false);
            break;
        case TouchPhase::Canceled:
            if (f.held)
                Release(f, hit, true);
            break;
        }
    }
    // A finger that vanished without an end phase is released as canceled, with no hit. Erasing
    // returns the next iterator, so the loop advances by itself only when it keeps a record.
    for (auto it = s.fingers.begin(); it != s.fingers.end();) {
        if (!it->second.seen) {
            if (it->second.held)
                Release(it->second, nullptr, true);
            it = s.fingers.erase(it);
        } else {
            ++it;
        }
    }

    PointerRecord& p = s.primary;
    p.id = PrimaryPointer;
    p.position = Input::PointerPosition();
    Graphic* hit = TopHit(order, p.position);
    p.over = hit != nullptr;
    const bool fingersActive = touchCount > 0 || AnyFingerHeld();
    // A primary press begun before the fingers came down still goes on to its drag and release.
    // The over flag is already up to date at this point.
    if (fingersActive && !p.held)
        return;
    if (Input::GetMouseButtonDown(0)) {
        if (p.held)
            Release(p, hit, true); // a release we never heard of
        Press(p, hit);
    } else if (p.held && Input::GetMouseButton(0)) {
        Drag(p, hit);
    }
    // Kept apart from the chain above, so a button that goes down and up within one frame gets
    // press, release and click together.
    if (Input::GetMouseButtonUp(0) && p.held)
        Release(p, hit, false);
}

} // namespace engine
