// Stsa::CZorRuzuShape: a form of the shown page as the show sees it. The
// animation engine moves, scales, turns, clips, fades and hides it through
// IAnimationShape; the document's form is never changed. The shape keeps a
// picture of its form at the view's zoom, so that a frame that only moves,
// fades or clips it draws the picture again instead of the form.
#pragma once

#include "animation/animationsite.h"
#include "animation/ruzupath.h"
#include "foundation/memory/shareptr.h"

#include <memory>

namespace Qel::Shape {
class Form;
class Surface;
class Theme;
class ColorMap;
} // namespace Qel::Shape
namespace Qel::Gdiplus {
class Bitmap;
}

namespace Stsa {

struct ZorPlayEntry;

class CZorRuzuShape final : public IAnimationShape
{
public:
    explicit CZorRuzuShape(const Qel::Memory::SharePtr<Qel::Shape::Form>& form);
    ~CZorRuzuShape() override;
    CZorRuzuShape(const CZorRuzuShape&) = delete;
    CZorRuzuShape& operator=(const CZorRuzuShape&) = delete;

    Qel::Shape::Form* GetForm() const { return m_form.Get(); }
    // Start and current bounds (page pixels).
    void SetStartBounds(const RECT& bounds);
    const RECT& GetStartBounds() const { return m_start; }
    const RECT& GetBounds() const { return m_bounds; }
    int GetSequenceNumber() const { return m_sequence; }
    void SetSequenceNumber(int number) { m_sequence = number; }
    int IsAnimated() const { return m_animated; }
    void SetAnimated(int animated) { m_animated = animated; }
    int IsMasterShape() const { return m_master; }
    void SetMasterShape(int master) { m_master = master; }
    bool IsOpacitySet() const { return m_opacitySet != 0; }
    // Its click hyperlink highlights while pressed: the shape is composed
    // per frame, and drawn at 90 % of its size while marked highlighted.
    int HasHighlightClick() const { return m_highlightClick; }
    void SetHighlightClick(int highlight) { m_highlightClick = highlight ? 1 : 0; }
    int IsHighlighted() const { return m_highlighted; }
    void SetHighlighted(int highlighted) { m_highlighted = highlighted ? 1 : 0; }
    CZorRuzuPathImpl& GetClip() { return m_clip; }
    CZorRuzuTransform& GetRuzuTransform() { return m_transform; }
    const CZorRuzuTransform& GetRuzuTransform() const { return m_transform; }
    // The base and animated fill and line colours of the form, resolved
    // through the theme's colour scheme and the page's colour map; a form
    // without a fill or line colour is marked so. Also the colour a fill
    // effect starts from on a form without a fill.
    void InitColors(const Qel::Shape::Theme* theme, const Qel::Shape::ColorMap* colorMap);
    // The colours the engine set, and whether it set them.
    COLORREF GetAnimatedFillColor() const { return m_fill; }
    COLORREF GetAnimatedLineColor() const { return m_line; }
    bool IsFillColorSet() const { return m_fillSet != 0; }
    bool IsLineColorSet() const { return m_lineSet != 0; }
    // Whether the shape is redrawn per frame.
    bool IsDynamicShape() const { return m_animated != 0 || m_highlightClick != 0; }
    // The build index and text unit kind of the event being drawn, and
    // whether a colour effect recolours the text.
    int GetBuildKey() const { return m_buildIndex; }
    int GetTextUnit() const { return m_textUnit; }
    int IsTextColorAnimating() const { return m_textColorMark; }
    // While its text is drawn piece by piece the shape's picture leaves the
    // text out (a change drops the picture).
    void SetContentsHidden(bool hidden);

