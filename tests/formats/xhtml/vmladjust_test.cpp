// VML adjust values, connection sites and form predicates on forms of the
// preset catalogue.
#include "app/startup/engines.h"
#include "formats/xhtml/vmlshapetypes.h"

#include "shape/core/flag.h"
#include "shape/form/holders.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/render/adjust.h"
#include "shape/render/guide.h"
#include "shape/render/shapegeometry.h"
#include "shape/style/theme.h"

#include <gtest/gtest.h>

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
