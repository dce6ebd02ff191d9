/*
 * Holds the catalogue of shape animations and answers questions about it. Each row ties an effect
 * id to its option masks, its name id and a function that makes the animation object. Callers
 * either walk the rows by index, using the count as the limit, or look one up by id.
 * FillShapeAnimationInfo builds on the lookup and copies a row's data into a record with freshly
 * reset options. The table is constant, so the queries share no state that changes.
 */
#include "animation/shapes/shapeanimationtable.h"

#include "animation/shapes/appearanceanimations.h"
#include "animation/shapes/clipanimations.h"
#include "animation/shapes/coloranimations.h"
#include "animation/shapes/flyanimations.h"
#include "animation/shapes/opacityanimations.h"
#include "animation/shapes/pathanimations.h"
#include "animation/shapes/sizeanimations.h"
#include "animation/shapes/textformatanimations.h"
#include "animation/shapes/textmotionanimations.h"
#include "animation/shapes/zoomanimations.h"

namespace Stsa {

// The first column is the id, and it must equal the template argument of the animation's class:
// CShowupAnimation derives from CShapeAnimationOf<3> and has the row with 3. Ids must stay unique,
// because a lookup stops at the first match. Name ids need not be: 70 and 80 share 17066, and 71
// and 81 share 17067. The rows are not sorted by id but grouped by the second column, from 0 to 3.
// In the third column the entrance CRiseAnimation has 1, the exit CDroppingAnimation has 2, and
// effects with both bits have 3.
const ShapeAnimationRow kShapeAnimationRows[] = {
    {32, 0, 3, 0, 17020, 0, 0, &MakeShapeAnimation<CVTypeAnimation>},
    {6, 0, 3, 0xF0, 17009, 0, 0, &MakeShapeAnimation<CStairwayAnimation>},
    {3, 0, 3, 0, 17025, 26, 0, &MakeShapeAnimation<CShowupAnimation>},
    {1, 0, 3, 0xFF, 17003, 0, 0, &MakeShapeAnimation<CFlyingAnimation>},
    {16, 0, 3, 0xF, 17032, 0, 0, &MakeShapeAnimation<CPushAnimation>},
    {30, 0, 3, 0, 17018, 0, 0, &MakeShapeAnimation<CDiamondAnimation>},
    {2, 0, 3, 0xFF, 17002, 0, 0, &MakeShapeAnimation<CWipeAnimation>},
    {28, 0, 3, 0xF0, 17016, 0, 0, &MakeShapeAnimation<CClockWipeAnimation>},
    {7, 0, 3, 0xC00, 17011, 0, 0, &MakeShapeAnimation<CMosaicAnimation>},
    {4, 0, 3, 0xC00, 17007, 0, 0, &MakeShapeAnimation<CBlindsAnimation>},
    {33, 0, 3, 0x300, 17021, 0, 0, &MakeShapeAnimation<CSquareAnimation>},
    {24, 0, 3, 0x300, 17012, 0, 0, &MakeShapeAnimation<CVertSplitAnimation>},
    {25, 0, 3, 0x300, 17013, 0, 0, &MakeShapeAnimation<CHorzSplitAnimation>},
    {31, 0, 3, 0, 17019, 0, 0, &MakeShapeAnimation<CClockwiseAnimation>},
    {19, 0, 3, 0xC00, 17010, 0, 0, &MakeShapeAnimation<CThreadAnimation>},
    {26, 0, 3, 0x300, 17014, 0, 0, &MakeShapeAnimation<CCrosswiseAnimation>},
    {29, 0, 3, 0, 17017, 0, 0, &MakeShapeAnimation<CCircularAnimation>},
    {1000, 0, 3, 0, 17040, 0, 0, &MakeShapeAnimation<CRandomAnimation>},
    {66, 0, 1, 0, 17052, 0, 0, &MakeShapeAnimation<CFlickerAnimation>},
    {75, 0, 2, 0, 17076, 0, 0, &MakeShapeAnimation<CFlicker2Animation>},
    {18, 0, 3, 0, 17008, 0, 0, &MakeShapeAnimation<CScatterAnimation>},
    {12, 0, 3, 0x3F000, 17028, 0, 0, &MakeShapeAnimation<COpacityZoomAnimation>},
    {112, 0, 3, 0, 17109, 17, 0, &MakeShapeAnimation<CFontOpacityRotateAnimation>},
    {11, 0, 3, 0, 17026, 0, 0, &MakeShapeAnimation<COpacityAnimation>},
    {43, 0, 3, 0xFF, 17041, 0, 0, &MakeShapeAnimation<COpacityAppearAnimation>},
    {13, 0, 3, 0, 17029, 0, 0, &MakeShapeAnimation<CEnlargeAnimation>},
    {14, 0, 3, 0, 17030, 0, 0, &MakeShapeAnimation<CAscendAnimation>},
    {17, 0, 1, 0x4000F, 17033, 0, 0, &MakeShapeAnimation<CScaleAnimation>},
    {73, 0, 2, 0x4000F, 17074, 0, 0, &MakeShapeAnimation<CCollapseAnimation>},
    {77, 0, 3, 0, 17077, 0, 0, &MakeShapeAnimation<CRevolve2Animation>},
    {55, 0, 1, 0, 17064, 0, 0, &MakeShapeAnimation<CRiseAnimation>},
    {78, 0, 2, 0, 17078, 0, 0, &MakeShapeAnimation<CDroppingAnimation>},
    {60, 0, 1, 0, 17065, 0, 0, &MakeShapeAnimation<CVeilAnimation>},
    {79, 0, 2, 0, 17079, 0, 0, &MakeShapeAnimation<CSlowlyDisappearAnimation>},
    {56, 0, 1, 0, 17063, 0, 0, &MakeShapeAnimation<CCompressAnimation>},
    {74, 0, 2, 0, 17075, 0, 0, &MakeShapeAnimation<CScale2Animation>},
    {15, 0, 3, 0, 17031, 0, 0, &MakeShapeAnimation<CDescendAnimation>},
    {61, 0, 3, 0, 17053, 0, 0, &MakeShapeAnimation<CTurningAnimation>},
    {113, 0, 3, 0, 17110, 19, 0, &MakeShapeAnimation<CFontColorTypingAnimation>},
    {114, 0, 3, 0, 17111, 20, 0, &MakeShapeAnimation<CFontSpreadAnimation>},
    {10, 0, 3, 0x3F000, 17027, 0, 0, &MakeShapeAnimation<CZoomAnimation>},
    {22, 0, 3, 0, 17006, 18, 0, &MakeShapeAnimation<COpacityRotateAnimation>},
    {59, 0, 3, 0, 17054, 0, 0, &MakeShapeAnimation<CExaggerationAnimation>},
    {70, 0, 1, 0, 17066, 0, 0, &MakeShapeAnimation<CVelocityLightAnimation>},
    {80, 0, 2, 0, 17066, 0, 0, &MakeShapeAnimation<CVelocityLightHideAnimation>},
    {39, 0, 3, 0, 17037, 0, 0, &MakeShapeAnimation<CGlideAnimation>},
    {27, 0, 3, 0xC, 17015, 0, 0, &MakeShapeAnimation<CWaveAnimation>},
    {64, 0, 3, 0, 17059, 0, 0, &MakeShapeAnimation<CWeathercockAnimation>},
    {71, 0, 1, 0, 17067, 0, 0, &MakeShapeAnimation<CBoundAnimation>},
    {81, 0, 2, 0, 17067, 0, 0, &MakeShapeAnimation<CBoundDownAnimation>},
    {65, 0, 3, 0, 17060, 0, 0, &MakeShapeAnimation<CBoomerangAnimation>},
    {68, 0, 3, 0, 17055, 0, 0, &MakeShapeAnimation<CFly1Animation>},
    {69, 0, 3, 0, 17056, 0, 0, &MakeShapeAnimation<CFly2Animation>},
    {117, 0, 3, 0, 17114, 23, 0, &MakeShapeAnimation<CFontSlipAnimation>},
    {57, 0, 3, 0, 17061, 0, 0, &MakeShapeAnimation<CThreadShapeAnimation>},
    {72, 0, 3, 0, 17073, 0, 0, &MakeShapeAnimation<CMovieCreditAnimation>},
    {58, 0, 3, 0, 17062, 0, 0, &MakeShapeAnimation<CCurtainAnimation>},
    {116, 0, 3, 0, 17113, 22, 0, &MakeShapeAnimation<CFontBoundAnimation>},
    {21, 0, 3, 0xC00, 17005, 0, 0, &MakeShapeAnimation<CRotateAnimation>},
    {20, 0, 3, 0, 17034, 0, 0, &MakeShapeAnimation<CSpiralAnimation>},
    {115, 0, 3, 0, 17112, 21, 0, &MakeShapeAnimation<CFontWhiffAnimation>},
    {62, 0, 1, 0, 17057, 0, 0, &MakeShapeAnimation<CCurveRiseAnimation>},
    {76, 0, 2, 0, 17058, 0, 0, &MakeShapeAnimation<CCurveDownAnimation>},
    {98, 1, 4, 0, 17096, 4, 0, &MakeShapeAnimation<CFontNameAnimation>},
    {101, 1, 4, 0, 17098, 6, 0, &MakeShapeAnimation<CFontColorAnimation>},
    {99, 1, 4, 0, 17097, 5, 0, &MakeShapeAnimation<CFontStyleAnimation>},
    {102, 1, 4, 0, 17099, 7, 0, &MakeShapeAnimation<CFontSizeAnimation>},
    {46, 1, 4, 0, 17043, 0, 0, &MakeShapeAnimation<CSizeTinyAnimation>},
    {49, 1, 4, 0, 17046, 0, 0, &MakeShapeAnimation<CSizeHugeAnimation>},
    {501, 1, 4, 0, 17023, 24, 1, &MakeShapeAnimation<CColorfillAnimation>},
    {89, 1, 4, 0, 17086, 25, 1, &MakeShapeAnimation<CLineColorAnimation>},
    {47, 1, 4, 0, 17044, 0, 0, &MakeShapeAnimation<CSizeSmallAnimation>},
    {48, 1, 4, 0, 17045, 0, 0, &MakeShapeAnimation<CSizeLargeAnimation>},
    {45, 1, 12, 0, 17042, 29, 0, &MakeShapeAnimation<CTransparencyAnimation>},
    {40, 1, 4, 0, 17036, 0, 0, &MakeShapeAnimation<CRevolveAnimation>},
    {103, 1, 4, 0, 17100, 8, 0, &MakeShapeAnimation<CFontBoldFlashAnimation>},
    {94, 1, 4, 0, 17092, 33, 0, &MakeShapeAnimation<CCompareColorAnimation>},
    {104, 1, 4, 0, 17101, 9, 0, &MakeShapeAnimation<CFontUnderlineAnimation>},
    {95, 1, 4, 0, 17093, 31, 0, &MakeShapeAnimation<CCmpColorAnimation>},
    {90, 1, 4, 0, 17087, 30, 0, &MakeShapeAnimation<CCmpColor2Animation>},
    {105, 1, 4, 0, 17102, 10, 0, &MakeShapeAnimation<CFontColorWaveAnimation>},
    {91, 1, 4, 0, 17088, 32, 1, &MakeShapeAnimation<CColorMixingAnimation>},
    {106, 1, 4, 0, 17103, 12, 0, &MakeShapeAnimation<CFontFillAnimation>},
    {92, 1, 4, 0, 17089, 37, 1, &MakeShapeAnimation<CVertStretchAnimation>},
    {96, 1, 4, 0, 17094, 34, 0, &MakeShapeAnimation<CDarkenAnimation>},
    {93, 1, 4, 0, 17091, 38, 0, &MakeShapeAnimation<CSoftenAnimation>},
    {52, 1, 4, 0, 17049, 0, 0, &MakeShapeAnimation<CBlinkingAnimation>},
    {50, 1, 4, 0, 17047, 27, 0, &MakeShapeAnimation<CGrayAnimation>},
    {51, 1, 4, 0, 17048, 35, 0, &MakeShapeAnimation<CGrayCounterAnimation>},
    {54, 1, 4, 0, 17051, 28, 0, &MakeShapeAnimation<CShakingAnimation>},
    {53, 1, 4, 0, 17050, 39, 0, &MakeShapeAnimation<CGlimmeringAnimation>},
    {42, 1, 20, 0xFF, 17038, 0, 0, &MakeShapeAnimation<COpacityFlyingAnimation>},
    {41, 1, 20, 0, 17039, 0, 0, &MakeShapeAnimation<COpacityDoubleAnimation>},
    {109, 1, 4, 0, 17106, 14, 0, &MakeShapeAnimation<CFontColorExtAnimation>},
    {110, 1, 4, 0, 17107, 15, 0, &MakeShapeAnimation<CFontAlBolAnimation>},
    {107, 1, 4, 0, 17104, 11, 0, &MakeShapeAnimation<CFontBoldAppearAnimation>},
    {9, 1, 4, 0, 17022, 0, 0, &MakeShapeAnimation<CTwinklingAnimation>},
    {111, 1, 4, 0, 17108, 16, 0, &MakeShapeAnimation<CFontWaveAnimation>},
    {97, 1, 4, 0, 17095, 36, 1, &MakeShapeAnimation<CSurgeAnimation>},
    {108, 1, 4, 0, 17105, 13, 0, &MakeShapeAnimation<CFontStyleImposingAnimation>},
    {100, 2, 3, 0, 17004, 0, 0, &MakeShapeAnimation<CMotionPathAnimation>},
    {900, 3, 8, 0, 17024, 0, 0, &MakeShapeAnimation<CMediaControlAnimation>},
};

// The valid indexes run from 0 to one less than this count.
int ShapeAnimationRowCount()
{
    // Taken from the array itself, so a new row is counted without a second edit; the 102 rows
    // here give 102.
    return static_cast<int>(sizeof(kShapeAnimationRows) / sizeof(kShapeAnimationRows[0]));
}

// The index is a position in the table and not an effect id: index 0 holds id 32, and the last
// index, 101, holds id 900. It must be within the count, because it is used without a check. The
// reference points into the constant table and stays valid while the program runs.
const ShapeAnimationRow& ShapeAnimationRowAt(int index)
{
    return kShapeAnimationRows[index];
}

// Returns a pointer into the table, which the caller must not free, or null for an id without a
// row, such as 0 or 5.
const ShapeAnimationRow* FindShapeAnimationRow(int id)
{
    // A plain search from the top, since the order of the rows does not follow the ids. The loop
    // variable has to be a reference: with a copy, the returned address would point to a local
    // that is gone after the return.
    for (const ShapeAnimationRow& row : kShapeAnimationRows)
        if (row.id == id) return &row;
    return nullptr;
}

// Describes the effect with the given id in the caller's record. It returns 1 on success and 0 for
// an unknown id or a null record, and in the failing cases the record keeps its former contents.
int FillShapeAnimationInfo(int id, ShapeAnimationInfo* record)
{
    const ShapeAnimationRow* row = FindShapeAnimationRow(id);
    // Both checks stand before the first write, so a failed call cannot leave a half filled
    // record.
    if (!row || !record) return 0;
    // The reset has to come first, because the words set below are written on top of the state it
    // leaves. Words that the row does not mention keep their reset values.
    ResetShapeAnimationOptions(*record);
    AnimationOptionBlock& options = record->options;
    // Both masks are copied whole, also when they are 0, so the row decides these two words and
    // not the reset.
    options.words[AnimationOptionBlock::kDirectionMask] = row->directionMask;
    options.words[AnimationOptionBlock::kClassMask] = row->classMask;
    // Zero means that the row marks no extra word, so words[0] can never be set this way. The
    // upper limit keeps a wrong table entry from writing past the block. For id 3 the value is 26,
    // so words[26] becomes 1 if the block is that long.
    if (row->markedWord > 0 && row->markedWord < AnimationOptionBlock::kWords)
        options.words[row->markedWord] = 1;
    // Independent of the marked word, so a row can set both: id 501 marks word 24 and also sets
    // word 2.
    if (row->word2) options.words[2] = 1;
    // The id comes from the row but equals the one asked for, since the lookup compares exactly.
    record->id = row->id;
    record->kind = row->kind;
    record->available = 1;
    // Only the numeric name id is stored, so the caller still has to turn it into text. It does
    // not identify an effect, as two rows may share it.
    record->name = row->nameId;
    return 1;
}

} // namespace Stsa
