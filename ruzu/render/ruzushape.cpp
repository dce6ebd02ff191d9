/*
 * Holds the state the animation engine gives a form during the show and renders the form into a
 * cached picture. The setters mostly just store values; GetCachedPicture compares the stored
 * colours and zoom with those of its last picture and redraws on a difference. InitColors has to
 * run before the engine sets colours, because it writes the same fields and decides whether the
 * form has a fill or line that an override can replace. The free functions at the end derive the
 * scale from the bounds and walk a form's tree for text and hyperlinks.
 */
#include "ruzu/render/ruzushape.h"

#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/hyperlinkinfo.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/zorshape.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "ruzu/render/ruzubitmap.h"
#include "ruzu/render/ruzuhittest.h"
#include "ruzu/render/ruzushapecontainer.h"
#include "shape/core/drawflags.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "shape/form/formtree.h"
#include "shape/form/holders.h"
#include "shape/form/shape.h"
#include "shape/form/worldtransform.h"
#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/pen.h"
#include "shape/style/shapesurface.h"
#include "shape/style/solidbrush.h"
#include "shape/style/style.h"
#include "shape/style/theme.h"
#include "shape/table/table.h"
#include "text/model/textbrush.h"
#include "text/model/textdocument.h"
#include "text/model/texteffective.h"
#include "text/model/texthost.h"
#include "text/model/textobject.h"
#include "text/model/textparagraph.h"
#include "text/model/textstring.h"

#include <algorithm>
#include <cmath>

