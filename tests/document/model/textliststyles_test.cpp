// The pages' list styles on the text model's list style: level sets made on
// demand under the bound master's face sets, handed out as copies.
#include "document/model/textliststyles.h"

#include "tests/text/model/fakelevelconverter.h"
#include "text/model/docliststyle.h"
#include "text/model/doctextprops.h"

#include <gtest/gtest.h>

namespace {

TEST(TextListStyles, LevelSetsUnderTheBoundMaster)
{
    FakeLevelConverter::Reset();
    SetListLevelConverter(&FakeLevelConverter::Convert);
    CZorTextListStyles styles;
    EXPECT_TRUE(styles.IsEmpty());
    auto level = std::make_unique<DocTextParagraphProperties>();
    ParamSetInt(level->GetAttributes(), DocParaKey::MarL, 457200, PARAM_ULONG);
    styles.GetStyle().SetLevelProperties(1, std::move(level));
    EXPECT_FALSE(styles.IsEmpty());

    GUID master{};
    master.Data1 = 7;
    styles.BindToMaster(master);
    int32_t value = -1;
    CQelParameterSet paragraph;
    paragraph.Attach(styles.GetLevelParagraph(1, value));
    ASSERT_NE(paragraph.Get(), nullptr);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(ParamGetInt(paragraph, 1), 457200);
    EXPECT_EQ(FakeLevelConverter::lastKey.values[0], 7u);
    CQelParameterSet font, brush;
    font.Attach(styles.GetLevelFont(1));
    brush.Attach(styles.GetLevelBrush(1));
    ASSERT_NE(font.Get(), nullptr);
    ASSERT_NE(brush.Get(), nullptr);
    EXPECT_EQ(font->GetSetId(), DWORD(0x30CD));
    EXPECT_EQ(FakeLevelConverter::conversions, 1); // converted once
    EXPECT_EQ(styles.GetLevelFont(2), nullptr);

    // Copies are handed out: changing one leaves the style's own alone.
    ParamSetInt(font, 1, 0, PARAM_LONG);
    CQelParameterSet again;
    again.Attach(styles.GetLevelFont(1));
    EXPECT_EQ(ParamGetInt(again, 1), 457200);

    // Another master's face sets convert the levels again.
    master.Data1 = 8;
    styles.BindToMaster(master);
    again.Attach(styles.GetLevelFont(1));
    EXPECT_EQ(FakeLevelConverter::conversions, 2);
    EXPECT_EQ(FakeLevelConverter::lastKey.values[0], 8u);

    const auto copy = styles.Clone();
    EXPECT_FALSE(copy->IsEmpty());
    SetListLevelConverter(nullptr);
}

} // namespace
