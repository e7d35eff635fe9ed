// engine::Input — this frame's pointer, touches, wheel and keys, as the back-end delivered them.
//
// Screen positions are pixels with the origin at the bottom left, y up (as the cameras expect).
// "Down" and "Up" hold for exactly the frame in which the change happened.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

enum class Key : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27, // also the Android Back key
    Space = 32,
    Alpha0 = 48,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A = 97,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Delete = 127,
    UpArrow = 273,
    DownArrow,
    RightArrow,
    LeftArrow,
    LeftShift = 304,
};

// Names as used in input scripts ("Delete", "Escape", "Space", "A", "UpArrow", "1").
Key KeyFromName(std::string_view name);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0, 0};
    Vec2 deltaPosition{0, 0};
};

class Input {
public:
    // ---- pointer (mouse button 0 = primary, also the first finger on touch screens) ------------------
    static Vec2 PointerPosition();
    static bool GetMouseButton(int button);     // held
    static bool GetMouseButtonDown(int button); // pressed this frame
    static bool GetMouseButtonUp(int button);   // released this frame
    static Vec2 MouseScrollDelta();             // y > 0 scrolls up

    // ---- touches -----------------------------------------------------------------------------------
    static int TouchCount();
    static Touch GetTouch(int index); // a default touch when out of range

    // ---- keys ----------------------------------------------------------------------------------------
    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);
    static bool AnyKeyDown();

    // ---- fed by the back-ends ------------------------------------------------------------------------
    struct State {
        Vec2 pointer{0, 0};
        bool held[3] = {false, false, false};
        bool down[3] = {false, false, false};
        bool up[3] = {false, false, false};
        Vec2 wheel{0, 0};
        std::vector<Touch> touches;
        std::vector<Key> keysHeld, keysDown, keysUp;
    };
    static State& Mutable();
    static void BeginFrame(); // clears the per-frame flags, keeps what is held
    static void PressKey(Key key);
    static void ReleaseKey(Key key);
    static void PointerMove(Vec2 position);
    static void PointerPress(int button, Vec2 position);
    static void PointerRelease(int button, Vec2 position);
    static void Reset();
};

} // namespace engine
