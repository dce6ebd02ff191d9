// The line settings of pens: compound lines, preset dashes, caps, joins,
// arrowheads and their sizes, and the alignment of a stroke on its outline.
// Each a 32-bit value; where the value comes from DrawingML its number is the
// index in the name table.
#pragma once

#include "shape/core/presetnames.h"

#include <cstdint>

namespace Qel::Shape::Render {

enum PenCompoundStyle : int32_t
{
    CompoundSingle = 0,
    CompoundDouble = 1,
    CompoundThickThin = 2,
    CompoundThinThick = 3,
    CompoundTriple = 4,
    PenCompoundStyleCount = 5,
};

enum DashStyle : int32_t
{
    DashSolid = 0,
    DashSysDot = 1,
    DashSysDash = 2,
    DashDash = 3,
    DashDashDot = 4,
    DashLgDash = 5,
    DashLgDashDot = 6,
    DashLgDashDotDot = 7,
    DashDot = 8,
    DashSysDashDot = 9,
    DashSysDashDotDot = 10,
    DashStyleCount = 11,
};

enum LineCapStyle : int32_t
{
    CapFlat = 0,
    CapRound = 1,
    CapSquare = 2,
    LineCapStyleCount = 3,
};

enum LineJoinStyle : int32_t
{
    JoinMiter = 0,
    JoinRound = 1,
    JoinBevel = 2,
    LineJoinStyleCount = 3,
};

enum ArrowStyle : int32_t
{
    ArrowNone = 0,
    ArrowTriangle = 1,
    ArrowOpen = 2,
    ArrowStealth = 3,
    ArrowDiamond = 4,
    ArrowOval = 5,
    ArrowStyleCount = 6,
};

// Width index x 3 + length index, each index 0 small, 1 medium, 2 large.
enum ArrowSizeStyle : int32_t
{
    ArrowSizeMediumMedium = 4,
    ArrowSizeCount = 9,
};

enum PenAlignStyle : int32_t
{
    PenAlignCenter = 0,
    PenAlignInset = 1,
    PenAlignOutset = 2, // used only while drawing
};

// Arrow sizes from their width and length indexes (0 small, 1 medium, 2 large).
constexpr ArrowSizeStyle MakeArrowSize(int widthIndex, int lengthIndex)
{
    return static_cast<ArrowSizeStyle>(widthIndex * 3 + lengthIndex);
}
constexpr int ArrowSizeWidthIndex(ArrowSizeStyle size)
{
    return size / 3;
}
constexpr int ArrowSizeLengthIndex(ArrowSizeStyle size)
{
    return size % 3;
}

// The dash and gap lengths of a preset dash in multiples of the line width;
// count 0 (and null) for solid and for values outside the table.
const float* GetDashPattern(int32_t style, int& count);

// The stripes of a compound line as pairs of start and end fractions across
// the line's width (single: one stripe from 0 to 1); count 2 and the single
// line for values outside the table.
const float* GetCompoundArray(int32_t style, int& count);

// DrawingML names: compound "sng".."tri", dashes "solid".."sysDashDotDot",
// caps "flat", "rnd", "sq", arrowheads "none".."oval", arrow widths and
// lengths "sm", "med", "lg", alignment "ctr", "in".
extern const PresetNameTable kPenCompoundNames;
extern const PresetNameTable kDashStyleNames;
extern const PresetNameTable kLineCapNames;
extern const PresetNameTable kArrowStyleNames;
extern const PresetNameTable kArrowSizeIndexNames;
extern const PresetNameTable kPenAlignNames;

} // namespace Qel::Shape::Render
