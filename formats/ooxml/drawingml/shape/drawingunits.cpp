/*
 * Holds the conversions that DrawingML readers and writers share: lengths, percentages, angles,
 * placements, locks, relative rectangles and fills. Lengths depend on the shape engine's units per
 * inch, asked for at each call, so reading and writing must happen at the same resolution for a
 * value to come back. In memory a flip is a negative width or height with the frame's origin moved
 * to the opposite edge; ReadPlacement builds that form and WriteTransform undoes it. Locks go
 * through tables of attribute and lock pairs, walked by one pair of templates. Numbers are limited
 * before they are narrowed, since an out-of-range cast is undefined in C++.
 */
#include "formats/ooxml/drawingml/shape/drawingunits.h"

#include "ooxml/ooxmlids.h"
#include "shape/core/emu.h"
#include "shape/core/guidtext.h"
#include "shape/form/form.h"
#include "shape/form/shapeengine.h"
#include "shape/render/rendercolor.h"
#include "shape/style/transformation.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace Qel::Shape::OOXml {

namespace {

// The shape engine must exist before any length is converted; its instance is used here without a
// test.
float Resolution()
{
    return ShapeEngine::Instance()->unitsPerInch;
}

// A double truncated toward zero into a 64-bit integer, limited to its range.
LONGLONG TruncateToLong(double v)
{
    // NaN needs its own test, because it compares false with both limits and would reach the cast.
    if (std::isnan(v)) return 0;
    // Slightly below 2 to the 63rd (about 9.223e18), so the cast stays in range on both sides.
    constexpr double kMax = 9.2e18;
    if (v >= kMax) return static_cast<LONGLONG>(kMax);
    if (v <= -kMax) return -static_cast<LONGLONG>(kMax);
    return static_cast<LONGLONG>(std::trunc(v));
}

// The start of every shape placement read: a one-inch square at the origin.
std::unique_ptr<Transformation> DefaultPlacement()
{
    const float inch = Resolution();
    return Transformation::Create(OptRectF{1, 0.0f, 0.0f, inch, inch}, 0.0f);
}

// Guards ReadTransform and ReadGroupTransform; ReadPlacement relies on it for a pointer that isn't
// null.
bool IsTransformElement(const OOXML::CSDObject* e)
{
    if (!e) return false;
    switch (e->GetType()) {
    case OOXML::El::a_xfrm:
    case OOXML::El::p_xfrm:
    case OOXML::El::xdr_xfrm:
    case OOXML::El::dsp_txXfrm:
        return true;
    default:
        return false;
    }
}

// A shape's and a group's placement read alike: an absent rotation is 0 in
// both.
std::unique_ptr<Transformation> ReadPlacement(const OOXML::CSDObject* xfrm)
{
    std::unique_ptr<Transformation> t = DefaultPlacement();
    // A null result can therefore also mean that no placement could be created, not just that the
    // element was of another type.
    if (!t) return t;
    LONG rot = 0;
    if (xfrm->GetInt(OOXML::At::rot, &rot)) t->rotation = Util::Degree(AngleToDegrees(rot));
    // Without an off the origin stays at 0, 0, and without an ext the size stays one inch.
    if (const OOXML::CSDObject* off = xfrm->GetFirstChild(OOXML::El::a_off)) {
        t->frame.x = EmuToUnits(off->GetLong(OOXML::At::x));
        t->frame.y = EmuToUnits(off->GetLong(OOXML::At::y));
    }
    if (const OOXML::CSDObject* ext = xfrm->GetFirstChild(OOXML::El::a_ext)) {
        // The sign is dropped because a negative size means a flip in memory, and flips come from
        // flipH and flipV alone.
        t->frame.width = EmuToUnits(std::llabs(ext->GetLong(OOXML::At::cx)));
        t->frame.height = EmuToUnits(std::llabs(ext->GetLong(OOXML::At::cy)));
    }
    // Flips come after off and ext, since they work on the final edges. With x 100 and width 50,
    // flipH gives x 150 and width -50: the same area, measured from its right edge.
    if (xfrm->GetBool(OOXML::At::flipH) && t->frame.valid) {
        t->frame.x += t->frame.width;
        t->frame.width = -t->frame.width;
    }
    if (xfrm->GetBool(OOXML::At::flipV)) {
        t->frame.y += t->frame.height;
        t->frame.height = -t->frame.height;
    }
    return t;
}

void SetPoint(OOXML::CSDObject* parent, DWORD type, float x, float y)
{
    if (OOXML::CSDObject* e = parent->SetChild(type)) {
        e->SetLong(OOXML::At::x, UnitsToEmu(x));
        e->SetLong(OOXML::At::y, UnitsToEmu(y));
    }
}

// Writes sizes without their sign; a mirrored frame is told by flipH and flipV instead.
void SetSize(OOXML::CSDObject* parent, DWORD type, float width, float height)
{
    if (OOXML::CSDObject* e = parent->SetChild(type)) {
        e->SetLong(OOXML::At::cx, std::llabs(UnitsToEmu(width)));
        e->SetLong(OOXML::At::cy, std::llabs(UnitsToEmu(height)));
    }
}

// The locks a lock element names, as {attribute, lock}: in reading order,
// and the order they are written in.
struct LockAttribute
{
    DWORD attribute;
    unsigned lock;
};

// Despite its name this table is also used for writing, for shapes, connectors and pictures. The
// order of its rows is the order in which the attributes are set.
constexpr LockAttribute kLockingRead[] = {
    {OOXML::At::noAdjustHandles, LockNoAdjustHandles},
    {OOXML::At::noChangeArrowheads, LockNoChangeArrowheads},
    {OOXML::At::noChangeAspect, LockNoChangeAspect},
    {OOXML::At::noMove, LockNoMove},
    {OOXML::At::noResize, LockNoResize},
    {OOXML::At::noRot, LockNoRot},
    {OOXML::At::noChangeShapeType, LockNoChangeShapeType},
    {OOXML::At::noEditPoints, LockNoEditPoints},
    {OOXML::At::noGrp, LockNoGrp},
    {OOXML::At::noSelect, LockNoSelect},
};
// This lock applies to spLocks only, and noCrop below to picLocks only, so each has a table that
// is run after the common one.
constexpr LockAttribute kTextEdit[] = {{OOXML::At::noTextEdit, LockNoTextEdit}};
constexpr LockAttribute kCrop[] = {{OOXML::At::noCrop, LockNoCrop}};
constexpr LockAttribute kGroupRead[] = {
    {OOXML::At::noChangeAspect, LockNoChangeAspect},
    {OOXML::At::noGrp, LockNoGrp},
    {OOXML::At::noMove, LockNoMove},
    {OOXML::At::noResize, LockNoResize},
    {OOXML::At::noRot, LockNoRot},
    {OOXML::At::noSelect, LockNoSelect},
    {OOXML::At::noUngrp, LockNoUngrp},
};
// The same seven locks as kGroupRead in another order. A lock added to one table must be added to
// the other, or it is lost on a round trip.
constexpr LockAttribute kGroupWrite[] = {
    {OOXML::At::noChangeAspect, LockNoChangeAspect},
    {OOXML::At::noMove, LockNoMove},
    {OOXML::At::noResize, LockNoResize},
    {OOXML::At::noRot, LockNoRot},
    {OOXML::At::noGrp, LockNoGrp},
    {OOXML::At::noSelect, LockNoSelect},
    {OOXML::At::noUngrp, LockNoUngrp},
};
constexpr LockAttribute kFrameRead[] = {
    {OOXML::At::noDrilldown, LockNoDrilldown},
    {OOXML::At::noSelect, LockNoSelect},
    {OOXML::At::noChangeAspect, LockNoChangeAspect},
    {OOXML::At::noMove, LockNoMove},
    {OOXML::At::noResize, LockNoResize},
    {OOXML::At::noGrp, LockNoGrp},
};
// The same six locks as kFrameRead, with noGrp moved to the front.
constexpr LockAttribute kFrameWrite[] = {
    {OOXML::At::noGrp, LockNoGrp},       {OOXML::At::noDrilldown, LockNoDrilldown},
    {OOXML::At::noSelect, LockNoSelect}, {OOXML::At::noChangeAspect, LockNoChangeAspect},
    {OOXML::At::noMove, LockNoMove},     {OOXML::At::noResize, LockNoResize},
};

template <size_t N>
void ReadLockTable(const OOXML::CSDObject* e, const LockAttribute (&table)[N], Form& form)
{
    // Clears as well as sets: a lock in the table whose attribute is absent ends up unlocked. Two
    // tables can be run on one element because they share no lock, so the second doesn't undo the
    // first.
    for (const LockAttribute& a : table)
        form.SetLocked(a.lock, e->GetBool(a.attribute) != FALSE);
}

// Writes the set locks of a table into the lock element, creating it at the
// first set lock.
template <size_t N>
void WriteLockTable(Form& form, const LockAttribute (&table)[N], OOXML::CSDObject* parent, DWORD lockType,
                    OOXML::CSDObject*& locks)
{
    for (const LockAttribute& a : table) {
        if (!form.IsLocked(a.lock)) continue;
        // The element is passed by reference, so a second table adds to the one the first created,
        // or creates it if the first had nothing to write.
        if (!locks) locks = parent->SetChild(lockType);
        if (!locks) return;
        locks->SetBool(a.attribute, TRUE);
    }
}

} // namespace

