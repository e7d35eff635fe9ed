// engine::SdlBackend — the desktop back-end: an SDL2 window with an OpenGL 3.3 core context, real mouse,
// touch, wheel and keyboard input feeding engine::Input, SDL_mixer sound (when the machine has an audio
// device; without one the game runs silent) and PNG screenshots of the last frame.
//
// Pacing. A played window presents with vsync where the driver offers it and, where swaps come back
// sooner than the display refreshes (no vsync, or a virtual display), sleeps out the rest of the refresh
// period itself; a frame that would draw exactly what is on screen is not drawn again. Once the screen
// has not changed for half a second the loop slows to a sixth of the display rate, waking at once for
// any input event, and is back at full rate from the first frame that changes. So a window that shows
// an unchanging screen costs next to nothing. Runs of a fixed number of frames, scripted runs and
// screenshot runs step by the fixed frame time and draw every frame unpaced, without vsync.
//
// Start-up. The sound device opens on a thread of its own while the window and its context are made,
// and the first frame does not wait for it: until it is open, sounds are kept (PendingAudio) and handed
// to it when the first frame has been presented.
#pragma once

#include "engine/app/App.h"

#include <memory>
#include <string>
#include <thread>

struct SDL_Window;

namespace engine {

class GlRenderer;
class MixerAudio;
class PendingAudio;

class SdlBackend : public Backend {
public:
    explicit SdlBackend(const AppOptions& options);
    ~SdlBackend() override;

    bool Init(std::string& error) override;
    void PollInput() override;
    void Draw() override;
    bool QuitRequested() override { return _quit; }
    double FrameSeconds() override;
    void Finish() override;

    // Reads the back buffer of the last drawn frame into a PNG. False when it cannot be written.
    bool SaveScreenshot(const std::string& file);
    GlRenderer* Renderer() const { return _renderer.get(); }
    MixerAudio* Audio() const { return _audio.get(); } // null when silent

    // Makes the executable's window back-end available to engine::App.
    static void Register();
    // The process exits once this back-end is gone: the GL's objects and context, the window and SDL's
    // video are then left to the process's end rather than taken apart one by one (the sound device is
    // still closed).
    void EndsWithProcess() { _endsWithProcess = true; }

private:
    AppOptions _options;
    SDL_Window* _window = nullptr;
    void* _glContext = nullptr;
    std::unique_ptr<GlRenderer> _renderer;
    std::shared_ptr<MixerAudio> _audio;
    void Pace();        // sleeps out the rest of the display's refresh period (paced windows only)
    void AudioOpened(); // waits for the sound device and hands it what was played meanwhile

    bool _quit = false;
    bool _endsWithProcess = false;
    bool _paced = false; // a played window (not a fixed, scripted or screenshot run)
    bool _redraw = true; // the window was exposed or resized: draw even an unchanged frame
    int _unchanged = 0;  // frames in a row that drew nothing new
    double _refreshPeriod = 1.0 / 60.0;
    double _lastFrame = 0;   // when FrameSeconds last measured
    double _lastPresent = 0; // when the last paced frame ended
    int _logicalWidth = 1080, _logicalHeight = 1920;
    int _drawableWidth = 0, _drawableHeight = 0;
    // The sound device on its way (joined by AudioOpened, or at the latest by the destructor, first).
    std::shared_ptr<PendingAudio> _pendingAudio;
    std::shared_ptr<MixerAudio> _openedAudio;
    std::string _audioError;
    std::jthread _audioOpener;
};

} // namespace engine
