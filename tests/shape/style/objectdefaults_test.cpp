/*
 * Tests how default properties reach a shape that lacks them. Three optional sets, for lines,
 * shapes and text, are held together; applying them picks one set from the shape's text box flag,
 * preset number and paths, and that set fills in the fill, line, effects or style the shape has
 * not got. The helpers build shapes with empty handles, so whatever a shape holds afterwards came
 * from the set, and handles are compared by address to show which set it was. Later tests cover
 * copying, the built-in sets and how a theme falls back to the default theme's sets.
 */
#include "shape/style/objectdefaults.h"

#include "shape/form/contents.h"
#include "shape/form/shape.h"
#include "shape/render/pathmodel.h"
#include "shape/style/effectlist.h"
#include "shape/style/glow.h"
#include "shape/style/pen.h"
#include "shape/style/solidbrush.h"
#include "shape/style/style.h"
#include "shape/style/theme.h"
#include "tests/shape/style/themetesthelpers.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;

namespace {

using ObjectDefaultsTheme = Testing::EngineTest;

UniquePtr<Brush> ObjectDefaultsSolid(BYTE r, BYTE g, BYTE b)
{
    return UniquePtr<Brush>::Adopt(SolidBrush::Create(Color::FromRgb(r, g, b)));
}

UniquePtr<Effects> Glowing()
{
    auto effects = Effects::Create();
    effects->Set(SharePtr<Effect>::Adopt(Glow::Create(Color::FromRgb(1, 2, 3), 5.0f)));
    return UniquePtr<Effects>::Adopt(std::move(effects));
}

// The fill tells the sets apart in the choosing test. The glow gives the set a second property,
// which a shape that already has a fill can still be missing.
SharePtr<DefaultProperty> SetWithFill(const UniquePtr<Brush>& fill)
{
    auto set = DefaultProperty::Create();
    set->SetFill(fill);
    set->SetEffects(Glowing());
    return SharePtr<DefaultProperty>::Adopt(std::move(set));
}

// All five handles are empty, so a default has nothing of the shape's own to give way to.
std::unique_ptr<Shape> BareShape()
{
    return Shape::Create(UniquePtr<Brush>(), UniquePtr<Pen>(), UniquePtr<Effects>(), UniquePtr<Scene3D>(),
                         UniquePtr<Sp3D>());
}

// A custom geometry of one path, open or closed.
void SetPath(Shape& shape, bool closed)
{
    // Both variants have the same two points; the closing command alone decides whether the shape
    // counts as a line or as an area.
    auto path = PathCommandList::Create(SizeF{100, 100}, 0, true, true);
    path->MoveTo(GuidePoint::FromDocumentUnitsXY(0, 0));
    path->LineTo(GuidePoint::FromDocumentUnitsXY(100, 100));
    if (closed) path->Close();
    ShapeGeometry& geometry = shape.GetShapeProperties().geometry;
    // The path list goes with preset 0. The negative numbers in the test table are markers of the
    // test and are not stored in a shape.
    geometry.presetType = 0;
    geometry.pathList =
        SharePtr<PathList>::Adopt(PathList::CreateWith(SharePtr<PathCommandList>::Adopt(std::move(path))));
}

// Counts notifications whatever flag they carry, so a test can tell a setter that ran from a
// property left alone.
class CountingListener : public FormListener
{
public:
    void OnChanged(const Qel::Type::Flag&) override { ++calls; }
    int calls = 0;
};

} // namespace

// Three fills of different colours stand for the three sets, so the fill a shape ends up with
// names the set that was chosen.
TEST(ObjectDefaults, ChoosesTheSetByKindOfShape)
{
    const UniquePtr<Brush> line = ObjectDefaultsSolid(255, 0, 0), shape = ObjectDefaultsSolid(0, 255, 0),
                           text = ObjectDefaultsSolid(0, 0, 255);
    auto defaults = ObjectDefaults::Create();
    defaults->SetLineDefaults(SetWithFill(line));
    defaults->SetShapeDefaults(SetWithFill(shape));
    defaults->SetTextDefaults(SetWithFill(text));

    // The rows sit on the edges of the number ranges: 100 and 109 for connectors, 341 and 347 for
    // lines, with 348 just past them falling back to the shape set. The last row reuses connector
    // preset 100 with the text box flag on, which shows that the flag outranks the preset.
    const struct
    {
        const char* name;
        int32_t preset; // -1: a custom path, -2: an open custom path
        bool textBox;
        const UniquePtr<Brush>* expected;
    } cases[] = {
        {"connector preset", 100, false, &line},
        {"last connector", 109, false, &line},
        {"line preset", 341, false, &line},
        {"last line preset", 347, false, &line},
        {"rectangle preset", 300, false, &shape},
        {"after the lines", 348, false, &shape},
        {"closed custom path", -1, false, &shape},
        {"open custom path", -2, false, &line},
        {"text box", 100, true, &text},
    };
    for (const auto& c : cases) {
        // A new shape for each row is needed because defaults don't replace a fill: a reused shape
        // would keep the one from the row before.
        auto s = BareShape();
        if (c.preset < 0)
            SetPath(*s, c.preset == -1);
        else
            s->GetShapeProperties().geometry.presetType = c.preset;
        s->GetRecord().textBox = c.textBox;
        defaults->ApplyTo(*s, false);
        // Compares addresses, not colours: the shape must hold the very brush of the expected set.
        // The row's name is printed on failure.
        EXPECT_EQ(s->GetShapeProperties().fill.Get(), c.expected->Get()) << c.name;
    }

    // A custom geometry without any path is no line.
    auto bare = BareShape();
    defaults->ApplyTo(*bare, false);
    EXPECT_EQ(bare->GetShapeProperties().fill.Get(), shape.Get());

    // An absent set changes nothing.
    auto none = ObjectDefaults::Create();
    auto s = BareShape();
    none->ApplyTo(*s, false);
    EXPECT_TRUE(s->GetShapeProperties().fill.IsEmpty());
}