    // The picture of the form at the zoom (device pixels), made on first use
    // and again when the zoom or an animated colour changes (a copy of the
    // form is drawn in the animated fill and line colours); its top-left
    // corner lies at
    // GetCacheOrigin (device pixels of the page at that zoom). Null when the
    // form draws nothing.
    Qel::Gdiplus::Bitmap* GetCachedPicture(float zoom, const Qel::Shape::ColorMap* colorMap,
                                           const Qel::Shape::Theme* theme);
    POINT GetCacheOrigin() const { return m_cacheOrigin; }
    void DropCachedPicture();

    // IAnimationShape.
    int GetId(int* id) const override;
    int GetOriginalRect(RECT* rect) const override;
    int GetCurrentRect(RECT* rect) const override;
    void SetCurrentRect(const RECT& rect) override { m_bounds = rect; }
    int GetPosition(int* left, int* top) const override;
    void MoveTo(int left, int top) override;
    int GetDrawnBounds(RECT* rect) const override;
    int IsVisible() const override { return m_visible; }
    void SetVisible(int visible) override { m_visible = visible ? 1 : 0; }
    IClipPolyPolygon* GetClipPath() override { return &m_clip; }
    ITransform* GetTransform() override { return &m_transform; }
    COLORREF GetBaseFillColor(int alternative) const override;
    void SetFillColorOverride(COLORREF color) override;
    float GetOpacity() const override { return m_opacity; }
    void SetOpacity(float opacity) override;
    void SetPlaying(int playing) override { m_playing = playing; }
    int IsMediaShape() const override { return 0; }
    int HasText() const override;
    void SetBuildKey(int key) override { m_buildIndex = key; }
    void SetTextUnit(int kind) override { m_textUnit = kind; }
    int IsStaticShape() const override { return m_animated ? 0 : 1; }
    void SetColorfillMark(int mark) override { m_colorfillMark = mark; }
    int HasNoFill() const override { return m_noFill; }
    int HasNoLine() const override { return m_noLine; }
    COLORREF GetBaseLineColor() const override { return m_baseLine; }
    void SetLineColorOverride(COLORREF color) override;
    COLORREF GetTextStyleColor() const override { return 0; }
    void SetTextColorMark(int mark) override { m_textColorMark = mark; }
    void SetFontSizeMark(int mark) override { m_fontSizeMark = mark; }

    // The entry of the media play manager that plays the shape's medium
    // (not owned; the manager may have dropped it).
    ZorPlayEntry* GetMediaEntry() const { return m_mediaEntry; }
    void SetMediaEntry(ZorPlayEntry* entry) { m_mediaEntry = entry; }

private:
    Qel::Memory::SharePtr<Qel::Shape::Form> m_form;
    RECT m_start{};
    RECT m_bounds{};
    int m_visible = 0;
    CZorRuzuPathImpl m_clip;
    CZorRuzuTransform m_transform;
    COLORREF m_baseFill = 0;
    COLORREF m_fill = 0;
    int m_fillSet = 0;
    int m_noFill = 0;
    COLORREF m_fallbackFill = 0;
    COLORREF m_baseLine = 0;
    COLORREF m_line = 0;
    int m_lineSet = 0;
    int m_noLine = 0;
    float m_opacity = 1.0f;
    int m_opacitySet = 0;
    int m_animated = 0;
    int m_sequence = 0;
    int m_master = 0;
    int m_highlighted = 0;
    int m_highlightClick = 0;
    int m_playing = 0;
    int m_buildIndex = -1;
    int m_textUnit = 0;
    int m_colorfillMark = 0;
    int m_textColorMark = 0;
    int m_fontSizeMark = 0;
    ZorPlayEntry* m_mediaEntry = nullptr;

    std::unique_ptr<Qel::Gdiplus::Bitmap> m_cache;
    float m_cacheZoom = 0.0f;
    // The animated colours the picture shows (when they were set).
    COLORREF m_cacheFill = 0;
    COLORREF m_cacheLine = 0;
    int m_cacheFillSet = 0;
    int m_cacheLineSet = 0;
    bool m_cacheEmpty = false;
    POINT m_cacheOrigin{};
    bool m_contentsHidden = false;
};

} // namespace Stsa
