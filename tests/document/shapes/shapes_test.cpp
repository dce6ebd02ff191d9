/*
 * Exercises slide-level shapes and placeholders as wrappers around shape-library forms, together
 * with the text, hyperlinks, extensions, menus and slide images they carry. The tests build forms
 * through shared helpers, look at one object both as a slide shape and as the library shape inside
 * it, and check that copies, snapshots and resets keep the two in step. Where a result comes from
 * inheritance, a Deck is filled first and the slide's placeholders are then queried. Drawing is
 * judged by single pixels of small canvases. A global environment starts the shape engine before
 * the first test and shuts it down after the last, so the tests share one engine.
 */
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "document/render/sliderender.h"
#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/hyperlinkinfo.h"
#include "document/shapes/placeholdermenu.h"
#include "document/shapes/slideimage.h"
#include "document/shapes/userextension.h"
#include "foundation/params/qelparameterset.h"
#include "platform/gdiplus/startup.h"
#include "shape/form/formdata.h"
#include "shape/form/formsloader.h"
#include "shape/form/group.h"
#include "shape/form/shapeengine.h"
#include "shape/render/surface.h"
#include "shape/style/shapesurface.h"
#include "shape/style/theme.h"
#include "tests/document/documenttesthelpers.h"
#include "tests/shape/testsupport.h"
#include "text/model/textobject.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace DocTest;
using Qel::Shape::Form;
using Qel::Shape::OptRectF;

namespace {

// Drops the alpha byte, so that a comparison of rendered page pixels looks at the colour alone.
constexpr DWORD kRgbMask = 0x00FFFFFF;

struct EngineEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        Qel::Shape::ShapeEngine::Instance()->Initialize(SharePtr<Qel::Shape::FormsLoader>(), 914400.0f,
                                                        CQelStringW(u"/nowhere"), nullptr);
    }
    // The caches of cairo and the font system go last, so that the leak
    // checker sees only what the code under test left behind.
    void TearDown() override
    {
        Qel::Shape::ShapeEngine::Instance()->Uninitialize();
        Qel::Gdiplus::ReleaseCaches();
    }
};
// Initialising this constant registers the environment before main runs the tests. GoogleTest
// takes ownership of the object, so nothing here may delete it.
const auto* const kEngine = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

} // namespace

