/*
 * Plays one frame of a shape animation on its target, which is either the shape itself or a part
 * of its text (a paragraph, word or letter). Play stores the event and the progress, which the
 * helpers read from there, and then runs DrawFrame of the derived animation. The helpers find the
 * shape, the text and the property bag anew through the event's view site on each call, so without
 * an event they report failure or a neutral value. UsesTextPath decides for the getters and
 * setters whether they work on the shape or on the text part. Changes of place end in a dirty
 * rectangle clamped to the page. The clip animation at the end reveals its target through a clip
 * path that its own subclass builds.
 */
#include "animation/core/shapeanimationbase.h"

#include "animation/core/animationsite.h"
#include "platform/gdiplus/matrix.h"

#include <algorithm>
#include <cmath>

namespace Stsa {

namespace ShapeAnimationBaseImpl {

RECT Inflated(const RECT& r, int by)
{
    return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by};
}

// Plain minimum and maximum, with no special case for an empty rectangle: an unfilled 0,0,0,0
// united with 200..299 gives 0..299. That is why callers first check that both rectangles were
// really filled.
RECT United(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

} // namespace ShapeAnimationBaseImpl

// ---- frame

int CShapeAnimationBase::Play(IPlayAnimationEvent* event, double progress)
{
    // Both members must be set before DrawFrame, because the target lookups and
    // GetEffectiveProgress read them.
    m_progress = progress;
    m_event = event;
    // A frame that could not be drawn also skips the exit ending below, so the target is then
    // neither put back nor hidden.
    if (!DrawFrame()) return 0;
    if (progress == 1.0 && IsExitEffect()) {
        // An exit ends hidden at its rest place.
        RECT rest{};
        bool found = false;
        // A text part goes back to where it was laid out. When that rectangle cannot be had, the
        // shape's original one serves instead.
        if (UsesTextPath()) found = GetTextTargetBounds(&rest, 1, 0) != 0;
        if (!found) {
            IAnimationShape* shape = GetAnimatedShape();
            found = shape && shape->GetOriginalRect(&rest);
        }
        if (found) SetTargetRect(rest, 0, 1);
        // Hidden only after the move, so that a later entrance finds the target at its rest place.
        // SetTargetRect has already invalidated the old and new places; the rectangle below
        // repaints once more now that the target is gone, 15 pixels wider than what was drawn (10
        // from GetTargetInvalidRect and 5 here).
        SetTargetVisible(0);
        RECT drawn{};
        if (GetTargetInvalidRect(&drawn)) InvalidatePageRect(ShapeAnimationBaseImpl::Inflated(drawn, 5));
    }
    return 1;
}

// Prepares the target before an animation draws. A caller without directions passes null and then
// needs no direction property; with a pointer, a missing direction fails the frame. After a return
// of 1 the shape is known to exist, and with a direction pointer the property bag as well.
int CShapeAnimationBase::OpenFrame(int* direction)
{
    if (direction) {
        *direction = 1;
        IAnimationPropertyBag* bag = GetTargetProperties();
        if (!bag || !bag->GetDirection(direction)) return 0;
    }
    if (!GetAnimatedShape()) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    // An effective progress of 0 is the first frame of an entrance or the last of an exit (1.0 -
    // 1.0), and in both the target must not be seen.
    if (GetEffectiveProgress() == 0.0) SetTargetVisible(0);
    return 1;
}

// Places the target on its way in from a page edge or corner; an exit runs the same way backwards,
// through the effective progress. Each frame is worked out from the rest rectangle and not from
// the current one, so rounding does not add up over the frames.
int CShapeAnimationBase::MoveTargetFromEdge(int direction)
{
    IShapeAnimationViewSite* site = m_event ? m_event->GetViewSite() : nullptr;
    RECT t{}, page{};
    if (!site || !GetTargetBounds(&t) || !site->GetPageRect(&page)) return 0;
    // Rectangles count their right and bottom pixels as inside, hence the + 1: a target from 200
    // to 299 is 100 wide and half is 50.
    const long half = (t.right - t.left + 1) / 2;
    const long hh = (t.bottom - t.top + 1) / 2;
    const long pw = page.right - page.left + 1;
    const long ph = page.bottom - page.top + 1;
    const double e = GetEffectiveProgress();
    auto scaled = [e](long n) { return long(e * double(n)); };
    // At progress 0 the target's centre lies on the left page edge. With a page starting at 0 and
    // a target from 200 to 299, x runs from -50 over 75 at one half to 200 at the end.
    const long fromLeft = scaled(t.left + half) + page.left - half;
    const long fromRight = (page.right - half) - scaled(pw - t.left - half);
    const long fromTop = scaled(t.top + hh) + page.top - hh;
    // Unlike the other three, this starts with the target's top on the page's bottom edge, not
    // with its centre there.
    const long fromBottom = page.bottom - scaled(ph - t.top);
    long x = t.left, y = t.top;
    // The directions are single bits, 1 to 8 for the edges and 16 to 128 for the corners. They are
    // compared as whole values, so a combination of bits ends in the default.
    switch (direction) {
    case 1:
        x = fromLeft;
        break;
    case 2:
        x = fromRight;
        break;
    case 4:
        y = fromTop;
        break;
    case 8:
        y = fromBottom;
        break;
    case 16:
        x = fromLeft;
        y = fromTop;
        break;
    case 32:
        x = fromRight;
        // This corner has its own formula: it starts with the centre on the bottom edge, where
        // fromBottom would start with the top there.
        y = (page.bottom - hh) - scaled(ph - t.top - hh);
        break;
    case 64:
        x = fromRight;
        // Starts with the target's top on the page's top edge, so it is wholly below that edge
        // from the first frame, unlike fromTop.
        y = scaled(t.top) + page.top;
        break;
    case 128:
        x = fromLeft;
        y = fromBottom;
        break;
    default:
        // No edge: the target stays where it is.
        return 0;
    }
    return MoveTarget(1, int(x), int(y));
}

// Both factors are set to 1.0 before any check, so a caller that ignores a return of 0 still
// scales by a neutral value. The pointers themselves must not be null.
int CShapeAnimationBase::GetViewScale(double* rx, double* ry) const
{
    *rx = *ry = 1.0;
    IShapeAnimationViewSite* site = m_event ? m_event->GetViewSite() : nullptr;
    RECT view{}, page{};
    if (!site || !site->GetPageViewRect(&view) || !site->GetPageRect(&page)) return 0;
    const double pageWidth = double(page.right - page.left + 1) + 1.0;
    const double pageHeight = double(page.bottom - page.top + 1) + 1.0;
    // A page without size (or a view without one) has no scale.
    if (pageWidth <= 1.0 || pageHeight <= 1.0 || view.right <= view.left || view.bottom <= view.top) return 0;
    *rx = double(view.right - view.left) / pageWidth;
    *ry = double(view.bottom - view.top) / pageHeight;
    return 1;
}

// ---- the target

IAnimationShape* CShapeAnimationBase::GetAnimatedShape() const
{
    if (!m_event) return nullptr;
    IShapeAnimationViewSite* site = m_event->GetViewSite();
    IShapeContainer* container = site ? site->GetShapeContainer() : nullptr;
    int id = 0;
    if (!container || !m_event->GetShapeId(&id)) return nullptr;
    return container->FindShape(id, 1);
}

IAnimationPropertyBag* CShapeAnimationBase::GetTargetProperties() const
{
    return m_event ? m_event->GetProperties() : nullptr;
}

IRuzuText* CShapeAnimationBase::GetRuzuText() const
{
    IShapeAnimationViewSite* site = m_event ? m_event->GetViewSite() : nullptr;
    IRuzuTextContainer* texts = site ? site->GetRuzuTextContainer() : nullptr;
    int id = 0;
    if (!texts || !m_event->GetShapeId(&id)) return nullptr;
    return texts->FindRuzuText(id);
}

// Gathers which piece of the text the event means. Without a property bag the part keeps its
// default values.
TextPart CShapeAnimationBase::GetTextPart() const
{
    TextPart part;
    if (IAnimationPropertyBag* bag = GetTargetProperties()) {
        part.paragraph = bag->GetParagraphIndex();
        bag->GetTextUnit(&part.unitKind);
        part.unitIndex = bag->GetUnitIndex();
    }
    return part;
}

// Class 2 is the exit class of the catalog's class mask. A missing bag or class counts as no exit,
// so progress then runs forward.
bool CShapeAnimationBase::IsExitEffect() const
{
    IAnimationPropertyBag* bag = GetTargetProperties();
    int effectClass = 0;
    return bag && bag->GetEffectClass(&effectClass) && effectClass == 2;
}

// Turns progress round for exits, so one drawing routine serves both ways: an exit at 0.25 draws
// what an entrance draws at 0.75.
double CShapeAnimationBase::GetEffectiveProgress() const
{
    return IsExitEffect() ? 1.0 - m_progress : m_progress;
}

// The fraction is cut towards zero: 5 at one half gives 2, and -5 gives -2.
int CShapeAnimationBase::ScaleByProgress(int n) const
{
    return static_cast<int>(GetEffectiveProgress() * n);
}

// Finds the build entry that matches both the shape id and the event's build key, since one shape
// may have several. The entry still belongs to the view site's list. A result other than null also
// proves that the property bag exists, which the callers below rely on.
const ShapeBuildEntry* CShapeAnimationBase::FindBuildEntry() const
{
    IShapeAnimationViewSite* site = m_event ? m_event->GetViewSite() : nullptr;
    IAnimationPropertyBag* bag = GetTargetProperties();
    const ShapeBuildList* list = site ? site->GetBuildList() : nullptr;
    int id = 0;
    if (!list || !bag || !m_event->GetShapeId(&id)) return nullptr;
    for (const auto& entry : *list)
        if (entry && entry->shapeId == id && entry->buildIndex == bag->GetBuildKey()) return entry.get();
    return nullptr;
}

// Decides whether the event is about the shape's text. Without a build entry it is not, and with
// animBg 0 it always is. Otherwise the shape flag decides: for build 3 a set flag goes with unit 0
// and a clear flag with a word or letter unit, while for other builds a clear flag alone means
// text.
bool CShapeAnimationBase::IsTextTarget() const
{
    IAnimationShape* shape = GetAnimatedShape();
    if (!shape || !shape->HasText()) return false;
    const ShapeBuildEntry* entry = FindBuildEntry();
    if (!entry) return false;
    if (entry->animBg == 0) return true;
    IAnimationPropertyBag* bag = GetTargetProperties();
    if (entry->build == 3) {
        int unit = 0;
        if (!bag->GetTextUnit(&unit)) return false;
        return bag->GetAnimateShapeFlag() ? unit == 0 : unit != 0;
    }
    return !bag->GetAnimateShapeFlag();
}

// Tells when the event covers shape and text as one: animBg is set and no single paragraph is
// named (index -1). Build 3 asks in addition for a set shape flag and a unit other than 0.
bool CShapeAnimationBase::IsWholeTextTarget() const
{
    const ShapeBuildEntry* entry = FindBuildEntry();
    if (!entry || !entry->animBg) return false;
    IAnimationPropertyBag* bag = GetTargetProperties();
    if (bag->GetParagraphIndex() != -1) return false;
    if (entry->build != 3) return true;
    int unit = 0;
    return bag->GetTextUnit(&unit) && bag->GetAnimateShapeFlag() && unit != 0;
}

// The switch between the shape and the text calls. For example, with animBg set, a build other
// than 3 and a clear shape flag, paragraph 2 takes the text path, but paragraph -1 is moved as the
// whole shape.
bool CShapeAnimationBase::UsesTextPath() const
{
    return IsTextTarget() && !IsWholeTextTarget();
}

// ---- rectangles

int CShapeAnimationBase::GetTextTargetBounds(RECT* rect, int asLaidOut, int rotate) const
{
    // With asLaidOut set the part's rest rectangle is read, otherwise the one the animation has
    // given it so far.
    IRuzuText* text = GetRuzuText();
    const TextPart part = GetTextPart();
    if (!text || !rect || !text->GetPartRect(part, asLaidOut, rect)) return 0;
    if (!rotate) return 1;
    // Turned about the rectangle's centre by the shape's rotation.
    const RECT r = *rect;
    const float cx = float(r.left + (r.right - r.left) / 2);
    const float cy = float(r.top + (r.bottom - r.top) / 2);
    Qel::Gdiplus::Matrix matrix;
    matrix.RotateAt(text->GetRotation(), Qel::Gdiplus::PointF{cx, cy});
    // Turning the four corners and taking their extremes gives an upright box around the turned
    // part. A part of 0,0,100,20 turned by 90 degrees about 50,10 becomes about 40,-40,60,60.
    Qel::Gdiplus::PointF corners[4] = {{float(r.left), float(r.top)},
                                       {float(r.right), float(r.top)},
                                       {float(r.right), float(r.bottom)},
                                       {float(r.left), float(r.bottom)}};
    matrix.TransformPoints(corners, 4);
    float left = corners[0].X, top = corners[0].Y, right = corners[0].X, bottom = corners[0].Y;
    for (const auto& corner : corners) {
        left = std::min(left, corner.X);
        top = std::min(top, corner.Y);
        right = std::max(right, corner.X);
        bottom = std::max(bottom, corner.Y);
    }
    *rect = RECT{LONG(left), LONG(top), LONG(right), LONG(bottom)};
    return 1;
}

// The rest rectangle, which the animation does not change. Start and end places are derived from
// it; GetTargetCurrentBounds gives the moving one.
int CShapeAnimationBase::GetTargetBounds(RECT* rect) const
{
    if (!rect) return 0;
    if (UsesTextPath()) return GetTextTargetBounds(rect, 1, 0);
    IAnimationShape* shape = GetAnimatedShape();
    return shape ? shape->GetOriginalRect(rect) : 0;
}

int CShapeAnimationBase::GetTargetCurrentBounds(RECT* rect) const
{
    if (!rect) return 0;
    if (UsesTextPath()) return GetTextTargetBounds(rect, 0, 0);
    IAnimationShape* shape = GetAnimatedShape();
    return shape ? shape->GetCurrentRect(rect) : 0;
}

// A missing target also gives 0, so a caller that must tell that from a real 0 should use
// GetTargetBounds. The same holds for the three getters after it.
int CShapeAnimationBase::GetTargetLeft() const
{
    RECT r{};
    return GetTargetBounds(&r) ? int(r.left) : 0;
}

int CShapeAnimationBase::GetTargetTop() const
{
    RECT r{};
    return GetTargetBounds(&r) ? int(r.top) : 0;
}

int CShapeAnimationBase::GetTargetWidth() const
{
    RECT r{};
    return GetTargetBounds(&r) ? int(r.right - r.left + 1) : 0;
}

int CShapeAnimationBase::GetTargetHeight() const
{
    RECT r{};
    return GetTargetBounds(&r) ? int(r.bottom - r.top + 1) : 0;
}

// Taken from the current bounds, not from the rest bounds that left, top, width and height use.
// Halves are cut off: 200 to 299 gives 249.
int CShapeAnimationBase::GetTargetCentre(POINT* centre) const
{
    RECT r{};
    if (!centre || !GetTargetCurrentBounds(&r)) return 0;
    centre->x = LONG(double(r.left + r.right) * 0.5);
    centre->y = LONG(double(r.top + r.bottom) * 0.5);
    return 1;
}

// The box as seen on the page: a text part is measured with the shape's rotation applied, because
// its own rectangle is not turned.
int CShapeAnimationBase::GetDrawnRect(RECT* rect) const
{
    if (UsesTextPath()) return GetTextTargetBounds(rect, 0, 1);
    IAnimationShape* shape = GetAnimatedShape();
    return shape ? shape->GetDrawnBounds(rect) : 0;
}

// A text part may have left the shape's box, so the area covers both. If the text cannot be
// measured, the shape's box alone is used.
int CShapeAnimationBase::GetTargetInvalidRect(RECT* rect) const
{
    IAnimationShape* shape = GetAnimatedShape();
    if (!rect || !shape) return 0;
    RECT drawn{};
    if (!shape->GetDrawnBounds(&drawn)) return 0;
    if (UsesTextPath()) {
        RECT text{};
        if (GetTextTargetBounds(&text, 0, 1)) drawn = ShapeAnimationBaseImpl::United(drawn, text);
    }
    *rect = ShapeAnimationBaseImpl::Inflated(drawn, 10);
    return 1;
}

// ---- changes

int CShapeAnimationBase::MoveTarget(int invalidate, int left, int top)
{
    IAnimationShape* shape = GetAnimatedShape();
    if (!shape) return 0;
    RECT before{};
    // Must be read before the change, since the old place has to be repainted as well or the
    // target would leave a trail.
    const bool hadBefore = GetDrawnRect(&before) != 0;
    if (UsesTextPath()) {
        IRuzuText* text = GetRuzuText();
        const TextPart part = GetTextPart();
        RECT current{};
        if (!text) return 0;
        text->TagPieces(part.paragraph, part.unitKind);
        if (!text->GetPartRect(part, 0, &current)) return 0;
        // The text call takes an offset, so the current corner is subtracted; the shape's MoveTo
        // takes the position itself.
        text->MovePart(part, left - int(current.left), top - int(current.top));
    } else {
        shape->MoveTo(left, top);
    }
    RECT after{};
    // UpdateMediaWindow acts as well as tests: for a media shape it moves the media window and
    // returns true, and then no dirty rectangle is added. The order of the conditions matters, as
    // the window is left alone when invalidate is 0.
    if (invalidate && GetDrawnRect(&after) && !UpdateMediaWindow()) {
        const RECT changed = hadBefore ? ShapeAnimationBaseImpl::United(before, after) : after;
        InvalidatePageRect(ShapeAnimationBaseImpl::Inflated(changed, 5));
    }
    return 1;
}

// Works as MoveTarget does, but gives the target a whole rectangle, so its size may change too.
// The keepTransform value reaches only a text part; a shape ignores it.
int CShapeAnimationBase::SetTargetRect(const RECT& rect, int keepTransform, int invalidate)
{
    IAnimationShape* shape = GetAnimatedShape();
    if (!shape) return 0;
    RECT before{};
    const bool hadBefore = GetDrawnRect(&before) != 0;
    if (UsesTextPath()) {
        IRuzuText* text = GetRuzuText();
        const TextPart part = GetTextPart();
        if (!text) return 0;
        text->TagPieces(part.paragraph, part.unitKind);
        if (!text->PlacePart(part, rect, keepTransform)) return 0;
    } else {
        shape->SetCurrentRect(rect);
    }
    RECT after{};
    if (invalidate && GetDrawnRect(&after) && !UpdateMediaWindow()) {
        const RECT changed = hadBefore ? ShapeAnimationBaseImpl::United(before, after) : after;
        InvalidatePageRect(ShapeAnimationBaseImpl::Inflated(changed, 5));
    }
    return 1;
}

// The shape must be found even when only a text part changes, since the choice of path depends on
// it.
int CShapeAnimationBase::SetTargetVisible(int visible)
{
    IAnimationShape* shape = GetAnimatedShape();
    if (!shape) return 0;
    if (!UsesTextPath()) {
        shape->SetVisible(visible);
        return 1;
    }
    IRuzuText* text = GetRuzuText();
    return text ? text->SetPartVisible(GetTextPart(), visible) : 0;
}

int CShapeAnimationBase::IsTargetVisible() const
{
    IAnimationShape* shape = GetAnimatedShape();
    if (!shape) return 0;
    if (!UsesTextPath()) return shape->IsVisible();
    IRuzuText* text = GetRuzuText();
    return text ? text->IsPartVisible(GetTextPart()) : 0;
}

int CShapeAnimationBase::SetTargetOpacity(float opacity)
{
    IAnimationShape* shape = GetAnimatedShape();
    if (!shape) return 0;
    if (!UsesTextPath()) {
        shape->SetOpacity(opacity);
        return 1;
    }
    IRuzuText* text = GetRuzuText();
    return text ? text->SetPartOpacity(GetTextPart(), opacity) : 0;
}

int CShapeAnimationBase::GetTargetOpacity(float* opacity) const
{
    IAnimationShape* shape = GetAnimatedShape();
    if (!shape || !opacity) return 0;
    if (!UsesTextPath()) {
        *opacity = shape->GetOpacity();
        return 1;
    }
    IRuzuText* text = GetRuzuText();
    return text ? text->GetPartOpacity(GetTextPart(), opacity) : 0;
}

// For a shape the angle is absolute, because the transform is reset first, and ownCentre has no
// effect. For text the part itself does the turning, with x and y passed along.
int CShapeAnimationBase::RotateTarget(int x, int y, int ownCentre, float degrees)
{
    IAnimationShape* shape = GetAnimatedShape();
    if (!shape) return 0;
    if (!UsesTextPath()) {
        ITransform* transform = shape->GetTransform();
        if (!transform) return 0;
        transform->Reset();
        transform->RotateAt(degrees, x, y);
        return 1;
    }
    IRuzuText* text = GetRuzuText();
    if (!text) return 0;
    // An angle this close to 0 counts as done and leaves the part as it is.
    if (std::fabs(degrees) <= 0.01f) return 1;
    return text->RotatePart(GetTextPart(), degrees, ownCentre, x, y);
}

// A shape is sheared through the caller's transform, which loses what it held before. Text uses
// neither that transform nor a null check on it, but takes keep.
int CShapeAnimationBase::ShearTarget(ITransform* transform, int keep, float shearX, float shearY)
{
    IAnimationShape* shape = GetAnimatedShape();
    if (!shape) return 0;
    if (!UsesTextPath()) {
        if (!transform) return 0;
        transform->Reset();
        transform->Shear(shearX, shearY);
        return 1;
    }
    IRuzuText* text = GetRuzuText();
    return text ? text->ShearPart(GetTextPart(), shearX, shearY, keep) : 0;
}

// Adds to what the caller's transform already holds, so it belongs after ShearTarget when both
// share one, as that resets it. The scale applies to shapes only: 15 at 0.5 moves by 7, while a
// text part gets the full 15.
int CShapeAnimationBase::TranslateTarget(ITransform* transform, int dx, int dy, double scale)
{
    IAnimationShape* shape = GetAnimatedShape();
    if (!shape) return 0;
    if (!UsesTextPath()) {
        if (!transform) return 0;
        transform->Translate(int(scale * dx), int(scale * dy));
        return 1;
    }
    IRuzuText* text = GetRuzuText();
    return text ? text->TranslatePart(GetTextPart(), dx, dy) : 0;
}

int CShapeAnimationBase::GetTargetColor(DWORD* color) const
{
    IAnimationShape* shape = GetAnimatedShape();
    if (!shape || !color) return 0;
    if (!UsesTextPath()) {
        *color = shape->GetBaseFillColor(0);
        return 1;
    }
    IRuzuText* text = GetRuzuText();
    if (!text) return 0;
    *color = text->GetPartColor(GetTextPart());
    return 1;
}

// With forceText the colour goes to the text even when the event moves the whole shape.
int CShapeAnimationBase::SetTargetColor(DWORD color, int forceText)
{
    IAnimationShape* shape = GetAnimatedShape();
    if (!shape) return 0;
    if (!UsesTextPath() && !forceText) {
        shape->SetFillColorOverride(color);
        return 1;
    }
    IRuzuText* text = GetRuzuText();
    return text ? text->SetPartColor(GetTextPart(), color) : 0;
}

// Font changes exist only for text: on a shape target this and the next four methods do nothing
// and return 0.
int CShapeAnimationBase::SetTargetFontName(const CQelStringW& name)
{
    IRuzuText* text = GetAnimatedShape() && UsesTextPath() ? GetRuzuText() : nullptr;
    return text ? text->SetPartFontName(GetTextPart(), name) : 0;
}

int CShapeAnimationBase::SetTargetBold(int on)
{
    IRuzuText* text = GetAnimatedShape() && UsesTextPath() ? GetRuzuText() : nullptr;
    return text ? text->SetPartBold(GetTextPart(), on) : 0;
}

int CShapeAnimationBase::SetTargetItalic(int on)
{
    IRuzuText* text = GetAnimatedShape() && UsesTextPath() ? GetRuzuText() : nullptr;
    return text ? text->SetPartItalic(GetTextPart(), on) : 0;
}

int CShapeAnimationBase::SetTargetUnderline(int on)
{
    IRuzuText* text = GetAnimatedShape() && UsesTextPath() ? GetRuzuText() : nullptr;
    return text ? text->SetPartUnderline(GetTextPart(), on) : 0;
}

int CShapeAnimationBase::ResetTargetFont()
{
    IRuzuText* text = GetAnimatedShape() && UsesTextPath() ? GetRuzuText() : nullptr;
    return text ? text->ResetPartFont(GetTextPart()) : 0;
}

// The paragraph number matters only on the text path; a shape target gets the shape's clip path
// whatever is passed.
IClipPolyPolygon* CShapeAnimationBase::GetTargetClipPath(int paragraph) const
{
    IAnimationShape* shape = GetAnimatedShape();
    if (!shape) return nullptr;
    if (!UsesTextPath()) return shape->GetClipPath();
    IRuzuText* text = GetRuzuText();
    return text ? text->GetParagraphClipPath(paragraph) : nullptr;
}

int CShapeAnimationBase::GetWholeTextBounds(RECT* rect) const
{
    IRuzuText* text = GetAnimatedShape() && UsesTextPath() ? GetRuzuText() : nullptr;
    return text && rect ? text->GetAllParagraphsRect(rect) : 0;
}

int CShapeAnimationBase::InvalidatePageRect(const RECT& rect) const
{
    IShapeAnimationViewSite* site = m_event ? m_event->GetViewSite() : nullptr;
    RECT page{};
    if (!site || !site->GetPageRect(&page)) return 0;
    // Clamping keeps the dirty area on the page: -20..30 on a page from 0 becomes 0..30. A
    // rectangle wholly outside ends up reversed and is dropped with 0, while one with equal edges
    // is still one pixel and stays.
    RECT clamped{std::max(rect.left, page.left), std::max(rect.top, page.top),
                 std::min(rect.right, page.right), std::min(rect.bottom, page.bottom)};
    if (clamped.right < clamped.left || clamped.bottom < clamped.top) return 0;
    return site->AddDirtyRect(clamped);
}

int CShapeAnimationBase::InvalidateTarget() const
{
    RECT rect{};
    return GetTargetInvalidRect(&rect) ? InvalidatePageRect(rect) : 0;
}

bool CShapeAnimationBase::UpdateMediaWindow() const
{
    IAnimationShape* shape = GetAnimatedShape();
    IShapeAnimationViewSite* site = m_event ? m_event->GetViewSite() : nullptr;
    int id = 0;
    if (!shape || !site || !shape->IsMediaShape() || !shape->GetId(&id)) return false;
    site->MoveMediaWindow(id);
    return true;
}

// ---- clip reveals

int CClipAnimationBase::DrawFrame()
{
    // OpenFrame got a direction pointer, so shape and bag are known to exist here and are used
    // without a check.
    int direction = 1;
    if (!OpenFrame(&direction)) return 0;
    IAnimationShape* shape = GetAnimatedShape();
    IAnimationPropertyBag* bag = GetTargetProperties();
    IRuzuText* text = shape->HasText() ? GetRuzuText() : nullptr;
    const int paragraphIndex = bag->GetParagraphIndex();
    // Only a text without a named paragraph is walked paragraph by paragraph. With three
    // paragraphs and unit 0 the passes are 0, 1 and 2; with paragraph 2 named there is one pass,
    // for 2.
    const int count = text && paragraphIndex == -1 ? text->GetParagraphCount() : 1;
    int unit = 0;
    if (!bag->GetTextUnit(&unit)) return 0;
    for (int i = 0; i < count; ++i) {
        // One pass for a given paragraph or a text that moves by words or
        // letters; otherwise each paragraph through its own clip path.
        const bool onePass = paragraphIndex >= 0 || unit != 0;
        const int paragraph = paragraphIndex >= 0 ? paragraphIndex : unit != 0 ? -1 : i;
        // A word or a letter is drawn under its own clip: the reveal goes
        // there, else the paragraph's clip would not reach it.
        IClipPolyPolygon* path = nullptr;
        if (text && unit != 0 && UsesTextPath()) {
            const TextPart part = GetTextPart();
            if (part.unitIndex >= 0) path = text->GetPartClipPath(part);
        }
        if (!path) path = GetTargetClipPath(paragraph);
        if (!path) return 0;
        // The path still holds the last frame's area, so it is emptied before the new one is
        // built.
        path->Clear();
        // A finished exit needs no reveal. Returning 1 lets Play go on, which at progress 1.0 puts
        // the target back, hides it and invalidates it.
        if (IsAnimationFinished() && IsExitEffect()) return 1;
        // The direction is passed by address, so a change made by BuildClipPath carries over to
        // the next paragraph.
        if (!BuildClipPath(path, &direction)) return 0;
        if (onePass) break;
    }
    InvalidateTarget();
    return 1;
}

} // namespace Stsa
