/*
 * Translates effects between file presets and animation ids over one constant table, with no other
 * state. On import the animation, the direction and the effect class of a preset are three
 * independent lookups. On export the calls build on each other: the preset class of an event comes
 * first, the class then helps to find the preset id, and both are needed for the subtype.
 * DirectionOfPresetSubtype is the authority on what a subtype means, because the export runs its
 * own answer back through it, so a change there also changes what is written.
 */
#include "formats/ooxml/timing/presetmapping.h"

#include "document/pages/animationrecords.h"
#include "formats/ooxml/timing/timingservices.h"

#include <iterator>

namespace PresetMappingImpl {

// The subtype the preset's rule gives a direction.
int RuleSubtype(int direction, int presetId, int presetClass, int animationId);

// clang-format off
const PresetAnimationRow kPresetAnimationTable[] = {
    // Entrance.
    {0, 1, 3, 0}, {0, 2, 1, 6}, {0, 2, 43, 6}, {0, 3, 4, 1}, {0, 4, 33, 3}, {0, 5, 7, 7}, {0, 6, 29, 3},
    {0, 7, 1, 2}, {0, 8, 30, 3}, {0, 9, 18, 0}, {0, 10, 11, 0}, {0, 11, 66, 0}, {0, 12, 16, 2},
    {0, 13, 26, 3}, {0, 14, 19, 1}, {0, 15, 20, 0}, {0, 16, 24, 5}, {0, 16, 25, 5}, {0, 17, 17, 8},
    {0, 18, 6, 4}, {0, 19, 21, 1}, {0, 20, 32, 0}, {0, 21, 31, 0}, {0, 21, 28, 0}, {0, 22, 2, 2},
    {0, 22, 27, 2}, {0, 23, 10, 9}, {0, 24, 1000, 0}, {0, 25, 65, 0}, {0, 26, 71, 0}, {0, 27, 113, 0},
    {0, 28, 72, 0}, {0, 29, 60, 0}, {0, 30, 69, 0}, {0, 31, 22, 0}, {0, 34, 70, 0}, {0, 35, 64, 0},
    {0, 37, 55, 0}, {0, 38, 117, 0}, {0, 39, 57, 0}, {0, 40, 114, 0}, {0, 41, 115, 0}, {0, 42, 15, 0},
    {0, 43, 61, 0}, {0, 45, 112, 0}, {0, 47, 14, 0}, {0, 48, 68, 0}, {0, 49, 77, 0}, {0, 50, 56, 0},
    {0, 51, 59, 0}, {0, 52, 62, 0}, {0, 53, 12, 0}, {0, 54, 39, 0}, {0, 55, 13, 0}, {0, 56, 116, 0},
    {0, 58, 58, 0},
    // Exit.
    {1, 1, 3, 0}, {1, 2, 1, 6}, {1, 3, 4, 1}, {1, 4, 33, 3}, {1, 5, 7, 7}, {1, 6, 29, 3}, {1, 7, 1, 2},
    {1, 8, 30, 3}, {1, 9, 18, 0}, {1, 10, 11, 0}, {1, 11, 75, 0}, {1, 12, 16, 2}, {1, 13, 26, 3},
    {1, 14, 19, 1}, {1, 15, 20, 0}, {1, 16, 24, 5}, {1, 16, 25, 5}, {1, 17, 73, 8}, {1, 18, 6, 4},
    {1, 19, 21, 1}, {1, 20, 32, 0}, {1, 21, 31, 0}, {1, 21, 28, 0}, {1, 22, 2, 2}, {1, 22, 27, 2},
    {1, 23, 10, 10}, {1, 24, 1000, 0}, {1, 25, 65, 0}, {1, 26, 81, 0}, {1, 27, 113, 0}, {1, 28, 72, 0},
    {1, 29, 43, 0}, {1, 29, 79, 0}, {1, 30, 69, 0}, {1, 31, 22, 0}, {1, 34, 80, 0}, {1, 35, 64, 0},
    {1, 37, 78, 0}, {1, 38, 116, 0}, {1, 39, 57, 0}, {1, 40, 114, 0}, {1, 41, 115, 0}, {1, 42, 15, 0},
    {1, 43, 61, 0}, {1, 45, 112, 0}, {1, 47, 14, 0}, {1, 48, 68, 0}, {1, 49, 77, 0}, {1, 50, 74, 0},
    {1, 51, 59, 0}, {1, 52, 76, 0}, {1, 53, 12, 0}, {1, 54, 39, 0}, {1, 55, 13, 0}, {1, 56, 117, 0},
    {1, 58, 58, 0},
    // Emphasis.
    {2, 1, 501, 0}, {2, 2, 98, 0}, {2, 3, 101, 0}, {2, 4, 102, 0}, {2, 5, 99, 0}, {2, 6, 46, 0},
    {2, 6, 47, 0}, {2, 6, 48, 0}, {2, 6, 49, 0}, {2, 7, 89, 0}, {2, 8, 40, 0}, {2, 8, 42, 0},
    {2, 9, 45, 0}, {2, 10, 103, 0}, {2, 14, 97, 0}, {2, 15, 107, 0}, {2, 16, 106, 0}, {2, 18, 104, 0},
    {2, 19, 91, 0}, {2, 20, 105, 0}, {2, 21, 95, 0}, {2, 22, 90, 0}, {2, 23, 94, 0}, {2, 24, 96, 0},
    {2, 25, 50, 0}, {2, 25, 41, 0}, {2, 25, 51, 0}, {2, 26, 52, 0}, {2, 27, 53, 0}, {2, 28, 109, 0},
    {2, 30, 93, 0}, {2, 31, 108, 0}, {2, 32, 54, 0}, {2, 33, 92, 0}, {2, 34, 111, 0}, {2, 35, 9, 0},
    {2, 36, 110, 0},
    // Motion path, verb and media call.
    {3, 1, 1, 0}, {4, 1, 1, 0}, {5, 1, 1, 0},
};
// clang-format on

// Directions.
constexpr int kLeft = 1, kRight = 2, kTop = 4, kBottom = 8, kTopLeft = 16, kBottomRight = 32, kTopRight = 64,
              kBottomLeft = 128, kIn = 256, kOut = 512, kHorizontal = 1024, kVertical = 2048;

// A linear scan that stops at the first hit, so the order of the table's rows carries meaning:
// exit preset 29 has rows for animations 43 and 79, and this returns the one for 43. Moving the
// rows would change what the import produces.
const PresetAnimationRow* FirstPresetRow(int presetClass, int presetId)
{
    for (const PresetAnimationRow& row : kPresetAnimationTable)
        if (row.presetClass == presetClass && row.presetId == presetId) return &row;
    return nullptr;
}

} // namespace PresetMappingImpl

