/*
 * Tests a pen that keeps its properties by key and tells a value that was set from one that is
 * merely the default. That difference steers the rest: inheritance from a parent, import from and
 * export to property bags, copied arrowheads and the miter limit used for drawing. The fill is a
 * brush behind a shared handle, so tests compare its address when it should be shared and its
 * colour when it should only match. Pens are built directly or through a factory, and equal ones
 * adopted into handles become one object.
 */
#include "shape/style/pen.h"

#include "shape/style/color.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/solidbrush.h"
#include "shape/style/transformation.h"
#include "tests/shape/style/colortestcontext.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Qel::Shape;
using namespace Qel::Shape::Render;
using Qel::Property::PropertyBag;
using Qel::Property::PropertyBagPtr;
namespace State = Qel::Property;

namespace {

Pen::BrushPtr PenSolid(const Color& color)
{
    return Pen::BrushPtr::Adopt(Qel::Shape::SolidBrush::Create(color));
}

const Color kPenBlue = Color::FromRgb(0, 0, 255);
const Color kPenRed = Color::FromRgb(255, 0, 0);

} // namespace

// Walks one pen from untouched to fully set, so the order matters: the unset checks and the unset
// miter limit must come before the setters.
TEST(Pen, Defaults)
{
    Pen pen;
    EXPECT_EQ(pen.GetWidth(), 25400.0f);
    EXPECT_EQ(pen.GetJoinStyle(), JoinRound);
    EXPECT_EQ(pen.GetHeadArrowSize(), 4);
    EXPECT_EQ(pen.GetTailArrowSize(), 4);
    EXPECT_TRUE(pen.GetBrush().IsEmpty());
    EXPECT_TRUE(pen.DrawsNothing());
    EXPECT_FALSE(pen.HasValue(PenKey::Fill));
    EXPECT_EQ(pen.GetMiterLimit(), 1.0f);
    // Having a value and being set are separate: the default width can be read, yet it does not
    // count as set.
    EXPECT_FALSE(pen.IsSet(PenKey::Width));
    EXPECT_TRUE(pen.HasValue(PenKey::Width));

    pen.SetBrush(PenSolid(kPenRed));
    EXPECT_FALSE(pen.DrawsNothing());
    const RenderPenValues paint = pen.GetRenderPenValues(true, pen.GetAlignStyle(), nullptr);
    // While no miter limit is set, the render values use 10 when the first argument is true and
    // the stored default of 1 when it is false. Once 8 is set, it wins over the 10.
    EXPECT_EQ(paint.miterLimit, 10.0f);
    // The width goes from document units to pixels at 96 per inch: 25400 * 96 / 914400 is about
    // 2.67.
    EXPECT_FLOAT_EQ(paint.width, 25400.0f * 96.0f / 914400.0f);
    EXPECT_EQ(pen.GetRenderPenValues(false, PenAlignCenter, nullptr).miterLimit, 1.0f);
    pen.SetMiterLimit(8.0f);
    EXPECT_EQ(pen.GetRenderPenValues(true, PenAlignCenter, nullptr).miterLimit, 8.0f);
    // A brush that is present but empty draws as little as no brush at all, so a test for an empty
    // handle is not enough to know whether a line shows.
    pen.SetBrush(Pen::BrushPtr::Adopt(EmptyBrush::Create()));
    EXPECT_TRUE(pen.DrawsNothing());

    // Default pens share nothing: what one is given reaches neither the
    // pens made before it nor those made after.
    pen.SetWidth(100.0f);
    pen.SetJoinStyle(JoinMiter);
    pen.SetHeadArrowStyle(ArrowTriangle);
    const std::unique_ptr<Pen> made = Pen::CreateDefault();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetWidth(), 25400.0f);
    EXPECT_FALSE(made->IsSet(PenKey::Width));
    EXPECT_EQ(made->GetJoinStyle(), JoinRound);
    EXPECT_EQ(made->GetHeadArrowStyle(), ArrowNone);
    made->SetWidth(5.0f);
    EXPECT_EQ(pen.GetWidth(), 100.0f);
    EXPECT_TRUE(pen.IsSet(PenKey::Width));
    EXPECT_EQ(Pen().GetWidth(), 25400.0f);
}