float EmuToUnits(LONGLONG emu)
{
    const float r = Resolution();
    // At this resolution the units are EMU and no scaling is needed. A float holds whole numbers
    // exactly only up to 16777216, so longer lengths may be rounded.
    if (r == kEmuPerInchF) return static_cast<float>(emu);
    // Scaled in double and narrowed once at the end. At 72 units per inch, 457200 EMU become 36.
    return static_cast<float>(static_cast<double>(emu) / kEmuPerInch * r);
}

LONGLONG UnitsToEmu(float units)
{
    const float r = Resolution();
    if (r == kEmuPerInchF) return TruncateToLong(units);
    // The inverse of EmuToUnits: at 72 units per inch, 36 units are half an inch, 457200 EMU.
    return TruncateToLong(static_cast<double>(units) / r * kEmuPerInch);
}

float PercentToFraction(LONG percent)
{
    // Limits the value first: 150000 gives 1 and -5000 gives 0. Where values outside that range
    // are legitimate, as in ReadRelativeRect, the division is done without this function.
    const LONG v = percent < 0 ? 0 : percent > 100000 ? 100000 : percent;
    return static_cast<float>(v) / 1000.0f / 100.0f;
}

LONG FractionToPercent(float fraction)
{
    if (std::isnan(fraction)) return 0;
    // Rounded to whole thousandths of a percent, the file's own precision: a
    // value read (a crop of 12345, a stop at 1) is written as it was read.
    double steps = std::round(static_cast<double>(fraction) * 100000.0);
    constexpr double kMaxSteps = std::numeric_limits<LONG>::max();
    // The limits are symmetric, so the lowest result is one above the smallest LONG. Infinities
    // end up here too.
    if (steps > kMaxSteps) steps = kMaxSteps;
    if (steps < -kMaxSteps) steps = -kMaxSteps;
    return static_cast<LONG>(steps);
}

