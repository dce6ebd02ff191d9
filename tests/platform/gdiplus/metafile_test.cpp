// Metafile pictures: headers, the GDI drawing of enhanced and Windows
// metafiles, EMF+ drawing, handles, vectors on PDF, and damaged files. The
// metafiles are built here record by record (metafile_builder.h) and drawn
// into bitmaps whose pixels are probed.
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/imageattributes.h"
#include "platform/gdiplus/metafile.h"
#include "tests/platform/gdiplus/metafile_builder.h"
#include "tests/support/boundeddecks.h"
#include "tests/support/textpatterns.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>

using namespace Qel::Gdiplus;
using namespace Qel::Gdiplus::Test;

namespace {

// Record types of enhanced metafiles.
enum : uint32_t
{
    kPolygon16 = 86,
    kPolyBezier16 = 85,
    kSetWindowExt = 9,
    kSetWindowOrg = 10,
    kSetViewportExt = 11,
    kSetViewportOrg = 12,
    kSetMapMode = 17,
    kSetBkMode = 18,
    kSetPolyFillMode = 19,
    kSetTextAlign = 22,
    kSetTextColor = 24,
    kSetBkColor = 25,
    kMoveTo = 27,
    kExcludeClipRect = 29,
    kIntersectClipRect = 30,
    kSaveDC = 33,
    kRestoreDC = 34,
    kSetWorldTransform = 35,
    kSelectObject = 37,
    kCreatePen = 38,
    kCreateBrush = 39,
    kDeleteObject = 40,
    kEllipse = 42,
    kRectangle = 43,
    kLineTo = 54,
    kBeginPath = 59,
    kEndPath = 60,
    kCloseFigure = 61,
    kFillPath = 62,
    kStrokeAndFillPath = 63,
    kStrokePath = 64,
    kFlattenPath = 65,
    kWidenPath = 66,
    kSelectClipPath = 67,
    kAbortPath = 68,
    kExtSelectClipRgn = 75,
    kBitBlt = 76,
    kStretchDibits = 81,
    kCreateFont = 82,
    kTextOutW = 84,
    kPolyBezierTo16 = 88,
    kPolylineTo16 = 89,
    kPolyPolygon16 = 91,
    kCreateDibPatternBrush = 94,
    kExtCreatePen = 95,
    kAlphaBlend = 114,
};

constexpr uint32_t kNullPen = 0x80000008, kNullBrush = 0x80000005;
constexpr ARGB kMetafileWhite = 0xFFFFFFFF, kMetafileBlack = 0xFF000000, kMetafileRed = 0xFFFF0000,
               kGreen = 0xFF00FF00, kMetafileBlue = 0xFF0000FF;

// COLORREFs.
constexpr int32_t kCrRed = 0x0000FF, kCrGreen = 0x00FF00, kCrBlue = 0xFF0000, kCrYellow = 0x00FFFF;

std::unique_ptr<Image> load(const std::vector<uint8_t>& bytes, Status* status = nullptr)
{
    return std::unique_ptr<Image>(Image::FromMemory(bytes.data(), bytes.size(), status));
}

// The picture drawn over (0, 0, w, h) of a white bitmap.
std::unique_ptr<Bitmap> render(const Image& picture, int w, int h)
{
    auto out = std::make_unique<Bitmap>(w, h);
    std::unique_ptr<Graphics> g(Graphics::FromImage(out.get()));
    g->Clear(kMetafileWhite);
    EXPECT_EQ(g->DrawImage(&picture, RectF{0, 0, float(w), float(h)}), Status::Ok);
    return out;
}

std::unique_ptr<Bitmap> render(const std::vector<uint8_t>& bytes, int w, int h)
{
    auto picture = load(bytes);
    if (!picture) {
        ADD_FAILURE() << "the metafile does not load";
        return std::make_unique<Bitmap>(w, h);
    }
    return render(*picture, w, h);
}

ARGB at(Bitmap& b, int x, int y)
{
    ARGB c = 0;
    b.GetPixel(x, y, &c);
    return c;
}

int channelDistance(ARGB a, ARGB b)
{
    return std::max({std::abs(int(RedOf(a)) - RedOf(b)), std::abs(int(GreenOf(a)) - GreenOf(b)),
                     std::abs(int(BlueOf(a)) - BlueOf(b))});
}

// Pixels of a colour in a rectangle of the bitmap.
int count(Bitmap& b, int x0, int y0, int x1, int y1, ARGB colour, int tolerance = 0)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (channelDistance(at(b, x, y), colour) <= tolerance) ++n;
    return n;
}

// The box of the pixels that are not white; empty when there are none.
Rect ink(Bitmap& b)
{
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
    for (int y = 0; y < int(b.GetHeight()); ++y)
        for (int x = 0; x < int(b.GetWidth()); ++x)
            if (channelDistance(at(b, x, y), kMetafileWhite) > 60) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    return x1 < 0 ? Rect{} : Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

Bytes logFont(int height, std::u16string_view face, int escapement = 0, int weight = 400)
{
    Bytes b;
    b.i32(height).i32(0).i32(escapement).i32(escapement).i32(weight);
    b.u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).utf16(face, 32);
    return b;
}

// EXTTEXTOUTW at (x, y), no rectangle options, optional advances.
Bytes textOut(int x, int y, std::u16string_view s, const std::vector<int>& dx = {})
{
    const uint32_t fixed = 76, strBytes = (uint32_t(s.size() * 2) + 3) & ~3u;
    Bytes b;
    b.words({0, 0, -1, -1}).u32(1).f32(0).f32(0);
    b.i32(x).i32(y).u32(uint32_t(s.size())).u32(fixed).u32(0).words({0, 0, -1, -1});
    b.u32(dx.empty() ? 0 : fixed + strBytes).utf16(s).pad4();
    for (int d : dx)
        b.i32(d);
    return b;
}

// STRETCHDIBITS of a packed DIB (header of 40 bytes, no colour table).
Bytes stretchDib(int x, int y, int w, int h, int sx, int sy, int sw, int sh, const Bytes& dib,
                 uint32_t rop = 0xCC0020)
{
    Bytes b;
    b.words({0, 0, 0, 0}).words({x, y, sx, sy, sw, sh});
    b.u32(80).u32(40).u32(120).u32(uint32_t(dib.size() - 40)).u32(0).u32(rop).words({w, h});
    return b.append(dib);
}

Emf solidEmf(int w, int h)
{
    Emf e(w, h);
    e.rec(kSelectObject, {int32_t(kNullPen)});
    return e;
}

Emf& brush(Emf& e, int index, int32_t colour)
{
    e.rec(kCreateBrush, {index, 0, colour, 0});
    return e.rec(kSelectObject, {index});
}

} // namespace

