// Graphics semantics on cairo, checked by probing pixels of small bitmaps.
#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/imageattributes.h"
#include "platform/gdiplus/path.h"
#include "platform/gdiplus/pen.h"
#include "platform/gdiplus/text.h"
#include "platform/win/dc.h"
#include "tests/platform/gdiplus/testsupport.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Qel::Gdiplus;

using GdiplusTest::Canvas;

namespace {

constexpr ARGB kRed = 0xFFFF0000, kGraphicsBlue = 0xFF0000FF, kGraphicsWhite = 0xFFFFFFFF;

} // namespace

// Draft edges (for a picture blurred before it is seen) cover what finely
// smoothed edges cover: the coverage differs at edge pixels only (needles
// thinner than a pixel the most), the whole within a percent, and once
// blurred by a few pixels the two agree closely. The setting leaves a
// picture without antialiasing as it is.
TEST(Graphics, DraftEdgesCoverWhatFineEdgesCover)
{
    GraphicsPath star;
    std::vector<PointF> bez{{70, 40}};
    for (int k = 1; k <= 13; ++k) {
        const double a = 6.283185307179586 * k / 13, b = a * 2 - 0.4;
        const double r = k % 2 ? 34 : 18;
        bez.push_back(PointF{float(40 + 44 * std::cos(b)), float(40 + 38 * std::sin(b))});
        bez.push_back(PointF{float(40 + 9 * std::cos(a)), float(40 + 9 * std::sin(a))});
        bez.push_back(PointF{float(40 + r * std::cos(a)), float(40 + r * std::sin(a))});
    }
    ASSERT_EQ(star.AddBeziers(bez.data(), INT(bez.size())), Status::Ok);
    star.CloseFigure();
    const int w = 84, h = 84;
    SolidBrush fill(0xFF3060C0);
    Pen line(0xFF102040, 1.3f);
    line.SetLineJoin(LineJoin::Round);
    auto draw = [&](Canvas& c, bool draft, SmoothingMode smoothing) {
        c.g->SetSmoothingMode(smoothing);
        SetDraftEdges(*c.g, draft);
        c.g->FillPath(&fill, &star);
        c.g->DrawPath(&line, &star);
    };
    Canvas fine(w, h), draft(w, h);
    draw(fine, false, SmoothingMode::AntiAlias);
    draw(draft, true, SmoothingMode::AntiAlias);
    // The alpha of the two, and each blurred by a box of 7 x 7 pixels.
    std::vector<int> a(size_t(w * h)), b(size_t(w * h));
    long sumA = 0, sumB = 0;
    int differing = 0, worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            a[size_t(y * w + x)] = int(fine.at(x, y) >> 24);
            b[size_t(y * w + x)] = int(draft.at(x, y) >> 24);
            sumA += a[size_t(y * w + x)];
            sumB += b[size_t(y * w + x)];
            const int d = std::abs(a[size_t(y * w + x)] - b[size_t(y * w + x)]);
            differing += d != 0;
            worst = std::max(worst, d);
        }
    EXPECT_GT(differing, 0); // the setting takes effect
    EXPECT_LE(worst, 128);   // half the coverage of an edge pixel at worst
    EXPECT_NEAR(double(sumB) / double(sumA), 1.0, 0.01);
    auto blurred = [&](const std::vector<int>& v, int x, int y) {
        int sum = 0;
        for (int j = -3; j <= 3; ++j)
            for (int i = -3; i <= 3; ++i)
                sum += v[size_t(std::clamp(y + j, 0, h - 1) * w + std::clamp(x + i, 0, w - 1))];
        return double(sum) / 49.0;
    };
    double worstBlurred = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            worstBlurred = std::max(worstBlurred, std::fabs(blurred(a, x, y) - blurred(b, x, y)));
    EXPECT_LE(worstBlurred, 16.0);

    // Without antialiasing there is nothing coarser to draw.
    Canvas sharp(w, h), sharpDraft(w, h);
    draw(sharp, false, SmoothingMode::None);
    draw(sharpDraft, true, SmoothingMode::None);
    int sharpDiffering = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            sharpDiffering += sharp.at(x, y) != sharpDraft.at(x, y);
    EXPECT_EQ(sharpDiffering, 0);
}