int PresetAnimationRowCount()
{
    return static_cast<int>(std::size(PresetMappingImpl::kPresetAnimationTable));
}

const PresetAnimationRow& PresetAnimationRowAt(int index)
{
    // The index is not checked; it must lie between 0 and PresetAnimationRowCount() - 1.
    return PresetMappingImpl::kPresetAnimationTable[index];
}

int AnimationIdOfPreset(int presetId, int presetClass)
{
    // Entrance preset 16, for instance, has rows for animations 24 and 25 and is read as 24.
    const PresetAnimationRow* row = PresetMappingImpl::FirstPresetRow(presetClass, presetId);
    return row ? row->animationId : 0;
}

int DirectionOfPresetSubtype(int presetId, int presetClass, int subtype)
{
    // These three presets have no direction on import, whatever the subtype. The test looks at the
    // id alone, so it holds in each preset class.
    if (presetId == 6 || presetId == 8 || presetId == 21) return 0;
    const bool exit = presetClass == PresetClassExit;
    const bool entrance = presetClass == PresetClassEntrance;
    // An exit with preset 22 names its sides the other way round: subtype 1 is bottom instead of
    // top, and 8 is right instead of left. Rule 2 of RuleSubtype writes the same swap, so the pair
    // round-trips.
    const bool mirrored = presetId == 22 && exit;
    // For these presets an exit swaps in and out compared with the other classes: subtype 16 is in
    // for an entrance and out for an exit.
    const bool inOutPreset = presetId == 4 || presetId == 13 || presetId == 16;
    switch (subtype) {
    case 0:
        // Presets 53 and 45 have a direction even without a subtype. Their rows use rule 0, which
        // writes subtype 0, and reading that 0 back gives the same direction, so nothing is lost.
        return presetId == 53 ? 4096 : presetId == 45 ? PresetMappingImpl::kHorizontal : 0;
    case 1:
        return mirrored ? PresetMappingImpl::kBottom : PresetMappingImpl::kTop;
    case 2:
        return mirrored ? PresetMappingImpl::kLeft : PresetMappingImpl::kRight;
    case 3:
        // Preset 18 reads the four corner subtypes 3, 6, 9 and 12 differently from the other
        // presets: 3 is bottom-left here and top-right elsewhere.
        return presetId == 18 ? PresetMappingImpl::kBottomLeft : PresetMappingImpl::kTopRight;
    case 4:
        return mirrored ? PresetMappingImpl::kTop : PresetMappingImpl::kBottom;
    case 5:
        return PresetMappingImpl::kVertical;
    case 6:
        return presetId == 18 ? PresetMappingImpl::kTopLeft : PresetMappingImpl::kBottomRight;
    case 8:
        return mirrored ? PresetMappingImpl::kRight : PresetMappingImpl::kLeft;
    case 9:
        return presetId == 18 ? PresetMappingImpl::kBottomRight : PresetMappingImpl::kTopLeft;
    case 10:
        return presetId == 17 ? 0x40000 : PresetMappingImpl::kHorizontal;
    case 12:
        return presetId == 18 ? PresetMappingImpl::kTopRight : PresetMappingImpl::kBottomLeft;
    case 16:
    case 21:
    case 26:
        if (inOutPreset) return exit ? PresetMappingImpl::kOut : PresetMappingImpl::kIn;
        // Preset 23 has its own direction bits instead of in and out, and an entrance and an exit
        // use them crosswise: 16 is 4096 for an entrance and 0x8000 for an exit, while 32 is the
        // reverse.
        if (presetId == 23) return entrance ? 4096 : exit ? 0x8000 : PresetMappingImpl::kIn;
        return PresetMappingImpl::kIn;
    case 20:
    case 36:
        return 0x10000;
    case 32:
    case 37:
    case 42:
        if (inOutPreset) return exit ? PresetMappingImpl::kIn : PresetMappingImpl::kOut;
        if (presetId == 23) return entrance ? 0x8000 : exit ? 4096 : PresetMappingImpl::kOut;
        return PresetMappingImpl::kOut;
    case 272:
        // An exit with preset 23 swaps 272 and 288, matching rules 9 and 10, which write 0x4000 as
        // 272 for the entrance and as 288 for the exit.
        return presetId == 23 && exit ? 0x20000 : 0x4000;
    case 288:
        return presetId == 23 && exit ? 0x4000 : 0x20000;
    case 528:
    case 544:
        return 8192;
    default:
        return 0;
    }
}

