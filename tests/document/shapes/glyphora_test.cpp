/*
 * Checks word art from text to pixels: measuring lines, building the outline, filling it, and the
 * locks, copies and undo around it. SetWordArt stores the text, font size, shape and face, and
 * fits the frame to the measured text when the font size changes. BuildOutline then stretches the
 * glyphs to the width and height it is given, independent of the frame. Drawing paints that
 * outline grey first and puts the shape's own fill on top.
 */
#include "document/shapes/glyphora.h"
#include "document/shapes/izorshape.h"
#include "document/shapes/shapefactory.h"
#include "shape/form/worldtransform.h"
#include "shape/render/pathmodel.h"
#include "shape/style/shapesurface.h"
#include "shape/style/solidbrush.h"
#include "tests/document/formdrawing.h"
#include "tests/shape/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

using namespace Qel::Shape;
using Qel::Memory::UniquePtr;

namespace {

constexpr float kGlyphoraInch = 914400.0f;

// Starts inverted, so that the first point replaces all four edges; an empty list leaves left
// greater than right. The negated max is needed because min() of a float is the smallest positive
// value, not the lowest.
struct Extent
{
    float left = std::numeric_limits<float>::max();
    float top = std::numeric_limits<float>::max();
    float right = -std::numeric_limits<float>::max();
    float bottom = -std::numeric_limits<float>::max();
    size_t commands = 0;
};

// The span of the outline's command end points.
Extent ExtentOf(const PathCommandList& list)
{
    Extent e;
    e.commands = list.GetCount();
    for (size_t i = 0; i < list.GetCount(); ++i) {
        // Only end points count, so control points lying outside a curve do not widen the span.
        const PointF p = list.GetCommand(i).EndPoint(nullptr);
        e.left = std::min(e.left, p.x);
        e.top = std::min(e.top, p.y);
        e.right = std::max(e.right, p.x);
        e.bottom = std::max(e.bottom, p.y);
    }
    return e;
}

void Place(CZorGlyphora& art, float x, float y, float w, float h)
{
    art.SetTransform(Transformation(OptRectF{1, x, y, w, h}, Qel::Util::Degree(0)));
}

using DocDraw::Keep;

} // namespace

TEST(Glyphora, MeasuringAndNaturalSize)
{
    CZorGlyphora art;
    art.SetWordArt(u"Wide line", 40, 0, 0, u"DejaVu Sans", false, false);
    const SizeF one = art.MeasureText();
    ASSERT_GT(one.width, 0);
    // The font size changed: the shape takes the measured size.
    const Transformation t = GetWorldTransform(art);
    // MeasureText answers in pixels of 1/96 inch and the frame is in shape units, 9525 to the
    // pixel: a width of 100 becomes 952500.
    EXPECT_FLOAT_EQ(t.frame.width, one.width * kGlyphoraInch / 96);
    EXPECT_FLOAT_EQ(t.frame.height, one.height * kGlyphoraInch / 96);

    art.SetWordArt(u"ab\nWide line\nc", 40, 0, 0, u"DejaVu Sans", false, false);
    const SizeF three = art.MeasureText();
    EXPECT_FLOAT_EQ(three.width, one.width);          // the widest line
    EXPECT_FLOAT_EQ(three.height, 3 * one.height);    // three line heights
    EXPECT_EQ(GetWorldTransform(art).frame, t.frame); // only the text changed: the size stays

    // A face name too long for the font record is cut, never overrun.
    const CQelStringW longName(u"An Extraordinarily Long Typeface Name Beyond Thirty Two");
    art.SetWordArt(u"Long", 24, 0, 0, longName, true, true);
    EXPECT_LE(art.ChooseFaceName().GetLength(), kGlyphoraFaceNameMax);
    EXPECT_GT(art.MeasureText().width, 0);
    EXPECT_GT(art.BuildOutline(2 * kGlyphoraInch, kGlyphoraInch)->GetCount(), 0u);
}