TEST(MetafileHeaders, FrameResolutionAndKindAreReportedAsTheFileSays)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        MetafileType type;
        GUID format;
        float dpi;
        Rect bounds;
    };
    EmfPlus dualHeader, onlyHeader;
    dualHeader.header(true, 120, 120);
    onlyHeader.header(false);
    Wmf placeable(0, 0, 2880, 1440, 1440);
    Wmf plain;
    plain.rec(0x020B, {-50, 100}).rec(0x020C, {300, 400}); // window origin (100, -50), extent 400 x 300
    const Case cases[] = {
        {"EMF at 96 dpi", Emf(200, 100).bytes(), MetafileType::Emf, ImageFormatEMF, 96, {0, 0, 200, 100}},
        {"EMF at 300 dpi",
         Emf(600, 300, 300).bytes(),
         MetafileType::Emf,
         ImageFormatEMF,
         300,
         {0, 0, 600, 300}},
        {"dual EMF+",
         Emf(240, 120).plus(dualHeader).bytes(),
         MetafileType::EmfPlusDual,
         ImageFormatEMF,
         120,
         {0, 0, 300, 150}},
        {"EMF+ only",
         Emf(200, 100).plus(onlyHeader).bytes(),
         MetafileType::EmfPlusOnly,
         ImageFormatEMF,
         96,
         {0, 0, 200, 100}},
        {"placeable WMF",
         placeable.bytes(),
         MetafileType::WmfPlaceable,
         ImageFormatWMF,
         1440,
         {0, 0, 2880, 1440}},
        {"plain WMF", plain.bytes(), MetafileType::Wmf, ImageFormatWMF, 96, {100, -50, 400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Status s;
        auto picture = load(c.bytes, &s);
        ASSERT_TRUE(picture) << int(s);
        EXPECT_EQ(picture->GetType(), ImageType::Metafile);
        EXPECT_TRUE(picture->GetRawFormat() == c.format);
        EXPECT_NEAR(picture->GetHorizontalResolution(), c.dpi, 0.5);
        RectF bounds;
        Unit unit;
        ASSERT_EQ(picture->GetBounds(&bounds, &unit), Status::Ok);
        EXPECT_EQ(unit, Unit::Pixel);
        EXPECT_NEAR(bounds.X, c.bounds.X, 1);
        EXPECT_NEAR(bounds.Y, c.bounds.Y, 1);
        EXPECT_NEAR(bounds.Width, c.bounds.Width, 1);
        EXPECT_NEAR(bounds.Height, c.bounds.Height, 1);
        auto* metafile = dynamic_cast<Metafile*>(picture.get());
        ASSERT_TRUE(metafile);
        MetafileHeader header;
        ASSERT_EQ(metafile->GetMetafileHeader(&header), Status::Ok);
        EXPECT_EQ(header.Type, c.type);
        EXPECT_EQ(header.Size, c.bytes.size());
        // A clone is the same picture.
        std::unique_ptr<Image> clone(picture->Clone());
        ASSERT_TRUE(dynamic_cast<Metafile*>(clone.get()));
        EXPECT_EQ(clone->GetWidth(), picture->GetWidth());
    }
}

TEST(EmfDrawing, ShapesFillWithTheBrushAndStrokeWithThePen)
{
    Emf e(100, 100);
    brush(e, 1, kCrRed);
    e.rec(kCreatePen, {2, 0, 5, 0, kCrBlue}).rec(kSelectObject, {2});
    e.rec(kRectangle, {10, 10, 50, 50});
    e.rec(kSelectObject, {int32_t(kNullPen)});
    e.rec(kEllipse, {60, 10, 90, 40});
    e.rec(kPolygon16, Bytes().words({0, 0, 0, 0}).u32(3).i16(10).i16(90).i16(50).i16(60).i16(90).i16(90));
    // A closed path of a line and a Bézier, filled green.
    brush(e, 3, kCrGreen);
    e.rec(kBeginPath).rec(kMoveTo, {60, 60}).rec(kLineTo, {90, 60});
    e.rec(kPolyBezierTo16,
          Bytes().words({0, 0, 0, 0}).u32(3).i16(90).i16(80).i16(70).i16(95).i16(60).i16(80));
    e.rec(kCloseFigure).rec(kEndPath).rec(kFillPath, {0, 0, 0, 0});
    auto b = render(e.bytes(), 100, 100);
    EXPECT_EQ(at(*b, 30, 30), kMetafileRed);  // inside the rectangle
    EXPECT_EQ(at(*b, 10, 30), kMetafileBlue); // on its outline, 5 wide
    EXPECT_EQ(at(*b, 14, 30), kMetafileRed);
    EXPECT_EQ(at(*b, 75, 25), kMetafileRed);   // the ellipse's centre
    EXPECT_EQ(at(*b, 61, 11), kMetafileWhite); // outside it, inside its box
    EXPECT_EQ(at(*b, 50, 85), kMetafileRed);   // the triangle
    EXPECT_EQ(at(*b, 15, 65), kMetafileWhite);
    EXPECT_EQ(at(*b, 80, 70), kGreen); // the path
    EXPECT_EQ(at(*b, 62, 93), kMetafileWhite);
}

TEST(EmfDrawing, PathRecordsFillAndStrokeAsTheySay)
{
    // A figure of a curved top (a Bézier from (20, 30) to (80, 30) through
    // (40, 10) and (60, 10)), a right, a bottom and, when the figure is
    // closed, a left edge; red brush, blue pen 5 wide.
    const auto figure = [](Emf& e, bool close) {
        e.rec(kMoveTo, {20, 30});
        e.rec(kPolyBezierTo16,
              Bytes().words({0, 0, 0, 0}).u32(3).i16(40).i16(10).i16(60).i16(10).i16(80).i16(30));
        e.rec(kPolylineTo16, Bytes().words({0, 0, 0, 0}).u32(2).i16(80).i16(80).i16(20).i16(80));
        if (close) e.rec(kCloseFigure);
    };
    const Bytes bounds = Bytes().words({0, 0, 100, 100});
    struct Case
    {
        const char* what;
        std::function<void(Emf&)> records;
        ARGB inside, top, left, right, after;
    } cases[] = {
        {"fill",
         [&](Emf& e) {
             e.rec(kBeginPath);
             figure(e, true);
             e.rec(kEndPath).rec(kFillPath, bounds);
         },
         kMetafileRed, kMetafileRed, kMetafileRed, kMetafileRed, kMetafileWhite},
        // An open figure is closed for filling.
        {"fill open",
         [&](Emf& e) {
             e.rec(kBeginPath);
             figure(e, false);
             e.rec(kEndPath).rec(kFillPath, bounds);
         },
         kMetafileRed, kMetafileRed, kMetafileRed, kMetafileRed, kMetafileWhite},
        // Without its ENDPATH the bracket ends where it is filled, and what
        // follows draws again.
        {"fill unended",
         [&](Emf& e) {
             e.rec(kBeginPath);
             figure(e, true);
             e.rec(kFillPath, bounds).rec(kRectangle, {85, 85, 99, 99});
         },
         kMetafileRed, kMetafileRed, kMetafileRed, kMetafileRed, kMetafileRed},
        {"stroke",
         [&](Emf& e) {
             e.rec(kBeginPath);
             figure(e, true);
             e.rec(kEndPath).rec(kStrokePath, bounds);
         },
         kMetafileWhite, kMetafileBlue, kMetafileBlue, kMetafileBlue, kMetafileWhite},
        // Stroked, an open figure keeps its gap.
        {"stroke open",
         [&](Emf& e) {
             e.rec(kBeginPath);
             figure(e, false);
             e.rec(kEndPath).rec(kStrokePath, bounds);
         },
         kMetafileWhite, kMetafileBlue, kMetafileWhite, kMetafileBlue, kMetafileWhite},
        {"stroke and fill",
         [&](Emf& e) {
             e.rec(kBeginPath);
             figure(e, true);
             e.rec(kEndPath).rec(kStrokeAndFillPath, bounds);
         },
         kMetafileRed, kMetafileBlue, kMetafileBlue, kMetafileBlue, kMetafileWhite},
        {"stroke and fill unended",
         [&](Emf& e) {
             e.rec(kBeginPath);
             figure(e, true);
             e.rec(kStrokeAndFillPath, bounds).rec(kRectangle, {85, 85, 99, 99});
         },
         kMetafileRed, kMetafileBlue, kMetafileBlue, kMetafileBlue, kMetafileRed},
        // An aborted path is gone: nothing is filled, and drawing goes on.
        {"abort",
         [&](Emf& e) {
             e.rec(kBeginPath);
             figure(e, true);
             e.rec(kAbortPath).rec(kFillPath, bounds).rec(kRectangle, {85, 85, 99, 99});
         },
         kMetafileWhite, kMetafileWhite, kMetafileWhite, kMetafileWhite, kMetafileRed},
        // Flattened, the curve is filled as before.
        {"flatten",
         [&](Emf& e) {
             e.rec(kBeginPath);
             figure(e, true);
             e.rec(kEndPath).rec(kFlattenPath).rec(kFillPath, bounds);
         },
         kMetafileRed, kMetafileRed, kMetafileRed, kMetafileRed, kMetafileWhite},
        // Widened by the pen, the path is the outline: filled in red.
        {"widen",
         [&](Emf& e) {
             e.rec(kBeginPath);
             figure(e, true);
             e.rec(kEndPath).rec(kWidenPath).rec(kFillPath, bounds);
         },
         kMetafileWhite, kMetafileRed, kMetafileRed, kMetafileRed, kMetafileWhite},
        // As the clip: a rectangle over everything shows only inside it.
        {"clip",
         [&](Emf& e) {
             e.rec(kBeginPath);
             figure(e, true);
             e.rec(kEndPath).rec(kSelectClipPath, {5});
             e.rec(kSelectObject, {int32_t(kNullPen)}).rec(kRectangle, {0, 0, 100, 100});
         },
         kMetafileRed, kMetafileRed, kMetafileRed, kMetafileRed, kMetafileWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Emf e(100, 100);
        brush(e, 1, kCrRed);
        e.rec(kCreatePen, {2, 0, 5, 0, kCrBlue}).rec(kSelectObject, {2});
        c.records(e);
        auto b = render(e.bytes(), 100, 100);
        EXPECT_EQ(at(*b, 50, 50), c.inside);
        EXPECT_EQ(at(*b, 50, 16), c.top);   // on the curve (its middle is at y 15)
        EXPECT_EQ(at(*b, 20, 55), c.left);  // the closing edge
        EXPECT_EQ(at(*b, 79, 55), c.right); // the right edge
        EXPECT_EQ(at(*b, 93, 93), c.after); // drawn after the path
        EXPECT_EQ(at(*b, 5, 5), kMetafileWhite);
    }
}

TEST(EmfDrawing, PensKeepTheirWidthDashesAndNullStyle)
{
    // A 1-pixel dashed pen alternates along its line; a wide simple pen is
    // solid; an extended geometric pen keeps its width; a null pen draws nothing.
    Emf e(200, 60);
    e.rec(kCreatePen, {1, 1, 1, 0, 0}).rec(kSelectObject, {1}); // PS_DASH, 1 pixel
    e.rec(kMoveTo, {0, 10}).rec(kLineTo, {200, 10});
    e.rec(kCreatePen, {2, 1, 6, 0, 0}).rec(kSelectObject, {2}); // PS_DASH 6 wide: solid
    e.rec(kMoveTo, {0, 25}).rec(kLineTo, {200, 25});
    e.rec(kExtCreatePen,
          Bytes().u32(3).words({0, 0, 0, 0}).u32(0x10000 | 0x200).u32(8).u32(0).u32(kCrRed).u32(0).u32(0));
    e.rec(kSelectObject, {3}).rec(kMoveTo, {20, 45}).rec(kLineTo, {180, 45});
    e.rec(kSelectObject, {int32_t(kNullPen)}).rec(kMoveTo, {0, 55}).rec(kLineTo, {200, 55});
    auto b = render(e.bytes(), 200, 60);
    // Lines lie on pixel edges: a one-pixel line takes the row above its coordinate.
    const int dashInk = count(*b, 0, 9, 200, 10, kMetafileBlack, 80);
    EXPECT_GT(dashInk, 100);
    EXPECT_LT(dashInk, 190); // gaps
    EXPECT_EQ(count(*b, 0, 25, 200, 26, kMetafileBlack, 80), 200);
    EXPECT_EQ(count(*b, 100, 41, 101, 50, kMetafileRed), 8); // flat caps, 8 wide
    // Drawn at a third of its size, the one-pixel line keeps a pixel.
    auto small = render(e.bytes(), 67, 20);
    EXPECT_GT(count(*small, 0, 2, 67, 5, kMetafileBlack, 120), 20);
    EXPECT_EQ(at(*b, 19, 45), kMetafileWhite);
    EXPECT_EQ(count(*b, 0, 53, 200, 58, kMetafileBlack, 80), 0);
}

TEST(EmfDrawing, HatchAndPatternBrushesFollowTheBackgroundMode)
{
    Emf e(120, 40);
    e.rec(kSelectObject, {int32_t(kNullPen)});
    e.rec(kCreateBrush, {1, 2, kCrRed, 4}).rec(kSelectObject, {1}); // HS_CROSS
    e.rec(kSetBkColor, {kCrYellow}).rec(kSetBkMode, {2});           // opaque
    e.rec(kRectangle, {0, 0, 40, 40});
    e.rec(kSetBkMode, {1}); // transparent
    e.rec(kRectangle, {40, 0, 80, 40});
    // A 2 x 2 checker of blue and green pattern pixels.
    e.rec(kCreateDibPatternBrush, Bytes().u32(2).u32(0).u32(32).u32(40).u32(72).u32(16).append(
                                      Dib32(2, 2, {0xFF0000FF, 0xFF00FF00, 0xFF00FF00, 0xFF0000FF})));
    e.rec(kSelectObject, {2}).rec(kRectangle, {80, 0, 120, 40});
    auto b = render(e.bytes(), 120, 40);
    const int red = count(*b, 0, 0, 40, 40, kMetafileRed), yellow = count(*b, 0, 0, 40, 40, 0xFFFFFF00);
    EXPECT_GT(red, 100);
    EXPECT_EQ(red + yellow, 1600);
    EXPECT_EQ(count(*b, 40, 0, 80, 40, kMetafileRed) + count(*b, 40, 0, 80, 40, kMetafileWhite), 1600);
    EXPECT_GT(count(*b, 40, 0, 80, 40, kMetafileWhite), 1000);
    const ARGB p = at(*b, 100, 20), right = at(*b, 101, 20), below = at(*b, 100, 21);
    EXPECT_TRUE(p == kMetafileBlue || p == kGreen);
    EXPECT_NE(p, right);
    EXPECT_NE(p, below);
}

TEST(EmfDrawing, MappingModesAndWorldTransformsPlaceTheDrawing)
{
    // Each case draws the logical rectangle (0, 0, 10, 10) red; the probe
    // must land on it and the other probe must not.
    struct Case
    {
        const char* name;
        std::function<void(Emf&)> setUp;
        Point inside, outside;
    };
    const Case cases[] = {
        {"anisotropic: window 10 x 10 onto viewport 100 x 50",
         [](Emf& e) {
             e.rec(kSetMapMode, {8}).rec(kSetWindowExt, {10, 10}).rec(kSetViewportExt, {100, 50});
         },
         {90, 45},
         {50, 55}},
        {"isotropic keeps the aspect",
         [](Emf& e) {
             e.rec(kSetMapMode, {7}).rec(kSetWindowExt, {10, 10}).rec(kSetViewportExt, {100, 50});
         },
         {45, 45},
         {55, 20}},
        {"window origin moves the drawing",
         [](Emf& e) {
             e.rec(kSetWindowOrg, {-30, -20});
         },
         {35, 25},
         {5, 5}},
        {"low metric runs y upwards",
         [](Emf& e) {
             // 0.1 mm units, y up: the rectangle lies above the viewport origin.
             e.rec(kSetMapMode, {2}).rec(kSetViewportOrg, {0, 80});
         },
         {2, 78},
         {2, 82}},
        {"world transform scales and moves",
         [](Emf& e) {
             e.rec(kSetWorldTransform, Bytes().floats({3, 0, 0, 2, 40, 10}));
         },
         {65, 25},
         {35, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Emf e = solidEmf(100, 100);
        brush(e, 1, kCrRed);
        c.setUp(e);
        e.rec(kRectangle, {0, 0, 10, 10});
        auto b = render(e.bytes(), 100, 100);
        EXPECT_EQ(at(*b, c.inside.X, c.inside.Y), kMetafileRed);
        EXPECT_EQ(at(*b, c.outside.X, c.outside.Y), kMetafileWhite);
    }
}

// A logo drawn at negative device coordinates (y upwards through an
// anisotropic mapping: window 1824 x 654 onto viewport 608 x 218) whose
// header gives the frame as if it lay at positive ones and the bounds where
// it is drawn: the picture is what the bounds hold, a bezier path filled
// blue on the left, two polygons of one record red on the right outlined
// by an extended pen.
TEST(EmfDrawing, DrawingsAtNegativeDeviceCoordinatesShowWhatTheBoundsHold)
{
    Emf e(608, 218);
    e.bounds(20, -207, 593, -13);
    e.rec(kSetMapMode, {8}).rec(kSetWindowExt, {1824, 654}).rec(kSetViewportExt, {608, 218});
    e.rec(kExtCreatePen,
          Bytes().words({1, 0, 0, 0, 0}).u32(0x10000).u32(6).u32(0).i32(0x000080).u32(0).u32(0));
    e.rec(kSelectObject, {1});
    brush(e, 2, kCrBlue);
    e.rec(kBeginPath).rec(kMoveTo, {60, -330});
    e.rec(kPolyBezierTo16, Bytes()
                               .words({0, 0, 0, 0})
                               .u32(6)
                               .i16(60)
                               .i16(-620)
                               .i16(900)
                               .i16(-620)
                               .i16(900)
                               .i16(-330)
                               .i16(900)
                               .i16(-40)
                               .i16(60)
                               .i16(-40)
                               .i16(60)
                               .i16(-330));
    e.rec(kCloseFigure).rec(kEndPath).rec(kFillPath, {0, 0, 0, 0});
    brush(e, 3, kCrRed);
    e.rec(kPolyPolygon16, Bytes()
                              .words({0, 0, 0, 0})
                              .u32(2)
                              .u32(8)
                              .u32(4)
                              .u32(4)
                              .i16(1000)
                              .i16(-600)
                              .i16(1360)
                              .i16(-600)
                              .i16(1360)
                              .i16(-60)
                              .i16(1000)
                              .i16(-60)
                              .i16(1420)
                              .i16(-600)
                              .i16(1780)
                              .i16(-600)
                              .i16(1780)
                              .i16(-60)
                              .i16(1420)
                              .i16(-60));
    // The bounds (574 x 195 pixels) drawn at their own size.
    auto b = render(e.bytes(), 574, 195);
    const auto near = [&](int x, int y, ARGB colour) { return channelDistance(at(*b, x, y), colour) <= 40; };
    // The blob's middle, device (160, -110), lies at (140, 97) of the picture.
    EXPECT_TRUE(near(140, 97, kMetafileBlue)) << std::hex << at(*b, 140, 97);
    // The polygons' middles, device (393, -110) and (533, -110).
    EXPECT_TRUE(near(373, 97, kMetafileRed)) << std::hex << at(*b, 373, 97);
    EXPECT_TRUE(near(513, 97, kMetafileRed)) << std::hex << at(*b, 513, 97);
    // Between the polygons nothing is drawn.
    EXPECT_EQ(at(*b, 443, 97), kMetafileWhite);
}

TEST(EmfDrawing, ClipRectanglesRegionsAndPathsCombineAndRestore)
{
    Emf e = solidEmf(100, 100);
    brush(e, 1, kCrRed);
    e.rec(kSaveDC);
    e.rec(kIntersectClipRect, {10, 10, 60, 60});
    e.rec(kExcludeClipRect, {20, 20, 30, 30});
    e.rec(kRectangle, {0, 0, 100, 50});
    e.rec(kRestoreDC, {-1});
    // A region of two rectangles (device units), or-ed with a third.
    auto region = [](std::initializer_list<std::array<int, 4>> rects) {
        Bytes r;
        r.u32(32).u32(1).u32(uint32_t(rects.size())).u32(uint32_t(rects.size() * 16)).words({0, 0, 100, 100});
        for (const auto& q : rects)
            r.words({q[0], q[1], q[2], q[3]});
        return r;
    };
    const Bytes two = region({{70, 10, 80, 20}, {85, 10, 95, 20}});
    e.rec(kExtSelectClipRgn, Bytes().u32(uint32_t(two.size())).u32(5).append(two));
    const Bytes third = region({{70, 30, 80, 40}});
    e.rec(kExtSelectClipRgn, Bytes().u32(uint32_t(third.size())).u32(2).append(third));
    e.rec(kRectangle, {60, 0, 100, 50});
    e.rec(kExtSelectClipRgn, Bytes().u32(0).u32(5)); // no clip again
    // A triangle path as clip.
    e.rec(kBeginPath)
        .rec(kPolygon16, Bytes().words({0, 0, 0, 0}).u32(3).i16(0).i16(60).i16(40).i16(60).i16(0).i16(100));
    e.rec(kEndPath).rec(kSelectClipPath, {5});
    e.rec(kRectangle, {0, 60, 40, 100});
    auto b = render(e.bytes(), 100, 100);
    EXPECT_EQ(at(*b, 15, 15), kMetafileRed);
    EXPECT_EQ(at(*b, 25, 25), kMetafileWhite); // excluded
    EXPECT_EQ(at(*b, 5, 5), kMetafileWhite);   // outside the intersection
    EXPECT_EQ(at(*b, 55, 45), kMetafileRed);
    EXPECT_EQ(at(*b, 75, 15), kMetafileRed);
    EXPECT_EQ(at(*b, 90, 15), kMetafileRed);
    EXPECT_EQ(at(*b, 82, 15), kMetafileWhite);
    EXPECT_EQ(at(*b, 75, 35), kMetafileRed); // or-ed in
    EXPECT_EQ(at(*b, 90, 35), kMetafileWhite);
    EXPECT_EQ(at(*b, 5, 70), kMetafileRed); // inside the triangle
    EXPECT_EQ(at(*b, 35, 95), kMetafileWhite);
}

TEST(EmfDrawing, TextIsDrawnWithItsFontColourAlignmentAndAngle)
{
    auto draw = [](uint32_t align, int escapement, const std::vector<int>& dx, int x = 150) {
        Emf e(300, 300);
        e.rec(kCreateFont, Bytes().u32(1).append(logFont(-40, u"Liberation Sans", escapement, 700)));
        e.rec(kSelectObject, {1}).rec(kSetTextColor, {kCrBlue}).rec(kSetBkMode, {1});
        e.rec(kSetTextAlign, {int32_t(align)});
        e.rec(kTextOutW, textOut(x, 150, u"HHHH", dx));
        return render(e.bytes(), 300, 300);
    };
    auto left = draw(0, 0, {});
    const Rect l = ink(*left);
    EXPECT_GT(count(*left, 0, 0, 300, 300, kMetafileBlue), 200); // bold blue glyphs
    EXPECT_NEAR(l.X, 150, 6);                                    // starting at the reference point
    EXPECT_GT(l.Y, 150);                                         // below it: the point is the top
    EXPECT_NEAR(l.Height, 29, 4);                                // cap height of a 40-pixel em
    const Rect centred = ink(*draw(6 | 24, 0, {}));              // centre, baseline
    EXPECT_NEAR(centred.X + centred.Width / 2.0, 150, 3);
    EXPECT_NEAR(centred.Y + centred.Height, 150, 2);
    // Advances given: three gaps of 40 against three of 60.
    const Rect narrow = ink(*draw(0, 0, {40, 40, 40, 40}, 20)), wide = ink(*draw(0, 0, {60, 60, 60, 60}, 20));
    EXPECT_NEAR(wide.Width - narrow.Width, 60, 2);
    const Rect turned = ink(*draw(0, 900, {})); // 90 degrees: upwards
    EXPECT_GT(turned.Height, turned.Width * 2);
    EXPECT_LT(turned.Y + turned.Height, 155);
}

TEST(EmfDrawing, BitmapsAreStretchedFromTheirSourceAndCombinedByRasterOperation)
{
    const Bytes card = Dib32(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00});
    Emf e(100, 100);
    e.rec(kStretchDibits, stretchDib(0, 0, 40, 40, 0, 0, 2, 2, card)); // whole picture, enlarged
    // The top-right source pixel: a bottom-up picture counts rows from its bottom.
    e.rec(kStretchDibits, stretchDib(50, 0, 20, 20, 1, 1, 1, 1, card));
    // A black-on-white mask and-ed in, then an image or-ed in: red shows
    // through the mask's white; the background stays under its black.
    brush(e, 1, kCrBlue);
    e.rec(kSelectObject, {int32_t(kNullPen)}).rec(kRectangle, {0, 50, 40, 90});
    e.rec(kStretchDibits,
          stretchDib(0, 50, 40, 40, 0, 0, 2, 1, Dib32(2, 1, {0xFF000000, 0xFFFFFFFF}), 0x8800C6));
    e.rec(kStretchDibits,
          stretchDib(0, 50, 40, 40, 0, 0, 2, 1, Dib32(2, 1, {0xFFFF0000, 0xFF000000}), 0xEE0086));
    // Alpha blending at half strength over white.
    Bytes blend;
    blend.words({0, 0, 0, 0}).words({50, 50, 40, 40}).u8(0).u8(0).u8(128).u8(0).words({0, 0});
    blend.floats({1, 0, 0, 1, 0, 0}).u32(0).u32(0).u32(108).u32(40).u32(148).u32(4).words({1, 1});
    blend.append(Dib32(1, 1, {0xFF0000FF}));
    e.rec(kAlphaBlend, blend);
    auto b = render(e.bytes(), 100, 100);
    EXPECT_EQ(at(*b, 10, 10), kMetafileRed);
    EXPECT_EQ(at(*b, 30, 10), kGreen);
    EXPECT_EQ(at(*b, 10, 30), kMetafileBlue);
    EXPECT_EQ(at(*b, 30, 30), 0xFFFFFF00);
    EXPECT_EQ(at(*b, 60, 10), kGreen);
    EXPECT_EQ(at(*b, 10, 70), kMetafileRed);  // mask black, image red
    EXPECT_EQ(at(*b, 30, 70), kMetafileBlue); // mask white, image black: the background
    EXPECT_LE(channelDistance(at(*b, 70, 70), 0xFF7F7FFF), 2);
}

TEST(EmfPlusDrawing, RecordsDrawAntialiasedWithObjectsBrushesAndTransforms)
{
    EmfPlus p;
    p.header(false);
    p.rec(0x401E, (4 << 1) | 1);                                               // antialiasing
    p.rec(0x4008, 0x0100 | 0, Bytes().u32(0xDBC01002).u32(0).u32(0xFFFF0000)); // brush 0: red
    p.rec(0x400E, 0, Bytes().u32(0).floats({10, 10, 80, 80}));                 // ellipse
    // A pen (object 1): 4 wide, blue, as a brush inside the pen.
    p.rec(0x4008, 0x0200 | 1,
          Bytes().u32(0xDBC01002).u32(0).u32(0).u32(0).f32(4).u32(0xDBC01002).u32(0).u32(kMetafileBlue));
    p.rec(0x402D, 0, Bytes().floats({100, 0})); // translate the world
    p.rec(0x400D, 1, Bytes().u32(2).floats({10, 50, 90, 50}));
    p.rec(0x402B, 0); // reset the world
    // A linear gradient from red to blue across (0, 100, 200, 20).
    p.rec(0x4008, 0x0100 | 2,
          Bytes()
              .u32(0xDBC01002)
              .u32(4)
              .u32(0)
              .i32(0)
              .floats({0, 100, 200, 20})
              .u32(kMetafileRed)
              .u32(kMetafileBlue)
              .u32(0)
              .u32(0));
    p.rec(0x400A, 0, Bytes().u32(2).u32(1).floats({0, 100, 200, 20}));
    // A colour given in the record, under a clip that excludes a rectangle.
    p.rec(0x4032, 0x0400, Bytes().floats({150, 130, 20, 20})); // exclude
    p.rec(0x400A, 0x8000, Bytes().u32(kGreen).u32(1).floats({130, 125, 60, 30}));
    p.endOfFile();
    auto b = render(Emf(200, 160).plus(p).bytes(), 200, 160);
    EXPECT_EQ(at(*b, 50, 50), kMetafileRed);
    const ARGB edge = at(*b, 50, 10); // on the ellipse's edge: partly covered
    EXPECT_TRUE(edge != kMetafileRed && edge != kMetafileWhite) << std::hex << edge;
    EXPECT_EQ(at(*b, 150, 50), kMetafileBlue); // the line, moved by 100
    EXPECT_EQ(at(*b, 150, 55), kMetafileWhite);
    EXPECT_GT(RedOf(at(*b, 10, 110)), 220);
    EXPECT_GT(BlueOf(at(*b, 190, 110)), 220);
    EXPECT_NEAR(RedOf(at(*b, 100, 110)), 128, 12);
    EXPECT_EQ(at(*b, 135, 140), kGreen);
    EXPECT_EQ(at(*b, 160, 140), kMetafileWhite); // excluded
}

TEST(EmfPlusDrawing, DualFilesDrawTheirEmfPlusRecordsAndGdiSectionsAfterGetDc)
{
    auto file = [](bool dual, bool getDc) {
        EmfPlus p;
        p.header(dual);
        p.rec(0x400A, 0x8000, Bytes().u32(kGreen).u32(1).floats({0, 0, 50, 50}));
        if (getDc) p.rec(0x4004, 0);
        Emf e(100, 50);
        e.plus(p);
        // The EMF records of the same picture, in another colour, and a
        // second rectangle of their own.
        e.rec(kSelectObject, {int32_t(kNullPen)});
        brush(e, 1, kCrRed);
        e.rec(kRectangle, {0, 0, 50, 50}).rec(kRectangle, {50, 0, 100, 50});
        return e.bytes();
    };
    auto dual = render(file(true, false), 100, 50);
    EXPECT_EQ(at(*dual, 25, 25), kGreen);
    EXPECT_EQ(at(*dual, 75, 25), kMetafileWhite); // EMF records are the other rendering
    auto withDc = render(file(false, true), 100, 50);
    EXPECT_EQ(at(*withDc, 75, 25), kMetafileRed); // played after GetDC
    auto plain = load(file(true, false));
    ASSERT_TRUE(plain);
    MetafileHeader h;
    static_cast<Metafile&>(*plain).GetMetafileHeader(&h);
    EXPECT_TRUE(h.IsEmfPlus());
}

TEST(EmfPlusDrawing, ObjectsInPartsAndNestedPicturesAreDrawn)
{
    // A picture object given in two records: a nested enhanced metafile
    // that fills its frame blue.
    Emf inner = solidEmf(10, 10);
    brush(inner, 1, kCrBlue);
    inner.rec(kRectangle, {0, 0, 10, 10});
    const std::vector<uint8_t> nested = inner.bytes();
    Bytes object;
    object.u32(0xDBC01002).u32(2).u32(3).u32(uint32_t(nested.size())).append(nested);
    const size_t half = object.size() / 2;
    Bytes first, second;
    first.u32(uint32_t(object.size()))
        .append(std::vector<uint8_t>(object.b.begin(), object.b.begin() + half));
    second.append(std::vector<uint8_t>(object.b.begin() + half, object.b.end()));
    EmfPlus p;
    p.header(false);
    p.rec(0x4008, 0x8000 | 0x0500 | 3, first);
    p.rec(0x4008, 0x0500 | 3, second);
    p.rec(0x401A, 3, Bytes().u32(0xFFFFFFFF).u32(2).floats({0, 0, 10, 10}).floats({20, 20, 40, 40}));
    p.endOfFile();
    auto b = render(Emf(100, 100).plus(p).bytes(), 100, 100);
    EXPECT_EQ(at(*b, 40, 40), kMetafileBlue);
    EXPECT_EQ(at(*b, 10, 10), kMetafileWhite);
    EXPECT_EQ(at(*b, 70, 40), kMetafileWhite);
}

TEST(WmfDrawing, WindowMapsOntoTheFrameAndObjectsTakeTheLowestFreeSlot)
{
    Wmf w(0, 0, 1000, 500, 1000);                       // one inch by half an inch
    w.rec(0x020B, {0, 0}).rec(0x020C, {50, 100});       // window 100 x 50 onto the frame
    w.rec(0x02FC, Bytes().u16(0).u32(kCrRed).u16(0));   // object 0
    w.rec(0x02FC, Bytes().u16(0).u32(kCrGreen).u16(0)); // object 1
    w.rec(0x02FA, Bytes().u16(5).i16(0).i16(0).u32(0)); // object 2: null pen
    w.rec(0x012D, {2});
    w.rec(0x01F0, {0});                                // slot 0 is free again ...
    w.rec(0x02FC, Bytes().u16(0).u32(kCrBlue).u16(0)); // ... and takes the blue brush
    w.rec(0x012D, {0});
    w.rec(0x041B, {50, 50, 0, 0}); // rectangle (0, 0, 50, 50): bottom, right, top, left
    w.rec(0x012D, {1});
    w.rec(0x0418, {50, 100, 0, 50}); // ellipse in the right half
    auto picture = load(w.bytes());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetWidth(), 1000u);
    auto b = render(*picture, 200, 100);
    EXPECT_EQ(at(*b, 50, 50), kMetafileBlue);
    EXPECT_EQ(at(*b, 150, 50), kGreen);
    EXPECT_EQ(at(*b, 102, 5), kMetafileWhite);
}

TEST(WmfDrawing, TextAndPolygonsOfAPlainWindowsMetafile)
{
    Wmf w;
    w.rec(0x020B, {0, 0}).rec(0x020C, {100, 200});
    w.rec(0x02FC, Bytes().u16(0).u32(kCrRed).u16(0)).rec(0x012D, {0});
    w.rec(0x0324, {3, 10, 90, 60, 10, 110, 90}); // polygon: count, then x, y pairs
    Bytes font;
    font.i16(-30).i16(0).i16(0).i16(0).i16(400).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0);
    for (char c : std::string("Liberation Sans"))
        font.u8(uint8_t(c));
    font.u8(0);
    w.rec(0x02FB, font).rec(0x012D, {1});
    w.rec(0x0209, Bytes().u32(kCrBlue)).rec(0x0102, {1});
    w.rec(0x0521, Bytes().i16(3).u8('T').u8('T').u8('T').u8(0).i16(10).i16(120)); // TEXTOUT at (120, 10)
    auto b = render(w.bytes(), 200, 100);
    EXPECT_EQ(at(*b, 60, 60), kMetafileRed);
    EXPECT_EQ(at(*b, 20, 20), kMetafileWhite);
    EXPECT_GT(count(*b, 115, 5, 200, 45, kMetafileBlue, 40), 40);
}

TEST(MetafileTargets, VectorsStayVectorsOnPdf)
{
    auto pdf = [](const std::vector<uint8_t>& bytes) {
        std::string out;
        cairo_surface_t* s = cairo_pdf_surface_create_for_stream(
            [](void* closure, const unsigned char* data, unsigned int length) {
                static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
                return CAIRO_STATUS_SUCCESS;
            },
            &out, 200, 200);
        cairo_pdf_surface_restrict_to_version(s, CAIRO_PDF_VERSION_1_5);
        cairo_t* cr = cairo_create(s);
        {
            std::unique_ptr<Graphics> g(Graphics::FromCairo(cr, 72, 72));
            auto picture = load(bytes);
            EXPECT_TRUE(picture);
            if (picture) {
                EXPECT_EQ(g->DrawImage(picture.get(), RectF{10, 10, 180, 180}), Status::Ok);
            }
        }
        cairo_destroy(cr);
        cairo_surface_finish(s);
        cairo_surface_destroy(s);
        return out;
    };
    Emf shapes(100, 100);
    brush(shapes, 1, kCrRed);
    shapes.rec(kEllipse, {10, 10, 90, 90});
    const std::string vector = pdf(shapes.bytes());
    EXPECT_GT(vector.size(), 200u);
    EXPECT_EQ(vector.find("/Subtype /Image"), std::string::npos);
    Emf picture(100, 100);
    picture.rec(kStretchDibits, stretchDib(0, 0, 100, 100, 0, 0, 1, 1, Dib32(1, 1, {0xFF00FF00})));
    EXPECT_NE(pdf(picture.bytes()).find("/Subtype /Image"), std::string::npos); // bitmaps stay bitmaps
}

TEST(MetafileHandles, PicturesTakeTheHandlesTheyAreGiven)
{
    Emf e = solidEmf(20, 20);
    brush(e, 1, kCrGreen);
    e.rec(kRectangle, {0, 0, 20, 20});
    const std::vector<uint8_t> bytes = e.bytes();
    HENHMETAFILE emf = SetEnhMetaFileBits(UINT(bytes.size()), bytes.data());
    ASSERT_TRUE(emf);
    EXPECT_EQ(GetEnhMetaFileBits(emf, 0, nullptr), bytes.size());
    {
        Metafile picture(emf, TRUE);
        EXPECT_EQ(picture.GetLastStatus(), Status::Ok);
        EXPECT_EQ(at(*render(picture, 20, 20), 10, 10), kGreen);
    }
    EXPECT_EQ(GetEnhMetaFileBits(emf, 0, nullptr), 0u); // deleted with the picture
    EXPECT_FALSE(DeleteEnhMetaFile(emf));
    const std::vector<uint8_t> junk(100, 7);
    EXPECT_FALSE(SetEnhMetaFileBits(UINT(junk.size()), junk.data()));
    {
        Metafile none(static_cast<HENHMETAFILE>(nullptr));
        EXPECT_NE(none.GetLastStatus(), Status::Ok);
    }
    // Windows metafiles without their placeable header take one given beside.
    Wmf w;
    w.rec(0x02FC, Bytes().u16(0).u32(kCrBlue).u16(0)).rec(0x012D, {0}).rec(0x041B, {100, 100, 0, 0});
    const std::vector<uint8_t> wbytes = w.bytes();
    HMETAFILE wmf = SetMetaFileBitsEx(UINT(wbytes.size()), wbytes.data());
    ASSERT_TRUE(wmf);
    WmfPlaceableFileHeader placeable;
    placeable.Right = 100;
    placeable.Bottom = 100;
    placeable.Inch = 100;
    Metafile fromWmf(wmf, &placeable, TRUE);
    EXPECT_EQ(fromWmf.GetLastStatus(), Status::Ok);
    EXPECT_NEAR(fromWmf.GetHorizontalResolution(), 100, 0.01);
    EXPECT_EQ(at(*render(fromWmf, 10, 10), 5, 5), kMetafileBlue);
    // Bitmaps.
    const uint32_t px[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x00FFFFFF};
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, px);
    ASSERT_TRUE(bitmap);
    std::unique_ptr<Bitmap> copy(Bitmap::FromHBITMAP(bitmap));
    ASSERT_TRUE(copy);
    EXPECT_EQ(at(*copy, 1, 0), kGreen);
    EXPECT_EQ(at(*copy, 1, 1), kMetafileWhite); // opaque: the fourth byte is not alpha
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_FALSE(Bitmap::FromHBITMAP(bitmap));
    EXPECT_FALSE(CreateBitmap(2, 2, 1, 24, px));
}