// The same form is asked for its kind, its slide wrapper and its placeholder nature, because
// callers may hold either the wrapper or the bare library form. Null is a legal question and gives
// "none" rather than a failure.
TEST(SlideShapes, ClassificationAndFactories)
{
    SharePtr<Form> library = LibraryRect({1, 0, 0, kInch, kInch}, Solid(1, 2, 3));
    SharePtr<Form> slideShape = SharePtr<Form>::Adopt(NewZorShape(library));
    SharePtr<Form> placeholder = Placeholder(kPhBody, 1);
    std::unique_ptr<CZorShape> textBox = CreateTextBox(nullptr);
    ASSERT_NE(textBox, nullptr);

    struct Case
    {
        Form* form;
        int kind;
        bool zor;
        bool isPlaceholder;
    };
    const Case cases[] = {
        {nullptr, kShapeKindNone, false, false},          {library.Get(), kShapeKindShape, false, false},
        {slideShape.Get(), kShapeKindShape, true, false}, // library tests look through the wrapper
        {placeholder.Get(), kShapeKindShape, true, true}, // a text placeholder wraps a plain shape
        {textBox.get(), kShapeKindTextBox, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyShape(c.form), c.kind);
        EXPECT_EQ(AsZorShape(c.form) != nullptr, c.zor);
        EXPECT_EQ(IsPlaceholder(c.form), c.isPlaceholder);
    }
    // The wrapper hands back the very form it was built on, so it holds that form and not a copy
    // of it.
    EXPECT_EQ(AsLibraryShape(slideShape.Get()), library.Get());
    EXPECT_EQ(AsGlyphora(slideShape.Get()), nullptr);
    EXPECT_EQ(AsInk(slideShape.Get()), nullptr);

    std::unique_ptr<Qel::Shape::FormFactory> shapes = CreateFormFactory(0);
    std::unique_ptr<Qel::Shape::FormFactory> placeholders = CreateFormFactory(1);
    // Starts out filled, so that the null found afterwards proves that wrapping an empty form
    // clears the output instead of leaving the old value in place.
    SharePtr<Form> made = library;
    shapes->Wrap(made, {});
    EXPECT_EQ(made.Get(), nullptr);
    shapes->CreateOfKind(made, 0x0A000201);
    EXPECT_EQ(made.Get(), nullptr);
    // The neighbouring kind above made nothing, so the factory answers an unsupported kind with
    // null. The word art made here is seen through its wrapper: both casts succeed on one object.
    shapes->CreateOfKind(made, 0x0A000202); // word art, in a slide shape
    EXPECT_TRUE(AsGlyphora(made.Get()) && AsZorShape(made.Get()));
    SharePtr<Form> wrapped;
    shapes->Wrap(wrapped, library);
    EXPECT_TRUE(AsZorShape(wrapped.Get()) && !IsPlaceholder(wrapped.Get()));
    SharePtr<Form> asPlaceholder;
    // No placeholder type is passed in, so this also fixes the default: a form wrapped by the
    // placeholder factory becomes an object placeholder.
    placeholders->Wrap(asPlaceholder, LibraryRect({1, 0, 0, 1, 1}, {}));
    EXPECT_EQ(GetPlaceholderType(asPlaceholder.Get()), kPhObject);
    // The handle still holds the placeholder from the step before, so null here again means that
    // the output was reset.
    placeholders->Wrap(asPlaceholder, {});
    EXPECT_EQ(asPlaceholder.Get(), nullptr);

    // Written as try and catch because the message is checked as well as the exception type. The
    // braces matter: with parentheses the next line would declare a function and construct
    // nothing.
    try {
        CZorShape none{SharePtr<Form>()};
        FAIL() << "an empty form was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), NullFormArgumentText());
    }
}

// Equality goes by content, while ownership is separate for each copy. The checks therefore come
// in pairs: equal values, then different addresses.
TEST(SlideShapes, EqualityCopiesAndExtensions)
{
    SharePtr<Form> library = LibraryRect({1, 0, 0, kInch, kInch}, Solid(9, 9, 9));
    // Both wrappers sit on one library form, and they are compared before the extensions and the
    // hyperlink are added to the first of them.
    CZorShape a(library), b(library);
    EXPECT_TRUE(a.Equals(b)); // the same form
    auto extensions = std::make_unique<CZOR_UserExtensionLst>();
    extensions->Add(u"{URI}", u"<ext/>");
    a.SetExtensionList(std::move(extensions));
    auto hyperlink = std::make_unique<HyperlinkInfo>();
    hyperlink->SetTooltip(u"go");
    a.SetHyperlink(std::move(hyperlink));

    std::unique_ptr<Form> copy = a.Clone();
    auto* shape = dynamic_cast<CZorShape*>(copy.get());
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(shape->Equals(a));
    // The clone has an inner form of its own, so the equality above cannot come from a shared form
    // as it did for a and b.
    EXPECT_NE(shape->GetForm().Get(), library.Get());
    // Copies keep the extensions they are saved with, in their own list.
    ASSERT_NE(shape->GetExtensionList(), nullptr);
    EXPECT_NE(shape->GetExtensionList(), a.GetExtensionList());
    EXPECT_EQ(shape->GetExtensionList()->GetEntries().size(), 1u);
    ASSERT_NE(shape->GetHyperlink(), nullptr);
    // Values first, then addresses: a hyperlink shared between source and copy would pass the
    // first check and fail the second.
    EXPECT_TRUE(*shape->GetHyperlink() == *a.GetHyperlink());
    EXPECT_NE(shape->GetHyperlink(), a.GetHyperlink());

    SharePtr<Form> placeholder = Placeholder(kPhTitle, 0);
    auto* ph = AsPlaceholder(placeholder.Get());
    auto phExtensions = std::make_unique<CZOR_UserExtensionLst>();
    phExtensions->Add(u"{P}", u"<p/>");
    // Placeholders are cloned as placeholders, so the extension list is checked again on that
    // type.
    ph->SetExtensionList(std::move(phExtensions));
    std::unique_ptr<Form> phCopy = ph->Clone();
    ASSERT_NE(AsPlaceholder(phCopy.get())->GetExtensionList(), nullptr);
    // Asked in both directions, since each call runs the left operand's own Equals and either one
    // could overlook the other's type.
    EXPECT_FALSE(a.Equals(*placeholder));
    EXPECT_FALSE(placeholder->Equals(a));
}

