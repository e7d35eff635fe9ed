/*
 * Turns press, release and move events into state that can be polled during a frame. Held lists
 * last across frames, while down, up and wheel values last until the next BeginFrame. BeginFrame
 * therefore has to run before the frame's events are fed in, or it would wipe them. Everything
 * lives in the single State behind Mutable().
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace engine {

Input::State& Input::Mutable() {
    static State state;
    return state;
}

void Input::Reset() {
    // Held keys and buttons are dropped without an up being reported.
    Mutable() = State{};
}

// Ignores case and tries the named keys first, then single letters and digits. Anything else, the
// empty string included, gives Key::None.
Key KeyFromName(std::string_view name) {
    std::string n(name);
    std::string lower;
    for (char c : n)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const std::pair<const char*, Key> names[] = {
        {"delete", Key::Delete},         {"escape", Key::Escape},
        {"back", Key::Escape},           {"space", Key::Space},
        {"return", Key::Return},         {"enter", Key::Return},
        {"backspace", Key::Backspace},   {"tab", Key::Tab},
        {"uparrow", Key::UpArrow},       {"up", Key::UpArrow},
        {"downarrow", Key::DownArrow},   {"down", Key::DownArrow},
        {"leftarrow", Key::LeftArrow},   {"left", Key::LeftArrow},
        {"rightarrow", Key::RightArrow}, {"right", Key::RightArrow},
        {"leftshift", Key::LeftShift},   {"shift", Key::LeftShift},
    };
    for (auto& [text, key] : names)
        if (lower == text)
            return key;
    // Needs Key::A and the letters after it to be consecutive: "C" is lowered to 'c' and gives
    // Key::A + 2.
    if (lower.size() == 1 && lower[0] >= 'a' && lower[0] <= 'z')
        return static_cast<Key>(static_cast<int>(Key::A) + (lower[0] - 'a'));
    if (lower.size() == 1 && lower[0] >= '0' && lower[0] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Alpha0) + (lower[0] - '0'));
    return Key::None;
}

namespace {
bool Has(const std::vector<Key>& list, Key key) {
    return std::find(list.begin(), list.end(), key) != list.end();
}
bool ValidButton(int b) {
    return b >= 0 && b < 3;
}
} // namespace

Vec2 Input::PointerPosition() {
    return Mutable().pointer;
}
bool Input::GetMouseButton(int b) {
    // The range check comes first, so a bad button number reads as false and never indexes the
    // array.
    return ValidButton(b) && Mutable().held[b];
}
bool Input::GetMouseButtonDown(int b) {
    return ValidButton(b) && Mutable().down[b];
}
bool Input::GetMouseButtonUp(int b) {
    return ValidButton(b) && Mutable().up[b];
}
Vec2 Input::MouseScrollDelta() {
    return Mutable().wheel;
}
int Input::TouchCount() {
    return static_cast<int>(Mutable().touches.size());
}

Touch Input::GetTouch(int index) {
    auto& t = Mutable().touches;
    if (index < 0 || index >= static_cast<int>(t.size()))
        return {};
    return t[static_cast<std::size_t>(index)];
}

bool Input::GetKey(Key key) {
    return Has(Mutable().keysHeld, key);
}
bool Input::GetKeyDown(Key key) {
    return Has(Mutable().keysDown, key);
}
bool Input::GetKeyUp(Key key) {
    return Has(Mutable().keysUp, key);
}
bool Input::AnyKeyDown() {
    // Button 0 counts as a key here; buttons 1 and 2 and touches do not.
    return !Mutable().keysDown.empty() || Mutable().down[0];
}

void Input::BeginFrame() {
    auto& s = Mutable();
    for (int i = 0; i < 3; ++i)
        s.down[i] = s.up[i] = false;
    s.wheel = {0, 0};
    s.keysDown.clear();
    s.keysUp.clear();
    // Ended touches leave; the rest are stationary until they move again.
    std::erase_if(s.touches, [](const Touch& t) {
        // A touch that ended stays readable until this point, so the frame can still see its last
        // phase.
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0, 0};
    }
}

void Input::PressKey(Key key) {
    auto& s = Mutable();
    // Repeated presses of a held key are ignored, so a key reports down once until it is released.
    if (!Has(s.keysHeld, key)) {
        s.keysHeld.push_back(key);
        s.keysDown.push_back(key);
    }
}

void Input::ReleaseKey(Key key) {
    auto& s = Mutable();
    // A release without a press reports nothing. A key pressed and released between two BeginFrame
    // calls is in both keysDown and keysUp, so a quick tap is not lost.
    if (Has(s.keysHeld, key)) {
        std::erase(s.keysHeld, key);
        s.keysUp.push_back(key);
    }
}

void Input::PointerMove(Vec2 position) {
    Mutable().pointer = position;
}

void Input::PointerPress(int button, Vec2 position) {
    if (!ValidButton(button))
        return;
    auto& s = Mutable();
    s.pointer = position;
    // Tested before held is set below; the other order would never report a down.
    if (!s.held[button])
        s.down[button] = true;
    s.held[button] = true;
}

void Input::PointerRelease(int button, Vec2 position) {
    if (!ValidButton(button))
        return;
    auto& s = Mutable();
    s.pointer = position;
    if (s.held[button])
        s.up[button] = true;
    s.held[button] = false;
}

} // namespace engine