// Alignment and mirroring are worked out when render values are asked for, from the transformation
// passed in; a null transformation is accepted.
TEST(Pen, MirroredAndOutsetAlignment)
{
    Pen pen(kPenRed, 12700.0f, CompoundSingle, DashDash, CapRound, JoinMiter, ArrowNone, MakeArrowSize(1, 1),
            ArrowTriangle, MakeArrowSize(2, 0), PenAlignCenter);
    // A negative width or height stands for a flip. One flipped axis mirrors the pen; two make a
    // half turn, which does not.
    const Transformation flipH(OptRectF{1, 0, 0, -10, 10}, 0.0f);
    const Transformation flipBoth(OptRectF{1, 0, 0, -10, -10}, 0.0f);
    EXPECT_TRUE(pen.GetRenderPenValues(true, PenAlignCenter, &flipH).mirrored);
    EXPECT_FALSE(pen.GetRenderPenValues(true, PenAlignCenter, &flipBoth).mirrored);
    // The arrow size is a single packed number: MakeArrowSize(2, 0) gives 6, and the default seen
    // above is 4.
    EXPECT_EQ(pen.GetRenderPenValues(true, PenAlignCenter, nullptr).tailArrowSize, 6);
    // A centred pen turns into an outset one here, but an inset pen stays inset.
    EXPECT_EQ(pen.OutsetAlign(), PenAlignOutset);
    pen.SetAlignStyle(PenAlignInset);
    EXPECT_EQ(pen.OutsetAlign(), PenAlignInset);
}

// Identity, equality, order and cloning have to agree, since handles share equal pens.
TEST(Pen, CompareInternAndClone)
{
    auto make = [](const Color& c) {
        return Pen::Create(c, 12700.0f, CompoundSingle, DashSolid, CapFlat, JoinRound, ArrowNone,
                           ArrowSizeMediumMedium, ArrowNone, ArrowSizeMediumMedium, PenAlignCenter);
    };
    Qel::Memory::UniquePtr<Pen> a = Qel::Memory::UniquePtr<Pen>::Adopt(make(kPenRed));
    Qel::Memory::UniquePtr<Pen> b = Qel::Memory::UniquePtr<Pen>::Adopt(make(kPenRed));
    // The pens were created separately; adopting the second yields the object already held for the
    // first, so the addresses match.
    EXPECT_EQ(a.Get(), b.Get());
    std::unique_ptr<Pen> blue = make(kPenBlue);
    EXPECT_NE(*blue, *a);
    // Exactly one of the two comparisons may be true for unequal pens, as a strict ordering
    // demands.
    EXPECT_NE(*blue < *a, *a < *blue);
    EXPECT_TRUE(Pen() < *a); // no fill first
    std::unique_ptr<Pen> copy = Pen::Clone(a.Get());
    EXPECT_EQ(*copy, *a);
    // The clone is a new pen, but it holds the same brush object as its source.
    EXPECT_EQ(copy->GetBrush().Get(), a->GetBrush().Get());
    EXPECT_EQ(Pen::Clone(nullptr), nullptr);
}

// The parent fills gaps in the child and leaves what the child has set.
TEST(Pen, ApplyAsParentCompletesTheChild)
{
    Pen parent(kPenBlue, 25400.0f, CompoundSingle, DashSolid, CapFlat, JoinRound, ArrowNone,
               ArrowSizeMediumMedium, ArrowNone, ArrowSizeMediumMedium, PenAlignCenter);
    Pen child;
    // Half the parent's width, and set on purpose: it must survive, while the missing brush comes
    // from the parent.
    child.SetWidth(12700.0f);
    parent.ApplyAsParentTo(child);
    EXPECT_EQ(child.GetBrush().Get(), parent.GetBrush().Get());
    EXPECT_EQ(child.GetWidth(), 12700.0f);

    Pen defaults;
    defaults.SetBrush(PenSolid(kPenRed));
    parent.ApplyAsParentTo(defaults);
    EXPECT_EQ(defaults.GetWidth(), 25400.0f);
    // A fill of the same kind inherits: its own colour wins.
    EXPECT_EQ(static_cast<const Qel::Shape::SolidBrush&>(*defaults.GetBrush()).GetColor(), kPenRed);
}

// Turning a line on needs a visible fill. Without a brush, or with an empty one, the pen gets a
// solid brush in the text colour; a red brush is left as it is.
TEST(Pen, ImportTurnsOnLinesInTheTextColour)
{
    PropertyBagPtr on = PropertyBag::CreateShared(false);
    on->SetValue<bool>(PenKey::TurnOn, true, State::PropertyStateExplicit);

    Pen none;
    none.ImportProperties(on);
    ASSERT_FALSE(none.GetBrush().IsEmpty());
    EXPECT_EQ(static_cast<const Qel::Shape::SolidBrush&>(*none.GetBrush()).GetColor(),
              Color::FromScheme(Color::kTx1));
    // The switch acts once during import and is not kept among the pen's own properties.
    EXPECT_FALSE(none.GetBag()->Contains(PenKey::TurnOn));

    Pen red;
    red.SetBrush(PenSolid(kPenRed));
    red.ImportProperties(on);
    EXPECT_EQ(static_cast<const Qel::Shape::SolidBrush&>(*red.GetBrush()).GetColor(), kPenRed);

    Pen empty;
    empty.SetBrush(Pen::BrushPtr::Adopt(EmptyBrush::Create()));
    empty.ImportProperties(on);
    EXPECT_EQ(empty.GetBrush()->GetType(), Qel::Shape::Brush::kSolid);
}

