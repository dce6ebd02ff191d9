// Stsa::CZorRuzuShape: a form of the shown page as the show sees it. The
// animation engine moves, scales, turns, clips, fades and hides it through
// IAnimationShape; the document's form is never changed. The shape keeps a
// picture of its form at the view's zoom, so that a frame that only moves,
// fades or clips it draws the picture again instead of the form.
#pragma once

#include "animation/core/animationsite.h"
#include "animation/core/ruzupath.h"
#include "foundation/memory/shareptr.h"

#include <memory>
#include <vector>

namespace Qel::Shape {
class Color;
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
    // Takes a share of the form; whether its click hyperlink highlights and
    // whether it shows a picture of several frames are read from it once.
    explicit CZorRuzuShape(const Qel::Memory::SharePtr<Qel::Shape::Form>& form);
    ~CZorRuzuShape() override;
    CZorRuzuShape(const CZorRuzuShape&) = delete;
    CZorRuzuShape& operator=(const CZorRuzuShape&) = delete;

    Qel::Shape::Form* GetForm() const { return m_form.Get(); }
    // Start and current bounds (page pixels).
    void SetStartBounds(const RECT& bounds);
    const RECT& GetStartBounds() const { return m_start; }
    const RECT& GetBounds() const { return m_bounds; }
    // Right = left + width, bottom = top + height.
    void SetSize(int width, int height);
    // The rectangle of the form's world transformation (through its group
    // chain) in page pixels.
    int GetWorldBounds(RECT* rect) const;
    int GetSequenceNumber() const { return m_sequence; }
    void SetSequenceNumber(int number) { m_sequence = number; }
    int IsAnimated() const { return m_animated; }
    void SetAnimated(int animated) { m_animated = animated; }
    int IsMasterShape() const { return m_master; }
    void SetMasterShape(int master) { m_master = master; }
    bool IsOpacitySet() const { return m_opacitySet != 0; }
    // The opacity a shape has before any effect.
    float GetBaseOpacity() const { return 1.0f; }
    // While an effect of the shape plays (the engine's SetPlaying) the
    // show's hit tests and the emphasis pass over it: a shape below it may
    // be hit.
    int IsHitTestSuppressed() const { return m_hitTestSuppressed; }
    void SetHitTestSuppressed(int suppressed) { m_hitTestSuppressed = suppressed; }
    // A word of the engine's that it keeps on the shape.
    int IsShapeLevelScale() const { return m_shapeLevelScale; }
    void SetShapeLevelScale(int word) { m_shapeLevelScale = word; }
    // A word no operation sets (0); the engine reads it as "shown in its
    // final state".
    int GetAuxiliaryWord() const { return 0; }
    // Its click hyperlink highlights while pressed (for a group, that of one
    // of its members): the shape is composed per frame, and drawn at 90 % of
    // its size while marked highlighted.
    int HasHighlightClick() const { return m_highlightClick; }
    void SetHighlightClick(int highlight) { m_highlightClick = highlight ? 1 : 0; }
    int IsHighlighted() const { return m_highlighted; }
    void SetHighlighted(int highlighted) { m_highlighted = highlighted ? 1 : 0; }
    // The form (or a form in it) shows a picture of more than one frame.
    int HasAnimatedImage() const { return m_animatedImage; }
    CZorRuzuPathImpl& GetClip() { return m_clip; }
    CZorRuzuTransform& GetRuzuTransform() { return m_transform; }
    const CZorRuzuTransform& GetRuzuTransform() const { return m_transform; }
    // The base and animated fill and line colours of the form, resolved
    // through the theme's colour scheme and the page's colour map; a form
    // without a fill or line colour is marked so. Also the colour a fill
    // effect starts from on a form without a fill, and the colour of the
    // form's text (GetTextStyleColor; 0 without a theme).
    void InitColors(const Qel::Shape::Theme* theme, const Qel::Shape::ColorMap* colorMap);
    // The colours the engine set, and whether it set them.
    COLORREF GetAnimatedFillColor() const { return m_fill; }
    COLORREF GetAnimatedLineColor() const { return m_line; }
    bool IsFillColorSet() const { return m_fillSet != 0; }
    bool IsLineColorSet() const { return m_lineSet != 0; }
    // Whether the shape is redrawn per frame: a slide shape with a form that
    // is animated, shows a picture of several frames or highlights on a
    // click.
    bool IsDynamicShape() const
    {
        return m_form.Get() && !m_master && (m_animated || m_animatedImage || m_highlightClick);
    }
    // The model colour of the form's text: the colour its first character
    // is drawn in, else the colour of the shape style's font reference;
    // false for a form without text or colour.
    bool GetTextColor(Qel::Shape::Color& out) const;
    // Where an animated fill colour goes: set while a fill effect plays, the
    // fill alone; else a text shape without a fill of its own takes it as
    // its text colour (the font colour effects of a whole shape).
    int IsFillColorShapeOnly() const { return m_colorfillMark; }
    int GetTextScaleState() const { return m_fontSizeMark; }
    int GetTextAnimationState() const { return m_textUnit; }
    // The build index and text unit kind of the event being drawn, and
    // whether a colour effect recolours the text.
    int GetBuildKey() const { return m_buildIndex; }
    int GetBuildIndex() const { return m_buildIndex; }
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
    // The current rectangle through the transform: the bounding box of the
    // turned rectangle, each side truncated toward zero.
    int GetDrawnBounds(RECT* rect) const override;
    int IsVisible() const override { return m_visible; }
    void SetVisible(int visible) override { m_visible = visible ? 1 : 0; }
    IClipPolyPolygon* GetClipPath() override { return &m_clip; }
    ITransform* GetTransform() override { return &m_transform; }
    COLORREF GetBaseFillColor(int alternative) const override;
    void SetFillColorOverride(COLORREF color) override;
    float GetOpacity() const override { return m_opacity; }
    void SetOpacity(float opacity) override;
    void SetPlaying(int playing) override { SetHitTestSuppressed(playing); }
    // The shape's click hyperlink plays a medium and a player is attached
    // to the shape: its window follows the shape.
    int IsMediaShape() const override { return HasActiveMedia(); }
    int HasActiveMedia() const;
    // Text that can be animated: the form's text object holds characters
    // and shows no placeholder prompt; never a table.
    int HasText() const override { return HasAnimatableText(); }
    int HasAnimatableText() const;
    void SetBuildKey(int key) override { m_buildIndex = key; }
    void SetTextUnit(int kind) override { m_textUnit = kind; }
    int IsStaticShape() const override { return GetAuxiliaryWord(); }
    void SetColorfillMark(int mark) override { m_colorfillMark = mark; }
    int HasNoFill() const override { return m_noFill; }
    int HasNoLine() const override { return m_noLine; }
    COLORREF GetBaseLineColor() const override { return m_baseLine; }
    void SetLineColorOverride(COLORREF color) override;
    COLORREF GetTextStyleColor() const override { return m_textColor; }
    void SetTextColorMark(int mark) override { m_textColorMark = mark; }
    void SetFontSizeMark(int mark) override { m_fontSizeMark = mark; }

