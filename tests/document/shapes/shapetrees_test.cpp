// Form trees and paste placement: ids in tree order (alone and paired with a
// value of their top-level form), pasted copies stepping off the shapes they
// were copied from, and the sameness tests of themes and word-art settings.
#include "document/operations/pageoperations.h"
#include "document/shapes/glyphora.h"
#include "document/shapes/shapetrees.h"
#include "shape/form/editresults.h"
#include "shape/form/group.h"
#include "shape/form/shapeengine.h"
#include "shape/style/formatscheme.h"
#include "shape/style/pen.h"
#include "shape/style/theme.h"
#include "tests/document/documenttesthelpers.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace DocTest;
using Qel::Shape::Form;
using Qel::Shape::Forms;
using Qel::Shape::OptRectF;

namespace {

// Makes a bare library group, with no slide shape around it. The children are shared with the
// caller's handles and not copied.
SharePtr<Form> ShapeTreesGroupOf(std::initializer_list<SharePtr<Form>> children)
{
    auto group = Qel::Shape::Group::CreateGroup();
    for (const SharePtr<Form>& child : children)
        group->AppendChild(child);
    return SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(group)));
}

// Gives a separate object with the same content, so a pasted copy can be moved while the original
// stays where it is.
SharePtr<Form> CopyOf(const SharePtr<Form>& form)
{
    return SharePtr<Form>::Adopt(form.CloneTarget());
}

} // namespace

// Ids are listed with a parent ahead of its children. Numbering starts at 2 here: the group gets
// 2, its two children 3 and 4, and the single shape after it 5.
TEST(ShapeTrees, IdsComeDepthFirstWithTheirTopLevelValue)
{
    const OptRectF frame{1, 0, 0, kInch, kInch};
    Forms forms(true);
    forms.Append(Qel::Shape::IdPolicy::AssignTree,
                 ShapeTreesGroupOf({ZorRect(frame, Solid(1, 2, 3)), ZorRect(frame, Solid(4, 5, 6))}));
    forms.Append(Qel::Shape::IdPolicy::AssignTree, ZorRect(frame, Solid(7, 8, 9)));

    // The leftover 99 shows that the result replaces the vector's content and is not appended to
    // it.
    std::vector<uint32_t> ids{99};
    CollectFormIds(ids, forms);
    EXPECT_EQ(ids, (std::vector<uint32_t>{2, 3, 4, 5}));

    std::vector<int32_t> values{7};
    // Takes one value for each top-level form and repeats it for the whole tree below. The group's
    // 1 therefore appears three times, for ids 2, 3 and 4, and the single shape's 0 once.
    CollectFormIdPairs(ids, values, {1, 0}, forms);
    EXPECT_EQ(ids, (std::vector<uint32_t>{2, 3, 4, 5}));
    EXPECT_EQ(values, (std::vector<int32_t>{1, 1, 1, 0}));

    // One value for two top-level forms is too few. The call throws, and the ids of the earlier
    // call are gone afterwards, so a caller cannot rely on the old list after a failure.
    EXPECT_THROW(CollectFormIdPairs(ids, values, {1}, forms), std::out_of_range);
    EXPECT_TRUE(ids.empty());
}

// A pasted form whose frame is already taken on the page moves right and down by one step at a
// time until it reaches a free place.
TEST(ShapeTrees, PastedCopiesStepOffTheShapesTheyCameFrom)
{
    const float step = PasteOffsetStep();
    EXPECT_FLOAT_EQ(step, kInch / 6);
    const OptRectF frame{1, kInch, kInch, 2 * kInch, kInch};
    Forms page(true);
    SharePtr<Form> original = ZorRect(frame, Solid(1, 2, 3));
    page.Append(Qel::Shape::IdPolicy::AssignTop, original);

    // Pasting twice: one step, then two steps away.
    for (int n = 1; n <= 2; ++n) {
        Forms pasted;
        pasted.Append(Qel::Shape::IdPolicy::Keep, CopyOf(original));
        EXPECT_NE(OffsetPastedForms(page, pasted), nullptr);
        const OptRectF placed = pasted.GetAt(0)->GetTransform().frame;
        EXPECT_FLOAT_EQ(placed.x, frame.x + n * step);
        EXPECT_FLOAT_EQ(placed.y, frame.y + n * step);
        EXPECT_EQ(placed.width, frame.width);
        // The placed copy joins the page, so the next pass finds both the original's place and the
        // first step taken and has to go two steps.
        page.Append(Qel::Shape::IdPolicy::AssignTop, pasted.GetAt(0));
    }

    // Rotation is not compared: a turned copy at a taken frame moves too,
    // and the whole pasted set moves by the last form's offset.
    Forms pasted;
    // Lies at the origin, where the page has nothing, so it would not need to move on its own
    // account.
    SharePtr<Form> other = ZorRect(OptRectF{1, 0, 0, kInch, kInch}, Solid(1, 1, 1));
    SharePtr<Form> turned = CopyOf(original);
    Qel::Shape::Transformation t = turned->GetTransform();
    t.rotation = 45.0f;
    turned->SetTransform(t);
    pasted.Append(Qel::Shape::IdPolicy::Keep, other);
    pasted.Append(Qel::Shape::IdPolicy::Keep, turned);
    // Places 0, 1 and 2 steps from the original are taken by now, so the turned copy, being last,
    // goes 3 steps. The other form is carried along by the same amount, from y = 0 to 3 steps.
    static_cast<void>(OffsetPastedForms(page, pasted));
    EXPECT_FLOAT_EQ(turned->GetTransform().frame.x, frame.x + 3 * step);
    EXPECT_FLOAT_EQ(other->GetTransform().frame.y, 3 * step);

    // A free place stays where it is; a last form that is no slide shape
    // places nothing.
    const Qel::Shape::Transformation free(OptRectF{1, 0, 0, 5, 5}, 0.0f);
    EXPECT_EQ(FindFreePlacement(free, page).frame, free.frame);
    Forms plain;
    // Uses the original's taken frame, so the unchanged position below comes from the form not
    // being a slide shape and not from the place being free.
    plain.Append(Qel::Shape::IdPolicy::Keep, LibraryRect(frame, Solid(1, 2, 3)));
    EXPECT_EQ(OffsetPastedForms(page, plain), nullptr);
    EXPECT_EQ(plain.GetAt(0)->GetTransform().frame, frame);
}