float AngleToDegrees(LONG angle)
{
    // 5400000 becomes 90. Util::Degree brings the result into the range of one turn, so a negative
    // angle in the file comes back as its positive equivalent.
    return Util::Degree(static_cast<float>(angle) / 60000.0f);
}

LONG DegreesToAngle(float degrees)
{
    // Rounded: an angle read from a file comes back as it was written.
    const LONGLONG v = TruncateToLong(std::round(static_cast<double>(degrees) * 60000.0));
    constexpr LONGLONG kMax = std::numeric_limits<LONG>::max();
    return static_cast<LONG>(v > kMax ? kMax : v < -kMax ? -kMax : v);
}

std::unique_ptr<Transformation> ReadTransform(const OOXML::CSDObject* xfrm)
{
    if (!IsTransformElement(xfrm)) return nullptr;
    return ReadPlacement(xfrm);
}

std::unique_ptr<Transformation> ReadGroupTransform(const OOXML::CSDObject* xfrm)
{
    // Reads the group's own placement only; the coordinate space of its children is read
    // separately, by ReadChildFrame.
    if (!IsTransformElement(xfrm)) return nullptr;
    return ReadPlacement(xfrm);
}

bool ReadChildFrame(const OOXML::CSDObject* xfrm, OptRectF& frame)
{
    if (!xfrm) return false;
    const OOXML::CSDObject* off = xfrm->GetFirstChild(OOXML::El::a_chOff);
    const OOXML::CSDObject* ext = xfrm->GetFirstChild(OOXML::El::a_chExt);
    // Both are needed, as the children's scale and offset make no sense from one alone. The frame
    // is assigned in one go, so a failed read leaves it untouched.
    if (!off || !ext) return false;
    frame = OptRectF{1, EmuToUnits(off->GetLong(OOXML::At::x)), EmuToUnits(off->GetLong(OOXML::At::y)),
                     EmuToUnits(ext->GetLong(OOXML::At::cx)), EmuToUnits(ext->GetLong(OOXML::At::cy))};
    return true;
}

