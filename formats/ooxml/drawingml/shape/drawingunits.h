// What every DrawingML reader and writer of the shape library shares: lengths
// between EMU and document units, fixed percentages and fractions, the
// placement of a form (xfrm, and the group transform with chOff and chExt),
// and the lock elements of the non-visual properties.
//
// Document units are the shape engine's resolution (units per inch); at
// 914400 they are EMU and every length conversion here is the identity (up
// to the truncation of fractions of an EMU on writing).
#pragma once

#include "ooxml/sdobject.h"
#include "platform/base/wintypes.h"

#include <memory>

namespace Qel::Shape {
class Form;
class Transformation;
struct OptRectF;
namespace Render {
struct OffsetRect;
}
} // namespace Qel::Shape

namespace Qel::Shape::OOXml {

// EMU to document units (the value itself at 914400 units per inch).
float EmuToUnits(LONGLONG emu);
// Document units to EMU, truncated toward zero (NaN gives 0; values beyond the
// 64-bit range are limited to it).
LONGLONG UnitsToEmu(float units);
// Thousandths of a percent (a positive fixed percentage) to a fraction,
// limited to 0 ... 1.
float PercentToFraction(LONG percent);
// A fraction to whole thousandths of a percent (0.123456 gives 12346): the
// fraction times 100000 rounded half away from zero.
LONG FractionToPercent(float fraction);
// An angle in 60000ths of a degree as degrees in 0 ... 360.
float AngleToDegrees(LONG angle);
// Degrees in 60000ths of a degree, truncated toward zero (NaN gives 0;
// values beyond the 32-bit range are limited to it).
LONG DegreesToAngle(float degrees);

// The placement of an a:xfrm, p:xfrm, xdr:xfrm or dsp:txXfrm element; null
// for any other element. Starts from a one-inch square at the origin.
std::unique_ptr<Transformation> ReadTransform(const OOXML::CSDObject* xfrm);
// The same for the xfrm of a group's grpSpPr.
std::unique_ptr<Transformation> ReadGroupTransform(const OOXML::CSDObject* xfrm);
// The child frame of a group's xfrm: only when both chOff and chExt are
// present (else false and the frame is left as it was).
bool ReadChildFrame(const OOXML::CSDObject* xfrm, OptRectF& frame);

// Writes rot, flipH, flipV, off and ext (a flip is a negative width or
// height; off is then the frame's left or top edge).
void WriteTransform(const Transformation& transformation, OOXML::CSDObject* xfrm);
// A group's xfrm: the placement as above unless the transformation is unset,
// then chOff and chExt from the child frame.
void WriteGroupTransform(const Transformation& transformation, const OptRectF& childFrame,
                         OOXML::CSDObject* xfrm);

// Reads a spLocks, cxnSpLocks, picLocks, grpSpLocks or graphicFrameLocks
// element into the form's locks: every lock the element names takes the
// attribute's value (absent is false); the others are left alone. False for
// any other element.
bool ReadLocks(const OOXML::CSDObject* locks, Form& form);
// Writes the set locks of the form into the lock element of a cNvSpPr,
// cNvCxnSpPr, cNvPicPr, cNvGrpSpPr or cNvGraphicFramePr element (of any
// schema), created only when a lock is set. False for any other element.
bool WriteLocks(Form& form, OOXML::CSDObject* nonVisualProps);

// The l, t, r and b of a relative rectangle (fillToRect, srcRect ...) as
// fractions; and back, each side in steps of 10 thousandths of a percent.
// With onlyWhenNotZero an all-zero rectangle writes no attribute.
Render::OffsetRect ReadRelativeRect(const OOXML::CSDObject* rect);
void WriteRelativeRect(const Render::OffsetRect& rect, OOXML::CSDObject* element, bool onlyWhenNotZero);

// Appends the fill children (noFill, solidFill, gradFill, blipFill, pattFill,
// grpFill) of an element in document order.
void CollectFillChoices(const OOXML::CSDObject* element, OOXML::CSDObjectList& out);
// A braced GUID text read; any other text gives a new GUID.
GUID GuidFromText(const CQelStringW& text);

} // namespace Qel::Shape::OOXml
