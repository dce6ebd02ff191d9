// The bodies new placeholders and shapes start with.
#include "document/pages/defaulttext.h"

#include "document/model/doctextbody.h"
#include "document/model/textservices.h"
#include "document/shapes/placeholder.h"
#include "platform/base/inputlanguage.h"
#include "text/model/docbodyprops.h"
#include "text/model/docliststyle.h"
#include "text/model/doctextprops.h"
#include "text/model/doctextruns.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the text bodies that new placeholders and shapes get, with the input language pinned so
// that the expected language tags are fixed. The helper below reads the language tag of a set of
// run properties and answers differently for missing properties and for a missing tag. The
// placeholder test goes through the body types and then reuses the paragraphs it got as sources
// for date and footer bodies. The shape test compares a plain shape, one with a list style and a
// text box.
std::u16string Lang(const DocTextRunProperties* properties)
{
    if (!properties) return u"<none>";
    const WCHAR* text = ParamGetString(properties->GetAttributes(), DocRunKey::Lang);
    return text ? std::u16string(text) : u"";
}

class DefaultText : public ::testing::Test
{
protected:
    // The ko-KR tags expected below depend on this setting; the earlier one is kept so that
    // TearDown can put it back.
    void SetUp() override
    {
        old = QelGetInputLanguageSetting();
        QelSetInputLanguage(0x0412); // Korean keyboard
    }
    void TearDown() override { QelSetInputLanguage(old); }
    LANGID old = 0;
};

TEST_F(DefaultText, PlaceholderBodiesByType)
{
    std::unique_ptr<DocTextBody> title = DefaultPlaceholderBody(kPhTitle, false, false, nullptr);
    ASSERT_EQ(title->GetParagraphs().size(), 1u);
    const DocTextParagraph& prompt = *title->GetParagraphs()[0];
    ASSERT_EQ(prompt.GetRuns().size(), 1u);
    EXPECT_EQ(
        std::u16string(static_cast<const CZorDocRegularTextRun&>(*prompt.GetRuns()[0]).GetText().GetString()),
        u"Click to add title");
    EXPECT_EQ(Lang(prompt.GetRuns()[0]->GetRunProperties().Get()), u"ko-KR");
    EXPECT_EQ(Lang(prompt.GetEndProperties().Get()), u"ko-KR");

    std::unique_ptr<DocTextBody> body = DefaultPlaceholderBody(kPhBody, true, false, nullptr);
    ASSERT_EQ(body->GetParagraphs().size(), 5u);
    // Levels run from 0 to 4, one per paragraph, and only the last paragraph has end-of-paragraph
    // properties. The checks further down rely on paragraph 1 having none.
    for (int level = 0; level < 5; ++level) {
        const DocTextParagraph& paragraph = *body->GetParagraphs()[size_t(level)];
        ASSERT_NE(paragraph.GetProperties().Get(), nullptr);
        EXPECT_EQ(ParamGetInt(paragraph.GetProperties()->GetAttributes(), DocParaKey::Lvl), level);
        EXPECT_EQ(paragraph.GetEndProperties().Get() != nullptr, level == 4);
    }
    const auto* vertical = dynamic_cast<const CZorDocTextBodyProperties*>(body->GetBodyProperties());
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(ParamGetInt(vertical->GetAttributes(), DocBodyKey::Vert), 4);

    std::unique_ptr<DocTextBody> picture = DefaultPlaceholderBody(kPhPicture, false, false, nullptr);
    ASSERT_EQ(picture->GetParagraphs().size(), 1u);
    // With no run to carry it, the language can only sit in the end-of-paragraph properties.
    EXPECT_TRUE(picture->GetParagraphs()[0]->GetRuns().empty());
    const DocTextRunProperties* end = picture->GetParagraphs()[0]->GetEndProperties().Get();
    EXPECT_EQ(Lang(end), u"ko-KR");
    EXPECT_TRUE(end->GetAttributes()->HasItem(DocRunKey::AltLang));

    // A chart placeholder gets no body at all, so a caller has to expect null.
    EXPECT_EQ(DefaultPlaceholderBody(kPhChart, false, false, nullptr), nullptr);

    // A date copies the source's first paragraph when inherited, a footer
    // all of them.
    DocTextBody source(title->GetParagraphs()[0]);
    // The source now holds two paragraphs, the title prompt and body level 1, so a count of 1 or 2
    // tells the two copy rules apart.
    source.AddParagraph(body->GetParagraphs()[1]);
    EXPECT_EQ(DefaultPlaceholderBody(kPhDate, false, true, &source)->GetParagraphs().size(), 1u);
    EXPECT_EQ(DefaultPlaceholderBody(kPhFooter, false, false, &source)->GetParagraphs().size(), 2u);
    // The first paragraph that has end-of-paragraph properties, that is: a
    // body level without them is passed over.
    DocTextBody ending(body->GetParagraphs()[1]);
    // Here the order is reversed: index 0 has no end properties, so the date has to take index 1.
    ending.AddParagraph(title->GetParagraphs()[0]);
    ASSERT_EQ(ending.GetParagraphs()[0]->GetEndProperties().Get(), nullptr);
    const std::unique_ptr<DocTextBody> date = DefaultPlaceholderBody(kPhDate, false, true, &ending);
    ASSERT_EQ(date->GetParagraphs().size(), 1u);
    // The same pointer means the paragraph is shared with the source rather than cloned, while the
    // body properties are a separate object.
    EXPECT_EQ(date->GetParagraphs()[0].Get(), title->GetParagraphs()[0].Get());
    EXPECT_NE(date->GetBodyProperties(), ending.GetBodyProperties());
}

