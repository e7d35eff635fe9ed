// engine::TextLabel — interface text: UTF-8 (Chinese and Latin), a font, size, colour, alignment,
// wrapping, vertical truncation, an optional outline and best fit.
//
// Layout() gives the lines and glyph positions in the rectangle's local space, measured through
// FontMetrics (the back-end's real metrics, or the fixed approximation when headless). Version()
// changes only when something that alters the rasterised text changes — text, font, size, colour,
// alignment, wrapping, outline or the rectangle's size — so a drawer keeps its rendering until then.
// A font path that does not exist logs a warning naming it and the default font stands in.
#pragma once

#include "engine/data/FieldTable.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class TextLabel : public Graphic {
public:
    static constexpr std::string_view DefaultFont = "Fonts/WenQuanYiMicroHei"; // shipped CJK font

    TextLabel();
    ~TextLabel() override;

    // ---- authored ("text", "font", "fontSize", "alignment", "horizontalOverflow", "verticalOverflow",
    //      "lineSpacing", "bestFit", "minSize", "maxSize", "outline", "outlineColor", "outlineOffset"
    //      and the Graphic's "color", "raycastTarget", "material") -------------------------------------
    const std::string& Text() const { return _text; }
    void SetText(std::string_view text);
    const std::string& Font() const { return _font; } // as set; "" = the default font
    void SetFont(std::string_view fontPath);
    int FontSize() const { return _fontSize; }
    void SetFontSize(int size);
    TextAnchor Alignment() const { return _alignment; }
    void SetAlignment(TextAnchor alignment);
    HorizontalWrapMode HorizontalOverflow() const { return _horizontalOverflow; }
    void SetHorizontalOverflow(HorizontalWrapMode mode);
    VerticalWrapMode VerticalOverflow() const { return _verticalOverflow; }
    void SetVerticalOverflow(VerticalWrapMode mode);
    float LineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float spacing);
    bool BestFit() const { return _bestFit; }
    void SetBestFit(bool on, int minSize = 10, int maxSize = 40);
    int MinSize() const { return _minSize; }
    int MaxSize() const { return _maxSize; }
    bool Outline() const { return _outline; }
    const engine::Color& OutlineColor() const { return _outlineColor; }
    const Vec2& OutlineOffset() const { return _outlineOffset; } // canvas units, y up
    void SetOutline(bool on, const engine::Color& color = engine::Color::Black(), Vec2 offset = {1, -1});

    void Fields(FieldTable& t) override;

    // ---- layout and drawing ---------------------------------------------------------------------------
    const std::string& ResolvedFont() const { return _resolvedFont; } // after the fallback
    std::optional<std::filesystem::path> FontFile() const;            // the font file, when shipped
    static std::optional<std::filesystem::path> FindFontFile(std::string_view fontPath);
    std::uint64_t Version() const;
    const TextLayoutResult& Layout() const; // redone only when Version() moved
    TextSettings Settings() const;
    float PreferredWidth() const;  // the widest line with no wrapping
    float PreferredHeight() const; // all lines at the current width and wrapping
    void PopulateQuads(std::vector<InterfaceQuad>& out) const override; // none: text draws from Layout()

protected:
    void OnColorChanged() override { Touch(); }

private:
    void Touch() { ++_version; }
    void ResolveFont();
    RectF LocalRect() const;

    std::string _text;
    std::string _font; // "" = DefaultFont
    int _fontSize = 14;
    TextAnchor _alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode _horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode _verticalOverflow = VerticalWrapMode::Truncate;
    float _lineSpacing = 1;
    bool _bestFit = false;
    int _minSize = 10, _maxSize = 40;
    bool _outline = false;
    engine::Color _outlineColor = engine::Color::Black();
    Vec2 _outlineOffset{1, -1};

    std::string _resolvedFont{DefaultFont};
    mutable std::uint64_t _version = 1;
    mutable Vec2 _seenSize{0, 0};
    mutable bool _sizeSeen = false;
    mutable TextLayoutResult _layout;
    mutable std::uint64_t _layoutVersion = 0;
    mutable std::uint64_t _layoutProvider = 0;
};

} // namespace engine