// A group inside a slide shape is reached through the wrapper, so the children have to name the
// wrapper as their owner, both after appending and after cloning.
TEST(SlideShapes, WrappedGroupsOwnTheirChildren)
{
    CZorShape group(SharePtr<Form>::Adopt(Qel::Shape::Group::CreateGroup()));
    EXPECT_EQ(ClassifyShape(&group), kShapeKindGroup);
    SharePtr<Form> child = ZorRect({1, 0, 0, kInch, kInch}, Solid(1, 1, 1));
    group.AppendChild(child);
    EXPECT_EQ(child->GetOwner(), &group); // the wrapper, not the wrapped group

    std::unique_ptr<Form> copy = group.Clone();
    ASSERT_EQ(copy->GetChildCount(), 1);
    SharePtr<Form> copiedChild;
    copy->GetChild(copiedChild, 0);
    // Cloning has to point the children at the new wrapper. With the old owner kept, they would
    // refer to a group that may be destroyed before the copy.
    EXPECT_EQ(copiedChild->GetOwner(), copy.get());
}

// One snapshot serves both undo and redo: Swap exchanges the stored state with the current one, so
// a second call brings the change back. Here the fill goes from 10,10,10 to 200,0,0, back to
// 10,10,10 and again to 200,0,0.
TEST(SlideShapes, PlaceholderSnapshotsSwapTheInnerShape)
{
    const OptRectF frame{1, 0, 0, kInch, kInch};
    SharePtr<Form> form = Placeholder(kPhBody, 0, &frame, Solid(10, 10, 10));
    CZorPlaceholder* body = AsPlaceholder(form.Get());
    SharePtr<Qel::Shape::Data> snapshot;
    // Has to be taken before the fill changes, as it keeps the state found at this moment.
    body->CreateData(snapshot, Qel::Type::Flag(Qel::Shape::SnapshotPart::Values, 0));
    ASSERT_TRUE(snapshot.Get());
    LibraryShapeOf(body)->SetFill(Solid(200, 0, 0));
    snapshot->Swap(); // undo
    // The library shape is fetched anew after each swap. A pointer kept from before could name a
    // shape that is no longer the placeholder's.
    EXPECT_TRUE(LibraryShapeOf(body)->GetShapeProperties().fill->Equals(*Solid(10, 10, 10)));
    snapshot->Swap(); // redo
    EXPECT_TRUE(LibraryShapeOf(body)->GetShapeProperties().fill->Equals(*Solid(200, 0, 0)));
}

