#include "engine/backend/sdl/SdlBackend.h"

#include "engine/audio/AudioBackend.h"
#include "engine/backend/sdl/GlRenderer.h"
#include "engine/backend/sdl/MixerAudio.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Platform.h"
#include "engine/render/Texture.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>
#include <vector>

namespace engine {
namespace {

// A window's renderer left to the process's end (see ~SdlBackend).
GlRenderer* g_rendererKeptToExit = nullptr;

double Seconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

Key MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z)
        return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Alpha0) + (k - SDLK_0));
    switch (k) {
    case SDLK_DELETE:
        return Key::Delete;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return Key::Escape;
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_RETURN:
        return Key::Return;
    case SDLK_BACKSPACE:
        return Key::Backspace;
    case SDLK_TAB:
        return Key::Tab;
    case SDLK_UP:
        return Key::UpArrow;
    case SDLK_DOWN:
        return Key::DownArrow;
    case SDLK_LEFT:
        return Key::LeftArrow;
    case SDLK_RIGHT:
        return Key::RightArrow;
    case SDLK_LSHIFT:
        return Key::LeftShift;
    default:
        return Key::None;
    }
}

} // namespace

// Sounds asked for while the sound device opens: each voice's request and state, kept until the device
// takes them over (a voice stopped meanwhile is simply gone).
class PendingAudio : public AudioBackend {
public:
    void Play(AudioVoiceId voice, const PlayRequest& request) override { _voices[voice] = {request, false}; }
    void Stop(AudioVoiceId voice) override { _voices.erase(voice); }
    void Pause(AudioVoiceId voice) override {
        Set(voice, [](Voice& v) { v.paused = true; });
    }
    void Resume(AudioVoiceId voice) override {
        Set(voice, [](Voice& v) { v.paused = false; });
    }
    void SetVolume(AudioVoiceId voice, float volume) override {
        Set(voice, [volume](Voice& v) { v.request.volume = volume; });
    }
    void SetLoop(AudioVoiceId voice, bool loop) override {
        Set(voice, [loop](Voice& v) { v.request.loop = loop; });
    }
    void HandTo(AudioBackend& device) {
        for (const auto& [voice, v] : _voices) { // in the order they were asked for
            device.Play(voice, v.request);
            if (v.paused)
                device.Pause(voice);
        }
        _voices.clear();
    }

private:
    struct Voice {
        PlayRequest request;
        bool paused = false;
    };
    template <typename F> void Set(AudioVoiceId voice, F change) {
        if (auto it = _voices.find(voice); it != _voices.end())
            change(it->second);
    }
    std::map<AudioVoiceId, Voice> _voices; // ids only grow
};

void SdlBackend::Register() {
    SetDesktopBackendFactory([](const AppOptions& o) { return std::make_unique<SdlBackend>(o); });
}

SdlBackend::SdlBackend(const AppOptions& options) : _options(options) {}