TEST(Graphics, WorldTransformsPrependAndMayMirror)
{
    Canvas c(32, 16);
    SolidBrush red(kRed);
    // Prepend: the scale applies first, then the translation.
    c.g->TranslateTransform(10, 0);
    c.g->ScaleTransform(2, 2);
    ASSERT_EQ(c.g->FillRectangle(&red, RectF{1, 1, 1, 1}), Status::Ok);
    EXPECT_EQ(c.at(12, 2), kRed);
    EXPECT_EQ(c.at(13, 3), kRed);
    EXPECT_EQ(c.at(11, 2), 0u);
    EXPECT_EQ(c.count(kRed, 32, 16), 4);

    // A negative factor mirrors about the origin.
    c.g->ResetTransform();
    c.g->TranslateTransform(30, 0);
    c.g->ScaleTransform(-1, 1);
    SolidBrush blue(kGraphicsBlue);
    c.g->FillRectangle(&blue, RectF{0, 10, 3, 1}); // lands on x 27..29
    EXPECT_EQ(c.at(27, 10), kGraphicsBlue);
    EXPECT_EQ(c.at(29, 10), kGraphicsBlue);
    EXPECT_EQ(c.at(30, 10), 0u);

    Matrix m;
    c.g->GetTransform(&m);
    float e[6];
    m.GetElements(e);
    EXPECT_EQ(e[0], -1.0f);
    EXPECT_EQ(e[4], 30.0f);
}

TEST(Graphics, SingularTransformsAndNonFiniteValuesNeverBreakTheContext)
{
    Canvas c(8, 8);
    SolidBrush red(kRed);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    c.g->ScaleTransform(0, 2); // singular: draws nothing, and is no error
    EXPECT_EQ(c.g->FillRectangle(&red, RectF{0, 0, 8, 8}), Status::Ok);
    EXPECT_EQ(c.count(kRed, 8, 8), 0);
    EXPECT_EQ(c.g->ScaleTransform(inf, 1), Status::InvalidArgument);
    c.g->ResetTransform();
    EXPECT_EQ(c.g->FillRectangle(&red, RectF{nan, 0, 2, 2}), Status::InvalidArgument);
    EXPECT_EQ(c.g->DrawLine(nullptr, 0.0f, 0.0f, inf, 0.0f), Status::InvalidArgument);
    Matrix bad(1, 0, 0, 1, nan, 0);
    EXPECT_EQ(c.g->SetTransform(&bad), Status::InvalidArgument);
    EXPECT_EQ(c.g->SetClip(RectF{0, 0, inf, 1}), Status::InvalidArgument);
    // The context still draws afterwards.
    EXPECT_EQ(c.g->FillRectangle(&red, RectF{0, 0, 8, 8}), Status::Ok);
    EXPECT_EQ(c.count(kRed, 8, 8), 64);
}

TEST(Graphics, ClipReplacesIntersectsResetsAndReportsWorldBounds)
{
    Canvas c(20, 20);
    SolidBrush red(kRed), blue(kGraphicsBlue);
    c.g->SetClip(RectF{0, 0, 10, 10});
    c.g->SetClip(RectF{5, 5, 10, 10}, CombineMode::Intersect);
    c.g->FillRectangle(&red, RectF{0, 0, 20, 20});
    EXPECT_EQ(c.count(kRed, 20, 20), 25); // 5..9 x 5..9
    EXPECT_EQ(c.at(5, 5), kRed);
    EXPECT_EQ(c.at(10, 10), 0u);

    // Replace leaves the old clip behind completely, even where it excluded.
    c.g->SetClip(RectF{15, 15, 5, 5}, CombineMode::Replace);
    c.g->FillRectangle(&blue, RectF{0, 0, 20, 20});
    EXPECT_EQ(c.count(kGraphicsBlue, 20, 20), 25);
    EXPECT_EQ(c.at(17, 17), kGraphicsBlue);

    // Bounds are in world units: a clip set at scale 1 seen at scale 2.
    RectF b;
    c.g->SetClip(RectF{10, 10, 4, 6});
    c.g->ScaleTransform(2, 2);
    ASSERT_EQ(c.g->GetClipBounds(&b), Status::Ok);
    EXPECT_FLOAT_EQ(b.X, 5);
    EXPECT_FLOAT_EQ(b.Y, 5);
    EXPECT_FLOAT_EQ(b.Width, 2);
    EXPECT_FLOAT_EQ(b.Height, 3);
    // A clip set under the transform is held in device space.
    c.g->SetClip(RectF{1, 1, 2, 2});
    c.g->ResetTransform();
    ASSERT_EQ(c.g->GetClipBounds(&b), Status::Ok);
    EXPECT_FLOAT_EQ(b.X, 2);
    EXPECT_FLOAT_EQ(b.Width, 4);
    // Without a clip the bounds are the bitmap; an inverse that does not exist is a failure.
    c.g->ResetClip();
    Rect r;
    ASSERT_EQ(c.g->GetClipBounds(&r), Status::Ok);
    EXPECT_EQ(r.Width, 20);
    EXPECT_EQ(r.Height, 20);
    c.g->ScaleTransform(0, 1);
    EXPECT_EQ(c.g->GetClipBounds(&r), Status::WrongState);
    c.g->ResetTransform();
    c.g->FillRectangle(&red, RectF{0, 0, 20, 20});
    EXPECT_EQ(c.count(kRed, 20, 20), 400);
    EXPECT_EQ(c.g->SetClip(RectF{0, 0, 1, 1}, CombineMode::Xor), Status::NotImplemented);
}