// The shape has a fill but no effects, while the set offers both, so one call shows a property
// being kept and another being filled in.
TEST(ObjectDefaults, SetsFillOnlyWhatIsMissing)
{
    const SharePtr<DefaultProperty> set = SetWithFill(ObjectDefaultsSolid(0, 255, 0));
    auto s = Shape::CreateInFrame(OptRectF{1, 0, 0, 100, 100}, 0); // grey fill of its own
    // Keeps a handle to the original brush, so the address can be compared after the set was
    // applied.
    const UniquePtr<Brush> own = s->GetShapeProperties().fill;
    ASSERT_FALSE(own.IsEmpty());
    CountingListener listener;
    // Attached after the shape is built, so the count starts with the first ApplyTo.
    s->SetListener(&listener);

    // With true the missing effects stay missing and the listener hears nothing. This call has to
    // come before the one with false, which fills the effects and would hide the difference.
    set->ApplyTo(*s, true);
    EXPECT_TRUE(s->GetShapeProperties().effects.IsEmpty());
    EXPECT_EQ(listener.calls, 0);

    set->ApplyTo(*s, false);
    EXPECT_EQ(s->GetShapeProperties().fill.Get(), own.Get());
    EXPECT_EQ(s->GetShapeProperties().effects.Get(), set->GetEffects().Get());
    // The count is one because the fill was kept and the set's other handles are empty, leaving
    // the effects as the single change.
    EXPECT_EQ(listener.calls, 1); // the effects setter told the listener
}

TEST(ObjectDefaults, CopiesShareNoSetAndCompareEqual)
{
    const auto defaults = CreateDefaultObjectDefaults();
    const auto copy = ObjectDefaults::Clone(defaults.get());
    // Equality looks at the contents: the copy is equal although its three sets live at other
    // addresses, as the next checks show.
    EXPECT_EQ(*copy, *defaults);
    EXPECT_NE(copy->GetLineDefaults().Get(), defaults->GetLineDefaults().Get());
    EXPECT_NE(copy->GetShapeDefaults().Get(), defaults->GetShapeDefaults().Get());
    EXPECT_NE(copy->GetTextDefaults().Get(), defaults->GetTextDefaults().Get());
    // The sets share their interned values.
    EXPECT_EQ(copy->GetShapeDefaults()->GetStyle().Get(), defaults->GetShapeDefaults()->GetStyle().Get());

    auto other = ObjectDefaults::Clone(defaults.get());
    // The built-in text set is present but empty, and an absent set is not equal to it. Code that
    // treats the two alike would break this comparison.
    other->SetTextDefaults(SharePtr<DefaultProperty>());
    EXPECT_NE(*other, *defaults);
    other->SetTextDefaults(SetWithFill(ObjectDefaultsSolid(1, 1, 1)));
    EXPECT_NE(*other, *defaults);

    // Swap exchanges all handles.
    auto a = DefaultProperty::Create();
    auto b = DefaultProperty::Create();
    b->SetFill(ObjectDefaultsSolid(1, 1, 1));
    EXPECT_TRUE(a->NotEquals(*b));
    // Only b had a fill, so after the swap a must have it and b must be empty; a plain copy would
    // fail the second check.
    a->Swap(*b);
    EXPECT_FALSE(a->GetFill().IsEmpty());
    EXPECT_TRUE(b->GetFill().IsEmpty());
}

