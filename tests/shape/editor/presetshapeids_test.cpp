// Gallery positions of the shape tools: the line-tool states, the text box
// states and every preset range decode to their category and index, the
// ids around each range to nothing, and encoding gives the id back.
#include "shape/editor/presetshapeids.h"

#include <gtest/gtest.h>

using Qel::Shape::DecodePresetShapeId;
using Qel::Shape::EncodePresetShapeId;

TEST(PresetShapeIds, StatesAndPresetIdsDecodeToTheirGalleryPositions)
{
    const struct
    {
        int state, id, category, index;
    } cases[] = {
        {1, 0, 0, 0},      {12, 999, 0, 11},  {13, 0, 2, 0},     {14, 555, 2, 1},   {15, 200, 1, 0},
        {15, 208, 1, 8},   {15, 300, 2, 2},   {15, 348, 2, 50},  {15, 400, 3, 0},   {15, 431, 3, 31},
        {15, 505, 4, 5},   {15, 627, 5, 27},  {15, 719, 6, 19},  {15, 815, 7, 15},  {15, 911, 8, 11},
        {15, 0, -1, -1},   {15, 199, -1, -1}, {15, 209, -1, -1}, {15, 349, -1, -1}, {15, 432, -1, -1},
        {15, 506, -1, -1}, {15, 628, -1, -1}, {15, 720, -1, -1}, {15, 816, -1, -1}, {15, 912, -1, -1},
        {0, 300, -1, -1},  {16, 300, -1, -1}, {17, 0, -1, -1},   {-1, 0, -1, -1},
    };
    for (const auto& c : cases) {
        const Qel::Shape::GalleryPosition at = DecodePresetShapeId(c.state, c.id);
        EXPECT_EQ(at.category, c.category) << c.state << " " << c.id;
        EXPECT_EQ(at.index, c.index) << c.state << " " << c.id;
    }
}

TEST(PresetShapeIds, EveryPresetOfTheGalleryEncodesBackToItsId)
{
    int shown = 0;
    for (int id = 0; id < 1000; ++id) {
        const Qel::Shape::GalleryPosition at = DecodePresetShapeId(15, id);
        if (at.category < 0) continue;
        ++shown;
        EXPECT_EQ(EncodePresetShapeId(at.index, at.category), id) << id;
    }
    EXPECT_EQ(shown, 9 + 49 + 32 + 6 + 28 + 20 + 16 + 12);
    EXPECT_EQ(EncodePresetShapeId(0, 2), 298);
    for (int category : {0, 9, -1})
        EXPECT_EQ(EncodePresetShapeId(3, category), 0) << category;
    EXPECT_EQ(Qel::Shape::PresetShapeIdFromGroup(0, 1), 300);
    EXPECT_EQ(Qel::Shape::PresetShapeIdFromGroup(5, 7), 905);
    EXPECT_EQ(Qel::Shape::PresetShapeIdFromGroup(5, 8), 0);
    EXPECT_EQ(Qel::Shape::PresetShapeIdFromGroup(5, -1), 0);
    // Line tools: a tool with one flag shares its state whichever flag it is.
    EXPECT_EQ(Qel::Shape::LinePresetId(0, false, false), 1);
    EXPECT_EQ(Qel::Shape::LinePresetId(1, true, false), Qel::Shape::LinePresetId(1, false, true));
    EXPECT_EQ(Qel::Shape::LinePresetId(2, true, true), 9);
    EXPECT_EQ(Qel::Shape::LinePresetId(3, true, true), 0);
}