TEST(Graphics, SaveAndRestoreKeepTransformClipAndModes)
{
    Canvas c(10, 10);
    SolidBrush red(kRed);
    c.g->SetSmoothingMode(SmoothingMode::AntiAlias);
    const GraphicsState outer = c.g->Save();
    c.g->TranslateTransform(5, 0);
    c.g->SetClip(RectF{0, 0, 2, 10});
    c.g->SetSmoothingMode(SmoothingMode::HighSpeed);
    const GraphicsState inner = c.g->Save();
    c.g->ResetClip();
    ASSERT_EQ(c.g->Restore(inner), Status::Ok);
    c.g->FillRectangle(&red, RectF{0, 0, 10, 10}); // clip (0,0,2,10) in world = device 5..6
    EXPECT_EQ(c.count(kRed, 10, 10), 20);
    ASSERT_EQ(c.g->Restore(outer), Status::Ok);
    EXPECT_EQ(c.g->GetSmoothingMode(), SmoothingMode::AntiAlias);
    Matrix m;
    c.g->GetTransform(&m);
    EXPECT_TRUE(m.IsIdentity());
    EXPECT_EQ(c.g->Restore(inner), Status::InvalidArgument); // dropped with the outer restore
    c.g->FillRectangle(&red, RectF{0, 0, 10, 10});
    EXPECT_EQ(c.count(kRed, 10, 10), 100);
}

TEST(Graphics, DrawImageScalesClipsAndAppliesColourMatrix)
{
    Bitmap pic(2, 2);
    pic.SetPixel(0, 0, kRed);
    pic.SetPixel(1, 0, kGraphicsBlue);
    pic.SetPixel(0, 1, kGraphicsBlue);
    pic.SetPixel(1, 1, kRed);
    Canvas c(8, 8);
    c.g->SetInterpolationMode(InterpolationMode::NearestNeighbor);
    ASSERT_EQ(c.g->DrawImage(&pic, RectF{0, 0, 4, 4}), Status::Ok);
    EXPECT_EQ(c.at(0, 0), kRed);
    EXPECT_EQ(c.at(1, 1), kRed);
    EXPECT_EQ(c.at(2, 0), kGraphicsBlue);
    EXPECT_EQ(c.at(3, 3), kRed);
    EXPECT_EQ(c.at(4, 4), 0u);

    // A source rectangle: the blue top-right pixel alone, stretched.
    ASSERT_EQ(c.g->DrawImage(&pic, Rect{4, 4, 4, 4}, 1, 0, 1, 1), Status::Ok);
    EXPECT_EQ(c.at(4, 4), kGraphicsBlue);
    EXPECT_EQ(c.at(7, 7), kGraphicsBlue);

    // Alpha through the colour matrix, and a channel swap.
    Canvas d(4, 1);
    d.g->Clear(kGraphicsWhite);
    ImageAttributes half;
    ColorMatrix cm{};
    for (int i = 0; i < 5; ++i)
        cm.m[i][i] = 1;
    cm.m[3][3] = 0.5f;
    half.SetColorMatrix(&cm);
    float alpha = 0;
    EXPECT_TRUE(half.IsAlphaOnly(&alpha));
    d.g->DrawImage(&pic, RectF{0, 0, 1, 1}, RectF{0, 0, 1, 1}, Unit::Pixel, &half);
    EXPECT_LE(std::abs(int(GreenOf(d.at(0, 0))) - 128), 1);
    EXPECT_EQ(RedOf(d.at(0, 0)), 255);
    ColorMatrix swap{};
    swap.m[0][2] = swap.m[2][0] = swap.m[1][1] = swap.m[3][3] = swap.m[4][4] = 1;
    ImageAttributes swapped;
    swapped.SetColorMatrix(&swap);
    d.g->DrawImage(&pic, RectF{1, 0, 1, 1}, RectF{0, 0, 1, 1}, Unit::Pixel, &swapped);
    EXPECT_EQ(d.at(1, 0), kGraphicsBlue);

    // A bitmap cannot be drawn into itself.
    EXPECT_EQ(c.g->DrawImage(&c.bitmap, RectF{0, 0, 1, 1}), Status::Busy);
}