namespace Stsa {

CZorRuzuShape::CZorRuzuShape(const Qel::Memory::SharePtr<Qel::Shape::Form>& form) : m_form(form)
{
    if (Qel::Shape::Form* own = m_form.Get()) {
        m_highlightClick = FormHasHighlightClick(*own) ? 1 : 0;
        m_animatedImage = FormHasAnimatedImage(*own) ? 1 : 0;
    }
}

CZorRuzuShape::~CZorRuzuShape() = default;

void CZorRuzuShape::SetStartBounds(const RECT& bounds)
{
    // Both rectangles start equal, so GetRuzuShapeScale reports 1 until the size of the current
    // one changes.
    m_start = bounds;
    m_bounds = bounds;
}

void CZorRuzuShape::SetSize(int width, int height)
{
    m_bounds.right = m_bounds.left + width;
    m_bounds.bottom = m_bounds.top + height;
}

int CZorRuzuShape::GetWorldBounds(RECT* rect) const
{
    if (!rect || !m_form.Get()) return 0;
    *rect = UnitsRectToPageRect(Qel::Shape::GetWorldTransform(*m_form).frame);
    return 1;
}

void CZorRuzuShape::BuildChildren()
{
    // A second call rebuilds the tree, so pointers taken earlier from GetChild or FindById no
    // longer hold.
    m_children.clear();
    Qel::Shape::Form* form = m_form.Get();
    if (!form) return;
    for (int i = 0; i < form->GetChildCount(); ++i) {
        Qel::Memory::SharePtr<Qel::Shape::Form> child;
        form->GetChild(child, i);
        // Missing children are skipped, so an index into m_children can be lower than the form's
        // own child index.
        if (!child.Get()) continue;
        auto shape = std::make_unique<CZorRuzuShape>(child);
        shape->BuildChildren();
        m_children.push_back(std::move(shape));
    }
}

CZorRuzuShape* CZorRuzuShape::GetChild(int index) const
{
    return index >= 0 && size_t(index) < m_children.size() ? m_children[size_t(index)].get() : nullptr;
}

CZorRuzuShape* CZorRuzuShape::FindById(int id)
{
    if (m_form.Get() && int(m_form->GetId()) == id) return this;
    // A match ends the search before that shape's own children are looked at. If children 0 and 2
    // both have id 7, child 2 is returned.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
        if (CZorRuzuShape* found = (*it)->FindById(id)) return found;
    return nullptr;
}

int CZorRuzuShape::GetId(int* id) const
{
    // Only a null target fails; a shape without a form reports id 0 and still returns 1.
    if (!id) return 0;
    *id = m_form.Get() ? int(m_form->GetId()) : 0;
    return 1;
}

int CZorRuzuShape::GetOriginalRect(RECT* rect) const
{
    if (!rect) return 0;
    *rect = m_start;
    return 1;
}

int CZorRuzuShape::GetCurrentRect(RECT* rect) const
{
    if (!rect) return 0;
    *rect = m_bounds;
    return 1;
}

int CZorRuzuShape::GetPosition(int* left, int* top) const
{
    if (!left || !top) return 0;
    *left = int(m_bounds.left);
    *top = int(m_bounds.top);
    return 1;
}

void CZorRuzuShape::MoveTo(int left, int top)
{
    // The size is read before the rectangle is replaced: {10, 10, 50, 30} moved to (0, 0) becomes
    // {0, 0, 40, 20}.
    const LONG width = m_bounds.right - m_bounds.left;
    const LONG height = m_bounds.bottom - m_bounds.top;
    m_bounds = RECT{left, top, left + width, top + height};
}

int CZorRuzuShape::GetDrawnBounds(RECT* rect) const
{
    if (!rect) return 0;
    // Besides saving work, this keeps the coordinates exact; a float holds whole numbers exactly
    // only up to 2^24.
    if (m_transform.IsIdentity()) {
        *rect = m_bounds;
        return 1;
    }
    // Any corner may become the outermost one after a turn, so all four are transformed. A 100 by
    // 100 rectangle at the origin, turned by 45 degrees, spans x from -70.7 to 70.7 and y from 0
    // to 141.4, which gives {-70, 0, 70, 141}.
    Qel::Gdiplus::PointF corners[4] = {{float(m_bounds.left), float(m_bounds.top)},
                                       {float(m_bounds.right), float(m_bounds.top)},
                                       {float(m_bounds.right), float(m_bounds.bottom)},
                                       {float(m_bounds.left), float(m_bounds.bottom)}};
    m_transform.GetMatrix().TransformPoints(corners, 4);
    // The box grows from the first corner and not from zero, which would stretch it to the page
    // origin.
    float l = corners[0].X, t = corners[0].Y, r = l, b = t;
    for (const auto& p : corners) {
        l = std::min(l, p.X), t = std::min(t, p.Y);
        r = std::max(r, p.X), b = std::max(b, p.Y);
    }
    *rect = RECT{LONG(std::trunc(l)), LONG(std::trunc(t)), LONG(std::trunc(r)), LONG(std::trunc(b))};
    return 1;
}

namespace RuzuShapeColorsImpl {

COLORREF ToColorRef(const Qel::Shape::Color& color, const Qel::Shape::ColorContext& context)
{
    const Qel::Shape::Rgb rgb = color.Resolve(&context, Qel::Shape::kColorOutputAsIs).GetRgb();
    return RGB(rgb.red, rgb.green, rgb.blue);
}

// The brush gets a fixed RGB colour, so it no longer depends on a theme or colour map.
Qel::Memory::UniquePtr<Qel::Shape::Brush> SolidOf(COLORREF color)
{
    return Qel::Memory::UniquePtr<Qel::Shape::Brush>::Adopt(Qel::Shape::SolidBrush::Create(
        Qel::Shape::Color::FromRgb(GetRValue(color), GetGValue(color), GetBValue(color))));
}

} // namespace RuzuShapeColorsImpl

void CZorRuzuShape::InitColors(const Qel::Shape::Theme* theme, const Qel::Shape::ColorMap* colorMap)
{
    using RuzuShapeColorsImpl::ToColorRef;
    const Qel::Shape::SchemeColorContext context(theme ? theme->GetColorScheme(true) : nullptr, colorMap);
    if (Qel::Shape::Form* form = m_form.Get()) {
        Qel::Shape::OptionalColor fill;
        Qel::Shape::GetFormFillColor(*form, fill, theme);
        if (fill.set) {
            // The base colour remains what effects start from while overrides replace m_fill.
            // m_fillSet is left alone: a colour read from the form does not count as an override.
            m_baseFill = m_fill = ToColorRef(fill.color, context);
            m_noFill = 0;
        } else {
            m_noFill = 1;
        }
        Qel::Shape::OptionalColor line;
        Qel::Shape::GetFormLineColor(*form, line, theme);
        if (line.set) {
            m_baseLine = m_line = ToColorRef(line.color, context);
            m_noLine = 0;
        } else {
            m_noLine = 1;
        }
    } else {
        // Without a form both marks are set, so GetCachedPicture and the effects see neither fill
        // nor line.
        m_noFill = m_noLine = 1;
    }
    // Handed out by GetBaseFillColor only when the form has no fill and the caller asks for the
    // alternative.
    m_fallbackFill = ToColorRef(Qel::Shape::Color::FromSystem(1), context);
    // The text colour is resolved against the page's theme; without one the
    // colour effects start from 0.
    Qel::Shape::Color text;
    m_textColor = theme && GetTextColor(text) ? ToColorRef(text, context) : 0;
}

bool CZorRuzuShape::GetTextColor(Qel::Shape::Color& out) const
{
    Qel::Shape::Form* form = m_form.Get();
    CZorTextObject* text = form ? GetTextObjectOfForm(form) : nullptr;
    CZorTextString* string = text ? text->GetString() : nullptr;
    // Without a first character no colour is reported, even if the shape style's font reference
    // would give one.
    if (!string || string->Length() == 0) return false;
    // The first character's colour as drawn: its own, else what the host and
    // the level styles give it.
    const CZorTextDocument* document = text->GetDocument(0);
    // A document without paragraphs is resolved at level 0.
    const CZorTextParagraph* first =
        document && document->ParagraphCount() > 0 ? document->ParagraphAt(0) : nullptr;
    CZorTextBrush brush;
    const TextStyleContext context(text);
    if (ResolveRunBrush(string->Begin(), first ? first->GetLevel() : 0, context, brush, 0) &&
        brush.GetSolidColor(out))
        return true;
    // The colour of the shape style's font reference.
    int index = 0;
    if (const IZorShapeTextHost* host = text->GetShapeHost()) return host->GetTextFontReference(index, out);
    return false;
}

COLORREF CZorRuzuShape::GetBaseFillColor(int alternative) const
{
    return alternative && m_noFill ? m_fallbackFill : m_baseFill;
}

void CZorRuzuShape::SetFillColorOverride(COLORREF color)
{
    // Nothing is redrawn here; the next GetCachedPicture sees the new colour. No method clears
    // m_fillSet again, so setting the base colour back still counts as an override.
    m_fill = color;
    m_fillSet = 1;
}

void CZorRuzuShape::SetLineColorOverride(COLORREF color)
{
    m_line = color;
    m_lineSet = 1;
}

void CZorRuzuShape::SetOpacity(float opacity)
{
    // std::clamp would pass NaN through, so a value that is not finite becomes fully opaque: 1.7
    // gives 1, -0.2 gives 0, NaN gives 1. The cached picture does not depend on the opacity, so a
    // fade needs no redraw.
    m_opacity = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 1.0f;
    m_opacitySet = 1;
}

// Also decides whether GetCachedPicture may move a fill override to the text, and which shapes
// CountTextShapes counts.
int CZorRuzuShape::HasAnimatableText() const
{
    Qel::Shape::Form* form = m_form.Get();
    if (!form || Qel::Shape::Table::TableFromForm(form)) return 0;
    CZorTextObject* text = GetTextObjectOfForm(form);
    const CZorTextString* string = text ? text->GetString() : nullptr;
    return string && string->Length() > 0 && !text->IsPlaceholderTextShown() ? 1 : 0;
}

int CZorRuzuShape::HasActiveMedia() const
{
    const HyperlinkInfo* link = m_form.Get() ? GetRuzuShapeHyperlink(*this) : nullptr;
    const IZorHyperlinkAction* action = link ? link->GetAction() : nullptr;
    // The entry may have finished since: moving its window then does nothing.
    return action && action->GetKind() == kHyperlinkActionMedia && m_mediaEntry ? 1 : 0;
}

void CZorRuzuShape::SetContentsHidden(bool hidden)
{
    // GetCachedPicture does not compare this flag, so the drop below is what makes it redraw.
    // Returning early on an unchanged value keeps repeated calls from costing a redraw.
    if (hidden == m_contentsHidden) return;
    m_contentsHidden = hidden;
    DropCachedPicture();
}

void CZorRuzuShape::DropCachedPicture()
{
    // Zoom 0 never equals a zoom GetCachedPicture accepts, so its next call draws again, also
    // after an attempt that gave nothing. Bitmap pointers handed out before become invalid.
    m_cache.reset();
    m_cacheZoom = 0.0f;
    m_cacheEmpty = false;
}

// First decides whether the old picture still holds, then picks the form to draw, measures it and
// renders it. The bitmap stays owned by the shape and lasts until the next redraw or drop. The
// colour map and theme are not part of the comparison, so DropCachedPicture has to come first when
// they change.
Qel::Gdiplus::Bitmap* CZorRuzuShape::GetCachedPicture(float zoom, const Qel::Shape::ColorMap* colorMap,
                                                      const Qel::Shape::Theme* theme)
{
    using namespace Qel::Gdiplus;
    // Written as a negated comparison so that a NaN zoom is refused too.
    if (!m_form.Get() || !(zoom > 0.0f)) return nullptr;
    // A fill colour the engine set on a text shape without a fill of its
    // own recolours its text (the font colour effects of a whole shape),
    // unless a fill effect keeps it to the fill. A text shape with a fill
    // keeps its text colour: drawn in the fill's colour it would vanish.
    const bool textFromFill = m_fillSet && m_noFill && !m_colorfillMark && HasAnimatableText();
    // A colour matters only while its override is set. The text flag is compared as well, because
    // a changed colour fill mark moves the same colour between fill and text.
    const bool sameColours = m_cacheFillSet == m_fillSet && m_cacheLineSet == m_lineSet &&
                             (!m_fillSet || m_cacheFill == m_fill) && (!m_lineSet || m_cacheLine == m_line) &&
                             m_cacheTextFromFill == textFromFill;
    // An earlier attempt with the same inputs that gave no picture is answered with null at once,
    // without measuring the form again.
    if (m_cacheZoom == zoom && sameColours && (m_cache || m_cacheEmpty)) return m_cache.get();
    DropCachedPicture();
    // The inputs are recorded before drawing, so that the failing exits below are remembered
    // together with m_cacheEmpty.
    m_cacheZoom = zoom;
    m_cacheFill = m_fill, m_cacheFillSet = m_fillSet;
    m_cacheLine = m_line, m_cacheLineSet = m_lineSet;
    m_cacheTextFromFill = textFromFill;
    // Animated colours are drawn on a copy: the document's form keeps its own.
    Qel::Memory::SharePtr<Qel::Shape::Form> drawn = m_form;
    // An override with nothing to replace, such as a line colour on a form without a line, causes
    // no copy.
    if ((m_fillSet && !m_noFill) || (m_lineSet && !m_noLine) || textFromFill) {
        // If no copy can be made, the form is drawn in its own colours.
        std::unique_ptr<Qel::Shape::Form> copy = Qel::Shape::CloneForm(m_form);
        if (copy) {
            if (m_fillSet && !m_noFill) Qel::Shape::SetFormFill(RuzuShapeColorsImpl::SolidOf(m_fill), *copy);
            if (textFromFill) SetFormsTextColor(*copy, m_fill);
            Qel::Shape::Shape* shape =
                m_lineSet && !m_noLine ? Qel::Shape::ShapeHolder(*copy).Get() : nullptr;
            Qel::Memory::UniquePtr<Qel::Shape::Pen> line;
            if (shape) shape->GetEffectiveLine(line, theme);
            // Only the brush of the cloned pen is replaced, so its other settings carry over to
            // the animated line.
            std::unique_ptr<Qel::Shape::Pen> recoloured = Qel::Shape::Pen::Clone(line.Get());
            if (recoloured) {
                recoloured->SetBrush(RuzuShapeColorsImpl::SolidOf(m_line));
                shape->SetLine(Qel::Memory::UniquePtr<Qel::Shape::Pen>::Adopt(std::move(recoloured)));
            }
            drawn = Qel::Memory::SharePtr<Qel::Shape::Form>::Adopt(std::move(copy));
        }
    }
    // The drawn bounds (shadows and glows included) at the zoom, with a
    // pixel of room for antialiased edges.
    Qel::Shape::OptRectF bounds;
    // The same flags measure and draw the form, so the bitmap fits what is drawn into it.
    const Qel::Type::Flag base = RuzuShapeDrawFlags();
    const Qel::Type::Flag flags =
        m_contentsHidden ? Qel::Type::Flag(base.Word(0) | Qel::Shape::kDrawFlagNoContents, base.Word(1))
                         : base;
    drawn->GetDrawnBounds(bounds, theme, flags);
    const RECT page = UnitsRectToPageRect(bounds);
    // Edges are rounded outward before the extra pixel: at zoom 1.25 a left of 10 gives 12.5, 12,
    // then 11, and a right of 50 gives 62.5, 63, then 64, a bitmap 53 wide.
    const LONG left = LONG(std::floor(float(page.left) * zoom)) - 1;
    const LONG top = LONG(std::floor(float(page.top) * zoom)) - 1;
    const LONG right = LONG(std::ceil(float(page.right) * zoom)) + 1;
    const LONG bottom = LONG(std::ceil(float(page.bottom) * zoom)) + 1;
    // At 4 bytes a pixel, a bitmap of this size on both sides already takes 1 GiB.
    constexpr LONG kMaxSide = 16384;
    // Validity needs its own test: invalid bounds give a zero rectangle, which the margin would
    // turn into a 2 by 2 bitmap.
    if (!bounds.valid || right <= left || bottom <= top || right - left > kMaxSide ||
        bottom - top > kMaxSide) {
        m_cacheEmpty = true;
        return nullptr;
    }
    auto bitmap = std::make_unique<Bitmap>(INT(right - left), INT(bottom - top));
    // A GDI+ constructor reports failure, such as lack of memory, only through the status.
    if (bitmap->GetLastStatus() != Status::Ok) {
        m_cacheEmpty = true;
        return nullptr;
    }
    {
        std::unique_ptr<Graphics> graphics(Graphics::FromImage(bitmap.get()));
        if (!graphics) {
            m_cacheEmpty = true;
            return nullptr;
        }
        // Colour 0 is fully transparent, so the page shows through wherever the form draws
        // nothing.
        graphics->Clear(0);
        const RuzuGraphicsDcGuard device(*graphics);
        if (device.dc) {
            // The offset is divided by the zoom because the surface applies the zoom itself. With
            // left 11 at zoom 1.25 it is -8.8, and page x 10 lands on column (10 - 8.8) * 1.25 =
            // 1.5.
            Qel::Shape::Surface surface(device.dc,
                                        Qel::Shape::PointF{-float(left) / zoom, -float(top) / zoom}, zoom,
                                        colorMap, theme);
            if (surface.GetImpl()) drawn->Draw(surface, flags);
        }
    }
    // The inner block has ended by now, so the graphics object and its device context are released
    // before the bitmap is handed out.
    m_cache = std::move(bitmap);
    // Includes the margin, so a form at the page's left edge has an origin of -1.
    m_cacheOrigin = POINT{left, top};
    return m_cache.get();
}

bool GetRuzuShapeScale(const CZorRuzuShape& shape, double* sx, double* sy)
{
    const RECT& now = shape.GetBounds();
    const RECT& start = shape.GetStartBounds();
    // The added 1 counts both edges: from 0..99 to 0..199 the ratio is 200 / 100 = 2. It also lets
    // a start rectangle with equal edges divide by 1 and not by 0.
    const double startWidth = double(start.right) - double(start.left) + 1.0;
    const double startHeight = double(start.bottom) - double(start.top) + 1.0;
    const double x = startWidth != 0.0 ? (double(now.right) - double(now.left) + 1.0) / startWidth : 1.0;
    const double y = startHeight != 0.0 ? (double(now.bottom) - double(now.top) + 1.0) / startHeight : 1.0;
    if (sx) *sx = x;
    if (sy) *sy = y;
    // The exact comparison works because equal extents divide to exactly 1.
    return x != 1.0 || y != 1.0;
}

// Writes into the form it is given, which is why GetCachedPicture passes a copy and not the
// document's form.
void SetFormsTextColor(Qel::Shape::Form& form, COLORREF color)
{
    if (CZorTextObject* text = GetTextObjectOfForm(&form))
        if (CZorTextString* string = text->GetString()) {
            const CZorTextBrush brush(
                Qel::Shape::Color::FromRgb(GetRValue(color), GetGValue(color), GetBValue(color)));
            for (auto it = string->Begin(); it != string->End(); ++it)
                it->SetBrush(brush);
        }
    for (int i = 0; i < form.GetChildCount(); ++i) {
        Qel::Memory::SharePtr<Qel::Shape::Form> child;
        form.GetChild(child, i);
        if (child.Get()) SetFormsTextColor(*child, color);
    }
}

bool FormHasHighlightClick(Qel::Shape::Form& form)
{
    // A group's own hyperlink is not looked at, only those of its members; a group without
    // children is treated as a single form.
    if (form.GetChildCount() == 0) {
        IZorShape* slideShape = AsZorShape(&form);
        const HyperlinkInfo* link = slideShape ? slideShape->GetHyperlink() : nullptr;
        return link && link->highlightClick;
    }
    for (int i = form.GetChildCount() - 1; i >= 0; --i) {
        Qel::Memory::SharePtr<Qel::Shape::Form> child;
        form.GetChild(child, i);
        if (child.Get() && FormHasHighlightClick(*child)) return true;
    }
    return false;
}

} // namespace Stsa
