// Gradient and picture fills of runs: the brushes' geometry and blends, and
// runs of block characters drawn with them through the painter and probed.
#include "text/paint/textfillbrush.h"

#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "shape/core/colormap.h"
#include "shape/render/imagesource.h"
#include "shape/style/color.h"
#include "shape/style/effectlist.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/imagebrush.h"
#include "shape/style/theme.h"
#include "text/fonts/facechoice.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/textfont.h"
#include "text/model/textbrush.h"
#include "text/paint/textgdipluspainter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Qel::Gdiplus;
using Qel::Shape::Color;
using Qel::Shape::GradientBrush;
using Qel::Shape::OptRectF;
using Qel::Shape::Render::OffsetRect;

namespace {

constexpr ARGB kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// Builds a source gradient for the brush makers under test. Stops go in at the end of the list, so
// they keep the order the caller gives. FromRgb takes only the three low colour bytes, so the
// alpha of each ARGB is dropped. The style is set after Create, which does not take one.
std::unique_ptr<GradientBrush> Gradient(GradientBrush::Style style, float angle,
                                        std::vector<std::pair<ARGB, float>> stops, OffsetRect focus = {})
{
    Qel::Shape::GradientStops list;
    for (const auto& [argb, position] : stops)
        list.Insert(list.GetCount(), Color::FromRgb(BYTE(argb >> 16), BYTE(argb >> 8), BYTE(argb)), position);
    auto brush = GradientBrush::Create(list, angle, focus, {});
    brush->SetStyle(style);
    return brush;
}

// What a brush holds as its colour blend, in two parallel lists: colors[i] stands at positions[i].
struct Blend
{
    std::vector<ARGB> colors;
    std::vector<float> positions;
};

// A template because the linear and the path gradient brush offer the same two calls. The count
// must be read first, since the lists are sized to it before the brush fills them.
template <class B>
Blend BlendOf(const B& brush)
{
    Blend b;
    const INT n = brush.GetInterpolationColorCount();
    b.colors.resize(size_t(n));
    b.positions.resize(size_t(n));
    brush.GetInterpolationColors(b.colors.data(), b.positions.data(), n);
    return b;
}

// Angle 0 runs from the left edge, 10, to 10 + 100 = 110, and 180 swaps the two ends. Both points
// keep the top, 20, as the line is level.
TEST(TextFillBrush, LinearGradientsRunFromTheCornerTheAngleLeaves)
{
    const OptRectF run{1, 10, 20, 100, 50};
    struct Case
    {
        float angle;
        PointF start, end;
    } cases[] = {
        {0, {10, 20}, {110, 20}},
        {180, {110, 20}, {10, 20}},
    };
    const auto red0blue1 = std::vector<std::pair<ARGB, float>>{{kRed, 0.2f}, {kBlue, 0.7f}};
    for (const Case& c : cases) {
        const auto brush = MakeTextGradientBrush(Qel::Shape::kColorOutputAsIs, nullptr,
                                                 *Gradient(GradientBrush::kLinear, c.angle, red0blue1), run);
        ASSERT_NE(brush, nullptr);
        // The static_cast below checks nothing itself, so the type must be settled first.
        ASSERT_EQ(brush->GetType(), BrushType::LinearGradient);
        const auto& linear = static_cast<const LinearGradientBrush&>(*brush);
        PointF points[2];
        linear.GetLinePoints(points);
        EXPECT_NEAR(points[0].X, c.start.X, 1e-3) << c.angle;
        EXPECT_NEAR(points[0].Y, c.start.Y, 1e-3);
        EXPECT_NEAR(points[1].X, c.end.X, 1e-3);
        EXPECT_NEAR(points[1].Y, c.end.Y, 1e-3);
        // The stops padded to the ends: red 0, red 0.2, blue 0.7, blue 1.
        const Blend blend = BlendOf(linear);
        EXPECT_EQ(blend.colors, (std::vector<ARGB>{kRed, kRed, kBlue, kBlue}));
        // Compared exactly, since 0.2f and 0.7f should pass through without arithmetic; the path
        // gradient's positions below are computed and get a tolerance.
        EXPECT_EQ(blend.positions, (std::vector<float>{0, 0.2f, 0.7f, 1}));
    }
    // At 45 degrees over a square: from one corner to the opposite one.
    const auto diagonal =
        MakeTextGradientBrush(Qel::Shape::kColorOutputAsIs, nullptr,
                              *Gradient(GradientBrush::kLinear, 45, red0blue1), OptRectF{1, 0, 0, 40, 40});
    PointF points[2];
    static_cast<const LinearGradientBrush&>(*diagonal).GetLinePoints(points);
    EXPECT_NEAR(points[0].X, 0, 0.05);
    EXPECT_NEAR(points[1].X, 40, 0.05);
    EXPECT_NEAR(points[1].Y, 40, 0.05);
}

// The focus offsets of 0.5 from each side meet in the middle, so the focus shrinks to a point at
// (80 / 2, 40 / 2) = (40, 20) and the focus scales are 0.
TEST(TextFillBrush, PathGradientsCountFromTheBoundary)
{
    const OptRectF run{1, 0, 0, 80, 40};
    const auto brush =
        MakeTextGradientBrush(Qel::Shape::kColorOutputAsIs, nullptr,
                              *Gradient(GradientBrush::kCircle, 0, {{kRed, 0.2f}, {kBlue, 0.7f}},
                                        OffsetRect{0.5f, 0.5f, 0.5f, 0.5f}),
                              run);
    ASSERT_NE(brush, nullptr);
    ASSERT_EQ(brush->GetType(), BrushType::PathGradient);
    const auto& path = static_cast<const PathGradientBrush&>(*brush);
    // Starting at -1 makes the zeros expected below prove that the brush wrote them.
    float fx = -1, fy = -1;
    path.GetFocusScales(&fx, &fy);
    EXPECT_EQ(fx, 0);
    EXPECT_EQ(fy, 0);
    PointF centre;
    path.GetCenterPoint(&centre);
    EXPECT_FLOAT_EQ(centre.X, 40);
    EXPECT_FLOAT_EQ(centre.Y, 20);
    const Blend blend = BlendOf(path);
    // A path gradient counts from 0 at the boundary to 1 at the centre, while the stops count
    // outwards, so the order turns round and each position becomes 1 minus the stop: blue 0.7 goes
    // to 0.3, red 0.2 to 0.8. Blue is then padded at 0 and red at 1.
    EXPECT_EQ(blend.colors, (std::vector<ARGB>{kBlue, kBlue, kRed, kRed}));
    ASSERT_EQ(blend.positions.size(), 4u);
    EXPECT_NEAR(blend.positions[1], 0.3f, 1e-6);
    EXPECT_NEAR(blend.positions[2], 0.8f, 1e-6);

    // Rectangle and shape styles are rectangle paths; other styles none.
    for (auto style : {GradientBrush::kRectangle, GradientBrush::kShape}) {
        const auto rect = MakeTextGradientBrush(Qel::Shape::kColorOutputAsIs, nullptr,
                                                *Gradient(style, 0, {{kRed, 0}, {kBlue, 1}}), run);
        ASSERT_NE(rect, nullptr);
        // Four points are the corners of the run's rectangle.
        EXPECT_EQ(static_cast<const PathGradientBrush&>(*rect).GetPointCount(), 4);
    }
    // Such a style gives no brush at all rather than a solid fallback, so a caller has to be ready
    // for null.
    EXPECT_EQ(MakeTextGradientBrush(Qel::Shape::kColorOutputAsIs, nullptr,
                                    *Gradient(GradientBrush::Style(4), 0, {{kRed, 0}, {kBlue, 1}}), run),
              nullptr);
}

// A single stop gives its own colour wherever it stands, here at 0.4, and an empty list gives
// opaque black. The circle style has no say in either case.
TEST(TextFillBrush, FewerThanTwoStopsPaintSolid)
{
    const OptRectF run{1, 0, 0, 10, 10};
    // The cast keeps both pairs of one type however ARGB is defined, which the braced list needs
    // for the loop to deduce its element.
    for (auto [stops, argb] : {std::pair{std::vector<std::pair<ARGB, float>>{{kBlue, 0.4f}}, kBlue},
                               std::pair{std::vector<std::pair<ARGB, float>>{}, ARGB(0xFF000000)}}) {
        const auto brush = MakeTextGradientBrush(Qel::Shape::kColorOutputAsIs, nullptr,
                                                 *Gradient(GradientBrush::kCircle, 0, stops), run);
        ASSERT_NE(brush, nullptr);
        ASSERT_EQ(brush->GetType(), BrushType::SolidColor);
        EXPECT_EQ(static_cast<const SolidBrush&>(*brush).GetColor(), argb);
    }
}

// A 40 x 20 picture: red on the left half, green on the right.
Qel::Shape::Render::ImageSourcePtr TwoColourPicture()
{
    Bitmap bitmap(40, 20);
    {
        // The graphics ends with this block, so drawing is over before the bitmap is encoded.
        std::unique_ptr<Graphics> g(Graphics::FromImage(&bitmap));
        SolidBrush red(kRed), green(0xFF00FF00);
        g->FillRectangle(&red, RectF{0, 0, 20, 20});
        g->FillRectangle(&green, RectF{20, 0, 20, 20});
    }
    CLSID png;
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function returning
    // void.
    EXPECT_TRUE(FindEncoderByMimeType(u"image/png", &png));
    std::vector<BYTE> bytes;
    EXPECT_EQ(bitmap.Save(bytes, &png), Status::Ok);
    return Qel::Shape::Render::ImageSourceRegistry::Acquire(
        CQelStringW(u"two.png"),
        Qel::Shape::StreamDataPtr::Adopt(std::make_unique<Qel::Shape::StreamData>(std::move(bytes))), true);
}

TEST(TextFillBrush, PicturesStretchOverTheRunOrTile)
{
    const auto source = TwoColourPicture();
    ASSERT_FALSE(source.IsEmpty());
    const auto stretched =
        Qel::Shape::ImageBrush::Create(source, Qel::Shape::Render::TileNone, 0, 0, 1, 1, nullptr, {});
    const float offset = 5;
    auto brush =
        MakeTextPictureBrush(*stretched, 10, 20, 120, 60, 100, &offset, Qel::Shape::kColorOutputAsIs);
    ASSERT_NE(brush, nullptr);
    ASSERT_EQ(brush->GetType(), BrushType::TextureFill);
    Matrix m;
    static_cast<const TextureBrush&>(*brush).GetTransform(&m);
    float e[6];
    m.GetElements(e);
    // Elements 0 and 3 are the scales across and down: 120 / 40 = 3 and 60 / 20 = 3. Elements 4
    // and 5 are the shift, and the offset of 5 moves only the horizontal one.
    EXPECT_FLOAT_EQ(e[0], 3);
    EXPECT_FLOAT_EQ(e[3], 3);
    EXPECT_FLOAT_EQ(e[4], 15); // the run's left and the offset
    EXPECT_FLOAT_EQ(e[5], 20);
    EXPECT_EQ(static_cast<const TextureBrush&>(*brush).GetWrapMode(), WrapMode::Clamp);

    const auto tiled =
        Qel::Shape::ImageBrush::Create(source, Qel::Shape::Render::TileFlipX, 0, 0, 1, 1, nullptr, {});
    brush = MakeTextPictureBrush(*tiled, 10, 20, 120, 60, 50, nullptr, Qel::Shape::kColorOutputAsIs);
    ASSERT_NE(brush, nullptr);
    static_cast<const TextureBrush&>(*brush).GetTransform(&m);
    m.GetElements(e);
    // When tiling, the scale follows the 50 passed in and not the size of the run, so the 40 x 20
    // picture repeats as tiles of 20 x 10.
    EXPECT_FLOAT_EQ(e[0], 0.5f);
    EXPECT_FLOAT_EQ(e[3], 0.5f);
    EXPECT_EQ(static_cast<const TextureBrush&>(*brush).GetWrapMode(), WrapMode::TileFlipX);

    // A picture fill without a source yields null, not an empty texture.
    Qel::Shape::ImageBrush empty;
    EXPECT_EQ(MakeTextPictureBrush(empty, 0, 0, 10, 10, 100, nullptr, Qel::Shape::kColorOutputAsIs), nullptr);
}

// Runs of full blocks drawn through the painter with a fill brush.
class FilledRun : public ::testing::Test
{
protected:
    // The face name that Draw interns goes in under this key, so TearDown can take it out of the
    // font manager's table, which outlives the test.
    void SetUp() override { key.values[0] = 0xF111; }
    void TearDown() override { table.RemoveKey(key); }
    // Draws eight blocks filling (0, 0) to (160, ~40) with the run fill.
    void Draw(const CZorTextBrush& fill)
    {
        std::unique_ptr<Graphics> graphics(Graphics::FromImage(&bitmap));
        graphics->Clear(0xFFFFFFFF);
        // Declared after the graphics and so destroyed before it, as the painter works on the bare
        // pointer.
        CZorTextGdiplusPainter painter(graphics.get(), &table, 0, 0);
        // The same key must go to InternFaceName below, because the face index it returns belongs
        // to the names under that key.
        painter.SetFaceTableKey(key);
        CZorTextFont font;
        font.SetFaceIndex(WORD(InternFaceName(CQelStringW(u"DejaVu Sans"), table, key)));
        font.SetSize(30); // 40 pixels
        painter.SetFont(font);
        const Qel::Shape::ColorMap map;
        const auto theme = Qel::Shape::Theme::CreateDefault(true);
        // The brush is laid over the whole run, not over one block, so a gradient or picture spans
        // all eight. The release hands ownership to the painter.
        painter.SetBrush(MakeTextFillBrush(fill, &map, theme.get(), Qel::Shape::kColorOutputAsIs,
                                           TextFillRect{0, 0, 160, 40})
                             .release());
        std::vector<TextPointF> at;
        float width[8];
        // One block is measured and its width serves as the step for all eight: at 20 pixels the
        // last starts at 140 and the run ends at 160, the brush's right edge.
        ASSERT_EQ(painter.MeasureChars(u"\u2588", 1, width), 1);
        for (int i = 0; i < 8; ++i)
            at.push_back(TextPointF{i * width[0], 32});
        painter.DrawRun(CQelStringW(u"\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588"), 0, 8, at.data());
        // Pending drawing must reach the bitmap before it is saved here or probed by At.
        graphics->Flush();
        // QEL_TEXT_PNG_DIR keeps the picture for a look.
        if (const char* dir = std::getenv("QEL_TEXT_PNG_DIR")) {
            CLSID png;
            FindEncoderByMimeType(u"image/png", &png);
            // The running test's name becomes the file name, so tests do not overwrite each
            // other's pictures.
            const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            bitmap.Save((std::string(dir) + "/" + name + ".png").c_str(), &png);
        }
    }
    ARGB At(int x, int y)
    {
        // A read that fails, such as one outside the bitmap, leaves 0 and not a stray value.
        ARGB c = 0;
        bitmap.GetPixel(x, y, &c);
        return c;
    }

