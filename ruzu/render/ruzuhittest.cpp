/*
 * Answers what lies under a point of a show page (shape, group member, paragraph or hyperlink) and
 * what media, animated images or reflection a shape carries. The shape, member and link queries
 * take the point back through the shape's animation to where the slide has it, then test it
 * against laid-out paragraphs in pixels or against forms in document units. The search over a page
 * also asks which text pieces the frame draws, so a paragraph not yet shown is not hit. Link
 * queries go down to the leaf form, trying its text before its own link. The functions keep no
 * state, so an answer holds for the bounds and text layout at the time of the call.
 */
#include "ruzu/render/ruzuhittest.h"

#include "animation/core/ruzutext.h"
#include "animation/text/textunitops.h"
#include "document/model/docengine.h"
#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/izorshape.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/texthyperlinkrecord.h"
#include "document/shapes/zorshape.h"
#include "foundation/property/propertybag.h"
#include "foundation/record/hyperlinksound.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/render/framebuffers.h"
#include "ruzu/render/ruzushape.h"
#include "ruzu/render/ruzushapecontainer.h"
#include "shape/form/form.h"
#include "shape/form/formbag.h"
#include "shape/form/holders.h"
#include "shape/form/picture.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "shape/render/imagesource.h"
#include "shape/style/brush.h"
#include "shape/style/imagebrush.h"
#include "shape/style/pen.h"
#include "shape/style/shapesurface.h"
#include "shape/style/theme.h"
#include "shape/style/transformation.h"
#include "shape/table/table.h"
#include "shape/table/tablelayout.h"
#include "text/model/textdocument.h"
#include "text/model/textgeometry.h"
#include "text/model/texthyperlink.h"
#include "text/model/textobject.h"
#include "text/model/textsite.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Stsa {

