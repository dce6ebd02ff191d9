/*
 * Holds the constant tables behind the pen settings: DrawingML names, dash patterns and compound
 * stripes. The name and dash tables are indexed by the enum values, so their order must follow the
 * enums. The two getters return pointers to static arrays, which the caller must not free, and set
 * the number of floats in count.
 */
#include "shape/core/penstyles.h"

#include <iterator>

namespace Qel::Shape::Render {

namespace {

const char* const kCompound[] = {"sng", "dbl", "thickThin", "thinThick", "tri"};
// The size check catches a missing or extra name but not two swapped ones.
static_assert(std::size(kCompound) == PenCompoundStyleCount);
const char* const kDash[] = {"solid",     "sysDot",       "sysDash", "dash",       "dashDot",      "lgDash",
                             "lgDashDot", "lgDashDotDot", "dot",     "sysDashDot", "sysDashDotDot"};
static_assert(std::size(kDash) == DashStyleCount);
const char* const kCap[] = {"flat", "rnd", "sq"};
const char* const kArrow[] = {"none", "triangle", "arrow", "stealth", "diamond", "oval"};
static_assert(std::size(kArrow) == ArrowStyleCount);
const char* const kArrowIndex[] = {"sm", "med", "lg"};
const char* const kAlign[] = {"ctr", "in"};

const float kSysDot[] = {1, 1};
const float kSysDash[] = {3, 1};
const float kDashPattern[] = {4, 3};
const float kDashDot[] = {4, 3, 1, 3};
const float kLgDash[] = {8, 3};
const float kLgDashDot[] = {8, 3, 1, 3};
const float kLgDashDotDot[] = {8, 3, 1, 3, 1, 3};
const float kDot[] = {1, 3};
const float kSysDashDot[] = {3, 1, 1, 1};
const float kSysDashDotDot[] = {3, 1, 1, 1, 1, 1};

struct Pattern
{
    const float* lengths;
    // The number of lengths, not of dash and gap pairs.
    int count;
};

// One row per DashStyle value, in enum order; each count must match its array, since nothing
// checks it.
const Pattern kPatterns[DashStyleCount] = {
    {nullptr, 0},    {kSysDot, 2},       {kSysDash, 2}, {kDashPattern, 2}, {kDashDot, 4},       {kLgDash, 2},
    {kLgDashDot, 4}, {kLgDashDotDot, 6}, {kDot, 2},     {kSysDashDot, 4},  {kSysDashDotDot, 6},
};

} // namespace

const PresetNameTable kPenCompoundNames{kCompound, PenCompoundStyleCount};
const PresetNameTable kDashStyleNames{kDash, DashStyleCount};
const PresetNameTable kLineCapNames{kCap, LineCapStyleCount};
const PresetNameTable kArrowStyleNames{kArrow, ArrowStyleCount};
const PresetNameTable kArrowSizeIndexNames{kArrowIndex, 3};
// Two names only: PenAlignOutset (2) lies beyond the table.
const PresetNameTable kPenAlignNames{kAlign, 2};

const float* GetCompoundArray(int32_t style, int& count)
{
    static constexpr float kSingle[] = {0, 1};
    static constexpr float kDouble[] = {0, 0.333f, 0.666f, 1};
    static constexpr float kThickThin[] = {0, 0.6f, 0.8f, 1};
    static constexpr float kThinThick[] = {0, 0.2f, 0.4f, 1};
    static constexpr float kTriple[] = {0, 0.1665f, 0.3f, 0.7f, 0.8325f, 1};
    switch (style) {
    case CompoundDouble:
        count = 4;
        return kDouble;
    case CompoundThickThin:
        count = 4;
        return kThickThin;
    case CompoundThinThick:
        count = 4;
        return kThinThick;
    case CompoundTriple:
        count = 6;
        return kTriple;
    // CompoundSingle comes here too, along with unknown values.
    default:
        count = 2;
        return kSingle;
    }
}

const float* GetDashPattern(int32_t style, int& count)
{
    // Checked before the table is indexed. The answer is the same as for DashSolid, so an unknown
    // style cannot be told from a solid line.
    if (style < 0 || style >= DashStyleCount) {
        count = 0;
        return nullptr;
    }
    count = kPatterns[style].count;
    return kPatterns[style].lengths;
}

} // namespace Qel::Shape::Render
