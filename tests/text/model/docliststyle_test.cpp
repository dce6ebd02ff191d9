// List styles: level records, conversions made on demand and kept, sharing
// and merging levels from another style, and equality.
#include "text/model/docliststyle.h"

#include "tests/text/model/fakelevelconverter.h"
#include "text/model/doctextprops.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<DocTextParagraphProperties> Level(LONG marL, LONG marR = -1)
{
    auto record = std::make_unique<DocTextParagraphProperties>();
    if (marL >= 0) ParamSetInt(record->GetAttributes(), DocParaKey::MarL, marL, PARAM_ULONG);
    if (marR >= 0) ParamSetInt(record->GetAttributes(), DocParaKey::MarR, marR, PARAM_ULONG);
    return record;
}

class ListStyle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeLevelConverter::Reset();
        SetListLevelConverter(&FakeLevelConverter::Convert);
    }
    void TearDown() override { SetListLevelConverter(nullptr); }

    static LONG Margin(const CQelParameterSet& set) { return ParamGetInt(set, 1); }
};

TEST_F(ListStyle, LevelsConvertOnceAndOnDemand)
{
    CZorDocTextListStyle style;
    EXPECT_TRUE(style.IsEmpty());
    style.PrepareLevels(nullptr);
    CQelParameterSet out;
    EXPECT_EQ(style.GetLevelFontSet(1, out), 0);
    EXPECT_EQ(FakeLevelConverter::conversions, 0);

    style.SetLevelProperties(1, Level(100));
    style.PrepareLevel(2, nullptr); // no record: nothing
    EXPECT_EQ(FakeLevelConverter::conversions, 0);
    EXPECT_EQ(style.GetLevelParaDataSet(1, out), 0); // not converted yet
    style.PrepareLevels(nullptr);
    style.PrepareLevels(nullptr);
    EXPECT_EQ(FakeLevelConverter::conversions, 1);
    CQelParameterSet data, font, brush;
    ASSERT_EQ(style.GetLevelParaDataSet(1, data), 1);
    ASSERT_EQ(style.GetLevelFontSet(1, font), 1);
    ASSERT_EQ(style.GetLevelBrushSet(1, brush), 1);
    EXPECT_EQ(data->GetSetId(), DWORD(0x30CB));
    EXPECT_EQ(font->GetSetId(), DWORD(0x30CD));
    EXPECT_EQ(brush->GetSetId(), DWORD(0x30C8));
    EXPECT_EQ(Margin(font), 100);

    // A replaced record keeps the old conversion until the level is prepared.
    style.SetLevelProperties(1, Level(200));
    ASSERT_EQ(style.GetLevelFontSet(1, font), 1);
    EXPECT_EQ(Margin(font), 100);
    style.PrepareLevel(1, nullptr);
    ASSERT_EQ(style.GetLevelFontSet(1, font), 1);
    EXPECT_EQ(Margin(font), 200);
    style.ClearLevels();
    EXPECT_EQ(style.GetLevelFontSet(1, font), 0);
    EXPECT_EQ(style.GetLevelProperties(1)->converted, 0);

    // A failed conversion is tried again.
    FakeLevelConverter::fail = true;
    style.PrepareLevel(1, nullptr);
    EXPECT_EQ(style.GetLevelProperties(1)->converted, 1);
    EXPECT_EQ(style.GetLevelFontSet(1, font), 0);
    FakeLevelConverter::fail = false;
    style.PrepareLevel(1, nullptr);
    EXPECT_EQ(style.GetLevelFontSet(1, font), 1);
    EXPECT_EQ(style.GetLevelBulletPicture(1), nullptr);
    // Levels outside 0-9 hold nothing.
    style.SetLevelProperties(10, Level(1));
    EXPECT_EQ(style.GetLevelProperties(10), nullptr);
}

TEST_F(ListStyle, InheritingLevels)
{
    CZorDocTextListStyle source;
    source.SetLevelProperties(1, Level(10));
    source.SetLevelProperties(2, Level(20, 21));
    source.PrepareLevels(nullptr);

    // Into an empty style: an independent copy sharing the conversions.
    CZorDocTextListStyle copy;
    ASSERT_EQ(copy.InheritFrom(source), 1);
    EXPECT_NE(copy.GetLevelProperties(1), source.GetLevelProperties(1));
    EXPECT_EQ(copy.GetLevelProperties(1)->converted, 0);
    CQelParameterSet a, b;
    ASSERT_EQ(copy.FindCachedLevel(1, a), 1);
    ASSERT_EQ(source.FindCachedLevel(1, b), 1);
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_TRUE(copy.LevelsEqual(source));

    // Into a style with level 2: level 1 is the source's record itself,
    // level 2 keeps its own values and gains the ones it lacked.
    CZorDocTextListStyle target;
    target.SetLevelProperties(2, Level(99));
    ASSERT_EQ(target.InheritFrom(source), 1);
    EXPECT_EQ(target.GetLevelProperties(1), source.GetLevelProperties(1));
    const CQelParameterSet& level2 = target.GetLevelProperties(2)->GetAttributes();
    EXPECT_EQ(ParamGetInt(level2, DocParaKey::MarL), 99);
    EXPECT_EQ(ParamGetInt(level2, DocParaKey::MarR), 21);
    EXPECT_FALSE(target.LevelsEqual(source)); // level 2's margins differ

    const auto clone = source.Clone();
    EXPECT_TRUE(clone->LevelsEqual(source));
    clone->SetLevelProperties(3, Level(1));
    EXPECT_FALSE(clone->LevelsEqual(source));
}

} // namespace