namespace RuzuHitTestImpl {

// The extension of a file name (the text after its last dot, when that
// dot follows the last folder separator); empty without one.
std::u16string NameExtension(const CQelStringW& name)
{
    const std::u16string text(name.GetString(), size_t(name.GetLength()));
    // A dot inside a folder name does not count: "a.b/c" has its dot before the separator and
    // gives an empty result, while "x/clip.wav" gives "wav". A name ending in a dot gives an empty
    // result too.
    const size_t dot = text.rfind(u'.');
    const size_t folder = text.find_last_of(u"/\\");
    if (dot == std::u16string::npos || (folder != std::u16string::npos && folder > dot)) return {};
    return text.substr(dot + 1);
}

// A file holding the binary cache's entry; empty without the cache or the
// entry.
CQelStringW CachedMediaFile(int cacheId, const WCHAR* extension)
{
    CZorBinCacheManager* cache = GetBinaryCache();
    return cache ? cache->GetFilePath(cacheId, extension) : CQelStringW();
}

struct PointD
{
    double x, y;
};

// The page point moved to where the slide has the shape (page pixels): the
// animation's move and its scale about the current corner undone.
PointD ToSlidePixels(const CZorRuzuShape& shape, POINT point)
{
    // Example: a shape starts at left 100, is now at 150 and is drawn at scale 2. Point 170
    // becomes 150 + 20 / 2 = 160, and taking off the move of 50 gives 110 on the slide. The scale
    // has to be undone first, since it is anchored at the current corner and not at the starting
    // one.
    const RECT& start = shape.GetStartBounds();
    const RECT& now = shape.GetBounds();
    double x = double(point.x), y = double(point.y);
    double sx = 1.0, sy = 1.0;
    GetRuzuShapeScale(shape, &sx, &sy);
    // A shape scaled to nothing in one direction has no inverse there; that coordinate is then
    // only moved, which avoids a division by zero.
    if (sx != 0.0) x = double(now.left) + (x - double(now.left)) / sx;
    if (sy != 0.0) y = double(now.top) + (y - double(now.top)) / sy;
    return PointD{x - double(now.left - start.left), y - double(now.top - start.top)};
}

// Document units in one page pixel, at 96 page pixels to the inch. Pixels are multiplied by it to
// ask a form; frame and inset values are divided by it to reach pixels.
double UnitsPerPixel()
{
    return double(Qel::Shape::ShapeEngine::Instance()->unitsPerInch) / 96.0;
}

// The laid-out rectangles of a text's paragraphs in page pixels where the
// slide has the shape, before the text turns with its frame (a paragraph
// not laid out has no rectangle), and the turn about the frame's centre.
struct ParagraphBoxes
{
    struct Box
    {
        bool valid = false;
        double left = 0, top = 0, right = 0, bottom = 0;
    };
    // Indexed by paragraph number: a paragraph without layout keeps its place as an invalid box,
    // so an index found here can be used on the document directly.
    std::vector<Box> boxes;
    double centreX = 0, centreY = 0;
    double degrees = 0;
};

// false when the text has no layout to ask.
bool LayParagraphBoxes(const Qel::Shape::Form& form, const CZorTextObject& text, ParagraphBoxes& out)
{
    const CZorTextDocument* document = text.GetDocument(0);
    const CZorTextDocumentSite* sites = text.GetDocumentSite(0);
    const Qel::Shape::Transformation& transform = form.GetTransform();
    if (!document || !sites || !transform.frame.valid) return false;
    const double k = UnitsPerPixel();
    // Written as a negated comparison so that a NaN is turned away together with zero and negative
    // values before the divisions below.
    if (!(k > 0.0)) return false;
    double left = double(transform.frame.x) / k, top = double(transform.frame.y) / k;
    double width = double(transform.frame.width) / k, height = double(transform.frame.height) / k;
    // A frame may have a negative size; it is turned to run left to right and top to bottom. Left
    // 50 with width -30 becomes left 20 with width 30, and the centre stays at 35.
    if (width < 0) left += width, width = -width;
    if (height < 0) top += height, height = -height;
    out.centreX = left + width / 2;
    out.centreY = top + height / 2;
    out.degrees = double(float(transform.rotation));
    // The document and its layout may disagree on the number of paragraphs, so the smaller count
    // bounds the access to both.
    const int count = std::min(document->ParagraphCount(), sites->ParagraphSiteCount());
    if (count <= 0) return false;
    const double insetX = double(document->GetLeftInset()) / k;
    const double insetTop = double(document->GetTopInset()) / k;
    const double insetBottom = double(document->GetBottomInset()) / k;
    // The paragraphs' block sits at the top, middle or bottom of the frame.
    const double block =
        double(sites->ParagraphSiteAt(count - 1)->box.bottom - sites->ParagraphSiteAt(0)->box.top);
    // A top anchor keeps the offset at zero. With height 200, insets of 10 at top and bottom and a
    // block of 60, the middle anchor gives (200 - 20 - 60) / 2 = 60 and the bottom anchor 120. A
    // block taller than the room gives a negative offset, so the text starts above the inset.
    double offset = 0.0;
    if (document->GetAnchor() == ZorAnchorMiddle) offset = (height - insetTop - insetBottom - block) / 2;
    if (document->GetAnchor() == ZorAnchorBottom) offset = height - insetTop - insetBottom - block;
    out.boxes.assign(size_t(count), ParagraphBoxes::Box{});
    bool laidOut = false;
    for (int i = 0; i < count; ++i) {
        const CZorTextParagraphSite* site = sites->ParagraphSiteAt(i);
        // A dirty site holds a layout that is out of date; its box stays invalid. When no
        // paragraph is laid out the function returns false, and the hit test falls back to the
        // shape's form.
        if (!site || site->dirty) continue;
        laidOut = true;
        ParagraphBoxes::Box& box = out.boxes[size_t(i)];
        box.valid = true;
        // Position and size are cut to whole pixels separately, so a box keeps its size wherever
        // it stands: left 10.7 with width 20.6 covers 10 to 30.
        box.left = std::trunc(site->box.left + insetX + left);
        box.top = std::trunc(site->box.top + insetTop + top + offset);
        box.right = box.left + std::trunc(site->box.right - site->box.left);
        box.bottom = box.top + std::trunc(site->box.bottom - site->box.top);
    }
    return laidOut;
}

// The paragraph of the text whose laid-out rectangle holds the point (page
// pixels where the slide has the shape); -2 when none does, -3 when the
// text has no layout to ask.
int ParagraphAt(Qel::Shape::Form& form, const CZorTextObject& text, PointD point)
{
    ParagraphBoxes laid;
    if (!LayParagraphBoxes(form, text, laid)) return -3;
    // The text turns with its shape: the point is turned back about the
    // frame's centre.
    if (laid.degrees != 0.0) {
        // The angle is negated because the point is turned back, not the boxes forward. With a
        // turn of 90 degrees about (100, 100), the point (100, 120) becomes (120, 100), which can
        // be compared with upright boxes.
        const double r = -laid.degrees * 3.14159265358979323846 / 180.0;
        const double dx = point.x - laid.centreX, dy = point.y - laid.centreY;
        point = PointD{laid.centreX + dx * std::cos(r) - dy * std::sin(r),
                       laid.centreY + dx * std::sin(r) + dy * std::cos(r)};
    }
    // Right and bottom edges are outside, so a point on the border of two touching boxes belongs
    // to the later one. Where boxes overlap, the first paragraph wins.
    for (size_t i = 0; i < laid.boxes.size(); ++i) {
        const ParagraphBoxes::Box& box = laid.boxes[i];
        if (box.valid && point.x >= box.left && point.x < box.right && point.y >= box.top &&
            point.y < box.bottom)
            return int(i);
    }
    return -2;
}

// Whether the form draws a line (a shape whose line has a fill); a form of
// another kind answers by its outline test alone.
bool DrawsLine(Qel::Shape::Form& form, const Qel::Shape::Theme* theme)
{
    // The line is asked of the library form when a slide shape wraps one. A form that is no Shape
    // gives true, so that its outline hit is not discarded for want of a line to look at.
    Qel::Shape::Form* library = &form;
    // A slide shape draws through the library form it holds.
    if (IZorShape* slideShape = AsZorShape(&form))
        if (slideShape->GetForm().Get()) library = slideShape->GetForm().Get();
    auto* shape = dynamic_cast<Qel::Shape::Shape*>(library);
    if (!shape) return true;
    Qel::Memory::UniquePtr<Qel::Shape::Pen> line;
    shape->GetEffectiveLine(line, theme);
    // A missing line, a line without a brush and a line with an empty brush all count as not
    // drawn.
    const Qel::Shape::Brush* fill = line.Get() ? line->GetBrush().Get() : nullptr;
    return fill && fill->GetType() != Qel::Shape::Brush::kEmpty;
}

// The leaf under the point (document units) among a group's members, the
// topmost first; empty when none is hit or the form has no members.
Qel::Memory::SharePtr<Qel::Shape::Form> LeafAt(Qel::Shape::Form& form, Qel::Shape::Surface& surface, float x,
                                               float y, float tolerance);
// The same for a point of the page (page pixels) over the shape as it is
// drawn now.
Qel::Memory::SharePtr<Qel::Shape::Form> MemberFormAt(Qel::Shape::Surface& surface, float zoom,
                                                     const CZorRuzuShape& shape, POINT point);
// The show shape of the form among the shape and its members.
CZorRuzuShape* ShapeOfForm(CZorRuzuShape& shape, const Qel::Shape::Form* form);

// The form's properties as the engine's default theme gives them.
Qel::Property::PropertyBagPtr ExportedProperties(Qel::Shape::Form& form)
{
    Qel::Property::PropertyBagPtr bag = Qel::Property::PropertyBag::CreateShared(false);
    const Qel::Memory::SharePtr<Qel::Shape::Theme> theme =
        Qel::Shape::ShapeEngine::Instance()->GetDefaultTheme();
    form.ExportProperties(*bag, theme.Get());
    return bag;
}

using ImageSources = std::vector<Qel::Memory::SharePtr<Qel::Shape::Render::ImageSource>>;

void AddIfAnimated(const Qel::Memory::SharePtr<Qel::Shape::Render::ImageSource>& source, ImageSources& found)
{
    // Sources are compared by identity: an image shared by several members is listed once, while
    // two separate sources with the same content are both kept. A null source is accepted and
    // ignored, so callers need not check what they pass.
    if (!source.Get() || source->GetFrameCount() <= 1) return;
    for (const auto& known : found)
        if (known.Get() == source.Get()) return;
    found.push_back(source);
}

// The form, then its picture's image, then its members from the topmost.
void FindAnimatedImages(Qel::Shape::Form& form, ImageSources& found)
{
    // The same list is passed down through the recursion, so duplicates are caught across the
    // whole tree of members and not just within one form.
    AddIfAnimated(Qel::Shape::GetFillImageSource(ExportedProperties(form)), found);
    if (Qel::Shape::Picture* picture = Qel::Shape::PictureHolder(form).Get())
        if (const Qel::Shape::ImageBrush* brush = picture->GetImageBrush())
            AddIfAnimated(brush->GetImageSource(), found);
    for (int i = form.GetChildCount() - 1; i >= 0; --i) {
        Qel::Memory::SharePtr<Qel::Shape::Form> child;
        form.GetChild(child, i);
        if (child.Get()) FindAnimatedImages(*child, found);
    }
}

// The hit test, with the pieces the frame draws the shape's text in (none:
// the text is drawn whole).
bool HitTestShape(Qel::Shape::Surface& surface, float zoom, CZorRuzuShape& shape, POINT point, int* paragraph,
                  const CZorTextAnimationContainer* pieces);

} // namespace RuzuHitTestImpl