// A fill travels as a bag inside the pen's bag, with a state of its own, so its parts can be
// merged one by one.
TEST(Pen, ExportAndImportTheFillAsANestedBag)
{
    GradientStops stops;
    stops.Insert(0, kPenRed, 0.0f);
    GradientBrush gradient(stops, 90.0f, {}, {});
    PropertyBagPtr nested = PropertyBag::CreateShared(true);
    gradient.ExportProperties(nested);
    PropertyBagPtr bag = PropertyBag::CreateShared(false);
    bag->SetValue<PropertyBagPtr>(PenKey::Fill, nested, State::PropertyStateAttached);

    Pen pen;
    pen.SetBrush(PenSolid(kPenRed));
    // The pen starts with a solid brush. The imported fill is of another kind, so the brush is
    // replaced and not adjusted.
    pen.ImportProperties(bag);
    ASSERT_EQ(pen.GetBrush()->GetType(), Qel::Shape::Brush::kGradient);
    EXPECT_TRUE(pen.GetBrush()->Equals(gradient));

    // Two pens export their fills into one nested bag.
    Pen a(kPenRed, 100.0f, CompoundSingle, DashSolid, CapFlat, JoinRound, ArrowNone, ArrowSizeMediumMedium,
          ArrowNone, ArrowSizeMediumMedium, PenAlignCenter);
    Pen b(kPenBlue, 100.0f, CompoundSingle, DashSolid, CapFlat, JoinRound, ArrowNone, ArrowSizeMediumMedium,
          ArrowNone, ArrowSizeMediumMedium, PenAlignCenter);
    PropertyBagPtr out = PropertyBag::CreateShared(true);
    // Exporting the second pen into the same bag merges the two: the widths are both 100 and stay
    // explicit, while red against blue makes the colour mixed.
    a.ExportProperties(out);
    b.ExportProperties(out);
    EXPECT_EQ(out->GetState(PenKey::Fill), State::PropertyStateAttached);
    const PropertyBagPtr& fills = out->GetValue<PropertyBagPtr>(PenKey::Fill);
    EXPECT_EQ(fills->GetState(BrushKey::SolidColor), State::PropertyStateMixed);
    EXPECT_EQ(out->GetState(PenKey::Width), State::PropertyStateExplicit);

    // Importing that bag keeps each pen's colour and takes the common width.
    Pen c(kPenBlue, 5.0f, CompoundSingle, DashSolid, CapFlat, JoinRound, ArrowNone, ArrowSizeMediumMedium,
          ArrowNone, ArrowSizeMediumMedium, PenAlignCenter);
    // A mixed colour says nothing definite, so the pen keeps its blue; the width is explicit and
    // changes from 5 to 100.
    c.ImportProperties(out);
    EXPECT_EQ(c.GetWidth(), 100.0f);
    EXPECT_EQ(static_cast<const Qel::Shape::SolidBrush&>(*c.GetBrush()).GetColor(), kPenBlue);
}

TEST(Pen, ArrowheadsCopyAndColours)
{
    Pen locked(kPenRed, 1.0f, CompoundSingle, DashSolid, CapFlat, JoinRound, ArrowStealth,
               MakeArrowSize(0, 2), ArrowOval, MakeArrowSize(2, 0), PenAlignCenter);
    Pen target;
    // Copies style and size of both ends and marks them as set. A null source below is a reset:
    // style none, size 4, and no longer set.
    target.CopyArrowheads(&locked);
    EXPECT_EQ(target.GetHeadArrowStyle(), ArrowStealth);
    EXPECT_EQ(target.GetTailArrowSize(), 6);
    EXPECT_TRUE(target.IsSet(PenKey::HeadArrow));
    target.CopyArrowheads(nullptr);
    EXPECT_EQ(target.GetHeadArrowStyle(), ArrowNone);
    EXPECT_EQ(target.GetHeadArrowSize(), 4);
    EXPECT_FALSE(target.IsSet(PenKey::HeadArrow));

    Pen style(Color::FromScheme(Color::kPhClr), 1.0f, CompoundSingle, DashSolid, CapFlat, JoinRound,
              ArrowNone, ArrowSizeMediumMedium, ArrowNone, ArrowSizeMediumMedium, PenAlignCenter);
    // Colours are settled in two steps. The placeholder is first swapped for a scheme colour in a
    // clone; then the context, which maps that scheme colour, turns it into plain RGB in place.
    std::unique_ptr<Pen> filled = style.CloneWithPlaceholderColor(Color::FromScheme(Color::kAccent1));
    EXPECT_EQ(static_cast<const Qel::Shape::SolidBrush&>(*filled->GetBrush()).GetColor(),
              Color::FromScheme(Color::kAccent1));
    Testing::MapColorContext ctx;
    ctx.scheme[Color::kAccent1] = Color::FromRgb(3, 4, 5);
    filled->ResolveColors(&ctx);
    EXPECT_EQ(static_cast<const Qel::Shape::SolidBrush&>(*filled->GetBrush()).GetColor(),
              Color(3, 4, 5, 1.0f));
}