void WriteTransform(const Transformation& t, OOXML::CSDObject* xfrm)
{
    if (!xfrm) return;
    const OptRectF& f = t.frame;
    // Rounded: a rotation read comes back as it was written (truncated, an
    // angle such as 1234567 lost a step on every save).
    xfrm->SetInt(OOXML::At::rot, DegreesToAngle(t.rotation));
    xfrm->SetBool(OOXML::At::flipH, f.width < 0.0f);
    xfrm->SetBool(OOXML::At::flipV, f.height < 0.0f);
    // Moves the origin back to the left and top edges: x 150 with width -50 writes off 100 and ext
    // 50, with flipH saying the rest. The frame itself isn't changed.
    SetPoint(xfrm, OOXML::El::a_off, f.width < 0.0f ? f.x + f.width : f.x,
             f.height < 0.0f ? f.y + f.height : f.y);
    SetSize(xfrm, OOXML::El::a_ext, f.width, f.height);
}

void WriteGroupTransform(const Transformation& t, const OptRectF& childFrame, OOXML::CSDObject* xfrm)
{
    if (!xfrm) return;
    // An unset transformation leaves out rot, the flips, off and ext, but the child frame is still
    // written.
    if (!t.flags) WriteTransform(t, xfrm);
    SetPoint(xfrm, OOXML::El::a_chOff, childFrame.x, childFrame.y);
    SetSize(xfrm, OOXML::El::a_chExt, childFrame.width, childFrame.height);
}

bool ReadLocks(const OOXML::CSDObject* locks, Form& form)
{
    if (!locks) return false;
    // The element's type picks the tables. True means that the type was recognised, even if no
    // lock was set.
    switch (locks->GetType()) {
    case OOXML::El::a_spLocks:
        ReadLockTable(locks, kLockingRead, form);
        ReadLockTable(locks, kTextEdit, form);
        return true;
    case OOXML::El::a_cxnSpLocks:
        ReadLockTable(locks, kLockingRead, form);
        return true;
    case OOXML::El::a_picLocks:
        ReadLockTable(locks, kLockingRead, form);
        ReadLockTable(locks, kCrop, form);
        return true;
    case OOXML::El::a_grpSpLocks:
        ReadLockTable(locks, kGroupRead, form);
        return true;
    case OOXML::El::a_graphicFrameLocks:
        ReadLockTable(locks, kFrameRead, form);
        return true;
    default:
        return false;
    }
}

