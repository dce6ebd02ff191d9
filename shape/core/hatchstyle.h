// Qel::Shape::Render::HatchStyle: the two-colour patterns of pattern fills,
// numbered in the order of their DrawingML preset names, and the hatch style
// of the drawing layer each one is drawn with.
#pragma once

#include "shape/core/presetnames.h"

#include <cstdint>

namespace Qel::Shape::Render {

enum HatchStyle : int32_t
{
    HatchPct5 = 0,
    HatchPct10 = 1,
    HatchPct90 = 11,
    HatchLtDnDiag = 12,
    HatchSphere = 41,
    HatchSmGrid = 42,
    HatchLgGrid = 43,
    HatchSmCheck = 44,
    HatchSolidDmnd = 47,
    // The six simple line patterns.
    HatchHorz = 48,
    HatchVert = 49,
    HatchCross = 50,
    HatchDnDiag = 51,
    HatchUpDiag = 52,
    HatchDiagCross = 53,
    HatchStyleCount = 54,
};

// The drawing layer's hatch style of a pattern (the numbers of the classic
// hatch style list); a value outside the table draws as Percent10 (7).
int HatchStyleToDrawingHatch(int32_t style);

extern const PresetNameTable kHatchStyleNames;

} // namespace Qel::Shape::Render