// Both comparisons accept null: two nulls are the same, and null against an object is not.
// Otherwise content decides, so a copied theme equals its source.
TEST(ShapeTrees, SamenessOfThemesAndWordArtSettings)
{
    SharePtr<Qel::Shape::Theme> theme = Qel::Shape::ShapeEngine::Instance()->GetDefaultTheme();
    ASSERT_NE(theme.Get(), nullptr);
    auto copy = std::make_unique<Qel::Shape::Theme>(*theme);
    EXPECT_TRUE(IsSameTheme({}, nullptr));
    EXPECT_TRUE(IsSameTheme(theme, theme.Get()));
    EXPECT_TRUE(IsSameTheme(theme, copy.get()));
    EXPECT_FALSE(IsSameTheme(theme, nullptr));
    EXPECT_FALSE(IsSameTheme({}, copy.get()));
    // Themes that differ only in a line style of their format scheme differ.
    auto scheme = std::make_unique<Qel::Shape::FormatScheme>(*theme->GetFormatScheme(false));
    Qel::Memory::UniquePtr<Qel::Shape::Pen> line = scheme->GetLineStyle(1);
    ASSERT_NE(line.Get(), nullptr);
    // The width is changed on a copy of the pen and set back into the copied scheme, which leaves
    // the engine's shared default theme untouched.
    std::unique_ptr<Qel::Shape::Pen> wider = std::make_unique<Qel::Shape::Pen>(*line);
    wider->SetWidth(line->GetWidth() * 2.0f);
    scheme->SetLineStyle(1, Qel::Memory::UniquePtr<Qel::Shape::Pen>::Adopt(std::move(wider)));
    // Compared before the scheme is moved into the theme copy; after the move the pointer is
    // empty.
    EXPECT_FALSE(*scheme == *theme->GetFormatScheme(false));
    copy->SetFormatScheme(std::move(scheme));
    EXPECT_FALSE(IsSameTheme(theme, copy.get()));

    GlyphoraSettings a, b;
    b.text = u"Art";
    EXPECT_TRUE(IsSameWordArtSettings(nullptr, nullptr));
    EXPECT_TRUE(IsSameWordArtSettings(&a, &a));
    EXPECT_FALSE(IsSameWordArtSettings(&a, nullptr));
    EXPECT_FALSE(IsSameWordArtSettings(&a, &b));
    // With the text cleared the settings match again, so the text was the only difference.
    b.text = CQelStringW();
    EXPECT_TRUE(IsSameWordArtSettings(&a, &b));
}

// The master is found from a slide, a layout or the master itself, and null gives null. Marking
// depends on the page: shapes drawn on a layout or master are marked, those on a slide are not.
TEST(PageOperations, MasterOfPageAndUserDrawnMarks)
{
    Deck deck;
    SharePtr<CZorSlidePage> slide = deck.AddSlide();
    EXPECT_EQ(GetMasterOfPage(slide.Get()), deck.master.Get());
    EXPECT_EQ(GetMasterOfPage(deck.layout.Get()), deck.master.Get());
    EXPECT_EQ(GetMasterOfPage(deck.master.Get()), deck.master.Get());
    EXPECT_EQ(GetMasterOfPage(nullptr), nullptr);

    const OptRectF frame{1, 0, 0, kInch, kInch};
    struct Case
    {
        CZorBaseSlide* page;
        int32_t marked;
    } cases[] = {{slide.Get(), 0}, {deck.layout.Get(), 1}, {deck.master.Get(), 1}};
    for (const Case& c : cases) {
        SharePtr<Form> shape = ZorRect(frame, Solid(1, 2, 3));
        MarkUserDrawn(c.page, shape.Get());
        EXPECT_EQ(AsZorShape(shape.Get())->IsUserDrawn(), c.marked) << c.page->GetPageType();
    }
    // The temporary form lives until the end of this statement, so the raw pointer is valid for
    // the length of the call.
    MarkUserDrawn(deck.master.Get(), LibraryRect(frame, Solid(1, 2, 3)).Get()); // no slide shape: nothing

    // A tree's own background brush replaces a theme reference.
    SlideContent tree;
    tree.SetBackground(SlideBackground::FromStyleRef(1001, Qel::Shape::Color::FromRgb(0, 0, 0)));
    // Setting a brush has to remove the theme reference as well, or the background would be left
    // with two sources for its fill.
    SetBackgroundFill(tree, Solid(255, 255, 255));
    ASSERT_NE(tree.GetBackground(), nullptr);
    EXPECT_EQ(tree.GetBackground()->fill->themeRef, nullptr);
    ASSERT_NE(tree.GetBackground()->fill->brush.Get(), nullptr);
}
