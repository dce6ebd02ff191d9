// Text leaving its host becomes a document-side body that no longer needs
// the host: either its own formatting with the host's level styles as the
// body's list style, or every run carrying its effective format.
#include "document/model/textstyleexport.h"

#include "document/model/doctextbody.h"
#include "document/model/textliststyles.h"
#include "shape/core/colormap.h"
#include "shape/style/theme.h"
#include "tests/text/model/fakehost.h"
#include "tests/text/textenv.h"
#include "text/model/docliststyle.h"
#include "text/model/doctextconvert.h"
#include "text/model/doctextprops.h"
#include "text/model/doctextruns.h"
#include "text/model/doctexttransfer.h"
#include "text/model/textobject.h"

#include <gtest/gtest.h>

namespace {

using Qel::Memory::SharePtr;
using Qel::Shape::Contents;

// Sets up the document text conversions before each test and clears the converter hooks
// afterwards. The hooks are global, so leaving them set would let one test change the outcome of
// another.
class TextStyleExport : public ::testing::Test
{
protected:
    void SetUp() override { RegisterDocTextConversions(); }
    void TearDown() override
    {
        SetDocTextConverter(nullptr);
        SetListLevelConverter(nullptr);
    }

    // A text read from paragraphs "p0", "p1" ... at the outline levels, each
    // run without formatting of its own.
    static SharePtr<Contents> TextAt(Qel::Shape::ContentsSite* host, std::initializer_list<int> levels)
    {
        // Builds document-side paragraphs first and then applies them to a text object. The host
        // may be null, which gives detached text with no level styles to draw on.
        DocParagraphList paragraphs;
        int n = 0;
        for (int level : levels) {
            auto paragraph = std::make_unique<DocTextParagraph>();
            auto properties = std::make_unique<DocTextParagraphProperties>();
            ParamSetInt(properties->GetAttributes(), DocParaKey::Lvl, level, PARAM_UINT16);
            paragraph->SetProperties(std::move(properties));
            // The first paragraph reads "p0" and the later ones "pn", so levels {0, 1, 0} give
            // "p0", "pn", "pn". The tests therefore find paragraphs by index, not by their text.
            auto run = std::make_unique<CZorDocRegularTextRun>(CQelStringW(n++ == 0 ? u"p0" : u"pn"));
            // The properties are empty but present, because FirstRun dereferences them without a
            // null check.
            run->SetRunProperties(std::make_unique<DocTextRunProperties>());
            paragraph->AppendRun(std::move(run));
            paragraphs.push_back(SharePtr<DocTextParagraph>::Adopt(std::move(paragraph)));
        }
        std::unique_ptr<CZorTextObject> text =
            CZorTextObject::Create(nullptr, host, nullptr, 0, FaceTableKey());
        EXPECT_TRUE(ApplyDocTextBody(nullptr, paragraphs, text.get()));
        return SharePtr<Contents>::Adopt(std::unique_ptr<Contents>(std::move(text)));
    }

    static const DocTextRunProperties& FirstRun(const DocTextBody& body, size_t paragraph)
    {
        // The reference points into the body, so the body must outlive it. A missing paragraph or
        // run throws from at().
        return *body.GetParagraphs().at(paragraph)->GetRuns().at(0)->GetRunProperties();
    }
};

TEST_F(TextStyleExport, TheHostsLevelStylesBecomeTheListStyle)
{
    const auto locale = UsEnglish();
    LevelHost host;
    const SharePtr<Contents> text = TextAt(&host, {0, 1, 0});
    std::unique_ptr<DocTextBody> body = ExportTextBodyWithListStyle(text);
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->GetParagraphs().size(), 3u);
    // The runs keep their own (empty) formatting.
    EXPECT_FALSE(FirstRun(*body, 0).GetAttributes()->HasItem(DocRunKey::Sz));

    auto* styles = dynamic_cast<CZorTextListStyles*>(body->GetListStyle());
    ASSERT_NE(styles, nullptr);
    const CZorDocTextListStyle& style = styles->GetStyle();
    // Outline levels count from 0 and the style's slots from 1: level 0 fills slot 1 and level 1
    // fills slot 2, while slot 0 stays empty. The two paragraphs at level 0 share a slot.
    for (int level = 0; level < CZorDocTextListStyle::kLevels; ++level)
        EXPECT_EQ(style.GetLevelProperties(level) != nullptr, level == 1 || level == 2) << level;
    const DocTextParagraphProperties& first = *style.GetLevelProperties(1);
    EXPECT_EQ(ParamGetInt(first.GetAttributes(), DocParaKey::Algn), 1); // ctr
    // Run formatting of a level sits in its default run properties, apart from the paragraph
    // attributes such as alignment.
    ASSERT_NE(first.GetDefaultRunProperties().Get(), nullptr);
    EXPECT_EQ(ParamGetInt(first.GetDefaultRunProperties()->GetAttributes(), DocRunKey::Sz), 2400);
    EXPECT_EQ(ParamGetInt(first.GetDefaultRunProperties()->GetAttributes(), DocRunKey::B), 1);
    const DocTextParagraphProperties& second = *style.GetLevelProperties(2);
    EXPECT_EQ(ParamGetInt(second.GetAttributes(), DocParaKey::Algn), 2); // r
    EXPECT_EQ(ParamGetInt(second.GetDefaultRunProperties()->GetAttributes(), DocRunKey::Sz), 1800);

