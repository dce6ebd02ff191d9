// The preset table both ways: every row's preset imports as the first
// animation of its preset, every row's animation exports as the first preset
// of its animation, and every direction a row's subtype rule names comes back
// from the subtype it is written as.
#include "document/pages/animationrecords.h"
#include "formats/ooxml/timing/presetmapping.h"
#include "tests/formats/ooxml/timing/timingdeck.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <vector>

namespace {

const PresetAnimationRow* FirstRowOfPreset(int presetClass, int presetId)
{
    for (int i = 0; i < PresetAnimationRowCount(); ++i)
        if (PresetAnimationRowAt(i).presetClass == presetClass &&
            PresetAnimationRowAt(i).presetId == presetId)
            return &PresetAnimationRowAt(i);
    return nullptr;
}

const PresetAnimationRow* FirstRowOfAnimation(int presetClass, int animationId)
{
    for (int i = 0; i < PresetAnimationRowCount(); ++i)
        if (PresetAnimationRowAt(i).presetClass == presetClass &&
            PresetAnimationRowAt(i).animationId == animationId)
            return &PresetAnimationRowAt(i);
    return nullptr;
}

// The directions each subtype rule writes.
const std::map<int, std::vector<int>> kRuleDirections = {
    {0, {0}},
    {1, {2048, 1024}},
    {2, {1, 2, 4, 8}},
    {3, {256, 512}},
    {4, {16, 32, 64, 128}},
    {5, {256, 512}},
    {6, {1, 2, 4, 8, 16, 32, 64, 128}},
    {7, {1024, 2048}},
    {8, {1, 2, 4, 8, 0x40000}},
    {9, {0x8000, 8192, 0x4000, 0x10000, 0x20000, 4096}},
    {10, {4096, 8192, 0x4000, 0x10000, 0x20000, 0x8000}},
};

// The direction that comes back: the same (an exit too: the side it leaves
// by is written as the subtype the import reads as that side), but nothing
// for the presets without directions and the one direction of presets 53
// and 45 without a subtype.
int ExpectedBack(const PresetAnimationRow& row, int direction)
{
    if (row.presetId == 6 || row.presetId == 8 || row.presetId == 21) return 0;
    if (row.subtypeKind == 0) return row.presetId == 53 ? 4096 : row.presetId == 45 ? 1024 : 0;
    return direction;
}

} // namespace

TEST(PresetMapping, EveryRowMapsToItsAnimationAndDirectionAndBack)
{
    std::map<int, int> rowsOfClass;
    for (int i = 0; i < PresetAnimationRowCount(); ++i) {
        const PresetAnimationRow& row = PresetAnimationRowAt(i);
        ++rowsOfClass[row.presetClass];
        SCOPED_TRACE(testing::Message() << "row " << i << ": class " << row.presetClass << " preset "
                                        << row.presetId << " animation " << row.animationId);
        // Import: the first row of the preset.
        EXPECT_EQ(AnimationIdOfPreset(row.presetId, row.presetClass),
                  FirstRowOfPreset(row.presetClass, row.presetId)->animationId);
        // Export: the first preset of the animation, whose import gives the
        // animation back when the row is its preset's first.
        if (row.presetClass <= PresetClassEmphasis) {
            const int presetId = PresetIdOfAnimation(row.presetClass, row.animationId, 0);
            EXPECT_EQ(presetId, FirstRowOfAnimation(row.presetClass, row.animationId)->presetId);
            if (FirstRowOfPreset(row.presetClass, row.presetId) == &row &&
                FirstRowOfAnimation(row.presetClass, row.animationId) == &row) {
                EXPECT_EQ(AnimationIdOfPreset(presetId, row.presetClass), row.animationId);
            }
        }
        // Directions through the row's subtype rule.
        for (int direction : kRuleDirections.at(row.subtypeKind)) {
            const int subtype =
                PresetSubtypeOfEvent(direction, row.presetId, row.presetClass, row.animationId);
            EXPECT_EQ(DirectionOfPresetSubtype(row.presetId, row.presetClass, subtype),
                      ExpectedBack(row, direction))
                << "direction " << direction << " subtype " << subtype;
        }
    }
    EXPECT_EQ(PresetAnimationRowCount(), 152);
    EXPECT_EQ(rowsOfClass, (std::map<int, int>{{0, 56}, {1, 56}, {2, 37}, {3, 1}, {4, 1}, {5, 1}}));
    for (int id : {32, 33, 36, 44, 46, 57}) {
        EXPECT_EQ(AnimationIdOfPreset(id, PresetClassEntrance), 0) << id;
        EXPECT_EQ(AnimationIdOfPreset(id, PresetClassExit), 0) << id;
    }
    for (int id : {11, 12, 13, 17, 29, 37})
        EXPECT_EQ(AnimationIdOfPreset(id, PresetClassEmphasis), 0) << id;
}