// An enhanced metafile handed over as a Windows metafile travels whole in
// its comment records, in shares of at most 8192 bytes, and draws as the
// enhanced one; damaged shares or records of its own leave the Windows
// metafile drawing as it is.
TEST(MetafileHandles, AnEnhancedMetafileTravelsWholeInsideAWindowsOne)
{
    Emf e = solidEmf(40, 20);
    brush(e, 1, kCrGreen);
    e.rec(kRectangle, {0, 0, 40, 20});
    e.rec(70, Bytes().u32(20000).append(std::vector<uint8_t>(20000, 0x5A))); // a large comment
    const std::vector<uint8_t> emf = e.bytes();
    HENHMETAFILE handle = SetEnhMetaFileBits(UINT(emf.size()), emf.data());
    ASSERT_TRUE(handle);
    const UINT size = GetWinMetaFileBits(handle, 0, nullptr, MM_ANISOTROPIC, nullptr);
    ASSERT_GT(size, emf.size());
    std::vector<uint8_t> wmf(size);
    EXPECT_EQ(GetWinMetaFileBits(handle, size - 1, wmf.data(), MM_ANISOTROPIC, nullptr), 0u);
    ASSERT_EQ(GetWinMetaFileBits(handle, size, wmf.data(), MM_ANISOTROPIC, nullptr), size);
    EXPECT_TRUE(DeleteEnhMetaFile(handle));
    EXPECT_EQ(GetWinMetaFileBits(handle, 0, nullptr, MM_ANISOTROPIC, nullptr), 0u);
    // Three shares: the escape records follow the 18-byte header.
    int shares = 0;
    for (size_t at = 18; at + 6 <= wmf.size();) {
        const uint32_t words = uint32_t(wmf[at] | wmf[at + 1] << 8 | wmf[at + 2] << 16 | wmf[at + 3] << 24);
        if ((wmf[at + 4] | wmf[at + 5] << 8) == 0x0626) ++shares;
        at += size_t(words) * 2;
    }
    EXPECT_EQ(shares, 3);

    const auto kindAndCentre = [](const std::vector<uint8_t>& bytes) {
        HMETAFILE records = SetMetaFileBitsEx(UINT(bytes.size()), bytes.data());
        EXPECT_TRUE(records);
        Metafile picture(records, nullptr, TRUE);
        MetafileHeader header;
        EXPECT_EQ(picture.GetMetafileHeader(&header), Status::Ok);
        return std::make_pair(header, at(*render(picture, 40, 20), 20, 10));
    };
    const auto [carried, centre] = kindAndCentre(wmf);
    EXPECT_EQ(carried.Type, MetafileType::Emf);
    EXPECT_EQ(carried.Width, 40);
    EXPECT_EQ(carried.Height, 20);
    EXPECT_EQ(centre, kGreen);

    // A share lost, or a record of its own: the Windows metafile's records.
    std::vector<uint8_t> cut = wmf;
    const size_t second = 18 + 2 * size_t(cut[18] | cut[19] << 8 | cut[20] << 16);
    cut.erase(cut.begin() + ptrdiff_t(18), cut.begin() + ptrdiff_t(second));
    std::vector<uint8_t> own = wmf;
    const uint8_t rectangle[] = {7, 0, 0, 0, 0x1B, 0x04, 20, 0, 40, 0, 0, 0, 0, 0};
    own.insert(own.end() - 6, std::begin(rectangle), std::end(rectangle));
    for (const auto& bytes : {cut, own}) {
        const auto [header, pixel] = kindAndCentre(bytes);
        EXPECT_EQ(header.Type, MetafileType::Wmf);
        EXPECT_NE(pixel, kGreen);
    }

    // Copies of a Windows metafile outlive the original.
    HMETAFILE original = SetMetaFileBitsEx(UINT(wmf.size()), wmf.data());
    HMETAFILE copy = CopyMetaFileW(original, nullptr);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, original);
    EXPECT_FALSE(CopyMetaFileW(original, u"copy.wmf"));
    EXPECT_TRUE(DeleteMetaFile(original));
    EXPECT_FALSE(CopyMetaFileW(original, nullptr));
    EXPECT_EQ(GetMetaFileBitsEx(copy, 0, nullptr), wmf.size());
    EXPECT_TRUE(DeleteMetaFile(copy));
}

