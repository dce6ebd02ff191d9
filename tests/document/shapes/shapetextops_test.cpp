// Text and theme operations of slide shapes over plain shapes and groups:
// gathering and applying text parameters, resetting formatting,
// making theme-derived looks explicit, and one page taken out as a
// presentation of its own.
#include "document/model/doctextbody.h"
#include "document/model/textliststyles.h"
#include "document/operations/pageextract.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/zorshape.h"
#include "platform/base/convert.h"
#include "shape/form/group.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/style/colorscheme.h"
#include "shape/style/solidbrush.h"
#include "shape/style/style.h"
#include "shape/style/theme.h"
#include "tests/document/documenttesthelpers.h"
#include "text/fonts/textparameterset.h"
#include "text/model/docliststyle.h"
#include "text/model/doctextconvert.h"
#include "text/model/doctextruns.h"
#include "text/model/textobject.h"

#include <gtest/gtest.h>

using namespace DocTest;
using Qel::Shape::Color;
using Qel::Shape::Form;

namespace {

// A slide shape hosting a text object holding the text.
SharePtr<Form> ShapeWithText(const char16_t* text)
{
    SharePtr<Form> form = ZorRect({1, 0, 0, kInch, kInch}, Solid(1, 2, 3));
    auto* shape = AsZorShape(form.Get());
    shape->SetContents(CZorTextObject::Create(nullptr, shape, nullptr, kPageSlide, FaceTableKey{}));
    SharePtr<Qel::Shape::Contents> contents;
    shape->GetContents(contents);
    auto* object = static_cast<CZorTextObject*>(contents.Get());
    std::u16string units(text);
    object->GetString()->InsertText(0, units.c_str(), int(units.size()), CZorTextFont(), CZorTextBrush(), 0);
    object->GetDocument()->AdjustLength(0, int(units.size()));
    return form;
}

std::string Narrow(const CQelStringW& s)
{
    return QelUtf16ToUtf8(s.GetString());
}

CZorTextObject* TextObjectOf(Form& form)
{
    return GetTextObjectOfForm(&form);
}

CQelParameterSet Saved(Form& form)
{
    CQelParameterSet set(CreateParameterSet(ZorTextClass::TextObject));
    set->Release();
    AsZorShape(&form)->GetTextParameters(set);
    return set;
}

SharePtr<Form> GroupOf(const SharePtr<Form>& a, const SharePtr<Form>& b)
{
    auto group = std::make_unique<Qel::Shape::Group>();
    SharePtr<Form> wrapped = SharePtr<Form>::Adopt(NewZorShape(SharePtr<Form>::Adopt(std::move(group))));
    wrapped->AppendChild(a);
    wrapped->AppendChild(b);
    return wrapped;
}

} // namespace

TEST(ShapeTextOperations, TextParametersAreGatheredAndAppliedUnlessLocked)
{
    SharePtr<Form> one = ShapeWithText(u"Same");
    CQelParameterSet single = Saved(*one);
    ASSERT_TRUE(single);

    // Applied: the text takes the saved text, also when gathered over a
    // group whose members agree; a shape locked against text editing
    // refuses and keeps its own.
    SharePtr<Form> target = ShapeWithText(u"Before");
    EXPECT_EQ(AsZorShape(target.Get())->SetTextParameters(single), 1);
    EXPECT_EQ(Narrow(TextObjectOf(*target)->GetPlainText()), "Same");
    SharePtr<Form> group = GroupOf(ShapeWithText(u"Group"), ShapeWithText(u"Group"));
    CQelParameterSet gathered = Saved(*group);
    EXPECT_EQ(gathered->GetCount(), single->GetCount());
    EXPECT_EQ(AsZorShape(target.Get())->SetTextParameters(gathered), 1);
    EXPECT_EQ(Narrow(TextObjectOf(*target)->GetPlainText()), "Group");
    SharePtr<Form> locked = ShapeWithText(u"Before");
    locked->SetLocked(Qel::Shape::LockNoTextEdit, true);
    EXPECT_EQ(AsZorShape(locked.Get())->SetTextParameters(single), 0);
    EXPECT_EQ(Narrow(TextObjectOf(*locked)->GetPlainText()), "Before");

    // Without text nothing is reset or applied.
    SharePtr<Form> bare = ZorRect({1, 0, 0, kInch, kInch}, Solid(1, 2, 3));
    EXPECT_EQ(AsZorShape(bare.Get())->ResetTextFormatting(0), 0);
    EXPECT_EQ(AsZorShape(bare.Get())->SetTextParameters(single), 0);
    EXPECT_EQ(GetTextObjectOfForm(bare.Get()), nullptr);
}