TEST_F(DefaultText, ShapeBodies)
{
    std::unique_ptr<DocTextBody> shape = CreateDefaultShapeText(false, nullptr, nullptr);
    const auto* properties = dynamic_cast<const CZorDocTextBodyProperties*>(shape->GetBodyProperties());
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(ParamGetInt(properties->GetAttributes(), DocBodyKey::Anchor), 1);
    const DocTextParagraph& paragraph = *shape->GetParagraphs()[0];
    ASSERT_NE(paragraph.GetProperties().Get(), nullptr);
    EXPECT_EQ(ParamGetInt(paragraph.GetProperties()->GetAttributes(), DocParaKey::Algn), 1);

    CZorDocTextListStyle style;
    auto level = std::make_unique<DocTextParagraphProperties>();
    ParamSetInt(level->GetAttributes(), DocParaKey::MarL, 12700, PARAM_ULONG);
    style.SetLevelProperties(0, std::move(level));
    std::unique_ptr<DocTextBody> styled = CreateDefaultShapeText(false, nullptr, &style);
    // Level 0 of the list style supplies the paragraph properties: its 12700 margin arrives, and
    // the alignment of 1 seen without a style is absent, so the two sets are not merged.
    const DocTextParagraph& fromStyle = *styled->GetParagraphs()[0];
    EXPECT_EQ(ParamGetInt(fromStyle.GetProperties()->GetAttributes(), DocParaKey::MarL), 12700);
    EXPECT_FALSE(fromStyle.GetProperties()->GetAttributes()->HasItem(DocParaKey::Algn));
    EXPECT_EQ(Lang(fromStyle.GetEndProperties().Get()), u""); // no language tags

    std::unique_ptr<DocTextBody> box = CreateDefaultShapeText(true, nullptr, nullptr);
    const auto* boxProperties = dynamic_cast<const CZorDocTextBodyProperties*>(box->GetBodyProperties());
    ASSERT_NE(boxProperties->GetAutofit().Get(), nullptr);
    EXPECT_EQ(boxProperties->GetAutofit()->kind, 2);
}

} // namespace