// A quick test on the drawn rectangle in page pixels, which needs no inverse transform. A shape
// that reports no drawn bounds is missed; the right and bottom edges are outside.
bool HitTestRuzuShapeBounds(const CZorRuzuShape& shape, POINT point)
{
    RECT drawn{};
    if (!shape.GetDrawnBounds(&drawn)) return false;
    return point.x >= drawn.left && point.x < drawn.right && point.y >= drawn.top && point.y < drawn.bottom;
}

bool GetRuzuParagraphBounds(const CZorRuzuShape& shape, int paragraph, RECT* out)
{
    using namespace RuzuHitTestImpl;
    Qel::Shape::Form* form = shape.GetForm();
    // A table has no single text of its own here, so it gets no paragraph bounds and the function
    // returns false.
    const CZorTextObject* text =
        form && !Qel::Shape::Table::TableFromForm(form) ? GetTextObjectOfForm(form) : nullptr;
    ParagraphBoxes laid;
    // The order of these checks matters: the form and text are dereferenced only once the text is
    // known to exist, and the boxes are read only after the layout has filled them. On failure the
    // output is left untouched.
    if (!out || paragraph < 0 || !text || !LayParagraphBoxes(*form, *text, laid) ||
        size_t(paragraph) >= laid.boxes.size() || !laid.boxes[size_t(paragraph)].valid)
        return false;
    const ParagraphBoxes::Box& box = laid.boxes[size_t(paragraph)];
    double left = box.left, top = box.top, right = box.right, bottom = box.bottom;
    if (laid.degrees != 0.0) {
        // The rectangle turns with the text: the box around its turned
        // corners.
        const double r = laid.degrees * 3.14159265358979323846 / 180.0;
        const double c = std::cos(r), s = std::sin(r);
        // Starting from huge opposite limits lets the first corner set all four values. A box 40
        // by 20 centred on the frame and turned by 90 degrees comes out 20 wide and 40 high.
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        for (const auto& [x, y] : {std::pair{left, top}, std::pair{right, top}, std::pair{right, bottom},
                                   std::pair{left, bottom}}) {
            const double dx = x - laid.centreX, dy = y - laid.centreY;
            const double tx = laid.centreX + dx * c - dy * s, ty = laid.centreY + dx * s + dy * c;
            minX = std::min(minX, tx), maxX = std::max(maxX, tx);
            minY = std::min(minY, ty), maxY = std::max(maxY, ty);
        }
        left = minX, top = minY, right = maxX, bottom = maxY;
    }
    // From where the slide has the shape to where its animation has it now
    // (moved, and scaled about its current corner).
    const RECT& start = shape.GetStartBounds();
    const RECT& now = shape.GetBounds();
    double sx = 1.0, sy = 1.0;
    GetRuzuShapeScale(shape, &sx, &sy);
    // These are the inverse of ToSlidePixels: with start 100, current left 150 and scale 2, slide
    // position 110 maps back to 170. The result is then rounded outward, so the rectangle covers
    // partly touched pixels as well.
    auto mapX = [&](double x) { return double(now.left) + (x - double(start.left)) * sx; };
    auto mapY = [&](double y) { return double(now.top) + (y - double(start.top)) * sy; };
    *out = RECT{LONG(std::floor(mapX(left))), LONG(std::floor(mapY(top))), LONG(std::ceil(mapX(right))),
                LONG(std::ceil(mapY(bottom)))};
    return true;
}