    // Without a host the body has no list style, but its paragraphs.
    std::unique_ptr<DocTextBody> loose = ExportTextBodyWithListStyle(TextAt(nullptr, {0, 1}));
    // A missing host costs the list style alone, whereas missing contents give no body.
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->GetListStyle(), nullptr);
    EXPECT_EQ(loose->GetParagraphs().size(), 2u);
    EXPECT_EQ(ExportTextBodyWithListStyle(SharePtr<Contents>()), nullptr);
}

TEST_F(TextStyleExport, AppliedBodiesCarryTheEffectiveFormat)
{
    const auto locale = UsEnglish();
    LevelHost host;
    const SharePtr<Contents> text = TextAt(&host, {0, 1});
    const Qel::Shape::ColorMap map;
    const std::unique_ptr<Qel::Shape::Theme> theme = Qel::Shape::Theme::CreateDefault(true);
    // Both exports must give the same result here, so one table of expected values serves them.
    for (const bool forTheme : {false, true}) {
        SCOPED_TRACE(forTheme);
        std::unique_ptr<DocTextBody> body =
            forTheme ? ExportTextBodyForTheme(theme.get(), &map, text) : ExportAppliedTextBody(text);
        ASSERT_NE(body, nullptr);
        // The formatting now sits on the runs and paragraphs themselves, so the body needs no list
        // style to look right elsewhere.
        EXPECT_EQ(body->GetListStyle(), nullptr);
        const struct
        {
            size_t paragraph;
            LONG size;
            // The numbers match the host's level styles from the test above: level 0 has size 2400
            // and alignment 1, level 1 has 1800 and 2.
            LONG alignment;
        } expected[] = {{0, 2400, 1}, {1, 1800, 2}};
        for (const auto& e : expected) {
            const DocTextParagraph& paragraph = *body->GetParagraphs().at(e.paragraph);
            EXPECT_EQ(ParamGetInt(FirstRun(*body, e.paragraph).GetAttributes(), DocRunKey::Sz), e.size);
            EXPECT_FALSE(FirstRun(*body, e.paragraph).GetFill().IsEmpty());
            EXPECT_EQ(ParamGetInt(paragraph.GetProperties()->GetAttributes(), DocParaKey::Algn), e.alignment);
            // The paragraph end carries the effective size too, not just the runs.
            ASSERT_NE(paragraph.GetEndProperties().Get(), nullptr);
            EXPECT_EQ(ParamGetInt(paragraph.GetEndProperties()->GetAttributes(), DocRunKey::Sz), e.size);
        }
    }
    // The text on the slide keeps its own formatting.
    std::unique_ptr<DocTextBody> again = ExportTextBodyWithListStyle(text);
    // Both exports worked on copies: the source run still has no size of its own after the
    // effective one was written out.
    EXPECT_FALSE(FirstRun(*again, 0).GetAttributes()->HasItem(DocRunKey::Sz));
    // Without a theme or a color map the function gives null instead of a partly resolved body.
    EXPECT_EQ(ExportTextBodyForTheme(nullptr, &map, text), nullptr);
    EXPECT_EQ(ExportTextBodyForTheme(theme.get(), nullptr, text), nullptr);
}

TEST_F(TextStyleExport, DetachedTextIsStyledByAnotherHost)
{
    const auto locale = UsEnglish();
    LevelHost host;
    const SharePtr<Contents> hosted = TextAt(&host, {0});
    // The detached paragraph is at level 1 while the hosted text has level 0 alone. The expected
    // 1800 is therefore the host's style for the detached text's own level, not the 2400 that the
    // hosted paragraph shows.
    const SharePtr<Contents> detached = TextAt(nullptr, {1});
    std::unique_ptr<DocTextBody> body = ExportDetachedTextBody(detached, hosted);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(ParamGetInt(FirstRun(*body, 0).GetAttributes(), DocRunKey::Sz), 1800);
    // Both texts are required: one supplies the paragraphs, the other leads to the host that
    // styles them.
    EXPECT_EQ(ExportDetachedTextBody(detached, SharePtr<Contents>()), nullptr);
    EXPECT_EQ(ExportDetachedTextBody(SharePtr<Contents>(), hosted), nullptr);
}

} // namespace
