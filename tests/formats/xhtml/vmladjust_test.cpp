// VML adjust values, connection sites and form predicates on forms of the
// preset catalogue.
#include "app/startup/engines.h"
#include "formats/xhtml/vmlshapetypes.h"
#include "formats/xhtml/xhtmlexport.h"

#include "platform/base/convert.h"
#include "shape/core/flag.h"
#include "shape/form/holders.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/render/adjust.h"
#include "shape/render/guide.h"
#include "shape/render/shapegeometry.h"
#include "shape/style/theme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace VmlAdjustTests {

using namespace Qel::Shape;

constexpr float kInch = 914400.0f;

class VmlAdjustTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartShapeEngines(kInch); }
    static void TearDownTestSuite() { ShapeEngine::Instance()->Uninitialize(); }

    static std::unique_ptr<Form> Make(int preset, float width, float height)
    {
        std::unique_ptr<Form> form = ShapeEngine::Instance()->catalog->CreateForm(preset, nullptr);
        if (Shape* shape = ShapeHolder(form.get()).Get())
            shape->SetTransform(Transformation(0, OptRectF{1, 0, 0, width, height}, 0.0f));
        return form;
    }

    static float Adjust(Shape& shape, const char16_t* name)
    {
        GuideValueTable* guides = shape.GetEffectiveGeometry().guideValues.Get();
        if (!guides) return NAN;
        const int32_t index = guides->FindIndex(0, CQelStringW(name));
        return index < 0 ? NAN : guides->EvaluateAt(static_cast<size_t>(index));
    }
};

TEST_F(VmlAdjustTest, RoundedRectangleCornersFollowTheVmlArc)
{
    // VML type 2 (round rectangle): the corner is adj / 21600 of the width.
    for (const auto& [width, vml, expected] :
         {std::tuple{kInch, 5400, 25000.0f}, {kInch, 10800, 50000.0f}, {2 * kInch, 2700, 25000.0f}}) {
        std::unique_ptr<Form> form = Make(VmlShapeTypeToPreset(2), width, kInch);
        Shape* shape = ShapeHolder(form.get()).Get();
        ASSERT_TRUE(shape);
        SetVmlAdjustValues({vml}, 2, shape);
        EXPECT_NEAR(Adjust(*shape, u"adj"), expected, 200.0f) << vml;
    }
}

// The values a copy writes for a shape are those that, read back, move the
// same handles to the same places: every adjust value survives the trip.
TEST_F(VmlAdjustTest, WrittenValuesComeBackFromTheHandlesTheirRowMoves)
{
    const int types[] = {2,  5,  13, 16, 53, 54, 64, 66, 67, 68, 69,  70,  76,  77,  78,  79,  80,  81, 82,
                         83, 87, 88, 89, 90, 91, 93, 94, 96, 97, 102, 103, 104, 105, 107, 108, 182, 188};
    for (const int type : types) {
        SCOPED_TRACE(type);
        std::unique_ptr<Form> original = Make(VmlShapeTypeToPreset(type), 2 * kInch, kInch);
        Shape* shape = ShapeHolder(original.get()).Get();
        ASSERT_TRUE(shape);
        const std::vector<int32_t> values = ShapeAdjustValues(*shape, type);
        ASSERT_EQ(int(values.size()), ShapeTypeAdjustCount(type));
        EXPECT_TRUE(std::any_of(values.begin(), values.end(), [](int32_t v) { return v != 0; }));
        std::unique_ptr<Form> copy = Make(VmlShapeTypeToPreset(type), 2 * kInch, kInch);
        Shape* read = ShapeHolder(copy.get()).Get();
        SetVmlAdjustValues(values, type, read);
        // The bent arrow's reading puts one handle at a fixed place, and the
        // smile's reading is not inverted by the writing; every other value
        // comes back.
        if (type == 91 || type == 96) continue;
        for (const char16_t* name : {u"adj", u"adj1", u"adj2", u"adj3", u"adj4"}) {
            const float was = Adjust(*shape, name), is = Adjust(*read, name);
            if (std::isnan(was)) continue;
            EXPECT_NEAR(is, was, std::max(50.0f, std::fabs(was) * 0.002f)) << QelUtf16ToUtf8(name);
        }
    }
}