// A copy's text is hosted by the copy, so the copy outlives its source (a
// clipboard copy renders after its deck was closed); a placeholder hosts
// the text of a form it takes from another placeholder.
TEST(SlideShapes, ACopysTextIsHostedByTheCopy)
{
    const OptRectF frame{1, 0, 0, kInch, kInch};
    // Gives the host of a form's text and the placeholder type which the text reports through that
    // host. Contents that are no text object give a null host and -2.
    const auto hostOf = [](Form& form) {
        SharePtr<Qel::Shape::Contents> contents;
        dynamic_cast<Qel::Shape::ContentsSite&>(form).GetContents(contents);
        const auto* text = dynamic_cast<const CZorTextObject*>(contents.Get());
        // The text asks its host whether it is a placeholder's.
        return std::make_pair(text ? text->GetHost() : nullptr, text ? text->GetPlaceholderType() : -2);
    };
    // Runs once for a plain slide shape and once for a title placeholder; the trace tells which of
    // the two passes failed.
    for (const bool placeholder : {false, true}) {
        SCOPED_TRACE(placeholder);
        SharePtr<Form> source =
            placeholder ? Placeholder(kPhTitle, 0, &frame) : ZorRect(frame, Solid(1, 2, 3));
        auto& site = dynamic_cast<Qel::Shape::ContentsSite&>(*source);
        // The text is created with the site that is about to hold it as its host, which is the
        // starting state the next assertion confirms.
        site.SetContents(CZorTextObject::Create(nullptr, &site, nullptr, 1, FaceTableKey()));
        const std::pair<Qel::Shape::ContentsSite*, int> original = hostOf(*source);
        ASSERT_EQ(original.first, &site);
        std::unique_ptr<Form> copy = source->Clone();
        // Drops the source before the copy's text is questioned. Text still hosted by the source
        // would now point at a destroyed form. The expected values were read beforehand for the
        // same reason.
        source = SharePtr<Form>();
        const std::pair<Qel::Shape::ContentsSite*, int> copied = hostOf(*copy);
        // The host is kept as a ContentsSite pointer, so the copy is cast to that base before the
        // addresses are compared.
        EXPECT_EQ(copied.first, dynamic_cast<Qel::Shape::ContentsSite*>(copy.get()));
        EXPECT_EQ(copied.second, original.second);
    }

    SharePtr<Form> first = Placeholder(kPhBody, 1, &frame);
    auto& firstSite = dynamic_cast<Qel::Shape::ContentsSite&>(*first);
    firstSite.SetContents(CZorTextObject::Create(nullptr, &firstSite, nullptr, 1, FaceTableKey()));
    SharePtr<Form> second = Placeholder(kPhBody, 1, &frame);
    // For a moment both placeholders hold the same inner form. Taking it must also move the
    // hosting of its text to the second one, because the first is released on the next line.
    AsPlaceholder(second.Get())->SetWrappedForm(AsPlaceholder(first.Get())->GetWrappedForm());
    first = SharePtr<Form>();
    EXPECT_EQ(hostOf(*second).first, dynamic_cast<Qel::Shape::ContentsSite*>(second.Get()));
    EXPECT_EQ(hostOf(*second).second, kPhBody);
}

// Hyperlink records compare by value, including the action they own through a pointer. Two
// separately made jump actions with the argument 3 are equal, and 3 against 4 is not.
TEST(SlideShapes, HyperlinkRecords)
{
    HyperlinkInfo link;
    EXPECT_EQ(link.history, 1);
    EXPECT_TRUE(HyperlinkInfo(link) == link);

    HyperlinkInfo a, b;
    // One tooltip is set from a literal and the other from a string object; they have to compare
    // equal by their characters.
    a.SetTooltip(u"Next slide");
    b.SetTooltip(CQelStringW(u"Next slide"));
    EXPECT_TRUE(a == b);
    b.SetTooltip(u"Back");
    // Changing b must leave a alone, even though both held the same text before.
    EXPECT_TRUE(a.GetTooltip() == CQelStringW(u"Next slide"));
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(HyperlinkInfo().GetTargetFrame().IsEmpty());

    HyperlinkInfo c, d;
    c.SetAction(std::make_unique<CZorHyperlinkRuzuJumpAction>(3));
    d.SetAction(std::make_unique<CZorHyperlinkRuzuJumpAction>(3));
    EXPECT_TRUE(c == d);
    d.SetAction(std::make_unique<CZorHyperlinkRuzuJumpAction>(4));
    EXPECT_FALSE(c == d);
}

