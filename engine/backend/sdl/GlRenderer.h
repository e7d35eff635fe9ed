// engine::GlRenderer — draws the scene model with OpenGL 3.3 core: cameras in depth order, then the
// interface canvases in sorting order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    bool Init(std::string& error);
    // Draws one frame into the current framebuffer of the given pixel size.
    void DrawFrame(int width, int height);
    // Copies the back buffer, so a screenshot shows exactly the last presented frame.
    void KeepLastFrame(int width, int height);
    bool SaveLastFrame(const std::string& file) const;

private:
    std::vector<std::uint8_t> _lastFrame;
    int _lastWidth = 0, _lastHeight = 0;
};

} // namespace engine