TEST(MetafileHostileInput, DamagedFilesDrawWhatTheyCanAndNeverRunAway)
{
    // The first rectangle is sound; what follows is damaged in one way each.
    auto afterRed = [](const std::function<void(Emf&)>& damage) {
        Emf e = solidEmf(50, 50);
        brush(e, 1, kCrRed);
        e.rec(kRectangle, {0, 0, 25, 50});
        damage(e);
        return e.bytes();
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"polygon claims more points than it holds", afterRed([](Emf& e) {
             e.rec(kPolygon16, Bytes().words({0, 0, 0, 0}).u32(0x40000000).i16(1).i16(2));
         })},
        {"object index far outside the table", afterRed([](Emf& e) {
             e.rec(kCreateBrush, {0x7FFFFFF0, 0, kCrGreen, 0}).rec(kSelectObject, {0x7FFFFFF0});
             e.rec(kDeleteObject, {-5}).rec(kSelectObject, {-7});
         })},
        {"bitmap offsets past the record", afterRed([](Emf& e) {
             Bytes b = stretchDib(0, 0, 10, 10, 0, 0, 2, 2, Dib32(2, 2, {}));
             b.b[8 * 4 + 16] = 0xFF; // offBmi
             e.rec(kStretchDibits, b);
         })},
        {"a huge bitmap in a tiny record", afterRed([](Emf& e) {
             Bytes dib = Dib32(2, 2, {});
             dib.b[5] = dib.b[9] = 0x4E; // 20000 by 20000 pixels
             dib.b[4] = dib.b[8] = 0x20;
             e.rec(kStretchDibits, stretchDib(0, 0, 10, 10, 0, 0, 2, 2, dib));
         })},
        {"restoring states never saved and saving without end", afterRed([](Emf& e) {
             e.rec(kRestoreDC, {-1000}).rec(kRestoreDC, {7});
             for (int i = 0; i < 5000; ++i)
                 e.rec(kSaveDC);
         })},
        {"a world transform of NaN", afterRed([](Emf& e) {
             e.rec(kSetWorldTransform, Bytes().floats({NAN, 0, 0, 1, 0, 0})).rec(kRectangle, {0, 0, 50, 50});
         })},
        {"a world transform too large to draw with", afterRed([](Emf& e) {
             e.rec(kSetWorldTransform, Bytes().floats({1e30f, 0, 0, 1e30f, 1e30f, 1e30f}));
             e.rec(kRectangle, {0, 0, 50, 50}).rec(kEllipse, {0, 0, 50, 50});
             e.rec(kTextOutW, textOut(0, 0, u"Ab"));
             e.rec(kStretchDibits, stretchDib(0, 0, 10, 10, 0, 0, 2, 2, Dib32(2, 2, {})));
             // Millions of pixels away (a bitmap at the origin would cover
             // the picture, as it is meant to).
             e.rec(kSetWorldTransform, Bytes().floats({3e5f, 0, 0, 3e5f, 0, 0}));
             e.rec(kStretchDibits, stretchDib(100, 100, 10, 10, 0, 0, 2, 2, Dib32(2, 2, {})));
             e.rec(kSetWorldTransform, Bytes().floats({1e-30f, 1e30f, 1e30f, 1e-30f, 0, 0}));
             e.rec(kStretchDibits, stretchDib(0, 0, 10, 10, 0, 0, 2, 2, Dib32(2, 2, {})));
             e.rec(kRectangle, {0, 0, 50, 50}).rec(kTextOutW, textOut(1, 1, u"Ab"));
             EmfPlus p;
             p.header(true);
             p.rec(0x402A, 0, Bytes().floats({3e37f, 0, 0, 3e37f, 0, 0}));
             p.rec(0x400A, 0, Bytes().u32(0).u32(1).floats({0, 0, 50, 50}));
             e.plus(p);
         })},
        {"region data larger than its record", afterRed([](Emf& e) {
             e.rec(kExtSelectClipRgn,
                   Bytes().u32(1000).u32(5).u32(32).u32(1).u32(500).u32(8000).words({0, 0, 1, 1}));
         })},
        {"text offsets outside the record", afterRed([](Emf& e) {
             Bytes t = textOut(0, 0, u"abc", {1, 2, 3});
             t.b[40] = 0xFF; // the string's offset
             t.b[41] = 0xFF;
             e.rec(kTextOutW, t);
         })},
        {"a path gradient reaching far beyond the picture", afterRed([](Emf& e) {
             EmfPlus p;
             p.header(true);
             p.rec(0x4008, 0x0100,
                   Bytes()
                       .u32(0xDBC01002)
                       .u32(3)
                       .u32(0)
                       .i32(0)
                       .u32(kMetafileRed)
                       .floats({10, 10})
                       .u32(1)
                       .u32(kMetafileBlue)
                       .u32(4)
                       .floats({0, 0, 2e20f, 7e28f, 50, 50, 0, 50}));
             p.rec(0x400A, 0, Bytes().u32(0).u32(1).floats({25, 0, 25, 50}));
             e.plus(p);
         })},
        {"EMF+ records of broken sizes", afterRed([](Emf& e) {
             EmfPlus p;
             p.header(true);
             p.rec(0x4008, 0x0300 | 5, Bytes().u32(0xDBC01002).u32(0x7FFFFFFF).u32(0x0800));
             p.rec(0x400C, 0x8000, Bytes().u32(kGreen).u32(0xFFFFFFF));
             p.rec(0x4008, 0x8000 | 0x0500 | 1, Bytes().u32(0xFFFFFFFF));
             e.plus(p);
         })},
    };
    // EMF+ records that draw under transforms too large to draw with.
    {
        Emf e(50, 50);
        EmfPlus p;
        p.header(false);
        p.rec(0x400A, 0x8000, Bytes().u32(kMetafileRed).u32(1).floats({0, 0, 25, 50}));
        for (const float scale : {3e37f, 1e-37f}) {
            p.rec(0x402A, 0, Bytes().floats({scale, 0, 0, scale, 1e30f, -1e30f}));
            p.rec(0x400A, 0x8000, Bytes().u32(kGreen).u32(1).floats({0, 0, 50, 50}));
            p.rec(0x402C, 0, Bytes().floats({scale, scale, scale, -scale, 0, 0}));
            p.rec(0x400A, 0x8000, Bytes().u32(kGreen).u32(1).floats({0, 0, 50, 50}));
            p.rec(0x402D, 0, Bytes().floats({1e30f, 1e30f}));
            p.rec(0x400A, 0x8000, Bytes().u32(kGreen).u32(1).floats({0, 0, 50, 50}));
        }
        p.endOfFile();
        e.plus(p);
        cases.push_back({"EMF+ transforms too large to draw with", e.bytes()});
    }
    // A record whose size runs past the end of the file.
    {
        std::vector<uint8_t> b = afterRed([](Emf& e) { e.rec(kRectangle, {25, 0, 50, 50}); });
        b[b.size() - 20 - 24 + 4] = 0xF0; // the rectangle before the end-of-file record
        cases.push_back({"record size past the end", b});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto picture = load(c.bytes);
        ASSERT_TRUE(picture);
        Bitmap b(50, 50);
        std::unique_ptr<Graphics> g(Graphics::FromImage(&b));
        g->Clear(kMetafileWhite);
        g->DrawImage(picture.get(), RectF{0, 0, 50, 50});
        EXPECT_EQ(at(b, 10, 25), kMetafileRed); // what came before is drawn
        // The picture's fault stays in its drawing: what is drawn after it
        // through the same graphics still draws.
        SolidBrush green(kGreen);
        EXPECT_EQ(g->FillRectangle(&green, RectF{40, 0, 10, 10}), Status::Ok);
        EXPECT_EQ(at(b, 45, 5), kGreen);
    }
    // Headers that do not hold together are no pictures.
    std::vector<uint8_t> header = Emf(10, 10).bytes();
    header[4] = 20; // header size below its minimum
    EXPECT_FALSE(load(header));
    Wmf placeable(0, 0, 0, 0, 96); // an empty frame
    EXPECT_FALSE(load(placeable.bytes()));
    std::vector<uint8_t> truncated = Emf(10, 10).bytes();
    truncated.resize(60);
    EXPECT_FALSE(load(truncated));
}