// A picture drawn smaller with smooth interpolation looks as cairo's good
// filter draws it, whether the drawing layer shrinks it itself (a shrink
// past three quarters, without a turn) or leaves it to cairo.
TEST(Graphics, PicturesDrawnSmallerLookAsTheGoodFilterDrawsThem)
{
    constexpr int kW = 60, kH = 45;
    Bitmap pic(kW, kH);
    cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
    cairo_surface_flush(source);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Opaque (the premultiplied pixels are the straight ones) and
            // smooth, as photographs are, where filters of one kind agree: a
            // pixel out of place shows as a step of 4 or more.
            const ARGB c = 0xFF000000u | ARGB(x * 4) << 16 | ARGB(y * 5) << 8 | ARGB(255 - 2 * (x + y));
            pic.SetPixel(x, y, c);
            reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(source) +
                                        size_t(y) * size_t(cairo_image_surface_get_stride(source)))[x] = c;
        }
    cairo_surface_mark_dirty(source);
    struct Case
    {
        const char* what;
        RectF dest;
        RectF src;
        float scale;   // of the world transform
        float degrees; // its turn
    };
    const Case cases[] = {
        {"a quarter each way", {2, 3, 15, 11.25f}, {0, 0, kW, kH}, 1, 0},
        {"off the pixel grid", {1.5f, 2.25f, 23.3f, 17.1f}, {0, 0, kW, kH}, 1, 0},
        {"through the world transform", {4, 4, 40, 30}, {0, 0, kW, kH}, 0.5f, 0},
        {"a part of the picture", {0, 0, 10, 12}, {10, 5, 30, 36}, 1, 0},
        {"one way only", {0, 0, 20, 40}, {0, 0, kW, kH}, 1, 0},
        {"a shrink cairo keeps", {0, 0, 50, 40}, {0, 0, kW, kH}, 1, 0},
        {"turned", {10, 0, 20, 15}, {0, 0, kW, kH}, 1, 30},
    };
    constexpr int kSide = 48;
    for (const Case& c : cases) {
        Canvas ours(kSide, kSide, kGraphicsWhite);
        ours.g->SetInterpolationMode(InterpolationMode::HighQuality);
        ours.g->ScaleTransform(c.scale, c.scale);
        ours.g->RotateTransform(c.degrees);
        ASSERT_EQ(ours.g->DrawImage(&pic, c.dest, c.src, Unit::Pixel), Status::Ok) << c.what;

        cairo_surface_t* reference = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
        cairo_t* cr = cairo_create(reference);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        // The graphics' default smoothing: edges on whole pixels.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_scale(cr, c.scale, c.scale);
        cairo_rotate(cr, c.degrees * 3.14159265358979 / 180);
        cairo_rectangle(cr, c.dest.X, c.dest.Y, c.dest.Width, c.dest.Height);
        cairo_clip(cr);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
        cairo_matrix_t m;
        cairo_matrix_init_translate(&m, c.src.X, c.src.Y);
        cairo_matrix_scale(&m, c.src.Width / c.dest.Width, c.src.Height / c.dest.Height);
        cairo_matrix_translate(&m, -c.dest.X, -c.dest.Y);
        cairo_pattern_set_matrix(pattern, &m);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
        cairo_pattern_destroy(pattern);
        cairo_destroy(cr);
        cairo_surface_flush(reference);
        int worst = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const uint32_t want = reinterpret_cast<const uint32_t*>(
                    cairo_image_surface_get_data(reference) +
                    size_t(y) * size_t(cairo_image_surface_get_stride(reference)))[x];
                worst = std::max(worst, GdiplusTest::ChannelDiff(ours.at(x, y), want));
            }
        cairo_surface_destroy(reference);
        EXPECT_LE(worst, 2) << c.what;
    }
    cairo_surface_destroy(source);
}