bool WriteLocks(Form& form, OOXML::CSDObject* nonVisualProps)
{
    if (!nonVisualProps) return false;
    // Compared by local name, so the same element matches under whatever prefix its schema uses.
    // The string must stay alive while the view below points into it.
    const CQelStringW name = nonVisualProps->GetLocalName();
    const std::u16string_view local(name.GetString(), static_cast<size_t>(name.GetLength()));
    OOXML::CSDObject* locks = nullptr;
    if (local == u"cNvSpPr") {
        WriteLockTable(form, kLockingRead, nonVisualProps, OOXML::El::a_spLocks, locks);
        WriteLockTable(form, kTextEdit, nonVisualProps, OOXML::El::a_spLocks, locks);
    } else if (local == u"cNvCxnSpPr") {
        WriteLockTable(form, kLockingRead, nonVisualProps, OOXML::El::a_cxnSpLocks, locks);
    } else if (local == u"cNvPicPr") {
        WriteLockTable(form, kLockingRead, nonVisualProps, OOXML::El::a_picLocks, locks);
        WriteLockTable(form, kCrop, nonVisualProps, OOXML::El::a_picLocks, locks);
    } else if (local == u"cNvGrpSpPr") {
        WriteLockTable(form, kGroupWrite, nonVisualProps, OOXML::El::a_grpSpLocks, locks);
    } else if (local == u"cNvGraphicFramePr") {
        WriteLockTable(form, kFrameWrite, nonVisualProps, OOXML::El::a_graphicFrameLocks, locks);
    } else {
        return false;
    }
    // True says that the element is of a known kind; with no lock set, no lock element is created.
    return true;
}

Render::OffsetRect ReadRelativeRect(const OOXML::CSDObject* rect)
{
    Render::OffsetRect r;
    if (!rect) return r;
    // Sides aren't limited and may be negative, as when a picture is cropped outward: -25000 gives
    // -0.25. A null element gives the default rectangle above.
    r.left = static_cast<float>(rect->GetInt(OOXML::At::l)) / 100000.0f;
    r.top = static_cast<float>(rect->GetInt(OOXML::At::t)) / 100000.0f;
    r.right = static_cast<float>(rect->GetInt(OOXML::At::r)) / 100000.0f;
    r.bottom = static_cast<float>(rect->GetInt(OOXML::At::b)) / 100000.0f;
    return r;
}

void WriteRelativeRect(const Render::OffsetRect& r, OOXML::CSDObject* element, bool onlyWhenNotZero)
{
    if (!element) return;
    // Compared exactly with zero; if one side differs, all four are written, the zero ones
    // included.
    if (onlyWhenNotZero && r.left == 0.0f && r.top == 0.0f && r.right == 0.0f && r.bottom == 0.0f) return;
    element->SetInt(OOXML::At::l, FractionToPercent(r.left));
    element->SetInt(OOXML::At::t, FractionToPercent(r.top));
    element->SetInt(OOXML::At::r, FractionToPercent(r.right));
    element->SetInt(OOXML::At::b, FractionToPercent(r.bottom));
}

void CollectFillChoices(const OOXML::CSDObject* element, OOXML::CSDObjectList& out)
{
    if (!element) return;
    // Looks at direct children only and appends without clearing the list, so one list can gather
    // the fills of several elements.
    for (OOXML::CSDObject* child : element->GetChildList()) {
        switch (child->GetType()) {
        case OOXML::El::a_noFill:
        case OOXML::El::a_solidFill:
        case OOXML::El::a_gradFill:
        case OOXML::El::a_blipFill:
        case OOXML::El::a_pattFill:
        case OOXML::El::a_grpFill:
            out.push_back(child);
            break;
        default:
            break;
        }
    }
}

GUID GuidFromText(const CQelStringW& text)
{
    GUID guid{};
    // Text that can't be read gives a different GUID at each call, so keep the result instead of
    // converting the same text twice.
    Util::ParseGuidOrCreate(guid, text);
    return guid;
}

} // namespace Qel::Shape::OOXml