// Each master style carries its own mark, 100 for title, 200 for body and 300 for other, so the
// number that comes back tells which style a placeholder ended up with.
TEST(SlideShapes, LevelPropertiesComeFromTheChainAndTheMasterStyles)
{
    Deck deck;
    auto styles = std::make_unique<MasterTextStyles>();
    styles->title = SharePtr<IZorTextStyles>::Adopt(std::make_unique<LevelStyles>(100));
    styles->body = SharePtr<IZorTextStyles>::Adopt(std::make_unique<LevelStyles>(200, true));
    styles->other = SharePtr<IZorTextStyles>::Adopt(std::make_unique<LevelStyles>(300));
    deck.master->SetTextStyles(std::move(styles));
    Add(*deck.master, Placeholder(kPhBody, 0));
    // Shares index 1 with the slide's object placeholder, which gives that one a parent on the
    // layout. Nothing on the layout has the table's index 9.
    Add(*deck.layout, Placeholder(kPhObject, 1));
    SharePtr<CZorSlidePage> slide = deck.AddSlide();
    CZorPlaceholder* content = Add(*slide, Placeholder(kPhObject, 1));
    CZorPlaceholder* table = Add(*slide, Placeholder(kPhTable, 9));
    CZorPlaceholder* title = Add(*slide, Placeholder(kPhTitle, kNoPlaceholderIndex));

    struct Case
    {
        CZorPlaceholder* placeholder;
        LONG mark;
    };
    // obj climbs to the master's body and its body style (bound on the way);
    // a table without parent takes the other style, a title the title style.
    for (const Case& c : {Case{content, 200}, Case{table, 300}, Case{title, 100}}) {
        // Starts as an empty handle, so the call has to create the set as well as fill it. Item 1
        // then holds the level asked for, here 2, and item 2 the mark of the style.
        CQelParameterSet font;
        EXPECT_EQ(c.placeholder->GetLevelFont(2, font), 1);
        ASSERT_TRUE(font);
        EXPECT_EQ(ParamGetInt(font, 1), 2);
        EXPECT_EQ(ParamGetInt(font, 2), c.mark);
        int32_t value = 0;
        CQelParameterSet paragraph;
        c.placeholder->GetLevelParagraphProperties(1, paragraph, value);
        EXPECT_EQ(value, c.mark);
    }

    // Own items win over the inherited ones, missing ones are completed.
    CQelParameterSet own(CreateParameterSet(1));
    // The handle keeps a reference of its own, so this gives back the one that came from
    // CreateParameterSet. Without it the set would leak.
    own->Release();
    // Only item 2 is set. After the call it is still 7 and not the inherited 200, while the
    // missing item 1 has been filled in with the level, 3.
    ParamSetInt(own, 2, 7, PARAM_INT32);
    content->GetLevelFont(3, own);
    EXPECT_EQ(ParamGetInt(own, 2), 7);
    EXPECT_EQ(ParamGetInt(own, 1), 3);

    EXPECT_FALSE(content->LacksListStyle());
    CZorPlaceholder loose(PlaceholderRecord{});
    EXPECT_TRUE(loose.LacksListStyle()); // no page, no parent: nothing inherited
    CQelParameterSet nothing;
    // With no style to ask, the call reports 0 where a successful lookup above reported 1.
    EXPECT_EQ(loose.GetLevelBrush(1, nothing), 0);
}