// Tests the shape with its text taken as whole; HitTestRuzuShapeOnPage is the variant that
// respects text shown piece by piece.
bool HitTestRuzuShape(Qel::Shape::Surface& surface, float zoom, CZorRuzuShape& shape, POINT point,
                      int* paragraph)
{
    return RuzuHitTestImpl::HitTestShape(surface, zoom, shape, point, paragraph, nullptr);
}

bool RuzuHitTestImpl::HitTestShape(Qel::Shape::Surface& surface, float zoom, CZorRuzuShape& shape,
                                   POINT point, int* paragraph, const CZorTextAnimationContainer* pieces)
{
    using namespace RuzuHitTestImpl;
    // The paragraph is reset before the first return, so a caller reads -1 after a miss, after a
    // hit on the form, and for a shape without text.
    if (paragraph) *paragraph = -1;
    Qel::Shape::Form* form = shape.GetForm();
    if (!form) return false;
    const PointD slide = ToSlidePixels(shape, point);
    // A table is hit on its area: its cells' texts are not the shape's text.
    const CZorTextObject* text = Qel::Shape::Table::TableFromForm(form) ? nullptr : GetTextObjectOfForm(form);
    // A shape with laid-out text is hit on its paragraphs alone: a point on its fill beside the
    // text is a miss. An empty text, or one without layout, goes on to the form test further down.
    if (text && !text->IsEmpty()) {
        // A text is hit on its paragraphs as laid out.
        const int hit = ParagraphAt(*form, *text, slide);
        if (hit >= 0 && pieces) {
            // Only what the frame shows of a text drawn in pieces.
            const CZorTextAnimationParagraph* shown = FindParagraph(hit, pieces);
            // A paragraph with no entry among the pieces counts as not shown. This is a miss for
            // the shape as a whole, without a second try on the form.
            if (!shown || !IsParagraphShown(*pieces, *shown)) return false;
        }
        if (hit >= 0) {
            const CZorTextDocument* document = text->GetDocument(0);
            // The only paragraph of a text is reported as -1, the same as a hit on the whole
            // shape; from two paragraphs on, the index is given.
            if (paragraph) *paragraph = document && document->ParagraphCount() == 1 ? -1 : hit;
            return true;
        }
        // Here -2 means the layout was asked and no paragraph holds the point. With -3 there was
        // no layout, and the form decides.
        if (hit == -2) return false;
    }
    const double k = UnitsPerPixel();
    const Qel::Shape::PointF units{float(slide.x * k), float(slide.y * k)};
    if (form->HitTest(surface, units, true)) return true;
    // The outline counts only where a line is drawn.
    const float tolerance = PixelsToRuzuUnits(10.0f, zoom > 0.0f ? zoom : 1.0f);
    // The line is looked up last, so its effective style is worked out only for a point already
    // near the outline.
    return form->HitTestOutline(surface, units, tolerance) && DrawsLine(*form, surface.GetTheme());
}

