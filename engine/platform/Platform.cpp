/*
 * Keeps the app's platform state in one process-wide object and implements the static calls of
 * Platform, Screen and Application as reads and writes of it. Host calls go through CallHost to
 * the current AndroidHost and come back as a HostResult. Messages the other way are queued by
 * SendHostMessage and handed to scene objects when DeliverHostMessages runs. ScriptedHost stands
 * in for a device: it records calls and answers from tables filled beforehand.
 */
#include "engine/platform/Platform.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <deque>

namespace engine {
namespace {

struct PlatformState {
    PlatformKind kind = PlatformKind::Desktop;
    std::shared_ptr<AndroidHost> host;
    std::filesystem::path writable = std::filesystem::temp_directory_path();
    struct Message {
        std::string object, method, argument;
    };
    std::deque<Message> messages;
    int width = 1080, height = 1920;
    // While false, SafeArea ignores safeArea and derives the rectangle from width and height.
    bool safeAreaSet = false;
    Screen::Rect safeArea;
    int sleepTimeout = Screen::SystemSetting;
    bool quit = false;
    std::function<void(const std::string&)> urlOpener;
};

// A function-local static is built on first use, so code running during static initialisation can
// already call Platform, Screen and Application.
PlatformState& Plat() {
    static PlatformState s;
    return s;
}

} // namespace

std::string HostValueText(const HostValue& value) {
    if (auto* i = std::get_if<int>(&value))
        return std::to_string(*i);
    if (auto* b = std::get_if<bool>(&value))
        return *b ? "True" : "False";
    if (auto* s = std::get_if<std::string>(&value))
        return *s;
    // Reached only for std::monostate, the value of a Void call.
    return "";
}

HostValue ScriptedHost::Call(const std::string& method, const std::vector<HostValue>& args,
                             HostReturn returns) {
    // Recorded before anything can throw, so CallNames and CallCount include failed calls as well.
    _calls.push_back({method, args, returns});
    // A scripted failure wins over an action and an answer for the same method; neither is looked
    // at.
    if (auto f = _failures.find(method); f != _failures.end())
        throw HostError("host method " + method + " failed: " + f->second);
    // The action runs before the answer is looked up, so an action that calls Answer for this
    // method decides what this very call returns.
    if (auto a = _actions.find(method); a != _actions.end())
        a->second(args);
    auto it = _answers.find(method);
    switch (returns) {
    case HostReturn::Void:
        return {};
    case HostReturn::Int:
        // An answer counts only if its type matches the requested one: a stored string "12" asked
        // for as Int gives 0, just like a method with no answer.
        return it != _answers.end() && std::holds_alternative<int>(it->second) ? it->second : HostValue(0);
    case HostReturn::Bool:
        return it != _answers.end() && std::holds_alternative<bool>(it->second) ? it->second
                                                                                : HostValue(false);
    case HostReturn::String:
        return it != _answers.end() && std::holds_alternative<std::string>(it->second)
                   ? it->second
                   : HostValue(std::string());
    }
    return {};
}

void ScriptedHost::Answer(const std::string& method, HostValue value) {
    _answers[method] = std::move(value);
}
// Stays in force for the life of the host: a later Answer or OnCall for the method does not lift
// it.
void ScriptedHost::Fail(const std::string& method, const std::string& why) {
    _failures[method] = why;
}
void ScriptedHost::OnCall(const std::string& method,
                          std::function<void(const std::vector<HostValue>&)> action) {
    _actions[method] = std::move(action);
}

std::vector<std::string> ScriptedHost::CallNames() const {
    std::vector<std::string> out;
    for (auto& c : _calls)
        out.push_back(c.method);
    return out;
}

int ScriptedHost::CallCount(const std::string& method) const {
    int n = 0;
    for (auto& c : _calls)
        n += c.method == method;
    return n;
}

PlatformKind Platform::Kind() {
    return Plat().kind;
}
std::string Platform::Name() {
    return Plat().kind == PlatformKind::Android ? "Android" : "LinuxDesktop";
}

void Platform::SimulateAndroid(std::shared_ptr<AndroidHost> host) {
    Plat().kind = PlatformKind::Android;
    Plat().host = std::move(host);
}

// Drops the host and undelivered messages, so nothing meant for the simulated device reaches the
// next app. Screen size, writable directory, quit flag and URL opener keep their values.
void Platform::UseDesktop() {
    Plat().kind = PlatformKind::Desktop;
    Plat().host.reset();
    Plat().messages.clear();
    // A new app starts from a plain screen too.
    Plat().safeAreaSet = false;
    Plat().sleepTimeout = Screen::SystemSetting;
}

std::shared_ptr<AndroidHost> Platform::CurrentActivity() {
    return Plat().kind == PlatformKind::Android ? Plat().host : nullptr;
}

HostResult Platform::CallHost(const std::string& method, const std::vector<HostValue>& args,
                              HostReturn returns) {
    // The local shared_ptr keeps the host alive until the call returns, even if the call itself
    // leads to UseDesktop or SimulateAndroid replacing it.
    auto activity = CurrentActivity();
    // True on desktop, and also on Android when SimulateAndroid was given a null host.
    if (!activity)
        return {false, {}, "no host activity is available."};
    try {
        return {true, activity->Call(method, args, returns), {}};
    } catch (const std::exception& e) {
        return {false, {}, e.what()};
    }
}

void Platform::SendHostMessage(std::string objectName, std::string method, std::string argument) {
    Plat().messages.push_back({std::move(objectName), std::move(method), std::move(argument)});
}

void Platform::DeliverHostMessages() {
    // Takes the whole queue first: a handler that sends another message appends to the fresh
    // queue, not to the one being looped over, and that message waits for the next delivery.
    auto messages = std::move(Plat().messages);
    // A moved-from deque has unspecified contents, so it is emptied explicitly.
    Plat().messages.clear();
    for (auto& m : messages) {
        // Looked up per message, so an object created by an earlier message's handler can receive
        // a later one.
        SceneObject* target = World::Get().Find(m.object);
        if (!target) {
            Log::Warning("Host message " + m.method + " for \"" + m.object +
                         "\" dropped: no such active object.");
            continue;
        }
        // An empty argument is passed as a default MessageArg, not as an empty string.
        MessageArg arg = m.argument.empty() ? MessageArg{} : MessageArg{m.argument};
        if (!target->SendMessage(m.method, arg))
            Log::Warning("Host message " + m.method + " reached \"" + m.object +
                         "\", which has no handler for it.");
    }
}

const std::filesystem::path& Platform::WritableDirectory() {
    return Plat().writable;
}
void Platform::SetWritableDirectory(std::filesystem::path dir) {
    Plat().writable = std::move(dir);
}

int Screen::Width() {
    return Plat().width;
}
int Screen::Height() {
    return Plat().height;
}
void Screen::SetSize(int width, int height) {
    // Sizes are kept at 1 or more, so dividing by them is defined: SetSize(0, -5) stores 1 x 1.
    Plat().width = width > 0 ? width : 1;
    Plat().height = height > 0 ? height : 1;
}
Screen::Rect Screen::SafeArea() {
    if (Plat().safeAreaSet)
        return Plat().safeArea;
    // Computed on each call, so it follows SetSize until SetSafeArea fixes a rectangle.
    return {0, 0, static_cast<float>(Plat().width), static_cast<float>(Plat().height)};
}
void Screen::SetSafeArea(Rect area) {
    Plat().safeArea = area;
    Plat().safeAreaSet = true;
}
int Screen::SleepTimeout() {
    return Plat().sleepTimeout;
}
void Screen::SetSleepTimeout(int value) {
    Plat().sleepTimeout = value;
}
float Screen::Dpi() {
    return 160.f;
}

void Application::Quit() {
    Plat().quit = true;
}
bool Application::IsQuitRequested() {
    return Plat().quit;
}
void Application::ClearQuit() {
    Plat().quit = false;
}
// Returns the stored function itself: assign to it to install an opener, or assign nullptr to make
// OpenUrl log again.
std::function<void(const std::string&)>& Application::UrlOpener() {
    return Plat().urlOpener;
}
void Application::OpenUrl(const std::string& url) {
    if (Plat().urlOpener)
        Plat().urlOpener(url);
    else
        Log::Info("OpenUrl " + url);
}

} // namespace engine