SdlBackend::~SdlBackend() {
    // Reverse order of Init: sound, drawing (while its context still exists), context, window.
    if (_audioOpener.joinable())
        _audioOpener.join();
    if (AudioBackend::Current() &&
        (AudioBackend::Current() == _audio.get() || AudioBackend::Current() == _pendingAudio.get()))
        AudioBackend::Install(nullptr);
    _audio.reset();
    if (_endsWithProcess) {
        // The process ends right after: the GL's objects and context, the window and the display
        // connection go with it (the display server closes a client's windows when it leaves) instead of
        // being taken apart one by one here, which would cost more than the rest of the exit. Nothing of
        // the display's is changed for longer than the connection (no display mode, no gamma), and the
        // sound device is already closed. What the renderer holds stays reachable, so a leak checker
        // does not count it, but is never torn down: what its fonts worked out is written now.
        if (_renderer) {
            _renderer->StopProvidingMetrics();
            _renderer->SaveFontCaches();
        }
        g_rendererKeptToExit = _renderer.release();
        return;
    }
    _renderer.reset();
    if (_glContext)
        SDL_GL_DeleteContext(_glContext);
    if (_window)
        SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool SdlBackend::Init(std::string& error) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) {
        error = "There is no display here, so the window cannot open. Run headless instead, e.g.: "
                "tessary --headless --frames 600 --log -";
        return false;
    }
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0"); // touches are reported as touches, not twice
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The game reads no typed text (keys only), so X's input method opens without a compose table:
    // parsing the locale's table costs ~12 ms of every start. A table the user names is read as
    // always, and the variable is gone again before any other thread starts, so programs the game
    // opens (a web page) see the user's own setting.
    const bool composeNamed = std::getenv("XCOMPOSEFILE") != nullptr;
    if (!composeNamed)
        ::setenv("XCOMPOSEFILE", "/dev/null", 1);
    const int started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (!composeNamed)
        ::unsetenv("XCOMPOSEFILE");
    if (started != 0) {
        error = std::string("The window system cannot start (") + SDL_GetError() +
                "). Run headless instead: tessary --headless";
        return false;
    }
    // Opening the sound device can take longer than making the window and its context, so it happens
    // beside them and the first frame does not wait for it (see AudioOpened).
    _audioOpener = std::jthread([this] { _openedAudio = MixerAudio::Open(_audioError); });
    _pendingAudio = std::make_shared<PendingAudio>();
    AudioBackend::Install(_pendingAudio);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // No depth or stencil buffer in the window: flat frames need none, and a software rasteriser draws
    // rectangles on its fast paths only into a framebuffer without one. Frames with meshes draw them off
    // screen with a depth buffer of their own (GlRenderer).
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    // A portrait 9:16 window fitted to the monitor; the interface keeps its logical resolution.
    _logicalWidth = _options.width;
    _logicalHeight = _options.height;
    int w = _logicalWidth, h = _logicalHeight;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        float fit = std::min(0.9f * static_cast<float>(usable.w) / static_cast<float>(w),
                             0.9f * static_cast<float>(usable.h) / static_cast<float>(h));
        if (fit < 1.f && _options.screenshot.empty()) {
            w = std::max(1, static_cast<int>(static_cast<float>(w) * fit));
            h = std::max(1, static_cast<int>(static_cast<float>(h) * fit));
        }
    }
    _window = SDL_CreateWindow("Tessary", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!_window) {
        error = std::string("The window cannot be created (") + SDL_GetError() + "). Run with --headless.";
        return false;
    }
    _glContext = SDL_GL_CreateContext(_window);
    if (!_glContext) {
        error = std::string("OpenGL 3.3 is not available (") + SDL_GetError() + "). Run with --headless.";
        return false;
    }
    _paced = _options.frames < 0 && _options.screenshot.empty() && _options.inputFile.empty();
    if (_paced && SDL_GL_SetSwapInterval(1) != 0)
        Log::Info("The display offers no vsync; frames are paced to its refresh rate instead.");
    if (!_paced)
        SDL_GL_SetSwapInterval(0);
    SDL_DisplayMode mode;
    const int displayIndex = SDL_GetWindowDisplayIndex(_window);
    if (SDL_GetCurrentDisplayMode(displayIndex < 0 ? 0 : displayIndex, &mode) == 0 && mode.refresh_rate > 0)
        _refreshPeriod = 1.0 / static_cast<double>(mode.refresh_rate);
    // The engine's screen is the logical resolution; the window scales it.
    Screen::SetSize(_logicalWidth, _logicalHeight);
    _renderer = std::make_unique<GlRenderer>();
    // Beside the generated pictures: pictures decoded and glyphs rasterised once, for later runs' first
    // frames to read back.
    _renderer->SetCacheFolder(
        (_options.generatedDir.empty() ? std::string(TESSARY_GENERATED_DIR) : _options.generatedDir) +
        "/desktop-cache");
    if (!_renderer->Init(error))
        return false;
    Application::UrlOpener() = [](const std::string& url) {
        if (SDL_OpenURL(url.c_str()) != 0)
            Log::Warning("The web address cannot be opened: " + url);
    };
    _lastFrame = Seconds();
    _lastPresent = _lastFrame;
    return true;
}

void SdlBackend::AudioOpened() {
    if (!_audioOpener.joinable())
        return;
    _audioOpener.join();
    _audio = std::move(_openedAudio);
    // Sound is a bonus: a machine without an audio device still plays, silently.
    if (!_audio)
        Log::Warning("The audio device cannot be opened (" + _audioError + "); the game runs without sound.");
    const bool ours = AudioBackend::Current() == _pendingAudio.get();
    if (_audio)
        _pendingAudio->HandTo(*_audio);
    if (ours)
        AudioBackend::Install(_audio);
    _pendingAudio.reset();
}