bool IsRuzuShapeShown(CZorRuzuPage& page, const CZorRuzuShape& shape)
{
    // A shape can be marked invisible while its text is being built piece by piece; it counts as
    // shown once one text unit is.
    if (shape.IsVisible()) return true;
    const CZorTextAnimationContainer* pieces = AnimatedTextOfShape(page, shape, nullptr);
    return pieces && IsAnyTextUnitShown(*pieces);
}

bool HitTestRuzuShapeOnPage(CZorRuzuPage& page, Qel::Shape::Surface& surface, float zoom,
                            CZorRuzuShape& shape, POINT point, int* paragraph)
{
    return RuzuHitTestImpl::HitTestShape(surface, zoom, shape, point, paragraph,
                                         AnimatedTextOfShape(page, shape, nullptr));
}

CZorRuzuShape* FindRuzuShapeAt(Qel::Shape::Surface& surface, float zoom, CZorRuzuPage& page, POINT point)
{
    CZorRuzuShapeContainer* shapes = page.GetRuzuShapes();
    // Runs from the last shape to the first, so of two overlapping shapes the later one wins.
    // Without a container the loop starts at -1 and does not run. A skipped shape does not block
    // the point: the search goes on to those below it.
    for (int i = shapes ? shapes->GetCount() - 1 : -1; i >= 0; --i) {
        CZorRuzuShape* shape = shapes->GetAt(i);
        if (!shape || shape->IsMasterShape() || shape->IsHitTestSuppressed() ||
            !IsRuzuShapeShown(page, *shape))
            continue;
        // No paragraph is asked for here; a caller that needs one repeats the test on the shape
        // returned.
        if (HitTestRuzuShapeOnPage(page, surface, zoom, *shape, point, nullptr)) return shape;
    }
    return nullptr;
}

