#include "engine/platform/Platform.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <deque>

namespace engine {
namespace {

struct State {
    PlatformKind kind = PlatformKind::Desktop;
    std::shared_ptr<AndroidHost> host;
    std::filesystem::path writable = std::filesystem::temp_directory_path();
    struct Message {
        std::string object, method, argument;
    };
    std::deque<Message> messages;
    int width = 1080, height = 1920;
    bool safeAreaSet = false;
    Screen::Rect safeArea;
    int sleepTimeout = Screen::SystemSetting;
    bool quit = false;
    std::function<void(const std::string&)> urlOpener;
};

State& S() {
    static State s;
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
    return "";
}

HostValue ScriptedHost::Call(const std::string& method, const std::vector<HostValue>& args,
                             HostReturn returns) {
    _calls.push_back({method, args, returns});
    if (auto f = _failures.find(method); f != _failures.end())
        throw HostError("host method " + method + " failed: " + f->second);
    if (auto a = _actions.find(method); a != _actions.end())
        a->second(args);
    auto it = _answers.find(method);
    switch (returns) {
    case HostReturn::Void:
        return {};
    case HostReturn::Int:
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
    return S().kind;
}
std::string Platform::Name() {
    return S().kind == PlatformKind::Android ? "Android" : "LinuxDesktop";
}

void Platform::SimulateAndroid(std::shared_ptr<AndroidHost> host) {
    S().kind = PlatformKind::Android;
    S().host = std::move(host);
}

void Platform::UseDesktop() {
    S().kind = PlatformKind::Desktop;
    S().host.reset();
    S().messages.clear();
    // A new app starts from a plain screen too.
    S().safeAreaSet = false;
    S().sleepTimeout = Screen::SystemSetting;
}

std::shared_ptr<AndroidHost> Platform::CurrentActivity() {
    return S().kind == PlatformKind::Android ? S().host : nullptr;
}

HostResult Platform::CallHost(const std::string& method, const std::vector<HostValue>& args,
                              HostReturn returns) {
    auto activity = CurrentActivity();
    if (!activity)
        return {false, {}, "no host activity is available."};
    try {
        return {true, activity->Call(method, args, returns), {}};
    } catch (const std::exception& e) {
        return {false, {}, e.what()};
    }
}

void Platform::SendHostMessage(std::string objectName, std::string method, std::string argument) {
    S().messages.push_back({std::move(objectName), std::move(method), std::move(argument)});
}

void Platform::DeliverHostMessages() {
    auto messages = std::move(S().messages);
    S().messages.clear();
    for (auto& m : messages) {
        SceneObject* target = World::Get().Find(m.object);
        if (!target) {
            Log::Warning("Host message " + m.method + " for \"" + m.object +
                         "\" dropped: no such active object.");
            continue;
        }
        MessageArg arg = m.argument.empty() ? MessageArg{} : MessageArg{m.argument};
        if (!target->SendMessage(m.method, arg))
            Log::Warning("Host message " + m.method + " reached \"" + m.object +
                         "\", which has no handler for it.");
    }
}

const std::filesystem::path& Platform::WritableDirectory() {
    return S().writable;
}
void Platform::SetWritableDirectory(std::filesystem::path dir) {
    S().writable = std::move(dir);
}

int Screen::Width() {
    return S().width;
}
int Screen::Height() {
    return S().height;
}
void Screen::SetSize(int width, int height) {
    S().width = width > 0 ? width : 1;
    S().height = height > 0 ? height : 1;
}
Screen::Rect Screen::SafeArea() {
    if (S().safeAreaSet)
        return S().safeArea;
    return {0, 0, static_cast<float>(S().width), static_cast<float>(S().height)};
}
void Screen::SetSafeArea(Rect area) {
    S().safeArea = area;
    S().safeAreaSet = true;
}
int Screen::SleepTimeout() {
    return S().sleepTimeout;
}
void Screen::SetSleepTimeout(int value) {
    S().sleepTimeout = value;
}
float Screen::Dpi() {
    return 160.f;
}

void Application::Quit() {
    S().quit = true;
}
bool Application::IsQuitRequested() {
    return S().quit;
}
void Application::ClearQuit() {
    S().quit = false;
}
std::function<void(const std::string&)>& Application::UrlOpener() {
    return S().urlOpener;
}
void Application::OpenUrl(const std::string& url) {
    if (S().urlOpener)
        S().urlOpener(url);
    else
        Log::Info("OpenUrl " + url);
}

} // namespace engine
