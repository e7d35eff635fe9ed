// engine::SdlBackend — the desktop back-end: an SDL2 window with an OpenGL 3.3 core context, real mouse,
// touch, wheel and keyboard input feeding engine::Input, SDL_mixer sound (when the machine has an audio
// device; without one the game runs silent) and PNG screenshots of the last frame.
#pragma once

#include "engine/app/App.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

class GlRenderer;
class MixerAudio;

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

private:
    AppOptions _options;
    SDL_Window* _window = nullptr;
    void* _glContext = nullptr;
    std::unique_ptr<GlRenderer> _renderer;
    std::shared_ptr<MixerAudio> _audio;
    bool _quit = false;
    double _lastFrame = 0;
    int _logicalWidth = 1080, _logicalHeight = 1920;
    int _drawableWidth = 0, _drawableHeight = 0;
};

} // namespace engine