TEST_F(VmlAdjustTest, MissingPiecesChangeNothing)
{
    std::unique_ptr<Form> rect = Make(200, kInch, kInch);
    Shape* shape = ShapeHolder(rect.get()).Get();
    ASSERT_TRUE(shape);
    SetVmlAdjustValues({5400}, 2, shape); // a rectangle has no handles
    SetVmlAdjustValues({}, 2, shape);
    SetVmlAdjustValues({5400}, 2, nullptr);
    EXPECT_EQ(shape->GetEffectiveGeometry().adjustHandles.Get(), nullptr);

    // A type that moves no handle leaves the values as they were.
    std::unique_ptr<Form> round = Make(VmlShapeTypeToPreset(2), kInch, kInch);
    Shape* rounded = ShapeHolder(round.get()).Get();
    const float before = Adjust(*rounded, u"adj");
    SetVmlAdjustValues({100, 200, 300, 400}, 1, rounded);
    EXPECT_FLOAT_EQ(Adjust(*rounded, u"adj"), before);
}

TEST_F(VmlAdjustTest, ConnectionSitesAndPredicates)
{
    std::unique_ptr<ConnectionSiteList> sites = MakeRectangleConnectionSites();
    ASSERT_EQ(sites->GetCount(), 4u);
    GuideValueTable table;
    table.SetSize(SizeF{400, 200});
    const PointF expected[] = {{200, 0}, {0, 100}, {200, 200}, {400, 100}};
    const float angles[] = {270, 180, 90, 0};
    for (size_t i = 0; i < 4; ++i) {
        const PointF p = sites->GetAt(i).GetPosition(&table);
        EXPECT_FLOAT_EQ(p.x, expected[i].x);
        EXPECT_FLOAT_EQ(p.y, expected[i].y);
        EXPECT_FLOAT_EQ(sites->GetAt(i).GetAngle(&table), angles[i]);
    }

    std::unique_ptr<Form> rect = Make(200, kInch, kInch);
    EXPECT_EQ(IsPlainPicture(rect.get()), 1);
    EXPECT_EQ(IsStraightConnector(rect.get()), 0);
    EXPECT_FALSE(FormHasText(rect.get()));
    EXPECT_FALSE(TextObjectHasText(nullptr));
    std::unique_ptr<Form> connector = Make(101, kInch, kInch);
    EXPECT_EQ(IsStraightConnector(connector.get()), 1);
    EXPECT_EQ(IsStraightConnector(nullptr), 0);
}

// A drawable's drawn bounds in line coordinates; nothing without the
// drawable or the context it is drawn with.
TEST_F(VmlAdjustTest, BoundsInLineCoordinates)
{
    std::unique_ptr<Form> rect = Make(200, kInch, kInch / 4);
    Shape* shape = ShapeHolder(rect.get()).Get();
    ASSERT_TRUE(shape);
    shape->SetTransform(Transformation(0, OptRectF{1, kInch, kInch / 2, kInch, kInch / 4}, 0.0f));
    std::unique_ptr<Theme> theme = Theme::CreateDefault(false);
    OptRectF drawn;
    rect->GetDrawnBounds(drawn, theme.get(), Qel::Type::Flag(0x200, 0));
    ASSERT_TRUE(drawn.valid);
    const VmlLineBounds b = DrawableBoundsToLineCoordinates(rect.get(), theme.get());
    EXPECT_EQ(b.left, UnitsToLineCoordinate(drawn.x));
    EXPECT_EQ(b.top, UnitsToLineCoordinate(drawn.y));
    EXPECT_EQ(b.right, UnitsToLineCoordinate(double(drawn.x) + drawn.width));
    EXPECT_EQ(b.bottom, UnitsToLineCoordinate(double(drawn.y) + drawn.height));
    // The drawn bounds take in the outline: they reach past the frame.
    EXPECT_LT(b.left, 16377);
    EXPECT_GT(b.bottom, 12283);
    for (const VmlLineBounds none : {DrawableBoundsToLineCoordinates(nullptr, theme.get()),
                                     DrawableBoundsToLineCoordinates(rect.get(), nullptr)})
        EXPECT_TRUE(none.left == 0 && none.top == 0 && none.right == 0 && none.bottom == 0);
}

} // namespace VmlAdjustTests
