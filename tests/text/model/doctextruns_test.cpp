// Runs of document-side paragraphs: kinds, equality (never across kinds),
// copies sharing their records, and field type codes.
#include "text/model/doctextruns.h"

#include "text/model/doctextprops.h"

#include <gtest/gtest.h>

namespace {

TEST(DocTextRuns, EqualityNeverCrossesKinds)
{
    CZorDocRegularTextRun text(CQelStringW(u"A"));
    CZorDocTextLineBreak lineBreak;
    CZorDocTextField field;
    const IZorDocTextRun* runs[] = {&text, &lineBreak, &field};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(runs[i]->GetKind(), i);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(runs[i]->IsEqual(*runs[k]), i == k ? 1 : 0) << i << " " << k;
    }
    // Copies are equal and share their run properties.
    text.SetRunProperties(std::make_unique<DocTextRunProperties>());
    const auto copy = text.Clone();
    EXPECT_EQ(copy->IsEqual(text), 1);
    EXPECT_EQ(copy->GetRunProperties().Get(), text.GetRunProperties().Get());
    CZorDocRegularTextRun other(CQelStringW(u"B"));
    other.SetRunProperties(text.GetRunProperties()->Clone());
    EXPECT_EQ(other.IsEqual(text), 0);
    other.SetText(CQelStringW(u"A"));
    EXPECT_EQ(other.IsEqual(text), 1); // equal records, distinct objects
    ParamSetInt(other.GetRunProperties()->GetAttributes(), DocRunKey::B, 1, PARAM_UINT8);
    EXPECT_EQ(other.IsEqual(text), 0);
}

TEST(DocTextRuns, Fields)
{
    CZorDocTextField a;
    CZorDocTextField b;
    a.SetText(CQelStringW(u"1"));
    b.SetText(CQelStringW(u"1"));
    EXPECT_NE(a.id, GUID{});
    EXPECT_EQ(a.IsEqual(b), 0); // fresh ids differ
    const auto copy = a.Clone();
    EXPECT_EQ(copy->IsEqual(a), 1);

    // The field's records are the caller's: copies are stored.
    DocTextParagraphProperties para;
    a.SetParagraphProperties(&para);
    EXPECT_NE(a.GetParagraphProperties().Get(), &para);
    EXPECT_TRUE(a.GetParagraphProperties()->Equals(para));
    EXPECT_EQ(copy->IsEqual(a), 0);

    struct Case
    {
        const char16_t* name;
        int code;
    } cases[] = {
        {u"slidenum", 14},   {u"datetime13", 13}, {u"datetimeFigureOut", 0}, {u"datetime1", 1},
        {u"datetime14", -1}, {u"SlideNum", -1},   {u"footer", -1},           {u"", -1},
    };
    for (const Case& c : cases) {
        CZorDocTextField field;
        field.SetTypeName(CQelStringW(c.name));
        EXPECT_EQ(field.type, c.code);
        EXPECT_TRUE(field.typeName == c.name); // unknown types keep their name
    }
    // Two fields of different unknown types differ.
    CZorDocTextField x;
    x.SetTypeName(CQelStringW(u"footer"));
    auto y = x.Clone();
    static_cast<CZorDocTextField&>(*y).SetTypeName(CQelStringW(u"header"));
    EXPECT_EQ(y->IsEqual(x), 0);
}

} // namespace