TEST(PresetMapping, TheRulesBesideTheTable)
{
    // Several animations of one preset: the import takes the first, the
    // export finds each.
    EXPECT_EQ(AnimationIdOfPreset(2, PresetClassEntrance), 1);
    EXPECT_EQ(PresetIdOfAnimation(PresetClassEntrance, 43, 0), 2);
    EXPECT_EQ(PresetIdOfAnimation(PresetClassExit, 43, 0), 29);
    EXPECT_EQ(AnimationIdOfPreset(7, PresetClassEntrance), 1);
    EXPECT_EQ(PresetIdOfAnimation(PresetClassEntrance, 1, 0), 2);
    // The emphasis animation 42 is written as an entrance; no preset gives it.
    EXPECT_EQ(PresetIdOfAnimation(PresetClassEntrance, 42, 0), 2);
    EXPECT_EQ(AnimationIdOfPreset(8, PresetClassEmphasis), 40);
    EXPECT_EQ(AnimationIdOfPreset(24, PresetClassEntrance), 1000);
    EXPECT_EQ(AnimationIdOfPreset(24, PresetClassExit), 1000);
    EXPECT_EQ(PresetIdOfAnimation(PresetClassPath, 100, 0), 0);
    EXPECT_EQ(PresetIdOfAnimation(PresetClassMediaCall, 7, 0), 1);
    EXPECT_EQ(PresetIdOfAnimation(PresetClassMediaCall, 7, 1), 2);
    // Directions: fixed ones, the mirrored exit of preset 22, subtypes
    // without a direction.
    for (int subtype : {0, 1, 4, 8, 16, 528})
        for (int id : {6, 8, 21})
            EXPECT_EQ(DirectionOfPresetSubtype(id, PresetClassEntrance, subtype), 0);
    for (int id : {1, 2, 22, 53})
        EXPECT_EQ(DirectionOfPresetSubtype(id, PresetClassEntrance, 7), 0);
    EXPECT_EQ(DirectionOfPresetSubtype(2, PresetClassEntrance, 4), 8);
    EXPECT_EQ(PresetSubtypeOfEvent(8, 2, PresetClassEntrance, 1), 4);
    EXPECT_EQ(PresetSubtypeOfEvent(8, 2, PresetClassExit, 1), 4);
    EXPECT_EQ(DirectionOfPresetSubtype(2, PresetClassExit, 1), 4);
    EXPECT_EQ(DirectionOfPresetSubtype(22, PresetClassExit, 1), 8);
    EXPECT_EQ(PresetSubtypeOfEvent(8, 22, PresetClassExit, 2), 1);
    EXPECT_EQ(EffectClassOfPreset(PresetClassEntrance), 1);
    EXPECT_EQ(EffectClassOfPreset(PresetClassExit), 2);
    EXPECT_EQ(EffectClassOfPreset(PresetClassEmphasis), 4);
    EXPECT_EQ(EffectClassOfPreset(PresetClassPath), 1);
    EXPECT_EQ(EffectClassOfPreset(PresetClassMediaCall), 8);
}

TEST(PresetMapping, TheExportsClassComesFromTheCatalogsCategory)
{
    FormatsTest::FakeTimingServices services;
    services.categories = {{11, 0}, {40, 1}, {42, 1}, {100, 2}, {900, 3}};
    Stsa::AnimationEvent event;
    EXPECT_EQ(PresetClassOfEvent(event, 11), PresetClassEntrance);
    event.property.effectClass = {0, 2}; // read whether given or not
    EXPECT_EQ(PresetClassOfEvent(event, 11), PresetClassExit);
    EXPECT_EQ(PresetClassOfEvent(event, 40), PresetClassEmphasis);
    EXPECT_EQ(PresetClassOfEvent(event, 42), PresetClassEntrance);
    EXPECT_EQ(PresetClassOfEvent(event, 100), PresetClassPath);
    EXPECT_EQ(PresetClassOfEvent(event, 900), PresetClassMediaCall);
    EXPECT_EQ(PresetClassOfEvent(event, 12345), PresetClassEntrance);
}