TEST(ShapeTextOperations, ResetsReachEveryMemberAndTheListStyle)
{
    FakeTextServices services;
    SharePtr<Form> a = ZorRect({1, 0, 0, kInch, kInch}, Solid(1, 2, 3));
    SharePtr<Form> b = ZorRect({1, 0, 0, kInch, kInch}, Solid(1, 2, 3));
    FakeText* first = GiveText(*a);
    FakeText* second = GiveText(*b);
    SharePtr<Form> group = GroupOf(a, b);
    EXPECT_EQ(AsZorShape(group.Get())->ResetTextFormatting(3), 1);
    EXPECT_EQ(first->resets, std::vector<int>{3});
    EXPECT_EQ(second->resets, std::vector<int>{3});

    // Kind 6 also makes the shape's list style convert its levels anew.
    auto body = std::make_unique<DocTextBody>();
    body->SetListStyle(std::make_unique<LevelStyles>(1));
    auto* style = static_cast<LevelStyles*>(body->GetListStyle());
    AsZorShape(a.Get())->SetTextBody(std::move(body), nullptr, false);
    EXPECT_EQ(AsZorShape(a.Get())->ResetTextFormatting(6), 1);
    EXPECT_EQ(style->clears, 1);
}

TEST(ShapeTextOperations, ThemeFormattingBecomesExplicitRgb)
{
    CZorSlideMaster master;
    const Qel::Shape::Theme* theme = master.GetTheme().Get();
    ASSERT_NE(theme, nullptr);
    ASSERT_NE(theme->GetColorScheme(true), nullptr);
    const Color& accent = theme->GetColorScheme(true)->Get(Color::kAccent1);
    ASSERT_EQ(accent.GetKind(), Color::kSrgb);

    // A shape without a fill of its own, filled through its style with
    // accent 1.
    SharePtr<Form> form = ZorRect({1, 0, 0, kInch, kInch}, UniquePtr<Qel::Shape::Brush>());
    auto* shape = AsLibraryShape(form.Get());
    shape->SetStyle(UniquePtr<Qel::Shape::Style>::Adopt(Qel::Shape::Style::Create(
        Qel::Shape::StyleRef::Create(1, Color::FromScheme(Color::kAccent1)),
        Qel::Shape::StyleRef::Create(1, Color::FromScheme(Color::kAccent2)), nullptr, nullptr)));
    ASSERT_TRUE(shape->GetRecord().shapeProperties.fill.IsEmpty());

    AsZorShape(form.Get())->ApplyThemeFormatting(theme, nullptr);
    EXPECT_TRUE(shape->GetRecord().style.IsEmpty());
    const auto* fill =
        dynamic_cast<const Qel::Shape::SolidBrush*>(shape->GetRecord().shapeProperties.fill.Get());
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->GetColor().GetKind(), Color::kSrgb);
    EXPECT_EQ(fill->GetColor().GetRgb(), accent.GetRgb());
    EXPECT_FALSE(shape->GetRecord().shapeProperties.line.IsEmpty());
}