// A picture whose world transform or coordinates lie far beyond what can be
// drawn leaves its target as it found it: the records it could draw are
// drawn, and the bitmap it was drawn into takes new drawing afterwards, by
// the same graphics and by new ones.
TEST(MetafileHostileInput, TransformsFarBeyondTheTargetLeaveTheBitmapDrawable)
{
    // Every kind of drawing after a move of about 4e25, then after a
    // sound transform again.
    const auto beyond = [](const Bytes& transform) {
        Emf e = solidEmf(50, 50);
        brush(e, 1, kCrRed);
        e.rec(kRectangle, {0, 0, 25, 50});
        e.rec(kSaveDC);
        e.rec(kSetWorldTransform, transform);
        e.rec(kRectangle, {0, 0, 50, 50}).rec(kEllipse, {0, 0, 50, 50});
        e.rec(kCreatePen, {2, 0, 3, 0, kCrBlue}).rec(kSelectObject, {2});
        e.rec(kMoveTo, {0, 0}).rec(kLineTo, {50, 50});
        e.rec(kPolygon16, Bytes().words({0, 0, 50, 50}).u32(3).i16(0).i16(0).i16(50).i16(0).i16(0).i16(50));
        e.rec(kTextOutW, textOut(0, 0, u"Ab"));
        e.rec(kStretchDibits, stretchDib(0, 0, 10, 10, 0, 0, 2, 2,
                                         Dib32(2, 2, {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u})));
        e.rec(kIntersectClipRect, {0, 0, 50, 50});
        e.rec(kStretchDibits, stretchDib(0, 0, 50, 50, 0, 0, 2, 2,
                                         Dib32(2, 2, {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u})));
        e.rec(kRestoreDC, {-1});
        e.rec(kSelectObject, {int32_t(kNullPen)});
        brush(e, 3, kCrBlue);
        e.rec(kRectangle, {0, 40, 10, 50});
        return e.bytes();
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"moved 4e25 both ways", beyond(Bytes().floats({1, 0, 0, 1, 4e25f, 4e25f}))},
        {"moved 4e25 one way", beyond(Bytes().floats({1, 0, 0, 1, -4e25f, 0}))},
        {"moved 1e9", beyond(Bytes().floats({1, 0, 0, 1, 1e9f, 1e9f}))},
        {"scaled 1e20 far away", beyond(Bytes().floats({1e20f, 0, 0, 1e20f, 4e25f, 4e25f}))},
        {"turned and moved far", beyond(Bytes().floats({0, 1, -1, 0, 4e25f, -4e25f}))},
        {"EMF+ moved 4e25", {}},
    };
    {
        // The same in EMF+ records: a move of 4e25, every kind of drawing,
        // then the world reset.
        Emf e(50, 50);
        EmfPlus p;
        p.header(false);
        p.rec(0x400A, 0x8000, Bytes().u32(kMetafileRed).u32(1).floats({0, 0, 25, 50}));
        p.rec(0x402D, 0, Bytes().floats({4e25f, 4e25f}));
        p.rec(0x4008, 0x0200 | 1, Bytes().u32(0xDBC01002).u32(0).u32(0).f32(3).u32(0).u32(0xFF0000FF));
        p.rec(0x400A, 0x8000, Bytes().u32(kGreen).u32(1).floats({0, 0, 50, 50}));
        p.rec(0x400E, 0x8000, Bytes().u32(kGreen).floats({0, 0, 50, 50}));
        p.rec(0x400D, 1, Bytes().u32(2).floats({0, 0, 50, 50}));
        p.rec(0x400F, 1, Bytes().floats({0, 0, 50, 50}));
        p.rec(0x402B, 0);
        p.rec(0x400A, 0x8000, Bytes().u32(kMetafileBlue).u32(1).floats({0, 40, 10, 10}));
        p.endOfFile();
        e.plus(p);
        cases[std::size(cases) - 1].bytes = e.bytes();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto picture = load(c.bytes);
        ASSERT_TRUE(picture);
        Bitmap b(50, 50);
        {
            std::unique_ptr<Graphics> g(Graphics::FromImage(&b));
            ASSERT_TRUE(g);
            g->Clear(kMetafileWhite);
            g->DrawImage(picture.get(), RectF{0, 0, 50, 50});
            SolidBrush green(kGreen);
            EXPECT_EQ(g->FillRectangle(&green, RectF{40, 0, 10, 10}), Status::Ok);
        }
        EXPECT_EQ(at(b, 10, 10), kMetafileRed);   // drawn before
        EXPECT_EQ(at(b, 5, 45), kMetafileBlue);   // drawn after the sound transform came back
        EXPECT_EQ(at(b, 45, 5), kGreen);          // drawn after the picture
        EXPECT_EQ(at(b, 35, 25), kMetafileWhite); // nothing of the far drawing
        // A new graphics on the bitmap draws.
        Status made = Status::Failed;
        std::unique_ptr<Graphics> again(Graphics::FromImage(&b, &made));
        ASSERT_EQ(made, Status::Ok);
        ASSERT_TRUE(again);
        SolidBrush blue(kMetafileBlue);
        EXPECT_EQ(again->FillRectangle(&blue, RectF{30, 30, 10, 10}), Status::Ok);
        again.reset();
        EXPECT_EQ(at(b, 35, 35), kMetafileBlue);
        // And the picture drawn again into the same bitmap draws as before.
        std::unique_ptr<Graphics> third(Graphics::FromImage(&b));
        ASSERT_TRUE(third);
        EXPECT_EQ(third->DrawImage(picture.get(), RectF{0, 0, 50, 50}), Status::Ok);
        third.reset();
        EXPECT_EQ(at(b, 10, 10), kMetafileRed);
    }
    // A bitmap whose surface some drawing left in error (cairo keeps such an
    // error on the surface for good) takes new drawing, its pixels kept.
    Bitmap b(20, 20);
    {
        std::unique_ptr<Graphics> g(Graphics::FromImage(&b));
        ASSERT_TRUE(g);
        g->Clear(kMetafileRed);
    }
    cairo_surface_t* pixels = ShareBitmapPixels(b);
    ASSERT_NE(pixels, nullptr);
    cairo_surface_set_fallback_resolution(pixels, 0, 0); // an error the surface keeps
    ASSERT_NE(cairo_surface_status(pixels), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(pixels);
    Status made = Status::Failed;
    std::unique_ptr<Graphics> g(Graphics::FromImage(&b, &made));
    ASSERT_EQ(made, Status::Ok);
    SolidBrush blue(kMetafileBlue);
    EXPECT_EQ(g->FillRectangle(&blue, RectF{0, 0, 10, 10}), Status::Ok);
    g.reset();
    EXPECT_EQ(at(b, 5, 5), kMetafileBlue);
    EXPECT_EQ(at(b, 15, 15), kMetafileRed);
}