Qel::Memory::SharePtr<Qel::Shape::Form> FindFormAt(const Qel::Memory::SharePtr<Qel::Shape::Form>& form,
                                                   Qel::Shape::Surface& surface, float x, float y,
                                                   float tolerance)
{
    using Qel::Memory::SharePtr;
    if (!form.Get()) return SharePtr<Qel::Shape::Form>();
    const int count = form->GetChildCount();
    // A form with members is never returned itself: a point between its members gives an empty
    // result, even inside the group's bounds. The same document coordinates are used at each
    // depth.
    if (count > 0) {
        for (int i = count - 1; i >= 0; --i) {
            SharePtr<Qel::Shape::Form> child;
            form->GetChild(child, i);
            SharePtr<Qel::Shape::Form> leaf = FindFormAt(child, surface, x, y, tolerance);
            if (leaf.Get()) return leaf;
        }
        return SharePtr<Qel::Shape::Form>();
    }
    const Qel::Shape::PointF point{x, y};
    // Unlike HitTestShape, a leaf is accepted on its outline without asking whether a line is
    // drawn there.
    if (form->HitTest(surface, point, false) || form->HitTestOutline(surface, point, tolerance)) return form;
    return SharePtr<Qel::Shape::Form>();
}

Qel::Memory::SharePtr<Qel::Shape::Form> RuzuHitTestImpl::LeafAt(Qel::Shape::Form& form,
                                                                Qel::Shape::Surface& surface, float x,
                                                                float y, float tolerance)
{
    // Starts from the members because the form comes as a plain reference, with no shared pointer
    // to hand back. A form without members therefore gives an empty result; callers treat that
    // case beforehand.
    Qel::Memory::SharePtr<Qel::Shape::Form> leaf;
    for (int i = form.GetChildCount() - 1; i >= 0 && !leaf.Get(); --i) {
        Qel::Memory::SharePtr<Qel::Shape::Form> child;
        form.GetChild(child, i);
        leaf = FindFormAt(child, surface, x, y, tolerance);
    }
    return leaf;
}

// The leaf form of the group under the point, as the group is drawn now.
Qel::Memory::SharePtr<Qel::Shape::Form> RuzuHitTestImpl::MemberFormAt(Qel::Shape::Surface& surface,
                                                                      float zoom, const CZorRuzuShape& shape,
                                                                      POINT point)
{
    Qel::Shape::Form* form = shape.GetForm();
    if (!form) return Qel::Memory::SharePtr<Qel::Shape::Form>();
    const PointD slide = ToSlidePixels(shape, point);
    const double k = UnitsPerPixel();
    const float tolerance = PixelsToRuzuUnits(10.0f, zoom > 0.0f ? zoom : 1.0f);
    return LeafAt(*form, surface, float(slide.x * k), float(slide.y * k), tolerance);
}

CZorRuzuShape* GetRuzuMemberAt(Qel::Shape::Surface& surface, float zoom, CZorRuzuShape& shape, POINT point)
{
    Qel::Shape::Form* form = shape.GetForm();
    // A shape without members is its own answer and the point is not tested, so a result here does
    // not prove a hit. For a group, null means that no leaf was hit or that no show shape holds
    // the leaf's form.
    if (!form || form->GetChildCount() == 0) return &shape;
    const Qel::Memory::SharePtr<Qel::Shape::Form> leaf =
        RuzuHitTestImpl::MemberFormAt(surface, zoom, shape, point);
    return leaf.Get() ? RuzuHitTestImpl::ShapeOfForm(shape, leaf.Get()) : nullptr;
}

CZorRuzuShape* RuzuHitTestImpl::ShapeOfForm(CZorRuzuShape& shape, const Qel::Shape::Form* form)
{
    // Forms are matched by identity, the shape itself first and then its members depth first.
    if (shape.GetForm() == form) return &shape;
    for (int i = 0; i < shape.GetChildCount(); ++i)
        if (CZorRuzuShape* child = shape.GetChild(i))
            if (CZorRuzuShape* found = ShapeOfForm(*child, form)) return found;
    return nullptr;
}

HyperlinkInfo* GetRuzuShapeHyperlinkAt(Qel::Shape::Surface& surface, float zoom, const CZorRuzuShape& shape,
                                       POINT point)
{
    Qel::Shape::Form* form = shape.GetForm();
    // A group answers with the link of the leaf under the point; a link on the group itself is not
    // consulted. A shape without members gives its link without testing the point.
    if (!form || form->GetChildCount() == 0) return GetRuzuShapeHyperlink(shape);
    const Qel::Memory::SharePtr<Qel::Shape::Form> leaf =
        RuzuHitTestImpl::MemberFormAt(surface, zoom, shape, point);
    IZorShape* member = leaf.Get() ? AsZorShape(leaf.Get()) : nullptr;
    return member ? member->GetHyperlink() : nullptr;
}