// The request flags decide whether a date placeholder is left out, drawn with its fill or replaced
// by a mark. Each request gets a fresh canvas, so a pixel cannot be left over from an earlier one.
TEST(SlideShapes, PlaceholderDrawingRequests)
{
    // A canvas pixel is 9525 units wide, so the frame covers pixels 16 to 48 in both directions
    // and pixel (32, 32) is its centre.
    const OptRectF frame{1, 9525.0f * 16, 9525.0f * 16, 9525.0f * 32, 9525.0f * 32};
    SharePtr<Form> form = Placeholder(kPhDate, 0, &frame, Solid(0x20, 0x80, 0xE0));
    CZorPlaceholder* date = AsPlaceholder(form.Get());
    {
        ShapeTest::Canvas canvas(96, 96);
        date->Draw(*canvas.surface, Qel::Type::Flag(0, kDrawRequestNoHeaderFooter));
        // The top byte is alpha; zero means that nothing was painted there.
        EXPECT_EQ(canvas.Pixel(32, 32) >> 24, 0u); // left out
    }
    {
        ShapeTest::Canvas canvas(96, 96);
        date->Draw(*canvas.surface, Qel::Type::Flag(0, 0));
        EXPECT_EQ(canvas.Pixel(32, 32), 0xFF2080E0u);
    }
    {
        ShapeTest::Canvas canvas(96, 96);
        date->Draw(*canvas.surface, Qel::Type::Flag(0, kDrawRequestMarkDate));
        EXPECT_EQ(canvas.Pixel(32, 32), 0xFF000000u); // the header-footer preview mark
    }

    // An unfilled slide image is hit anywhere inside its outline.
    SharePtr<Form> imageForm = Placeholder(kPhSlideImage, 0, &frame);
    CZorPlaceholder* image = AsPlaceholder(imageForm.Get());
    EXPECT_NE(dynamic_cast<CZorSlideImage*>(image->GetLibraryForm()), nullptr);
    // The lock is there without having been set in this test: a slide image brings it along.
    EXPECT_TRUE(image->IsLocked(Qel::Shape::LockNoTextEdit));
    ShapeTest::Canvas canvas(96, 96);
    EXPECT_TRUE(image->HitTest(*canvas.surface, Qel::Shape::PointF{9525.0f * 32, 9525.0f * 32}, true));
}

// Each placeholder type is checked for the number of its menu items, the command behind the item
// and whether it is enabled. The object placeholder is the odd one: it has an item, but a disabled
// one with command 0.
TEST(SlideShapes, ContentMenu)
{
    // Four by two inches from the origin, so an item centred in it has its middle at (2, 1)
    // inches.
    const Qel::Shape::Transformation anchor(0, OptRectF{1, 0, 0, 4 * kInch, 2 * kInch},
                                            Qel::Util::Degree(0.0f));
    struct Case
    {
        int32_t type;
        int items;
        int32_t command;
        bool enabled;
    };
    const Case cases[] = {
        {kPhObject, 1, 0, false},     {kPhTable, 1, 33152, true},   {kPhPicture, 1, 33237, true},
        {kPhClipArt, 1, 33238, true}, {kPhMedia, 1, 33380, true},   {kPhChart, 0, 0, false},
        {kPhDiagram, 0, 0, false},    {kPhSlideImage, 0, 0, false},
    };
    for (const Case& c : cases) {
        CZorPlaceholderMenu menu(c.type, anchor);
        ASSERT_EQ(menu.GetItemCount(), c.items) << c.type;
        // Types without a menu must refuse index 0 with an exception. The remaining checks all
        // read item 0, hence the jump to the next case.
        if (!c.items) {
            EXPECT_THROW(menu.GetItemCommand(0), std::out_of_range);
            continue;
        }
        EXPECT_EQ(menu.GetItemCommand(0), c.command);
        EXPECT_EQ(menu.IsItemEnabled(0), c.enabled);
        EXPECT_FALSE(menu.GetItemText(0).IsEmpty());
        EXPECT_EQ(Qel::Shape::OptRectF::Center(menu.GetItem(0).rect), (Qel::Shape::PointF{2 * kInch, kInch}));
        // Its three icons come from the program's icon folder: the object
        // placeholder shows the four kinds together.
        const PlaceholderMenuItem& item = menu.GetItem(0);
        for (const Qel::Shape::Render::Image* icon :
             {item.normalImage.Get(), item.hotImage.Get(), item.pressedImage.Get()}) {
            ASSERT_TRUE(icon && icon->GetImpl()) << c.type;
            EXPECT_EQ(icon->GetImpl()->GetWidth(), c.type == kPhObject ? 96u : 40u) << c.type;
        }
        // Drawn at full size, centred on the item (the object icon's table
        // stands in its upper left quarter).
        ShapeTest::Canvas canvas(4 * 96, 2 * 96);
        menu.Draw(*canvas.surface, false);
        EXPECT_EQ(canvas.Pixel(c.type == kPhObject ? 170 : 192, c.type == kPhObject ? 76 : 96) >> 24, 0xFFu)
            << c.type;
    }

    // A placeholder on a layout lays its menu out on its own frame when its
    // inherited parts are reset; the text is not touched by 0x20 alone.
    Deck deck;
    FakeTextServices text;
    const OptRectF frame{1, kInch, kInch, 2 * kInch, 2 * kInch};
    CZorPlaceholder* table = Add(*deck.layout, Placeholder(kPhTable, 3, &frame));
    FakeText* words = GiveText(*table);
    table->ResetInherited(kPhChangeMenuLayout);
    EXPECT_TRUE(words->resets.empty());
    // The frame starts at 1 inch and is 2 inches wide and high, so its centre is 1 + 2 / 2 = 2
    // inches in both directions.
    EXPECT_EQ(Qel::Shape::OptRectF::Center(table->GetMenu()->GetItem(0).rect),
              (Qel::Shape::PointF{2 * kInch, 2 * kInch}));
    EXPECT_FALSE(table->GetMenu()->IsVisible()); // menus show on slides only
}

