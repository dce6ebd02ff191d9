// The pages' list styles on the text model's list style: level sets made on
// demand under the bound master's face sets, handed out as copies.
#include "document/textliststyles.h"

#include "text/model/docliststyle.h"
#include "text/model/doctextprops.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

FaceTableKey g_lastKey;
int g_conversions = 0;

// Stands in for the record-to-paragraph conversion: the data, font and
// brush sets carry the level's left margin.
int Convert(const DocTextParagraphProperties& record, CQelParameterSet& out, const FaceTableKey* key)
{
    ++g_conversions;
    if (key) g_lastKey = *key;
    const LONG margin = ParamGetInt(record.GetAttributes(), DocParaKey::MarL);
    out.Attach(CreateParameterSet(0x30CC));
    ParamSetInt(CQelParameterSet(out->CreateSubSet(0x7000, 0x30CB)), 1, margin, PARAM_LONG);
    IQelParameterSet* format =
        out->CreateSubSet(0x7001, 0x30D0)->CreateSubSet(0x7002, 0x30CF)->CreateSubSet(0x7001, 0x30DC);
    ParamSetInt(CQelParameterSet(format->CreateSubSet(0x7001, 0x30CD)), 1, margin, PARAM_LONG);
    ParamSetInt(CQelParameterSet(format->CreateSubSet(0x7002, 0x30C8)), 1, margin, PARAM_LONG);
    return 1;
}

TEST(TextListStyles, LevelSetsUnderTheBoundMaster)
{
    SetListLevelConverter(Convert);
    g_conversions = 0;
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
    EXPECT_EQ(g_lastKey.values[0], 7u);
    CQelParameterSet font, brush;
    font.Attach(styles.GetLevelFont(1));
    brush.Attach(styles.GetLevelBrush(1));
    ASSERT_NE(font.Get(), nullptr);
    ASSERT_NE(brush.Get(), nullptr);
    EXPECT_EQ(font->GetSetId(), DWORD(0x30CD));
    EXPECT_EQ(g_conversions, 1); // converted once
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
    EXPECT_EQ(g_conversions, 2);
    EXPECT_EQ(g_lastKey.values[0], 8u);

    const auto copy = styles.Clone();
    EXPECT_FALSE(copy->IsEmpty());
    SetListLevelConverter(nullptr);
}

} // namespace