TEST(MetafileHostileInput, NestingAndRepeatedPicturesAreBounded)
{
    // Each level draws the level below twice, eight levels deep: without
    // bounds that is 256 drawings of the innermost picture.
    Emf leaf = solidEmf(10, 10);
    brush(leaf, 1, kCrBlue);
    leaf.rec(kRectangle, {0, 0, 10, 10});
    std::vector<uint8_t> level = leaf.bytes();
    for (int depth = 0; depth < 8; ++depth) {
        EmfPlus p;
        p.header(false);
        p.rec(0x4008, 0x0500,
              Bytes().u32(0xDBC01002).u32(2).u32(3).u32(uint32_t(level.size())).append(level));
        p.rec(0x401A, 0, Bytes().u32(0xFFFFFFFF).u32(2).floats({0, 0, 10, 10}).floats({0, 0, 5, 10}));
        p.rec(0x401A, 0, Bytes().u32(0xFFFFFFFF).u32(2).floats({0, 0, 10, 10}).floats({5, 0, 5, 10}));
        level = Emf(10, 10).plus(p).bytes();
    }
    auto b = render(level, 10, 10);
    EXPECT_EQ(at(*b, 5, 5), kMetafileWhite); // deeper than nesting allows: nothing at the bottom
    // Mutations of a file that uses most records: every one plays to the end.
    Emf rich = solidEmf(60, 60);
    brush(rich, 1, kCrRed);
    rich.rec(kCreatePen, {2, 1, 1, 0, kCrBlue}).rec(kSelectObject, {2});
    rich.rec(kCreateFont, Bytes().u32(3).append(logFont(-12, u"Liberation Sans"))).rec(kSelectObject, {3});
    rich.rec(kRectangle, {0, 0, 30, 30}).rec(kEllipse, {30, 30, 60, 60});
    rich.rec(kTextOutW, textOut(5, 40, u"ab", {6, 6}));
    rich.rec(kStretchDibits, stretchDib(30, 0, 30, 30, 0, 0, 2, 2,
                                        Dib32(2, 2, {kMetafileRed, kGreen, kMetafileBlue, kMetafileWhite})));
    EmfPlus p;
    p.header(true);
    p.rec(0x4008, 0x0100, Bytes().u32(0xDBC01002).u32(0).u32(kGreen));
    p.rec(0x400C, 0, Bytes().u32(0).u32(3).floats({0, 0, 60, 0, 30, 60}));
    rich.plus(p);
    const std::vector<uint8_t> original = rich.bytes();
    std::mt19937 random(26);
    for (int i = 0; i < 300; ++i) {
        std::vector<uint8_t> m = original;
        for (int k = int(random() % 6) + 1; k > 0; --k) {
            const size_t at = random() % m.size();
            if (random() % 2)
                m[at] = uint8_t(random());
            else if (at + 4 <= m.size())
                for (int j = 0; j < 4; ++j)
                    m[at + j] = uint8_t(random() % 3 == 0 ? 0xFF : random());
        }
        auto picture = load(m);
        if (picture) render(*picture, 60, 60);
    }
}

