// engine::FontMetrics — glyph widths and line heights of a font, for laying out interface text.
//
// Units are canvas units at the given font size. The desktop back-end installs a provider that
// measures the real font; without one (headless runs, tests) every font measures with the fixed
// approximation of FixedAdvanceFontMetrics, so wrapping behaves the same on every machine.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace engine {

class FontMetrics {
public:
    virtual ~FontMetrics() = default;

    virtual float Advance(char32_t codepoint, float fontSize) const = 0; // horizontal pen movement
    virtual float Ascent(float fontSize) const = 0;                      // above the baseline
    virtual float Descent(float fontSize) const = 0;                     // below it, positive
    virtual float LineHeight(float fontSize) const { return Ascent(fontSize) + Descent(fontSize); }

    // ---- where metrics come from --------------------------------------------------------------------
    // `fontPath` is a resource path ("Fonts/WenQuanYiMicroHei"). The provider may return null for a font
    // it cannot open; the approximation then stands in.
    using Provider = std::function<std::shared_ptr<FontMetrics>(std::string_view fontPath)>;
    static void SetProvider(Provider provider); // null: back to the approximation
    static std::shared_ptr<FontMetrics> For(std::string_view fontPath);
    static std::uint64_t ProviderVersion(); // changes with SetProvider, so cached layouts are redone
};

} // namespace engine