CZorTextObject* TextObjectAt(Qel::Shape::Form& form, float x, float y)
{
    namespace Table = Qel::Shape::Table;
    Table::Table* table = Table::TableFromForm(&form);
    if (!table) return GetTextObjectOfForm(&form);
    Table::TableLayout& layout = table->GetLayout();
    for (uint32_t row = 0; row < table->GetRowCount(); ++row) {
        for (uint32_t column = 0; column < table->GetColumnCount(); ++column) {
            // The cell that starts an area covers its merged neighbours.
            const Qel::Shape::OptRectF area = layout.GetCellRect(row, column).Normalized();
            // With the far edges outside, a point on the border of two columns falls in the
            // right-hand one. Empty areas contain no point.
            if (!area.valid || x < area.x || x >= area.x + area.width || y < area.y ||
                y >= area.y + area.height)
                continue;
            const Table::CellPtr cell = table->GetCell(row, column);
            Qel::Memory::SharePtr<Qel::Shape::Contents> contents;
            if (cell.Get()) cell->GetContents(contents);
            // The first cell holding the point settles the search: if its contents are not a text,
            // the answer is null and no other cell is tried.
            return dynamic_cast<CZorTextObject*>(contents.Get());
        }
    }
    return nullptr;
}

const HyperlinkInfo* GetRuzuTextHyperlinkAt(Qel::Shape::Surface& surface, float zoom,
                                            const CZorRuzuShape& shape, POINT point)
{
    const CZorTextHyperLink* link = GetRuzuTextLinkRangeAt(surface, zoom, shape, point);
    // The range found in the text and the link acting for it are separate objects; the caller gets
    // the acting record's link here and can use GetRuzuTextLinkRangeAt for the range.
    return link ? HyperlinkOfTextLink(link->GetActingRecord()) : nullptr;
}

CZorTextHyperLink* GetRuzuTextLinkRangeAt(Qel::Shape::Surface& surface, float zoom,
                                          const CZorRuzuShape& shape, POINT point)
{
    using namespace RuzuHitTestImpl;
    Qel::Shape::Form* form = shape.GetForm();
    if (!form) return nullptr;
    const PointD slide = ToSlidePixels(shape, point);
    const double k = UnitsPerPixel();
    const Qel::Shape::PointF units{float(slide.x * k), float(slide.y * k)};
    Qel::Shape::Form* leaf = form;
    // Declared outside the branch so that the shared pointer lives as long as the plain leaf
    // pointer taken from it is used.
    Qel::Memory::SharePtr<Qel::Shape::Form> member;
    if (form->GetChildCount() > 0) {
        member =
            LeafAt(*form, surface, units.x, units.y, PixelsToRuzuUnits(10.0f, zoom > 0.0f ? zoom : 1.0f));
        leaf = member.Get();
        if (!leaf) return nullptr;
    }
    CZorTextObject* text = TextObjectAt(*leaf, units.x, units.y);
    if (!text) return nullptr;
    // The point itself is not turned here; the leaf's world rotation is handed on with it for the
    // search in the text.
    const float rotation = float(Qel::Shape::GetWorldTransform(*leaf).rotation);
    // The range belongs to the text object, which the caller may change.
    return const_cast<CZorTextHyperLink*>(HyperlinkAtPoint(*text, units, rotation));
}

const HyperlinkInfo* GetRuzuHyperlinkAt(Qel::Shape::Surface& surface, float zoom, const CZorRuzuShape& shape,
                                        POINT point)
{
    // A link on the words under the point goes before the link of the shape that carries them.
    if (const HyperlinkInfo* link = GetRuzuTextHyperlinkAt(surface, zoom, shape, point)) return link;
    return GetRuzuShapeHyperlinkAt(surface, zoom, shape, point);
}

HyperlinkInfo* GetRuzuShapeHyperlink(const CZorRuzuShape& shape)
{
    IZorShape* slideShape = shape.GetForm() ? AsZorShape(shape.GetForm()) : nullptr;
    return slideShape ? slideShape->GetHyperlink() : nullptr;
}

