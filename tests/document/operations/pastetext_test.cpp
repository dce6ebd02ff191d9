// Text of pasted shapes: copies take the text of the shapes on the page they
// were copied from with its formatting made explicit (pairing forms by
// position, groups child by child, nothing when the lists do not pair), and
// pasted text from plain shapes loses the list style it brought along.
#include "document/model/doctextbody.h"
#include "document/model/textliststyles.h"
#include "document/operations/pageoperations.h"
#include "document/operations/pastetext.h"
#include "shape/form/group.h"
#include "tests/document/documenttesthelpers.h"
#include "text/model/docliststyle.h"
#include "text/model/doctextconvert.h"
#include "text/model/doctextprops.h"
#include "text/model/doctextruns.h"
#include "text/model/doctexttransfer.h"
#include "text/model/textobject.h"

#include <gtest/gtest.h>

using namespace DocTest;
using Qel::Shape::Form;
using Qel::Shape::Forms;
using Qel::Shape::OptRectF;

namespace {

// Registers the text converters before each test, because the helpers below build and apply real
// text bodies rather than fake ones.
class PasteText : public ::testing::Test
{
protected:
    void SetUp() override { RegisterDocTextConversions(); }
    void TearDown() override
    {
        // The converters are set through free functions and would outlast the test, so both are
        // put back to null.
        SetDocTextConverter(nullptr);
        SetListLevelConverter(nullptr);
    }
};

const OptRectF kPasteTextFrame{1, 0, 0, kInch, kInch};

// A slide shape on the page holding one paragraph of the text.
SharePtr<Form> TextShape(CZorBaseSlide& page, const char16_t* words)
{
    SharePtr<Form> form = ZorRect(kPasteTextFrame, Solid(1, 2, 3));
    // The text object is created for a given page, so the same words can take different inherited
    // formatting on another page.
    CZorTextObject* text = CreatePageText(*AsZorShape(form.Get()), page);
    EXPECT_NE(text, nullptr);
    auto paragraph = std::make_unique<DocTextParagraph>();
    // The paragraph and its run get property objects with nothing set in them, so no formatting is
    // explicit at the start.
    paragraph->SetProperties(std::make_unique<DocTextParagraphProperties>());
    auto run = std::make_unique<CZorDocRegularTextRun>(CQelStringW(words));
    run->SetRunProperties(std::make_unique<DocTextRunProperties>());
    paragraph->AppendRun(std::move(run));
    // Adopt takes over the paragraph, so it must be complete, run included, before this line.
    DocParagraphList paragraphs{SharePtr<DocTextParagraph>::Adopt(std::move(paragraph))};
    EXPECT_TRUE(ApplyDocTextBody(nullptr, paragraphs, text));
    return form;
}

// A copy of the form without its text.
SharePtr<Form> BareCopy(const SharePtr<Form>& form)
{
    SharePtr<Form> copy = SharePtr<Form>::Adopt(form.CloneTarget());
    // The clone may bring the text along. Removing it ensures that words found later were put
    // there by the call under test.
    AsZorShape(copy.Get())->RemoveText();
    return copy;
}

// Reads the first run of the first paragraph. A missing body, paragraph or run, or a first run of
// another kind, gives an empty string, so callers can compare without checking for null.
CQelStringW FirstWords(Form& form)
{
    DocTextBody* body = AsZorShape(&form)->GetTextBody(false);
    if (!body || body->GetParagraphs().empty() || body->GetParagraphs()[0]->GetRuns().empty()) return {};
    auto* run = dynamic_cast<CZorDocRegularTextRun*>(body->GetParagraphs()[0]->GetRuns()[0].Get());
    return run ? run->GetText() : CQelStringW();
}

} // namespace

