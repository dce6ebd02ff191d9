/*
 * Lists the preset hatch names by position and turns a hatch style into the classic hatch number,
 * using ranges where both numberings run in parallel and single cases elsewhere.
 */
#include "shape/core/hatchstyle.h"

#include <iterator>

namespace Qel::Shape::Render {

namespace {

const char* const kNames[] = {
    "pct5",       "pct10",      "pct20",    "pct25",    "pct30",      "pct40",      "pct50",    "pct60",
    "pct70",      "pct75",      "pct80",    "pct90",    "ltDnDiag",   "ltUpDiag",   "dkDnDiag", "dkUpDiag",
    "wdDnDiag",   "wdUpDiag",   "ltVert",   "ltHorz",   "narVert",    "narHorz",    "dkVert",   "dkHorz",
    "dashDnDiag", "dashUpDiag", "dashHorz", "dashVert", "smConfetti", "lgConfetti", "zigZag",   "wave",
    "diagBrick",  "horzBrick",  "weave",    "plaid",    "divot",      "dotGrid",    "dotDmnd",  "shingle",
    "trellis",    "sphere",     "smGrid",   "lgGrid",   "smCheck",    "lgCheck",    "openDmnd", "solidDmnd",
    "horz",       "vert",       "cross",    "dnDiag",   "upDiag",     "diagCross",
};
// Compares the count only; a name in the wrong place would still compile.
static_assert(std::size(kNames) == HatchStyleCount);

// Classic hatch style numbers.
constexpr int kHorizontal = 0;
constexpr int kVertical = 1;
constexpr int kForwardDiagonal = 2;
constexpr int kBackwardDiagonal = 3;
constexpr int kCross = 4;
constexpr int kDiagonalCross = 5;
constexpr int kPercent05 = 6;
constexpr int kPercent10 = 7;
constexpr int kSmallCheckerBoard = 49;

} // namespace

const PresetNameTable kHatchStyleNames{kNames, HatchStyleCount};

int HatchStyleToDrawingHatch(int32_t style)
{
    // Adding the style without subtracting HatchPct5 relies on that value being 0. Styles numbered
    // in table order then run from 6 for pct5 to 48 for smGrid, just before 49 for smCheck.
    if (style >= HatchPct5 && style <= HatchSmGrid) return kPercent05 + style;
    // lgGrid interrupts the run and shares 4 with cross, so the style cannot be recovered from the
    // number.
    if (style == HatchLgGrid) return kCross;
    if (style >= HatchSmCheck && style <= HatchSolidDmnd) return kSmallCheckerBoard + (style - HatchSmCheck);
    switch (style) {
    case HatchHorz:
        return kHorizontal;
    case HatchVert:
        return kVertical;
    case HatchCross:
        return kCross;
    case HatchDnDiag:
        return kForwardDiagonal;
    case HatchUpDiag:
        return kBackwardDiagonal;
    case HatchDiagCross:
        return kDiagonalCross;
    default:
        // A number that is no known style gets the pct10 pattern instead of an error.
        return kPercent10;
    }
}

} // namespace Qel::Shape::Render