TEST(ObjectDefaults, BuiltInSetsHoldStylesOnly)
{
    const auto defaults = CreateDefaultObjectDefaults();
    const Color accent1 = Color::FromScheme(Color::kAccent1);
    // A separate colour takes the shade modifier, because the plain accent is still needed for the
    // other references. The modifier list must be set first, since the next line dereferences it.
    Color shaded = accent1;
    shaded.SetModifiers(CreateModifierList());
    AddColorModifier(*shaded.GetModifiers(), ColorMod::Shade, 0.2f);

    // Checks that a set carries a style and no direct property. A failed ASSERT leaves just this
    // lambda, so the remaining sets are still checked.
    const auto expectStyle = [&](const SharePtr<DefaultProperty>& set, int fill, int line,
                                 const Color& lineColor, int fontColor) {
        ASSERT_FALSE(set.IsEmpty());
        EXPECT_TRUE(set->GetFill().IsEmpty());
        EXPECT_TRUE(set->GetLine().IsEmpty());
        EXPECT_TRUE(set->GetEffects().IsEmpty());
        EXPECT_TRUE(set->GetScene3D().IsEmpty());
        EXPECT_TRUE(set->GetSp3D().IsEmpty());
        // The third reference has index 0 in both sets; the fill and line indexes, the line colour
        // and the font colour are what the callers vary.
        const auto expected = Style::Create(StyleRef::Create(fill, accent1),
                                            StyleRef::Create(line, lineColor), StyleRef::Create(0, accent1),
                                            StyleRef::Create(kFontRefMinor, Color::FromScheme(fontColor)));
        ASSERT_FALSE(set->GetStyle().IsEmpty());
        EXPECT_EQ(*set->GetStyle(), *expected);
    };
    expectStyle(defaults->GetLineDefaults(), 0, 1, accent1, Color::kTx1);
    expectStyle(defaults->GetShapeDefaults(), 1, 2, shaded, Color::kLt1);
    EXPECT_TRUE(defaults->GetTextDefaults()->Equals(*DefaultProperty::Create()));
}

// Uses the fixture under its own alias, because googletest does not allow TEST and TEST_F in one
// suite.
TEST_F(ObjectDefaultsTheme, ThemesInheritObjectDefaults)
{
    const Theme* fallback = GetDefaultTheme().Get();
    ASSERT_NE(fallback->GetObjectDefaults(false), nullptr);
    EXPECT_EQ(*fallback->GetObjectDefaults(false), *CreateDefaultObjectDefaults());
    // Created with false, the theme has no defaults of its own: asking with false gives null,
    // asking with true gives the default theme's object itself, not a copy.
    auto theme = Theme::CreateDefault(false);
    EXPECT_EQ(theme->GetObjectDefaults(false), nullptr);
    EXPECT_EQ(theme->GetObjectDefaults(true), fallback->GetObjectDefaults(false));

    // A copy of the theme holds its own copy; a change makes the themes differ.
    auto standalone = Theme::CreateDefault(true);
    const auto copy = Theme::Create(*standalone);
    EXPECT_NE(copy->GetObjectDefaults(false), standalone->GetObjectDefaults(false));
    EXPECT_EQ(*copy, *standalone);
    copy->SetObjectDefaults(ObjectDefaults::Create());
    EXPECT_NE(*copy, *standalone);
}

// Follows the built-in sets into shapes: the style arrives, while fill and line stay empty because
// the sets hold none.
TEST(ObjectDefaults, BuiltInDefaultsGiveNewShapesTheirStyle)
{
    const auto defaults = CreateDefaultObjectDefaults();
    auto shape = BareShape();
    shape->GetShapeProperties().geometry.presetType = 300;
    defaults->ApplyTo(*shape, false);
    EXPECT_TRUE(shape->GetShapeProperties().fill.IsEmpty());
    EXPECT_TRUE(shape->GetShapeProperties().line.IsEmpty());
    ASSERT_FALSE(shape->GetStyle().IsEmpty());
    EXPECT_EQ(shape->GetStyle()->GetFillRef()->idx, 1);
    EXPECT_EQ(shape->GetStyle()->GetLineRef()->idx, 2);

    auto connector = BareShape();
    connector->GetShapeProperties().geometry.presetType = 100;
    defaults->ApplyTo(*connector, false);
    EXPECT_EQ(connector->GetStyle()->GetFillRef()->idx, 0);
    EXPECT_EQ(connector->GetStyle()->GetLineRef()->idx, 1);

    // A text box gets nothing; a shape with a style keeps it.
    auto textBox = BareShape();
    textBox->GetRecord().textBox = true;
    defaults->ApplyTo(*textBox, false);
    EXPECT_TRUE(textBox->GetStyle().IsEmpty());
    const UniquePtr<Style> own = connector->GetStyle();
    // Changing the preset to 300 makes the shape set apply, which would bring fill index 1 and
    // line index 2. The style from the first call must survive that.
    connector->GetShapeProperties().geometry.presetType = 300;
    defaults->ApplyTo(*connector, false);
    EXPECT_EQ(connector->GetStyle().Get(), own.Get());

    // A set's line reaches a shape without one.
    auto set = DefaultProperty::Create();
    set->SetLine(UniquePtr<Pen>::Adopt(Pen::CreateDefault()));
    auto lined = BareShape();
    set->ApplyTo(*lined, false);
    EXPECT_EQ(lined->GetShapeProperties().line.Get(), set->GetLine().Get());
}