TEST(Glyphora, StraightShapesFillTheFrameCurvedOnesBend)
{
    CZorGlyphora art;
    art.SetWordArt(u"HI", 36, 0, 0, u"DejaVu Sans", false, true);
    struct Case
    {
        unsigned shape;
        float top, bottom; // share of the height the outline's points span
    } cases[] = {{0, 0.0f, 1.0f}, {1, 0.0f, 1.0f}, {2, 0.0f, 1.0f}, {3, 0.0f, 1.0f}, {6, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        // Changes the settings in place, without going through SetWordArt.
        art.GetSettingsRef().shapeIndex = c.shape;
        const std::unique_ptr<PathCommandList> outline =
            art.BuildOutline(4 * kGlyphoraInch, 2 * kGlyphoraInch);
        const Extent e = ExtentOf(*outline);
        ASSERT_GT(e.commands, 4u) << c.shape;
        // 3 percent of the height, 0.03 x 1828800 = 54864 units. The same distance serves left and
        // right, where it is 1.5 percent of the width.
        const float tolerance = 0.03f * 2 * kGlyphoraInch;
        EXPECT_NEAR(e.left, 0, tolerance) << c.shape;
        EXPECT_NEAR(e.right, 4 * kGlyphoraInch, tolerance) << c.shape;
        EXPECT_NEAR(e.top, c.top * 2 * kGlyphoraInch, tolerance) << c.shape;
        EXPECT_NEAR(e.bottom, c.bottom * 2 * kGlyphoraInch, tolerance) << c.shape;
    }
    // Plain word art keeps the curves of the glyphs; curved shapes flatten them.
    art.GetSettingsRef().shapeIndex = 0;
    // A round letter, since the straight strokes of HI have no curves to find.
    art.GetSettingsRef().text = u"O";
    const std::unique_ptr<PathCommandList> plain = art.BuildOutline(2 * kGlyphoraInch, 2 * kGlyphoraInch);
    bool curves = false;
    for (size_t i = 0; i < plain->GetCount(); ++i)
        curves = curves || plain->GetCommand(i).type == PathCommandType::CubicBezTo;
    EXPECT_TRUE(curves);
}

TEST(Glyphora, DrawsTheOutlineInTheShapesFill)
{
    struct Case
    {
        unsigned shape;
        const char* name;
    } cases[] = {{0, "wordart-plain"}, {3, "wordart-arch-up"}, {5, "wordart-wave"}};
    for (const Case& c : cases) {
        CZorGlyphora art;
        art.SetWordArt(u"Word Art", 40, 0, c.shape, u"DejaVu Sans", false, true);
        // At half scale this frame covers 240 by 96 pixels, from (24, 24) to (264, 120) in the
        // image.
        Place(art, 0.5f * kGlyphoraInch, 0.5f * kGlyphoraInch, 5 * kGlyphoraInch, 2 * kGlyphoraInch);
        art.SetFill(UniquePtr<Brush>::Adopt(SolidBrush::Create(Color::FromRgb(0x20, 0x40, 0xC0))));
        const Render::ImagePtr image = DocDraw::DrawForm(art, 288, 144, 0.5f);
        Keep(image, c.name);
        // Only pixels of the exact fill colour count, so blended edges are left out. The upper
        // bound is the whole frame, 240 x 96 = 23040, which a solid rectangle in place of letters
        // would reach.
        int filled = 0;
        for (int y = 0; y < 144; ++y)
            for (int x = 0; x < 288; ++x)
                filled += (ShapeTest::PixelOf(image->GetImpl(), x, y) & 0xFFFFFF) == 0x2040C0u;
        EXPECT_GT(filled, 500) << c.name; // the letters are painted
        EXPECT_LT(filled, 240 * 96) << c.name;
    }
}

TEST(Glyphora, LettersWithoutAFillOfTheirOwnAreGrey)
{
    // The outline is filled grey before the shape's own fill: a word art
    // without fill shows grey letters, one with a solid fill its colour.
    const auto count = [](const Render::ImagePtr& image, uint32_t colour) {
        int n = 0;
        for (int y = 0; y < 144; ++y)
            for (int x = 0; x < 288; ++x)
                n += (ShapeTest::PixelOf(image->GetImpl(), x, y) & 0xFFFFFF) == colour;
        return n;
    };
    CZorGlyphora art;
    art.SetWordArt(u"Word Art", 40, 0, 0, u"DejaVu Sans", false, true);
    Place(art, 0.5f * kGlyphoraInch, 0.5f * kGlyphoraInch, 5 * kGlyphoraInch, 2 * kGlyphoraInch);
    art.SetFill(UniquePtr<Brush>::Adopt(EmptyBrush::Create()));
    const Render::ImagePtr open = DocDraw::DrawForm(art, 288, 144, 0.5f);
    Keep(open, "wordart-no-fill");
    EXPECT_GT(count(open, 0x808080u), 500);
    art.SetFill(UniquePtr<Brush>::Adopt(SolidBrush::Create(Color::FromRgb(0x20, 0x40, 0xC0))));
    const Render::ImagePtr filled = DocDraw::DrawForm(art, 288, 144, 0.5f);
    EXPECT_GT(count(filled, 0x2040C0u), 500);
    // The solid fill has to cover the grey beneath it: fewer than 50 such pixels may remain,
    // against more than 500 with the empty brush.
    EXPECT_LT(count(filled, 0x808080u), 50);
}

TEST(Glyphora, LocksFrozenPlacementAndVisits)
{
    CZorGlyphora art;
    // Word art keeps these locked whatever is asked for.
    for (unsigned lock : {6u, 7u, 10u, 11u, 12u, 13u}) {
        art.SetLocked(lock, false);
        EXPECT_TRUE(art.IsLocked(lock)) << lock;
    }
    EXPECT_FALSE(art.IsLocked(14));
    Place(art, 0, 0, kGlyphoraInch, kGlyphoraInch);
    art.SetLocked(LockContentsFrozen, true);
    // While the contents are frozen the record keeps the first frame, but the new placement is not
    // lost: once the lock is cleared, GetTransform returns it.
    Place(art, kGlyphoraInch, kGlyphoraInch, 2 * kGlyphoraInch, kGlyphoraInch);
    EXPECT_EQ(art.GetRecord().shapeProperties.transformation.frame,
              (OptRectF{1, 0, 0, kGlyphoraInch, kGlyphoraInch}));
    art.SetLocked(LockContentsFrozen, false);
    EXPECT_EQ(art.GetTransform().frame,
              (OptRectF{1, kGlyphoraInch, kGlyphoraInch, 2 * kGlyphoraInch, kGlyphoraInch}));

    EXPECT_EQ(ClassifyShape(&art), kShapeKindWordArt);
    EXPECT_EQ(AsGlyphora(&art), &art);

    std::unique_ptr<Form> copy = art.Clone();
    EXPECT_TRUE(copy->Equals(art));
    // The copy has settings of its own, so a change there makes the two unequal.
    static_cast<CZorGlyphora&>(*copy).GetSettingsRef().bold = 1;
    EXPECT_FALSE(copy->Equals(art));

    // Undo of a settings change through the snapshot (bit 32).
    art.SetWordArt(u"Before", 10, 0, 0, u"DejaVu Sans", false, false);
    Qel::Memory::SharePtr<Data> snapshot;
    // The set bit is the lowest of the second 32-bit word, hence bit 32. The snapshot has to be
    // taken before the change, because it keeps the settings found at that moment.
    Qel::Type::Flag mask(0, 1);
    art.CreateData(snapshot, mask);
    art.SetWordArt(u"After", 10, 2, 3, u"DejaVu Serif", true, false);
    // Swap exchanges the stored settings with the current ones: the first call undoes the change,
    // and the second, with After now in the snapshot, redoes it.
    snapshot->Swap();
    EXPECT_EQ(art.GetSettings().text, CQelStringW(u"Before"));
    EXPECT_EQ(art.GetSettings().shapeIndex, 0u);
    snapshot->Swap();
    EXPECT_EQ(art.GetSettings().text, CQelStringW(u"After"));
}
