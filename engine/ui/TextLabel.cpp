/*
 * Holds a label's text settings and lays the text out on demand. The setters return early when
 * nothing differs, and otherwise store the value and call Touch. Layout is cached against two
 * numbers, the label's own version and that of the font metrics provider, and is rebuilt when
 * either has moved. Measuring and layout use the resolved font, which may differ from the authored
 * name, so ResolveFont has to run whenever that name changes.
 */
#include "engine/ui/TextLabel.h"

#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <limits>

namespace engine {
TextLabel::TextLabel() = default;
TextLabel::~TextLabel() = default;

void TextLabel::SetText(std::string_view text) {
    if (text == _text)
        return;
    _text = std::string(text);
    Touch();
}

void TextLabel::SetFont(std::string_view fontPath) {
    if (fontPath == _font)
        return;
    _font = std::string(fontPath);
    ResolveFont();
    Touch();
}

void TextLabel::SetFontSize(int size) {
    // Clamped before the comparison, so passing -5 to a label already at 0 counts as no change.
    size = std::max(0, size);
    if (size == _fontSize)
        return;
    _fontSize = size;
    Touch();
}

void TextLabel::SetAlignment(TextAnchor alignment) {
    if (alignment == _alignment)
        return;
    _alignment = alignment;
    Touch();
}

void TextLabel::SetHorizontalOverflow(HorizontalWrapMode mode) {
    if (mode == _horizontalOverflow)
        return;
    _horizontalOverflow = mode;
    Touch();
}

void TextLabel::SetVerticalOverflow(VerticalWrapMode mode) {
    if (mode == _verticalOverflow)
        return;
    _verticalOverflow = mode;
    Touch();
}

void TextLabel::SetLineSpacing(float spacing) {
    if (spacing == _lineSpacing)
        return;
    _lineSpacing = spacing;
    Touch();
}

void TextLabel::SetBestFit(bool on, int minSize, int maxSize) {
    if (on == _bestFit && minSize == _minSize && maxSize == _maxSize)
        return;
    _bestFit = on;
    _minSize = minSize;
    _maxSize = maxSize;
    Touch();
}

void TextLabel::SetOutline(bool on, const engine::Color& color, Vec2 offset) {
    if (on == _outline && color == _outlineColor && offset == _outlineOffset)
        return;
    _outline = on;
    _outlineColor = color;
    _outlineOffset = offset;
    Touch();
}

void TextLabel::Fields(FieldTable& t) {
    Graphic::Fields(t);
    t.Add("text", _text);
    t.Add("font", _font);
    t.Add("fontSize", _fontSize);
    t.Add("alignment", _alignment);
    t.Add("horizontalOverflow", _horizontalOverflow);
    t.Add("verticalOverflow", _verticalOverflow);
    t.Add("lineSpacing", _lineSpacing);
    t.Add("bestFit", _bestFit);
    t.Add("minSize", _minSize);
    t.Add("maxSize", _maxSize);
    t.Add("outline", _outline);
    t.Add("outlineColor", _outlineColor);
    t.Add("outlineOffset", _outlineOffset);
    // Reading fills the fields without the setters, so their clamping, font lookup and Touch are
    // made up for here.
    if (t.GetMode() == FieldTable::Mode::Read) {
        _fontSize = std::max(0, _fontSize);
        ResolveFont();
        Touch();
    }
}

std::optional<std::filesystem::path> TextLabel::FindFontFile(std::string_view fontPath) {
    return Resources::FindFile(fontPath, {".ttf", ".ttc", ".otf"});
}

// Picks the font that is really used. The authored name in _font is left alone even when its file
// is missing, so writing the fields gives back what was authored. The default font is accepted
// without a lookup.
void TextLabel::ResolveFont() {
    if (_font.empty() || _font == DefaultFont) {
        _resolvedFont = std::string(DefaultFont);
        return;
    }
    if (FindFontFile(_font)) {
        _resolvedFont = _font;
        return;
    }
    Log::Warning("TextLabel " + (Owner() ? Owner()->Path() : std::string()) + ": the font \"" + _font +
                 "\" does not exist; the default font is used.");
    _resolvedFont = std::string(DefaultFont);
}

// Can still be empty after the fallback, since ResolveFont doesn't check that the default font has
// a file; callers need to handle that.
std::optional<std::filesystem::path> TextLabel::FontFile() const {
    return FindFontFile(_resolvedFont);
}

RectF TextLabel::LocalRect() const {
    if (RectTransform* rt = GetRectTransform())
        return rt->Rect();
    return {};
}

// The rectangle can be resized without any setter of the label running, so its size is compared on
// each call. The first call only records the size. Going from 200x50 to 300x50 then raises the
// version once, and further calls at that size leave it alone.
std::uint64_t TextLabel::Version() const {
    Vec2 size = LocalRect().Size();
    if (!_sizeSeen) {
        _sizeSeen = true;
        _seenSize = size;
    } else if (size != _seenSize) {
        _seenSize = size;
        ++_version;
    }
    return _version;
}

// Outline values are left out, so the layout is built without regard to them.
TextSettings TextLabel::Settings() const {
    TextSettings s;
    s.fontSize = static_cast<float>(_fontSize);
    s.alignment = _alignment;
    s.horizontalOverflow = _horizontalOverflow;
    s.verticalOverflow = _verticalOverflow;
    s.lineSpacing = _lineSpacing;
    s.bestFit = _bestFit;
    s.minSize = _minSize;
    s.maxSize = _maxSize;
    return s;
}

// Version has to be called before the comparison, as that call is what notices a resize. The
// provider's version is checked too, because other metrics make the cached measurements stale
// though the label itself hasn't changed. The returned reference is to the cache, so a later call
// may overwrite its contents; copy what must be kept.
const TextLayoutResult& TextLabel::Layout() const {
    std::uint64_t version = Version();
    std::uint64_t provider = FontMetrics::ProviderVersion();
    if (version != _layoutVersion || provider != _layoutProvider) {
        auto metrics = FontMetrics::For(_resolvedFont);
        _layout = TextLayout::Build(_text, LocalRect(), Settings(), *metrics);
        _layoutVersion = version;
        _layoutProvider = provider;
    }
    return _layout;
}

// Measures at the authored font size even with best fit on, and doesn't look at the label's
// rectangle. Starting from 0 gives 0 when there are no lines. Nothing is cached, so each call
// breaks and measures the whole text again.
float TextLabel::PreferredWidth() const {
    auto metrics = FontMetrics::For(_resolvedFont);
    float widest = 0;
    for (auto& line :
         TextLayout::BreakLines(TextLayout::DecodeUtf8(_text), -1, static_cast<float>(_fontSize), *metrics))
        widest = std::max(widest, TextLayout::MeasureWidth(line, static_cast<float>(_fontSize), *metrics));
    return widest;
}

// Works on a copy of the settings with vertical overflow allowed and best fit off, so the text is
// neither cut nor shrunk to the present height. The current rectangle and horizontal mode still
// apply, so the answer can change with the label's width. The cached layout isn't touched.
float TextLabel::PreferredHeight() const {
    TextSettings s = Settings();
    s.verticalOverflow = VerticalWrapMode::Overflow;
    s.bestFit = false;
    RectF r = LocalRect();
    return TextLayout::Build(_text, r, s, *FontMetrics::For(_resolvedFont)).height;
}

void TextLabel::PopulateQuads(std::vector<InterfaceQuad>&) const {}

} // namespace engine
