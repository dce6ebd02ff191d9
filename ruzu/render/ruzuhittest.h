// Hit tests of the show shapes and what lies under a point: whether a point
// of the page (96-dpi page pixels, the page at zoom 1) is on a shape as it
// is drawn now (moved and scaled by its animation), which paragraph of its
// text was hit, the shape's click hyperlink with its tooltip and click
// effect, and the media file a media action plays. Nothing here changes the
// document.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

#include <vector>

class CZorTextObject;
class HyperlinkInfo;
class CZorTextHyperLink;
namespace Qel::Shape {
class Form;
class Surface;
} // namespace Qel::Shape
namespace Qel::Shape::Render {
class ImageSource;
}

namespace Stsa {

class CZorRuzuPage;
class CZorRuzuShape;

// The point lies inside the shape's drawn bounds (its current rectangle
// through its transform).
bool HitTestRuzuShapeBounds(const CZorRuzuShape& shape, POINT pagePoint);

// The point is on the shape as drawn now: inside its area, or within 10
// device pixels of a line it draws. For a shape with text the paragraph
// hit is reported (-1 for a text of one paragraph, or when the paragraph
// cannot be told). A shape without a form is never hit.
bool HitTestRuzuShape(Qel::Shape::Surface& surface, float zoom, CZorRuzuShape& shape, POINT pagePoint,
                      int* paragraph);

// The rectangle (page pixels) of a paragraph of the shape's text as drawn
// now: laid out in its frame, around its corners when the text turns with
// its shape, moved and scaled with the shape's animation. false for a shape
// without text, a paragraph out of range or not laid out.
bool GetRuzuParagraphBounds(const CZorRuzuShape& shape, int paragraph, RECT* out);

// Whether anything of the shape is shown on the page: the shape itself, or,
// while the frame draws its text in pieces (a build by paragraph, word or
// letter, which shows the text without the shape), a piece of its text. A
// built text is pointed at, clicked and emphasised once its text appears.
bool IsRuzuShapeShown(CZorRuzuPage& page, const CZorRuzuShape& shape);

// HitTestRuzuShape for a shape of the page: while the frame draws the
// shape's text in pieces, a paragraph that has not appeared (or has gone)
// is not hit.
bool HitTestRuzuShapeOnPage(CZorRuzuPage& page, Qel::Shape::Surface& surface, float zoom,
                            CZorRuzuShape& shape, POINT pagePoint, int* paragraph);

// The topmost shown slide shape of the page under the point, passing over
// shapes an effect plays on; null when none.
CZorRuzuShape* FindRuzuShapeAt(Qel::Shape::Surface& surface, float zoom, CZorRuzuPage& page, POINT pagePoint);

// The leaf form under the point (document units): a group's members are
// asked from the last (topmost) to the first, the group's own form never; a
// leaf answers by its area, then by its outline within the tolerance
// (document units). Empty when no leaf is hit.
Qel::Memory::SharePtr<Qel::Shape::Form> FindFormAt(const Qel::Memory::SharePtr<Qel::Shape::Form>& form,
                                                   Qel::Shape::Surface& surface, float x, float y,
                                                   float tolerance);

// The text under the point (document units) of a leaf form: for a table
// (or the frame of one) the text of the cell whose area, merges included,
// holds the point; for another form its own text. Null when none.
CZorTextObject* TextObjectAt(Qel::Shape::Form& form, float x, float y);

// The shape's click hyperlink; null when it has none.
HyperlinkInfo* GetRuzuShapeHyperlink(const CZorRuzuShape& shape);
// The member of a group under the point (page pixels) as the group is drawn
// now (the innermost one); the shape itself for a shape that is not a group,
// null when no member lies there.
CZorRuzuShape* GetRuzuMemberAt(Qel::Shape::Surface& surface, float zoom, CZorRuzuShape& shape,
                               POINT pagePoint);
// The click hyperlink of the member under the point (page pixels) of a
// shape as it is drawn now; for a shape that is not a group its own.
HyperlinkInfo* GetRuzuShapeHyperlinkAt(Qel::Shape::Surface& surface, float zoom, const CZorRuzuShape& shape,
                                       POINT pagePoint);
// The hyperlink of the text run under the point (page pixels) of a shape as
// it is drawn now, in the text of the member (or table cell) there: its
// click link, else its mouse-over link; null when no run with a link lies
// there.
const HyperlinkInfo* GetRuzuTextHyperlinkAt(Qel::Shape::Surface& surface, float zoom,
                                            const CZorRuzuShape& shape, POINT pagePoint);
// The hyperlink range of the text run under the point (page pixels), as
// GetRuzuTextHyperlinkAt finds it; null when no run with a link lies there.
CZorTextHyperLink* GetRuzuTextLinkRangeAt(Qel::Shape::Surface& surface, float zoom,
                                          const CZorRuzuShape& shape, POINT pagePoint);
// The link a click at the point follows: a text run's, else the shape's.
const HyperlinkInfo* GetRuzuHyperlinkAt(Qel::Shape::Surface& surface, float zoom, const CZorRuzuShape& shape,
                                        POINT pagePoint);
// Clicking the link does something: it highlights, acts or plays a sound.
bool HasClickEffect(const HyperlinkInfo* link);
// The link's tooltip; without one, the target of a file, program or
// address link; else empty.
CQelStringW GetHyperlinkTooltip(const HyperlinkInfo* link);
// 0 none; for a media click action by its media kind: 2 for audio (WAV or
// a sound file), 1 for a movie, 3 for Flash.
int GetRuzuShapeMediaClass(const CZorRuzuShape& shape);
// The file a media click action plays (a linked path); empty when none can
// be named.
CQelStringW GetRuzuShapeMediaPath(const CZorRuzuShape& shape);

// Appends each image of more than one frame that the shape's form or a
// form below it shows (a fill's image, a picture's own image) once to the
// list; false when there is none.
bool CollectAnimatedImages(const CZorRuzuShape& shape,
                           std::vector<Qel::Memory::SharePtr<Qel::Shape::Render::ImageSource>>& out);
// The shape's form carries a reflection among its effects.
bool HasReflectionEffect(const CZorRuzuShape& shape);

} // namespace Stsa
