#include "engine/backend/sdl/GlRenderer.h"

#include "engine/render/Camera.h"
#include "engine/render/Texture.h"

#include <epoxy/gl.h>

#include <cstring>

namespace engine {

GlRenderer::GlRenderer() = default;
GlRenderer::~GlRenderer() = default;

bool GlRenderer::Init(std::string& error) {
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed, found " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10) + ". Run with --headless.";
        return false;
    }
    return true;
}

void GlRenderer::DrawFrame(int width, int height) {
    glViewport(0, 0, width, height);
    Color bg{0, 0, 0, 1};
    if (Camera* cam = Camera::Main())
        bg = cam->backgroundColor;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void GlRenderer::KeepLastFrame(int width, int height) {
    _lastWidth = width;
    _lastHeight = height;
    _lastFrame.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, _lastFrame.data());
}

bool GlRenderer::SaveLastFrame(const std::string& file) const {
    if (_lastFrame.empty())
        return false;
    // GL rows run bottom up; pictures top down.
    auto texture = Texture::Create(_lastWidth, _lastHeight);
    const std::size_t row = static_cast<std::size_t>(_lastWidth) * 4;
    for (int y = 0; y < _lastHeight; ++y)
        std::memcpy(&texture->pixels[static_cast<std::size_t>(y) * row],
                    &_lastFrame[static_cast<std::size_t>(_lastHeight - 1 - y) * row], row);
    for (std::size_t i = 3; i < texture->pixels.size(); i += 4)
        texture->pixels[i] = 255;
    return texture->SavePng(file);
}

} // namespace engine