bool HasClickEffect(const HyperlinkInfo* link)
{
    if (!link) return false;
    // One of three things is enough: a highlight, an action of a kind other than 0, or a sound. A
    // link whose action has kind 0 and that has neither of the others does nothing on a click.
    return link->highlightClick != 0 || (link->GetAction() && link->GetAction()->GetKind() != 0) ||
           link->GetSound() != nullptr;
}

CQelStringW GetHyperlinkTooltip(const HyperlinkInfo* link)
{
    if (!link) return CQelStringW();
    const CQelStringW tooltip = link->GetTooltip();
    // A tooltip of its own wins; otherwise the target of a target action is shown. A link without
    // an action passes through the cast as null and gives an empty string.
    if (!tooltip.IsEmpty()) return tooltip;
    if (const auto* target = dynamic_cast<const CZorHyperlinkTargetAction*>(link->GetAction()))
        return target->target;
    return CQelStringW();
}

int GetRuzuShapeMediaClass(const CZorRuzuShape& shape)
{
    const HyperlinkInfo* link = GetRuzuShapeHyperlink(shape);
    const auto* media = link ? dynamic_cast<const IZorHyperlinkMediaAction*>(link->GetAction()) : nullptr;
    // Returns 1 for a movie, 2 for both kinds of sound, 3 for Flash and 0 for anything else, so
    // callers can test the result as a yes or no.
    if (!media || media->GetKind() != kHyperlinkActionMedia) return 0;
    switch (media->GetMediaKind()) {
    case kHyperlinkMediaWavAudio:
    case kHyperlinkMediaAudioFile:
        return 2;
    case kHyperlinkMediaMovie:
        return 1;
    case kHyperlinkMediaFlash:
        return 3;
    default:
        return 0;
    }
}

CQelStringW GetRuzuShapeMediaPath(const CZorRuzuShape& shape)
{
    using namespace RuzuHitTestImpl;
    const HyperlinkInfo* link = GetRuzuShapeHyperlink(shape);
    const IZorHyperlinkAction* action = link ? link->GetAction() : nullptr;
    if (const auto* wav = dynamic_cast<const CZorHyperlinkWavAudioFileAction*>(action)) {
        // The sound the shape keeps: a file of the binary cache's copy, named
        // with the sound's own extension (a WAV file without one).
        const HyperlinkSound* sound = wav->sound.Get();
        if (!sound) return CQelStringW();
        // Kind 1 is taken from the binary cache under its id; other kinds give the path they hold.
        // For a cached sound, "ding.aiff" asks for extension "aiff" and "ding" for "wav".
        if (sound->kind != 1) return sound->path;
        const std::u16string extension = NameExtension(sound->name);
        return CachedMediaFile(sound->cacheId, extension.empty() ? u"wav" : extension.c_str());
    }
    const auto* media = dynamic_cast<const CZorHyperlinkMediaFileAction*>(action);
    if (!media) return CQelStringW();
    const int kind = media->GetMediaKind();
    // The range test relies on the numeric order of the media constants: a new one placed between
    // audio file and Flash would be accepted here unless excluded, as QuickTime is.
    if (kind < kHyperlinkMediaAudioFile || kind > kHyperlinkMediaFlash || kind == kHyperlinkMediaQuickTime)
        return CQelStringW();
    // Stored media is fetched from the cache under the fixed extension "bin", whatever its format;
    // linked media gives its own path.
    return media->stored ? CachedMediaFile(media->cacheId, u"bin") : media->path;
}

bool CollectAnimatedImages(const CZorRuzuShape& shape, RuzuHitTestImpl::ImageSources& out)
{
    Qel::Shape::Form* form = shape.GetForm();
    if (!form) return false;
    RuzuHitTestImpl::ImageSources found;
    RuzuHitTestImpl::FindAnimatedImages(*form, found);
    // The sources are appended and what the list already held stays. Duplicates are removed within
    // this shape only, and the result tells whether this shape added something, not whether the
    // list is filled.
    out.insert(out.end(), found.begin(), found.end());
    return !found.empty();
}

bool FormHasAnimatedImage(Qel::Shape::Form& form)
{
    RuzuHitTestImpl::ImageSources found;
    RuzuHitTestImpl::FindAnimatedImages(form, found);
    return !found.empty();
}

bool HasReflectionEffect(const CZorRuzuShape& shape)
{
    Qel::Shape::Form* form = shape.GetForm();
    // The exported properties of the shape's own form decide; its members are not searched.
    return form && Qel::Shape::EffectsBagHasReflection(RuzuHitTestImpl::ExportedProperties(*form));
}

} // namespace Stsa