// PresetClassOfEvent tests the stored value for 2 alone, to tell an exit from an entrance where
// the catalog has one category for both.
int EffectClassOfPreset(int presetClass)
{
    switch (presetClass) {
    case PresetClassExit:
        return 2;
    case PresetClassEmphasis:
        return 4;
    case PresetClassMediaCall:
        return 8;
    default:
        return 1;
    }
}

int PresetClassOfEvent(const Stsa::AnimationEvent& event, int animationId)
{
    // Stays 0 when the bag yields no effect class; the event then counts as an entrance in
    // category 0.
    int effectClass = 0;
    event.property.GetEffectClass(&effectClass);
    ITimingAnimationServices* services = NeededTimingAnimationServices();
    // Without the services the category is -1, which falls to the default and gives the entrance
    // class.
    const int category = services ? services->AnimationCategory(animationId) : -1;
    switch (category) {
    case 0:
        return effectClass == 2 ? PresetClassExit : PresetClassEntrance;
    case 1:
        // Animation 42 is written as an entrance although its category is that of the emphases and
        // the table lists it under emphasis preset 8. PresetIdOfAnimation has the matching special
        // case that gives it id 2.
        return animationId == 42 ? PresetClassEntrance : PresetClassEmphasis;
    case 2:
        return PresetClassPath;
    case 3:
        return PresetClassMediaCall;
    default:
        return PresetClassEntrance;
    }
}