// The slide has no shapes of its own. The green seen on the notes page therefore comes from the
// layout, through the slide's picture, into the slide image placeholder.
TEST(SlideShapes, SlideImageShowsItsSlide)
{
    Deck deck;
    Add(*deck.layout, ZorRect({1, 0, 0, 10 * kInch, 7.5f * kInch}, Solid(0x30, 0xB0, 0x50)));
    auto notesMaster =
        SharePtr<CZorNotesMaster>::Adopt(std::make_unique<CZorNotesMaster>(deck.master->GetTheme()));
    deck.presentation->AddNotesMaster(notesMaster);
    SharePtr<CZorSlidePage> slide = deck.AddSlide();
    // The slide takes ownership of the notes page, which is why the pointer used below is fetched
    // back from the slide.
    slide->SetNotesSlide(std::make_unique<CZorNotesSlide>(notesMaster.Get()));
    CZorNotesSlide* notes = slide->GetNotesSlide();
    const OptRectF frame{1, kInch, kInch, 4 * kInch, 3 * kInch};
    Add(*notes, Placeholder(kPhSlideImage, 0, &frame));

    SlideSizeRecord size;
    deck.presentation->GetNotesSize(size);
    const SlidePicture page =
        RenderSlideToImage(Qel::Shape::SizeF{float(size.cx), float(size.cy)}, *notes, 0.5f, {});
    // At scale 0.5 an inch is 48 pixels. The frame runs from 1 to 5 inches across and from 1 to 4
    // down, so its middle is at (3, 2.5) inches, pixel (144, 120).
    ASSERT_TRUE(page.Get());
    // The middle of the slide image shows the slide's green backdrop.
    EXPECT_EQ(ShapeTest::PixelOf(page->GetImpl(), 48 * 3, int(48 * 2.5f)) & kRgbMask, 0x30B050u);
    // The frame begins at pixel 48, so (10, 10) lies outside it and shows the white of the notes
    // page.
    EXPECT_EQ(ShapeTest::PixelOf(page->GetImpl(), 10, 10) & kRgbMask, 0xFFFFFFu);

    // Without a picture the slide image draws its shape only.
    Qel::Shape::Shape plain(OptRectF{1, 0, 0, 9525.0f * 64, 9525.0f * 64}, 0.0f);
    CZorSlideImage empty(plain, {});
    ShapeTest::Canvas canvas(96, 96);
    empty.Draw(*canvas.surface, Qel::Type::Flag(0, 0));
    EXPECT_EQ(canvas.Pixel(32, 32), 0xFF808080u);
    // The request to unlock is made on purpose: text editing has to stay locked on a slide image
    // whatever the caller sets.
    empty.SetLocked(Qel::Shape::LockNoTextEdit, false);
    EXPECT_TRUE(empty.IsLocked(Qel::Shape::LockNoTextEdit));
    EXPECT_TRUE(empty.IsLocked(Qel::Shape::LockNoRot));
}