// Pictures inside a metafile cost what their files decode to and are
// decoded no larger than they are drawn: picture objects of a JPEG file
// drawn small decode it at a reduced scale, however often; DIB records of
// JPEG bits drawn small, whether their headers claim one pixel or the
// file's own size, decode at most an eighth of the file's sides each (not
// the file whole for every record), and show the file over what they draw.
TEST(MetafileHostileInput, PicturesInsideDecodeNoLargerThanTheyAreDrawn)
{
    const std::string jpeg = OOXMLTest::TwoColourJpeg(2000, 2400, 0x2080C0);
    const uint64_t whole = 2000ull * 2400, eighth = 250ull * 300;
    {
        const uint64_t before = DecodedJpegPixelCount();
        auto b = render(OOXMLTest::EmfWithPictureObjects(4, jpeg, 2000, 2400), 600, 450);
        ASSERT_NE(b, nullptr);
        EXPECT_LE(DecodedJpegPixelCount() - before, 4 * eighth);
        // Each object's coloured half, in its part of the frame (150 x 60).
        for (int i = 0; i < 4; ++i) {
            const ARGB left = at(*b, i * 150 + 30, 30), right = at(*b, i * 150 + 120, 30);
            EXPECT_LT((left >> 16) & 0xFF, 0x60u) << i;
            EXPECT_GT(left & 0xFF, 0xA0u) << i;
            EXPECT_EQ(right | 0x0F0F0F, kMetafileWhite) << i;
        }
    }
    for (const auto& [width, height] : {std::pair{1, 1}, {2000, 2400}}) {
        SCOPED_TRACE("headers of " + std::to_string(width) + " x " + std::to_string(height));
        const uint64_t before = DecodedJpegPixelCount();
        auto b = render(OOXMLTest::EmfWithPictureDibRecords(10, jpeg, width, height), 600, 450);
        ASSERT_NE(b, nullptr);
        EXPECT_LT(DecodedJpegPixelCount() - before, whole);
        EXPECT_LE(DecodedJpegPixelCount() - before, 10 * eighth);
        // Each record's coloured half, in its part of the frame (120 x 60).
        for (int i = 0; i < 10; ++i) {
            const int x = (i % 5) * 120, y = (i / 5) * 60;
            const ARGB left = at(*b, x + 20, y + 30), right = at(*b, x + 100, y + 30);
            EXPECT_LT((left >> 16) & 0xFF, 0x60u) << i;
            EXPECT_GT(left & 0xFF, 0xA0u) << i;
            EXPECT_EQ(right | 0x0F0F0F, kMetafileWhite) << i;
        }
    }
}