// Builds a page with a plain shape and a group, strips the text from copies of both, and expects
// the words back by position: form 0 from form 0, and the group's child from the group's child.
TEST_F(PasteText, CopiesTakeTheSourcePagesTextFormFormAndChildByChild)
{
    Deck deck;
    CZorSlidePage* slide = deck.AddSlide().Get();
    SharePtr<Form> plain = TextShape(*slide, u"Hello");
    SharePtr<Form> inner = TextShape(*slide, u"Inside");
    auto group = Qel::Shape::Group::CreateGroup();
    group->AppendChild(inner);
    SharePtr<Form> grouped = SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(group)));
    Add(*slide, plain);
    Add(*slide, grouped);

    SharePtr<Form> plainCopy = BareCopy(plain);
    SharePtr<Form> groupCopy = SharePtr<Form>::Adopt(grouped.CloneTarget());
    SharePtr<Form> innerCopy;
    groupCopy->GetChild(innerCopy, 0);
    // innerCopy is the child held by groupCopy, so stripping it here also strips the group that
    // goes into the list below.
    AsZorShape(innerCopy.Get())->RemoveText();

    // A list that does not pair with the page changes nothing.
    Forms shorter;
    // One form stands against two on the page. Although the first pair would fit, the whole list
    // is refused and the copy stays without text.
    shorter.Append(Qel::Shape::IdPolicy::Keep, plainCopy);
    CopyFlattenedText(slide, shorter);
    EXPECT_EQ(AsZorShape(plainCopy.Get())->GetTextBody(false), nullptr);

    // Same count and same order as on the page, which is what the pairing relies on.
    Forms copied;
    copied.Append(Qel::Shape::IdPolicy::Keep, plainCopy);
    copied.Append(Qel::Shape::IdPolicy::Keep, groupCopy);
    CopyFlattenedText(slide, copied);
    EXPECT_EQ(FirstWords(*plainCopy), CQelStringW(u"Hello"));
    EXPECT_EQ(FirstWords(*innerCopy), CQelStringW(u"Inside"));
    CopyFlattenedText(nullptr, copied); // nothing to read from
}

TEST_F(PasteText, TextFromPlainShapesGetsAnEmptyListStyle)
{
    Deck deck;
    CZorSlidePage* slide = deck.AddSlide().Get();
    SharePtr<Form> source = TextShape(*slide, u"Listed");
    SharePtr<Form> target = TextShape(*slide, u"Listed");
    auto style = std::make_unique<CZorDocTextListStyle>();
    // One level with a properties object, even an empty one, is enough for the list style to count
    // as not empty, which the check before the call needs.
    style->SetLevelProperties(1, std::make_unique<DocTextParagraphProperties>());
    auto listed = std::make_unique<DocTextBody>();
    listed->SetListStyle(std::make_unique<CZorTextListStyles>(std::move(style)));
    AsZorShape(target.Get())->SetTextBody(std::move(listed), nullptr, false);
    // Fetched after SetTextBody, so it points to the body the shape now holds; the checks below
    // follow that same body through both calls.
    DocTextBody* body = AsZorShape(target.Get())->GetTextBody(false);
    ASSERT_NE(body, nullptr);
    ASSERT_FALSE(body->GetListStyle()->IsEmpty());

    Forms from, to;
    from.Append(Qel::Shape::IdPolicy::Keep, source);
    to.Append(Qel::Shape::IdPolicy::Keep, target);
    ApplySourceListStyles(from, to, nullptr); // no page: nothing
    EXPECT_FALSE(body->GetListStyle()->IsEmpty());
    ApplySourceListStyles(from, to, slide);
    // The style is emptied rather than taken away: the body must still have a list style object,
    // with no levels set in it.
    ASSERT_NE(body->GetListStyle(), nullptr);
    EXPECT_TRUE(body->GetListStyle()->IsEmpty());
}

// Gives a shape the formatting that a placeholder had on the page and checks that its words
// survive, whether or not the layout has a match for that placeholder.
TEST_F(PasteText, PlaceholderTextIsRebuiltFromTheFormattingItInheritsOnThePage)
{
    Deck deck;
    CZorSlidePage* slide = deck.AddSlide().Get();
    const OptRectF frame{1, 0, 0, kInch, kInch};
    CZorPlaceholder* body = Add(*deck.layout, Placeholder(kPhBody, 1, &frame));
    // Gives the layout's body a text object, so the subtitle case has text on the layout to answer
    // to.
    CreatePageText(*body, *deck.layout);

    // The last case pairs a matching type with a target that has no text: the call must not create
    // a text body for it.
    struct Case
    {
        int32_t sourceType; // subtitle answers to the layout's body; 12 finds nothing and uses its own record
        bool withText;
    } cases[] = {{3, true}, {12, true}, {3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sourceType);
        SharePtr<Form> source = Placeholder(c.sourceType, 2, &frame);
        SharePtr<Form> target = c.withText ? TextShape(*slide, u"Moved") : ZorRect(frame, Solid(1, 2, 3));
        // The source placeholder is never added to the slide; the page is passed separately, and
        // the lookup starts from there.
        ApplyInheritedPlaceholderFormat(*AsZorShape(target.Get()), *slide, *AsPlaceholder(source.Get()));
        if (c.withText)
            EXPECT_EQ(FirstWords(*target), CQelStringW(u"Moved"));
        else
            EXPECT_EQ(AsZorShape(target.Get())->GetTextBody(false), nullptr);
    }
}