    FaceNameTable& table = TextFontManagerObject()->GetFaceNameTable();
    FaceTableKey key;
    // Ten pixels wider and higher than the 160 x 40 run.
    Bitmap bitmap{170, 50};
};

// The channels come back as int, so they compare with plain numbers and subtract without wrapping
// below zero.
int Red(ARGB c)
{
    return int((c >> 16) & 0xFF);
}
int Green(ARGB c)
{
    return int((c >> 8) & 0xFF);
}
int Blue(ARGB c)
{
    return int(c & 0xFF);
}

TEST_F(FilledRun, GradientFillsGoAcrossTheRun)
{
    Draw(CZorTextBrush(
        CZorTextBrush::BrushHandle::Adopt(Gradient(GradientBrush::kLinear, 0, {{kRed, 0}, {kBlue, 1}}))));
    // At x = 6 the blend is 6 / 160 of the way, about red 245 and blue 10; at 80 both are near
    // 128; at 150 blue is about 239 and red 16. The limits below leave room for rounding and edge
    // smoothing.
    const ARGB left = At(6, 20), middle = At(80, 20), right = At(150, 20);
    EXPECT_GT(Red(left), 220);
    // The bitmap is cleared to white, where red is 255 too, so only the low blue shows that the
    // fill was painted here.
    EXPECT_LT(Blue(left), 40);
    EXPECT_GT(Blue(right), 200);
    EXPECT_LT(Red(right), 60);
    EXPECT_NEAR(Red(middle), 128, 30);
    EXPECT_NEAR(Blue(middle), 128, 30);
}

// The 40 pixel picture is stretched four times over 160, which puts its colour edge at x = 80.
// Probes at 30 and 130 fall on picture columns 7 and 32, well away from the blending at that edge.
TEST_F(FilledRun, PictureFillsStretchOverTheRun)
{
    std::unique_ptr<Qel::Shape::Brush> fill = Qel::Shape::ImageBrush::Create(
        TwoColourPicture(), Qel::Shape::Render::TileNone, 0, 0, 1, 1, nullptr, {});
    Draw(CZorTextBrush(CZorTextBrush::BrushHandle::Adopt(std::move(fill))));
    // The picture's halves land on the halves of the run.
    EXPECT_GT(Red(At(30, 20)), 200);
    EXPECT_LT(Green(At(30, 20)), 60);
    EXPECT_GT(Green(At(130, 20)), 200);
    EXPECT_LT(Red(At(130, 20)), 60);
}

} // namespace