// A path widened is the outline of its stroke; widened again and again it
// grows no further than a bound and the file draws to its end (the fill
// after the widenings shows), where each widening of the last outline
// would otherwise make many times its points.
TEST(MetafileHostileInput, AWidenedPathWidenedAgainStaysBounded)
{
    constexpr ARGB kFill = 0xFF2040C0;
    const uint32_t fill = 0x00C04020; // 0x00BBGGRR
    for (const int widens : {1, 300}) {
        SCOPED_TRACE(std::to_string(widens) + " widenings");
        auto b = render(OOXMLTest::EmfWithRepeatedWidens(widens, fill), 400, 400);
        ASSERT_NE(b, nullptr);
        // A straight edge of the figure, under the outline of its pen.
        EXPECT_EQ(at(*b, 275, 290), kFill);
        // Inside the figure, far from its edges: only an outline is filled.
        if (widens == 1) {
            EXPECT_EQ(at(*b, 150, 250), kMetafileWhite);
        }
    }
}

// A recoloured picture (the grey and black-and-white views) is rasterised at
// the size it is drawn at, and only where it shows: a tiny file with a frame
// of 10,900 pixels square costs a few thousand pixels drawn small.
TEST(MetafileHostileInput, RecolouredPicturesRasteriseOnlyWhatIsDrawn)
{
    Wmf w(0, 0, 10900, 10900, 96);
    w.rec(0x020B, {0, 0}).rec(0x020C, {100, 100});
    w.rec(0x02FC, Bytes().u16(0).u32(kCrRed).u16(0)).rec(0x012D, {0});
    w.rec(0x02FA, Bytes().u16(5).i16(0).i16(0).u32(0)).rec(0x012D, {1}); // null pen
    w.rec(0x041B, {100, 100, 0, 0});
    auto picture = load(w.bytes());
    ASSERT_TRUE(picture);
    ColorMatrix grey{};
    for (int c = 0; c < 3; ++c) {
        grey.m[0][c] = 0.3f;
        grey.m[1][c] = 0.59f;
        grey.m[2][c] = 0.11f;
    }
    grey.m[3][3] = grey.m[4][4] = 1;
    ImageAttributes attributes;
    attributes.SetColorMatrix(&grey);
    const RectF whole{0, 0, 10900, 10900};
    const ARGB red76 = MakeARGB(255, 76, 76, 76);

    Bitmap out(40, 40);
    std::unique_ptr<Graphics> g(Graphics::FromImage(&out));
    g->Clear(kMetafileWhite);
    struct Case
    {
        const char* name;
        RectF dest;
    };
    const Case cases[] = {
        {"drawn small", RectF{0, 0, 40, 40}},
        {"drawn far larger than the bitmap", RectF{-5000, -5000, 20000, 20000}},
        {"mirrored", RectF{40, 0, -40, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t before = RecolouredPixelCount();
        ASSERT_EQ(g->DrawImage(picture.get(), c.dest, whole, Unit::Pixel, &attributes), Status::Ok);
        EXPECT_LE(RecolouredPixelCount() - before, 41u * 41u);
        EXPECT_LE(channelDistance(at(out, 20, 20), red76), 2);
    }
    // On a page of 1,000 points printed at 1,200 dots per inch the picture
    // would take 277 M pixels: the raster stops at its cap.
    cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(
        [](void*, const unsigned char*, unsigned int) { return CAIRO_STATUS_SUCCESS; }, nullptr, 1000, 1000);
    cairo_t* cr = cairo_create(pdf);
    cairo_scale(cr, 72.0 / 1200, 72.0 / 1200);
    {
        std::unique_ptr<Graphics> page(Graphics::FromCairo(cr, 1200, 1200));
        page->SetPageUnit(Unit::Pixel);
        const uint64_t before = RecolouredPixelCount();
        EXPECT_EQ(page->DrawImage(picture.get(), RectF{0, 0, 16667, 16667}, whole, Unit::Pixel, &attributes),
                  Status::Ok);
        const uint64_t made = RecolouredPixelCount() - before;
        EXPECT_LE(made, uint64_t(1) << 24);
        EXPECT_GT(made, uint64_t(1) << 23);
    }
    cairo_destroy(cr);
    cairo_surface_finish(pdf);
    cairo_surface_destroy(pdf);
}

// Pens are drawn as wide as they say up to a few times the picture's frame:
// an absurd width covers the picture all the same and no longer keeps the
// stroker busy for seconds. The widths are read back from an SVG drawing.
TEST(MetafileHostileInput, PenWidthsStopAtAFewTimesTheFrame)
{
    auto widestStroke = [](const std::vector<uint8_t>& bytes) {
        std::string svg;
        cairo_surface_t* s = cairo_svg_surface_create_for_stream(
            [](void* closure, const unsigned char* data, unsigned int length) {
                static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
                return CAIRO_STATUS_SUCCESS;
            },
            &svg, 100, 100);
        cairo_t* cr = cairo_create(s);
        {
            std::unique_ptr<Graphics> g(Graphics::FromCairo(cr, 96, 96));
            g->SetPageUnit(Unit::Pixel);
            auto picture = load(bytes);
            EXPECT_TRUE(picture);
            if (picture) {
                EXPECT_EQ(g->DrawImage(picture.get(), RectF{0, 0, 100, 100}), Status::Ok);
            }
        }
        cairo_destroy(cr);
        cairo_surface_finish(s);
        cairo_surface_destroy(s);
        // Each stroke's width, in device units when the stroke has a transform of its own.
        double widest = 0;
        const std::string stroke = R"(<path[^>]*stroke-width:\s*([0-9.eE+-]+)[^>]*>)";
        const std::string matrix = R"(transform="matrix\(([^,]+),([^,]+),([^,]+),([^,]+),)";
        for (const QelTest::PatternMatch& path : QelTest::FindAllMatches(svg, stroke)) {
            double w = std::stod(path[1]);
            const QelTest::PatternMatch m = QelTest::FindFirstMatch(path[0], matrix);
            if (!m.empty())
                w *= std::sqrt(
                    std::fabs(std::stod(m[1]) * std::stod(m[4]) - std::stod(m[2]) * std::stod(m[3])));
            widest = std::max(widest, w);
        }
        return widest;
    };
    struct Case
    {
        const char* name;
        Bytes pen; // the record that makes pen 1
        uint32_t type;
        double width; // expected in device units
    };
    const Case cases[] = {
        {"an ordinary pen", Bytes().words({1, 0, 8, 0, kCrRed}), kCreatePen, 8},
        {"a pen of two billion units", Bytes().words({1, 0, 2000000000, 0, kCrRed}), kCreatePen, 400},
        {"an extended round pen of the largest width",
         Bytes().u32(1).words({0, 0, 0, 0}).u32(0x10000).u32(0xFFFFFFFF).u32(0).u32(kCrRed).u32(0).u32(0),
         kExtCreatePen, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Emf e(100, 100);
        e.rec(c.type, c.pen).rec(kSelectObject, {1});
        e.rec(kMoveTo, {10, 50}).rec(kLineTo, {90, 50});
        EXPECT_NEAR(widestStroke(e.bytes()), c.width, 0.01);
    }
    // Under a mapping that shrinks the logical units, the bound is still the frame on the device.
    Emf mapped(100, 100);
    mapped.rec(kSetMapMode, {8}).rec(kSetWindowExt, {100000, 100000}).rec(kSetViewportExt, {100, 100});
    mapped.rec(kCreatePen, {1, 0, 2000000000, 0, kCrRed}).rec(kSelectObject, {1});
    mapped.rec(kMoveTo, {10000, 50000}).rec(kLineTo, {90000, 50000});
    EXPECT_NEAR(widestStroke(mapped.bytes()), 400, 0.01);
}