    // The entry of the media play manager that plays the shape's medium
    // (not owned; the manager may have dropped it).
    ZorPlayEntry* GetMediaEntry() const { return m_mediaEntry; }
    void SetMediaEntry(ZorPlayEntry* entry) { m_mediaEntry = entry; }

    // One show shape per child form of a group, in the group's order, each
    // with its own children; they serve id searches and hit tests and have
    // no bounds of their own.
    void BuildChildren();
    int GetChildCount() const { return int(m_children.size()); }
    CZorRuzuShape* GetChild(int index) const;
    // The shape itself when its form has the id, else the deepest match
    // among its children, the last child first; null when none.
    CZorRuzuShape* FindById(int id);

private:
    Qel::Memory::SharePtr<Qel::Shape::Form> m_form;
    std::vector<std::unique_ptr<CZorRuzuShape>> m_children;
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
    int m_hitTestSuppressed = 0;
    int m_shapeLevelScale = 0;
    int m_animatedImage = 0;
    COLORREF m_textColor = 0;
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
    bool m_cacheTextFromFill = false;
    bool m_cacheEmpty = false;
    POINT m_cacheOrigin{};
    bool m_contentsHidden = false;
};

// The shape's scale from its start bounds: (right - left + 1) over the same
// of the start bounds, for each axis; true when either ratio is not 1.
bool GetRuzuShapeScale(const CZorRuzuShape& shape, double* sx, double* sy);

// Every character of the form's text (and of its members' texts) takes the
// colour.
void SetFormsTextColor(Qel::Shape::Form& form, COLORREF color);
// A form without children: its click hyperlink highlights on a click; a
// group: one of its children does (the last first).
bool FormHasHighlightClick(Qel::Shape::Form& form);
// The form shows an image of more than one frame (its own, its picture
// fill's, or one of its children's).
bool FormHasAnimatedImage(Qel::Shape::Form& form);

} // namespace Stsa