int PresetIdOfAnimation(int presetClass, int animationId, int mediaFlag)
{
    // Has to come before the search: no entrance row holds animation 42, so the loop would end
    // with 0.
    if (presetClass == PresetClassEntrance && animationId == 42) return 2;
    // The table does have a row for this class, with preset id 1, so this early return is what
    // makes the result 0.
    if (presetClass == PresetClassPath) return 0;
    if (presetClass == PresetClassMediaCall) return mediaFlag ? 2 : 1;
    // One animation can stand under two presets of a class: entrance animation 1 belongs to
    // presets 2 and 7, and the first row makes it 2.
    for (const PresetAnimationRow& row : PresetMappingImpl::kPresetAnimationTable)
        if (row.presetClass == presetClass && row.animationId == animationId) return row.presetId;
    return 0;
}

int PresetMappingImpl::RuleSubtype(int direction, int presetId, int presetClass, int animationId)
{
    // The rule comes from the preset's first row, not from the row of the animation. A preset
    // without a row gets rule 0 and so subtype 0.
    const PresetAnimationRow* row = PresetMappingImpl::FirstPresetRow(presetClass, presetId);
    const int kind = row ? row->subtypeKind : 0;
    const bool exit = presetClass == PresetClassExit;
    switch (kind) {
    case 1:
        return direction == PresetMappingImpl::kVertical ? 5 : 10;
    case 2:
        // The last branch also takes directions the rule does not know, so no direction at all
        // gives 4. The exit answers are the opposite sides; where the import does not mirror the
        // preset, PresetSubtypeOfEvent corrects them.
        if (!exit)
            return direction == PresetMappingImpl::kLeft    ? 8
                   : direction == PresetMappingImpl::kRight ? 2
                   : direction == PresetMappingImpl::kTop   ? 1
                                                            : 4;
        return direction == PresetMappingImpl::kLeft     ? 2
               : direction == PresetMappingImpl::kRight  ? 8
               : direction == PresetMappingImpl::kBottom ? 1
                                                         : 4;
    case 3:
        return direction == (exit ? PresetMappingImpl::kIn : PresetMappingImpl::kOut) ? 32 : 16;
    case 4:
        if (!exit)
            return direction == PresetMappingImpl::kTopLeft       ? 6
                   : direction == PresetMappingImpl::kBottomRight ? 9
                   : direction == PresetMappingImpl::kBottomLeft  ? 3
                                                                  : 12;
        return direction == PresetMappingImpl::kBottomRight  ? 3
               : direction == PresetMappingImpl::kTopRight   ? 6
               : direction == PresetMappingImpl::kBottomLeft ? 9
                                                             : 12;
    // Both rows of preset 16 use this rule, so the animation id tells them apart: 24 uses 21 and
    // 37, with 26 for other directions, and 25 uses 26 and 42. An exit swaps in and out, so in on
    // animation 24 gives 21 for an entrance and 37 for an exit.
    case 5:
        if (animationId == 24) {
            if (direction == PresetMappingImpl::kIn) return exit ? 37 : 21;
            if (direction == PresetMappingImpl::kOut) return exit ? 21 : 37;
            return 26;
        }
        if (animationId == 25)
            return direction == (exit ? PresetMappingImpl::kIn : PresetMappingImpl::kOut) ? 42 : 26;
        return 26;
    case 6: {
        static const int kEntrance[][2] = {
            {PresetMappingImpl::kLeft, 8},     {PresetMappingImpl::kRight, 2},
            {PresetMappingImpl::kTop, 1},      {PresetMappingImpl::kBottom, 4},
            {PresetMappingImpl::kTopLeft, 9},  {PresetMappingImpl::kBottomRight, 6},
            {PresetMappingImpl::kTopRight, 3}, {PresetMappingImpl::kBottomLeft, 12}};
        static const int kExit[][2] = {
            {PresetMappingImpl::kLeft, 2},     {PresetMappingImpl::kRight, 8},
            {PresetMappingImpl::kTop, 4},      {PresetMappingImpl::kBottom, 1},
            {PresetMappingImpl::kTopLeft, 3},  {PresetMappingImpl::kBottomRight, 12},
            {PresetMappingImpl::kTopRight, 9}, {PresetMappingImpl::kBottomLeft, 6}};
        for (const auto& pair : exit ? kExit : kEntrance)
            if (pair[0] == direction) return pair[1];
        return 4;
    }
    case 7:
        return direction == PresetMappingImpl::kHorizontal ? 10
               : direction == PresetMappingImpl::kVertical ? 5
                                                           : 12;
    case 8:
        return direction == PresetMappingImpl::kLeft    ? 8
               : direction == PresetMappingImpl::kRight ? 2
               : direction == PresetMappingImpl::kTop   ? 1
               : direction == 0x40000                   ? 10
                                                        : 4;
    // Several subtypes read back as one direction, so entrances and exits each have a fixed
    // choice: 8192 is written as 528 here and 544 in rule 10, and 0x10000 as 36 here and 20 there.
    case 9:
        switch (direction) {
        case 0x8000:
            return 32;
        case 8192:
            return 528;
        case 0x4000:
            return 272;
        case 0x10000:
            return 36;
        case 0x20000:
            return 288;
        default:
            return 16;
        }
    case 10:
        switch (direction) {
        case 4096:
            return 32;
        case 8192:
            return 544;
        case 0x4000:
            return 288;
        case 0x10000:
            return 20;
        case 0x20000:
            return 272;
        default:
            return 16;
        }
    default:
        return 0;
    }
}

int PresetSubtypeOfEvent(int direction, int presetId, int presetClass, int animationId)
{
    const int subtype = PresetMappingImpl::RuleSubtype(direction, presetId, presetClass, animationId);
    // Most useful for exits: preset 12 with direction left gets 2 from rule 2, but 2 reads back as
    // right. The search below then passes 1, 2 and 4 and stops at 8, which does read back as left.
    if (DirectionOfPresetSubtype(presetId, presetClass, subtype) == direction) return subtype;
    // The subtype the import reads back as the direction (an exit names the
    // side it leaves by as an entrance names the side it comes from); the
    // rule's own answer where no subtype gives the direction.
    static const int kSubtypes[] = {1,  2,  4,  8,  3,  6,  9,  12,  5,   10,  16,
                                    32, 21, 26, 37, 42, 20, 36, 272, 288, 528, 544};
    // The order of the candidates breaks ties: 16, 21 and 26 can all mean in, and 16 is tried
    // first. For entrance preset 6 each candidate reads back as 0, so direction in keeps the
    // rule's answer, 16.
    for (int candidate : kSubtypes)
        if (DirectionOfPresetSubtype(presetId, presetClass, candidate) == direction) return candidate;
    return subtype;
}