// A mask of alpha alone painted in one colour: at its size, stretched, at
// an opacity, and into a PDF page that outlives the mask's bytes.
TEST(Graphics, FillAlphaMaskPaintsOneColourThroughTheMask)
{
    const BYTE mask[8] = {0, 64, 128, 255, 0, 0, 0, 0}; // 4 x 1, rows 4 bytes apart
    Canvas c(8, 4);
    c.g->SetInterpolationMode(InterpolationMode::NearestNeighbor);
    ASSERT_EQ(c.g->FillAlphaMask(0xFF336699, mask, 4, 1, 4, RectF{0, 0, 4, 1}), Status::Ok);
    EXPECT_EQ(c.at(0, 0), 0u);
    EXPECT_EQ(c.at(3, 0), 0xFF336699u);
    EXPECT_EQ(AlphaOf(c.at(1, 0)), 64);
    EXPECT_LE(std::abs(int(BlueOf(c.at(2, 0))) - 0x99), 2);
    // Stretched to twice its size, at half opacity.
    ASSERT_EQ(c.g->FillAlphaMask(0x80336699, mask, 4, 1, 4, RectF{0, 2, 8, 2}), Status::Ok);
    EXPECT_EQ(AlphaOf(c.at(6, 2)), 128);
    EXPECT_EQ(AlphaOf(c.at(7, 3)), 128);
    EXPECT_EQ(AlphaOf(c.at(1, 3)), 0);
    EXPECT_EQ(c.g->FillAlphaMask(kRed, mask, 4, 1, 3, RectF{0, 0, 4, 1}), Status::InvalidArgument);

    char path[] = "/tmp/qel-pdf-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    cairo_surface_t* pdf = cairo_pdf_surface_create(path, 100, 100);
    cairo_t* cr = cairo_create(pdf);
    {
        std::unique_ptr<Graphics> g(Graphics::FromCairo(cr));
        std::vector<BYTE> bytes(16 * 16, 200);
        EXPECT_EQ(g->FillAlphaMask(kGraphicsBlue, bytes.data(), 16, 16, 16, RectF{10, 10, 16, 16}),
                  Status::Ok);
    } // the bytes are gone before the page is written
    cairo_destroy(cr);
    cairo_surface_finish(pdf);
    EXPECT_EQ(cairo_surface_status(pdf), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(pdf);
    unlink(path);
}

namespace {

// The bytes of a file; empty when it cannot be read.
std::string FileBytes(const std::string& path)
{
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

int Occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

// Masks kept with their pictures are painted on PDF pages as one image
// each (the colour with the mask as its soft mask), whichever page paints
// them; masks of one size and colour keep their own images, and a smooth
// mask is written coarser and still looks as it did, drawn smoothly even
// where the drawing asks for the nearest pixels.
TEST(Graphics, MasksKeptForPdfPagesAreOneImageEach)
{
    constexpr int kSide = 40;
    std::vector<BYTE> left(kSide * kSide, 0), top(kSide * kSide, 0), glow(200 * 120, 0);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            left[size_t(y * kSide + x)] = x < kSide / 2 ? 255 : 0;
            top[size_t(y * kSide + x)] = y < kSide / 2 ? 255 : 0;
        }
    // A wide blurred rectangle, as a glow is.
    const auto across = [](double t, double length) {
        return 0.5 * (std::erf((t - 50) / 30) - std::erf((t - (length - 50)) / 30));
    };
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x)
            glow[size_t(y * 200 + x)] = BYTE(std::lround(255 * across(x + 0.5, 200) * across(y + 0.5, 120)));
    MaskPicture leftPicture, topPicture, glowPicture;

    char folder[] = "/tmp/qel-masks-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/masks.pdf";
    cairo_surface_t* pdf = cairo_pdf_surface_create(path.c_str(), 300, 200);
    cairo_t* cr = cairo_create(pdf);
    for (int page = 0; page < 3; ++page) {
        {
            std::unique_ptr<Graphics> g(Graphics::FromCairo(cr));
            g->SetInterpolationMode(InterpolationMode::NearestNeighbor);
            EXPECT_EQ(g->FillAlphaMask(kGraphicsBlue, left.data(), kSide, kSide, kSide, RectF{10, 10, 40, 40},
                                       1, &leftPicture),
                      Status::Ok);
            EXPECT_EQ(g->FillAlphaMask(kGraphicsBlue, top.data(), kSide, kSide, kSide, RectF{60, 10, 40, 40},
                                       2, &topPicture),
                      Status::Ok);
            EXPECT_EQ(
                g->FillAlphaMask(kRed, glow.data(), 200, 120, 200, RectF{100, 60, 200, 120}, 3, &glowPicture),
                Status::Ok);
        }
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(pdf);
    EXPECT_EQ(cairo_surface_status(pdf), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(pdf);

    const std::string bytes = FileBytes(path);
    ASSERT_FALSE(bytes.empty());
    // Three colours over three soft masks, no mask groups.
    EXPECT_EQ(Occurrences(bytes, "/Subtype /Image"), 6);
    EXPECT_EQ(Occurrences(bytes, "/SMask"), 3);
    EXPECT_EQ(Occurrences(bytes, "/Type /Mask"), 0);
    // The glow at a quarter of its pixels a side, interpolated whatever the
    // drawing asked for; the others as they are.
    EXPECT_EQ(Occurrences(bytes, "/Width 50"), 2);
    EXPECT_EQ(Occurrences(bytes, "/Width 40"), 4);
    EXPECT_EQ(Occurrences(bytes, "/Interpolate true"), 2);

    // The third page at 72 dots per inch in grey (a "P5" map: width, height,
    // 255, then the bytes): each mask where it was drawn, the glow as it is
    // drawn on a bitmap.
    const std::string out = std::string(folder) + "/page";
    ASSERT_EQ(
        std::system(("pdftoppm -r 72 -gray -f 3 -l 3 -singlefile '" + path + "' '" + out + "'").c_str()), 0);
    const std::string page = FileBytes(out + ".pgm");
    ASSERT_EQ(page.compare(0, 2, "P5"), 0);
    const size_t start = page.size() - 300 * 200;
    ASSERT_GT(page.size(), size_t(300 * 200));
    const auto grey = [&](int x, int y) { return int(BYTE(page[start + size_t(y) * 300 + size_t(x)])); };
    EXPECT_LT(grey(20, 30), 64);  // the left mask's left half
    EXPECT_GT(grey(40, 30), 240); // and not its right half
    EXPECT_LT(grey(80, 20), 64);  // the top mask's top half
    EXPECT_GT(grey(80, 40), 240); // and not its bottom half
    Canvas c(300, 200, kGraphicsWhite);
    ASSERT_EQ(c.g->FillAlphaMask(kRed, glow.data(), 200, 120, 200, RectF{100, 60, 200, 120}), Status::Ok);
    int worst = 0;
    for (int y = 60; y < 180; ++y)
        for (int x = 100; x < 300; ++x) {
            const ARGB drawn = c.at(x, y);
            // The grey of red over white as pdftoppm makes it.
            const int r = int((drawn >> 16) & 0xFF), gr = int((drawn >> 8) & 0xFF), b = int(drawn & 0xFF);
            const int expected = (r * 299 + gr * 587 + b * 114 + 500) / 1000;
            worst = std::max(worst, std::abs(grey(x, y) - expected));
        }
    EXPECT_LE(worst, 8);
    std::remove((out + ".pgm").c_str());
    std::remove(path.c_str());
    rmdir(folder);
}

// A picture tiled over the same region of many PDF pages is written as a
// tiling pattern on the first page and, from the second on, as one form
// holding it that every page paints, where each page would write a pattern
// of its own; a region of one page only keeps its own pattern. The pages
// look as the same fills drawn on a bitmap, the clip included.
TEST(Graphics, ATileRepeatedOverPdfPagesIsWrittenOnce)
{
    Bitmap tile(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tile.SetPixel(x, y, x < 4 ? (y < 4 ? kRed : kGraphicsBlue) : (y < 4 ? 0xFF00C000u : 0xFFFFFFFFu));
    // One brush on every page, as the clones of a picture's tile brush are.
    TextureBrush same(&tile, WrapMode::Tile);
    same.TranslateTransform(3, 5);
    const auto draw = [&](Graphics& g, int page) {
        g.SetInterpolationMode(InterpolationMode::NearestNeighbor);
        EXPECT_EQ(g.FillRectangle(&same, RectF{10, 10, 100, 60}), Status::Ok);
        // Mirrored tiles over a region of this page only, under a clip.
        TextureBrush own(&tile, page == 1 ? WrapMode::TileFlipX : WrapMode::TileFlipXY);
        g.SetClip(RectF{130, 10, 40, 80});
        EXPECT_EQ(g.FillRectangle(&own, RectF{120.0f + float(page) * 8, 10, 60, 80}), Status::Ok);
        g.ResetClip();
    };
    char folder[] = "/tmp/qel-tiles-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/tiles.pdf";
    cairo_surface_t* pdf = cairo_pdf_surface_create(path.c_str(), 200, 100);
    cairo_t* cr = cairo_create(pdf);
    for (int page = 0; page < 3; ++page) {
        {
            std::unique_ptr<Graphics> g(Graphics::FromCairo(cr));
            draw(*g, page);
        }
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(pdf);
    EXPECT_EQ(cairo_surface_status(pdf), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(pdf);

    const std::string bytes = FileBytes(path);
    ASSERT_FALSE(bytes.empty());
    // The shared region: the first page's pattern and one in the form; the
    // others one each.
    EXPECT_EQ(Occurrences(bytes, "/PatternType 1"), 5);
    EXPECT_EQ(Occurrences(bytes, "/Subtype /Form"), 1);
    // Each page at 72 dots per inch: the shared region alike on every page
    // (the first page fills it as it is, the others paint the form), a
    // quarter of it in each colour of the tile; the regions of one page
    // clipped.
    std::string first;
    for (int page = 1; page <= 3; ++page) {
        const std::string out = std::string(folder) + "/page";
        ASSERT_EQ(std::system(("pdftoppm -r 72 -f " + std::to_string(page) + " -l " + std::to_string(page) +
                               " -singlefile '" + path + "' '" + out + "'")
                                  .c_str()),
                  0);
        const std::string ppm = FileBytes(out + ".ppm");
        std::remove((out + ".ppm").c_str());
        ASSERT_EQ(ppm.compare(0, 2, "P6"), 0);
        ASSERT_GT(ppm.size(), size_t(200 * 100 * 3));
        const size_t start = ppm.size() - size_t(200 * 100 * 3);
        const auto rgb = [&](int x, int y, int k) {
            return int(BYTE(ppm[start + (size_t(y) * 200 + size_t(x)) * 3 + size_t(k)]));
        };
        std::string shared;
        int colours[4] = {0, 0, 0, 0}; // red, blue, green, white
        for (int y = 10; y < 70; ++y)
            for (int x = 10; x < 110; ++x) {
                for (int k = 0; k < 3; ++k)
                    shared += char(rgb(x, y, k));
                const int r = rgb(x, y, 0), g = rgb(x, y, 1), b = rgb(x, y, 2);
                colours[0] += r > 240 && g < 16 && b < 16;
                colours[1] += r < 16 && g < 16 && b > 240;
                colours[2] += r < 16 && g > 176 && g < 208 && b < 16;
                colours[3] += r > 240 && g > 240 && b > 240;
            }
        for (const int n : colours)
            EXPECT_GT(n, 100 * 60 / 4 / 2) << "page " << page;
        if (page == 1)
            first = shared;
        else
            EXPECT_TRUE(shared == first) << "page " << page;
        int outside = 0, inside = 0;
        for (int y = 12; y < 88; ++y) {
            for (int x = 120; x < 128; ++x)
                outside += rgb(x, y, 0) < 250 || rgb(x, y, 1) < 250 || rgb(x, y, 2) < 250;
            for (int x = 132; x < 168; ++x)
                inside += rgb(x, y, 0) < 250 || rgb(x, y, 1) < 250 || rgb(x, y, 2) < 250;
        }
        EXPECT_EQ(outside, 0) << "page " << page;
        EXPECT_GT(inside, 36 * 76 / 2) << "page " << page;
    }
    std::remove(path.c_str());
    rmdir(folder);
}

TEST(Graphics, PensNeverDrawThinnerThanAPixel)
{
    Canvas c(10, 10);
    Pen hairline(kRed, 0);
    ASSERT_EQ(c.g->DrawLine(&hairline, 0.0f, 4.5f, 10.0f, 4.5f), Status::Ok);
    EXPECT_EQ(c.at(5, 4), kRed);
    c.g->ScaleTransform(0.1f, 0.1f); // a width of 1 is a tenth of a pixel here
    Pen blue(kGraphicsBlue, 1);
    ASSERT_EQ(c.g->DrawLine(&blue, 0.0f, 75.0f, 100.0f, 75.0f), Status::Ok);
    EXPECT_EQ(c.at(5, 7), kGraphicsBlue);
}

TEST(Graphics, TextureBrushesTileFromTheirTransform)
{
    Bitmap tile(2, 1);
    tile.SetPixel(0, 0, kRed);
    tile.SetPixel(1, 0, kGraphicsBlue);
    TextureBrush brush(&tile, WrapMode::Tile);
    brush.TranslateTransform(1, 0);
    Canvas c(6, 1);
    c.g->SetInterpolationMode(InterpolationMode::NearestNeighbor);
    ASSERT_EQ(c.g->FillRectangle(&brush, RectF{0, 0, 6, 1}), Status::Ok);
    EXPECT_EQ(c.at(0, 0), kGraphicsBlue);
    EXPECT_EQ(c.at(1, 0), kRed);
    EXPECT_EQ(c.at(2, 0), kGraphicsBlue);
    EXPECT_EQ(c.at(5, 0), kRed);
}

TEST(Graphics, PiesAndEllipsesFollowTheirAngles)
{
    Canvas c(40, 40);
    SolidBrush red(kRed);
    // A quarter pie from 0 to 90 degrees covers the lower right quadrant (y grows down).
    ASSERT_EQ(c.g->FillPie(&red, 0, 0, 40, 40, 0, 90), Status::Ok);
    EXPECT_EQ(c.at(28, 28), kRed);
    EXPECT_EQ(c.at(12, 28), 0u);
    EXPECT_EQ(c.at(28, 12), 0u);
    GraphicsPath p;
    p.AddEllipse(RectF{0, 0, 40, 20});
    RectF b;
    p.GetBounds(&b);
    EXPECT_NEAR(b.Width, 40, 1e-3);
    EXPECT_NEAR(b.Height, 20, 1e-3);
}

TEST(Graphics, DrawsOnAForeignContextAndGivesItBack)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20);
    cairo_t* cr = cairo_create(s);
    cairo_translate(cr, 5, 5);
    cairo_rectangle(cr, 0, 0, 10, 10);
    cairo_clip(cr);
    {
        std::unique_ptr<Graphics> g(Graphics::FromCairo(cr));
        ASSERT_TRUE(g);
        SolidBrush red(kRed);
        g->SetClip(RectF{-100, -100, 1000, 1000}); // cannot widen the context's own clip
        g->ScaleTransform(3, 3);
        g->FillRectangle(&red, RectF{0, 0, 100, 100});
        RectF b;
        g->ResetTransform();
        g->GetClipBounds(&b);
        EXPECT_FLOAT_EQ(b.Width, 10);
    }
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    EXPECT_EQ(x1 - x0, 10);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    EXPECT_EQ(m.x0, 5);
    EXPECT_EQ(m.xx, 1);
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    cairo_surface_flush(s);
    const uint32_t* px = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
    const int stride = cairo_image_surface_get_stride(s) / 4;
    EXPECT_EQ(px[5 * stride + 5], kRed);
    EXPECT_EQ(px[14 * stride + 14], kRed);
    EXPECT_EQ(px[15 * stride + 15], 0u);
    EXPECT_EQ(px[4 * stride + 4], 0u);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

TEST(Graphics, DrawsPicturesIntoPdfSurfaces)
{
    char path[] = "/tmp/qel-pdf-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    cairo_surface_t* pdf = cairo_pdf_surface_create(path, 200, 100); // points
    cairo_t* cr = cairo_create(pdf);
    {
        std::unique_ptr<Graphics> g(Graphics::FromCairo(cr, 72, 72));
        ASSERT_TRUE(g);
        Bitmap pic(4, 4);
        std::unique_ptr<Graphics> pg(Graphics::FromImage(&pic));
        pg->Clear(kRed);
        pg.reset();
        g->SetPageUnit(Unit::Inch);
        EXPECT_EQ(g->DrawImage(&pic, RectF{0.5f, 0.25f, 1, 0.5f}), Status::Ok);
        RectF b;
        ASSERT_EQ(g->GetClipBounds(&b), Status::Ok); // the page, in inches
        EXPECT_NEAR(b.Width, 200.0 / 72, 1e-4);
    }
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    cairo_destroy(cr);
    cairo_surface_finish(pdf);
    EXPECT_EQ(cairo_surface_status(pdf), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(pdf);
    struct stat st;
    ASSERT_EQ(stat(path, &st), 0);
    EXPECT_GT(st.st_size, 500);
    unlink(path);
}

TEST(Graphics, DeviceContextsCarryResolutionAndOrigin)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
    cairo_t* cr = cairo_create(s);
    HDC dc = QelCreateDeviceContext(cr, 10, 10, DT_RASPRINTER, 300, 300);
    ASSERT_TRUE(dc);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    ASSERT_TRUE(SetWindowOrgEx(dc, 2, 3, nullptr));
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 2);
    {
        std::unique_ptr<Graphics> g(Graphics::FromHDC(dc));
        ASSERT_TRUE(g);
        EXPECT_EQ(g->GetDpiX(), 300);
        SolidBrush red(kRed);
        g->FillRectangle(&red, RectF{2, 3, 1, 1}); // logical (2, 3) is device (0, 0)
    }
    cairo_surface_flush(s);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s))[0], kRed);
    EXPECT_TRUE(QelDeleteDeviceContext(dc));
    EXPECT_FALSE(QelDeleteDeviceContext(dc));
    EXPECT_FALSE(Graphics::FromHDC(dc));
    EXPECT_EQ(GetDC(nullptr), nullptr); // no window layer registered
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

TEST(Text, DrawsAndMeasuresWithInstalledFonts)
{
    FontFamily missing(u"No Such Family 1234");
    EXPECT_FALSE(missing.IsAvailable());
    EXPECT_EQ(missing.GetLastStatus(), Status::FontFamilyNotFound);
    const FontFamily sans = FontFamily::GenericSansSerif();
    ASSERT_TRUE(sans.IsAvailable());
    Font font(&sans, 12, FontStyleRegular, Unit::Pixel);
    ASSERT_TRUE(font.IsAvailable());
    Canvas c(60, 30);
    c.g->Clear(kGraphicsWhite);
    SolidBrush black(0xFF000000);
    StringFormat format;
    RectF one, two;
    ASSERT_EQ(c.g->MeasureString(u"Hello", -1, &font, RectF{}, &format, &one), Status::Ok);
    ASSERT_EQ(c.g->MeasureString(u"Hello\nHello", -1, &font, RectF{}, &format, &two), Status::Ok);
    EXPECT_GT(one.Width, 10);
    EXPECT_NEAR(two.Height, 2 * one.Height, 0.01);
    ASSERT_EQ(c.g->DrawString(u"Hello", -1, &font, RectF{2, 2, 0, 0}, &format, &black), Status::Ok);
    int dark = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            dark += RedOf(c.at(x, y)) < 100;
    EXPECT_GT(dark, 10);
    Font none(&missing, 12);
    EXPECT_EQ(c.g->DrawString(u"x", 1, &none, RectF{}, &format, &black), Status::FontFamilyNotFound);
}

TEST(Text, ProgramFontRulesAliasTheThemeFace)
{
    // The program's data folder maps the built-in theme's face to an installed
    // gothic face, so text in it draws.
    const FontFamily face(u"QEL_GO_B_HINT_GS");
    ASSERT_TRUE(face.IsAvailable());
    Font font(&face, 14, FontStyleRegular, Unit::Pixel);
    ASSERT_TRUE(font.IsAvailable());
    Canvas c(60, 30);
    c.g->Clear(kGraphicsWhite);
    SolidBrush black(0xFF000000);
    StringFormat format;
    ASSERT_EQ(c.g->DrawString(u"Aa\xAC00", -1, &font, RectF{2, 2, 0, 0}, &format, &black), Status::Ok);
    int dark = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            dark += RedOf(c.at(x, y)) < 100;
    EXPECT_GT(dark, 10);
}