void SdlBackend::PollInput() {
    if (_audio)
        _audio->Poll();
    int ww = 1, wh = 1;
    SDL_GetWindowSize(_window, &ww, &wh);
    // Window pixels to logical screen pixels with the origin at the bottom left.
    auto toScreen = [&](float x, float y) {
        return Vec2(x / static_cast<float>(ww) * static_cast<float>(_logicalWidth),
                    (1.f - y / static_cast<float>(wh)) * static_cast<float>(_logicalHeight));
    };
    // An input script plays along with the real devices (scripted screenshots of the window).
    if (App* app = App::Current(); app && app->Script())
        app->Script()->Apply(Time::FrameCount() + 1, static_cast<float>(Screen::Height()));
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            _quit = true;
            break;
        case SDL_WINDOWEVENT:
            // What is on screen may be gone (uncovered, resized, shown again): draw the next frame anew.
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED)
                _redraw = true;
            break;
        case SDL_MOUSEMOTION:
            Input::PointerMove(toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
            Vec2 p = toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (e.type == SDL_MOUSEBUTTONDOWN)
                Input::PointerPress(button, p);
            else
                Input::PointerRelease(button, p);
            break;
        }
        case SDL_MOUSEWHEEL:
            Input::Mutable().wheel += Vec2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            auto& touches = Input::Mutable().touches;
            int id = static_cast<int>(e.tfinger.fingerId);
            Vec2 p(e.tfinger.x * static_cast<float>(_logicalWidth),
                   (1.f - e.tfinger.y) * static_cast<float>(_logicalHeight));
            Touch* t = nullptr;
            for (auto& existing : touches)
                if (existing.fingerId == id)
                    t = &existing;
            if (!t) {
                touches.push_back(Touch{id, TouchPhase::Began, p, {0, 0}});
                t = &touches.back();
            } else {
                t->deltaPosition += p - t->position;
                t->position = p;
                t->phase = e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved;
            }
            if (e.type == SDL_FINGERUP)
                t->phase = TouchPhase::Ended;
            // The first finger also drives the primary pointer, as on a phone.
            if (touches.size() == 1 || t == &touches.front()) {
                if (e.type == SDL_FINGERDOWN)
                    Input::PointerPress(0, p);
                else if (e.type == SDL_FINGERUP)
                    Input::PointerRelease(0, p);
                else
                    Input::PointerMove(p);
            }
            break;
        }
        case SDL_KEYDOWN:
            if (!e.key.repeat)
                if (Key k = MapKey(e.key.keysym.sym); k != Key::None)
                    Input::PressKey(k);
            break;
        case SDL_KEYUP:
            if (Key k = MapKey(e.key.keysym.sym); k != Key::None)
                Input::ReleaseKey(k);
            break;
        default:
            break;
        }
    }
}

double SdlBackend::FrameSeconds() {
    double now = Seconds();
    double dt = now - _lastFrame;
    _lastFrame = now;
    // Screenshot runs and scripted runs are reproducible: they step by the fixed frame time.
    if (!_options.screenshot.empty() || !_options.inputFile.empty() || _options.frames >= 0)
        return _options.dt;
    return std::clamp(dt, 1e-4, 0.1);
}

void SdlBackend::Draw() {
    SDL_GL_GetDrawableSize(_window, &_drawableWidth, &_drawableHeight);
    _renderer->PrepareFrame(_drawableWidth, _drawableHeight);
    // Only a played window skips frames: every other run draws (and may read back) each one.
    if (!_paced || _redraw || _renderer->FrameChanged()) {
        _unchanged = 0;
        _renderer->SubmitFrame();
        // Screenshots read the back buffer before it is swapped away.
        if (!_options.screenshot.empty())
            _renderer->KeepLastFrame(_drawableWidth, _drawableHeight);
        SDL_GL_SwapWindow(_window);
        _redraw = false;
        AudioOpened(); // after the first frame is on screen
    } else {
        ++_unchanged;
    }
    Pace();
}

void SdlBackend::Pace() {
    if (!_paced)
        return;
    // With vsync the swap has already waited for the display; without it (or with nothing drawn) the
    // rest of the period is waited out here, and an input event ends the wait early (it stays queued
    // for the next frame). A late frame starts the next period from now.
    constexpr int IdleAfter = 30;        // unchanged frames: about half a second
    constexpr double IdleSlowdown = 6.0; // then about ten frames a second
    const double period = _unchanged >= IdleAfter ? IdleSlowdown * _refreshPeriod : _refreshPeriod;
    const double due = _lastPresent + period;
    const double now = Seconds();
    if (now >= due) {
        _lastPresent = now;
        return;
    }
    if (_unchanged >= IdleAfter &&
        SDL_WaitEventTimeout(nullptr, static_cast<int>((due - now) * 1000.0)) == 1) {
        _lastPresent = Seconds();
        return;
    }
    const double left = due - Seconds();
    if (left > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(left));
    _lastPresent = due;
}

bool SdlBackend::SaveScreenshot(const std::string& file) {
    return _renderer->SaveLastFrame(file);
}

void SdlBackend::Finish() {
    if (_options.screenshot.empty())
        return;
    if (SaveScreenshot(_options.screenshot))
        Log::Info("Screenshot written to " + _options.screenshot);
    else
        Log::Error("The screenshot " + _options.screenshot + " cannot be written.");
}

} // namespace engine

// The entry of the window back-end when it is built as a plug-in (engine/app/DesktopPlugin.h).
// The executable makes its window through it and ends when its app does.
extern "C" engine::Backend* tessary_create_desktop_backend(const engine::AppOptions& options) {
    auto* backend = new engine::SdlBackend(options);
    backend->EndsWithProcess();
    return backend;
}