TEST(ShapeTextOperations, PagesAreExtractedAsPresentations)
{
    Deck deck;
    SharePtr<CZorSlidePage> slide = deck.AddSlide();
    Add(*slide, ZorRect({1, 0, 0, kInch, kInch}, Solid(1, 2, 3)));
    deck.presentation->firstSlideNum = 5;

    struct Case
    {
        CZorBaseSlide* page;
        int kind;
        UINT masters, layouts, slides;
    };
    for (const Case& c :
         {Case{slide.Get(), kPageSlide, 1, 1, 1}, Case{deck.layout.Get(), kPageLayout, 1, 1, 0},
          Case{deck.master.Get(), kPageSlideMaster, 1, 0, 0}}) {
        ExtractedPage page = ExtractPageAsPresentation(deck.presentation.Get(), *c.page);
        ASSERT_NE(page.presentation, nullptr);
        EXPECT_EQ(page.pageKind, c.kind);
        EXPECT_EQ(page.presentation->firstSlideNum, 5);
        ASSERT_EQ(page.presentation->GetMasters().GetCount(), c.masters);
        EXPECT_NE(page.presentation->GetMasters().GetAt(0).Get(), deck.master.Get());
        EXPECT_EQ(page.presentation->GetMasters().GetAt(0)->GetLayouts().GetCount(), c.layouts);
        ASSERT_EQ(page.presentation->GetSlides().GetCount(), c.slides);
        if (c.slides) {
            CZorSlidePage& copy = *page.presentation->GetSlides().GetAt(0);
            EXPECT_EQ(copy.GetLayout(),
                      page.presentation->GetMasters().GetAt(0)->GetLayouts().GetAt(0).Get());
            EXPECT_EQ(copy.GetContent().GetForms().GetCount(), 1);
        }
    }
    EXPECT_EQ(ExtractPageAsPresentation(nullptr, *slide).presentation, nullptr);
}

// A synced text body is made from the live text: an edit shows in it at once,
// and the stored body's list style stays; an unsynced read keeps the stored
// body; contents that are not text give no body.
TEST(ShapeTextOperations, ASyncedTextBodyFollowsTheLiveText)
{
    RegisterDocTextConversions();
    SharePtr<Form> form = ShapeWithText(u"Hello");
    IZorShape* shape = AsZorShape(form.Get());
    const auto bodyText = [](DocTextBody* body) {
        std::u16string all;
        if (!body) return all;
        for (const auto& paragraph : body->GetParagraphs()) {
            if (!all.empty()) all += u'\n';
            for (const auto& run : paragraph->GetRuns())
                if (auto* regular = dynamic_cast<const CZorDocRegularTextRun*>(run.Get()))
                    all += regular->GetText().GetString();
        }
        return all;
    };
    EXPECT_EQ(bodyText(shape->GetTextBody(true)), u"Hello");

    // An edit of the live text, then a synced read.
    CZorTextObject* text = TextObjectOf(*form);
    const std::u16string more = u" world";
    text->GetString()->InsertText(5, more.c_str(), int(more.size()), CZorTextFont(), CZorTextBrush(), 0);
    text->GetDocument()->AdjustLength(0, int(more.size())); // paragraph 0 grows
    DocTextBody* stale = shape->GetTextBody(false);
    EXPECT_EQ(bodyText(stale), u"Hello");
    stale->SetListStyle(std::make_unique<CZorTextListStyles>(std::make_unique<CZorDocTextListStyle>()));
    DocTextBody* synced = shape->GetTextBody(true);
    EXPECT_EQ(bodyText(synced), u"Hello world");
    EXPECT_NE(synced->GetListStyle(), nullptr);
    EXPECT_EQ(shape->GetTextBody(false), synced);

    SharePtr<Form> plain = ZorRect({1, 0, 0, kInch, kInch}, Solid(1, 2, 3));
    EXPECT_EQ(AsZorShape(plain.Get())->GetTextBody(true), nullptr);
    UnregisterDocTextConversions();
}

// The body properties of a text without stored ones are the text's own,
// read without making a body of its paragraphs: the shape keeps no copy of
// its text for them (a long paste of many text boxes held its text twice).
TEST(ShapeTextOperations, BodyPropertiesOfALiveTextMakeNoBody)
{
    RegisterDocTextConversions();
    SharePtr<Form> form = ShapeWithText(u"Hello");
    IZorShape* shape = AsZorShape(form.Get());
    ASSERT_EQ(shape->GetTextBody(false), nullptr);
    CQelParameterSet fromText;
    EXPECT_TRUE(shape->GetBodyProperties(fromText));
    EXPECT_EQ(shape->GetTextBody(false), nullptr);
    // The same settings as the body a synced read makes.
    DocTextBody* synced = shape->GetTextBody(true);
    ASSERT_NE(synced, nullptr);
    CQelParameterSet fromBody;
    EXPECT_TRUE(shape->GetBodyProperties(fromBody));
    ASSERT_NE(fromText.Get(), nullptr);
    ASSERT_NE(fromBody.Get(), nullptr);
    EXPECT_TRUE(fromText.Get()->IsEqual(fromBody.Get(), nullptr));
    UnregisterDocTextConversions();
}
