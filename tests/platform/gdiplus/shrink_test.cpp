// The box-filter shrink: each result pixel the mean of the source area it
// covers, the source's edge pixels held beyond its span; and the shrunk
// copies kept between paintings.
#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/shrink.h"
#include "platform/gdiplus/shrunkcopies.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Qel::Gdiplus;

namespace {

// A row of pixels with one value in all four channels.
std::vector<uint8_t> GreyRow(const std::vector<int>& values)
{
    std::vector<uint8_t> bytes;
    for (const int v : values)
        bytes.insert(bytes.end(), 4, uint8_t(v));
    return bytes;
}

} // namespace

TEST(ShrinkPixels, EachPixelIsTheMeanOfTheAreaItCovers)
{
    struct Case
    {
        std::string what;
        std::vector<int> source; // one row
        int width;
        ShrinkAxis x;
        std::vector<int> want;
    };
    const Case cases[] = {
        {"halved", {0, 100, 200, 40}, 2, {0, 2, 0, 4}, {50, 120}},
        {"by one and a half", {0, 150, 30}, 2, {0, 1.5, 0, 3}, {50, 70}},
        {"the same size a half pixel on", {0, 100, 200}, 2, {0.5, 1, 0, 3}, {50, 150}},
        {"outside the source: its edge pixels", {10, 20, 30, 40}, 4, {-3, 2, 0, 4}, {10, 10, 25, 40}},
        {"a span of the source", {255, 0, 100, 255}, 1, {0, 3, 1, 3}, {50}},
        {"the whole row into one pixel", {0, 64, 128, 192, 255}, 1, {0, 5, 0, 5}, {128}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> source = GreyRow(c.source);
        const int n = int(c.source.size());
        std::vector<uint8_t> out(size_t(c.width) * 4, 0xEE);
        ASSERT_TRUE(ShrinkPixels(source.data(), n, 1, n * 4, out.data(), c.width, 1, c.width * 4, c.x,
                                 ShrinkAxis{0, 1, 0, 1}))
            << c.what;
        for (int i = 0; i < c.width; ++i)
            for (int ch = 0; ch < 4; ++ch)
                EXPECT_EQ(int(out[size_t(i) * 4 + size_t(ch)]), c.want[size_t(i)])
                    << c.what << ", pixel " << i << ", channel " << ch;
    }
}

TEST(ShrinkPixels, ShrinksBothWaysAndKeepsColoursWithinTheirAlpha)
{
    // 6 x 4 premultiplied pixels, the colours at most their alpha, into 2 x 2:
    // each result pixel the mean of a 3 x 2 block.
    const int w = 6, h = 4;
    std::vector<uint8_t> source(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &source[(size_t(y) * w + size_t(x)) * 4];
            const int alpha = 15 + 40 * ((x * 7 + y * 3) % 6);
            p[3] = uint8_t(alpha);
            p[2] = uint8_t(alpha * ((x + y) % 3) / 2);
            p[1] = uint8_t(alpha);
            p[0] = uint8_t(alpha * (x % 2));
        }
    std::vector<uint8_t> out(2 * 2 * 4);
    ASSERT_TRUE(ShrinkPixels(source.data(), w, h, w * 4, out.data(), 2, 2, 8, ShrinkAxis{0, 3, 0, 6},
                             ShrinkAxis{0, 2, 0, 4}));
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            for (int ch = 0; ch < 4; ++ch) {
                int sum = 0;
                for (int y = 2 * j; y < 2 * j + 2; ++y)
                    for (int x = 3 * i; x < 3 * i + 3; ++x)
                        sum += source[(size_t(y) * w + size_t(x)) * 4 + size_t(ch)];
                const int got = out[(size_t(j) * 2 + size_t(i)) * 4 + size_t(ch)];
                EXPECT_LE(std::abs(got - (sum + 3) / 6), 1) << i << "," << j << " channel " << ch;
                EXPECT_LE(got, int(out[(size_t(j) * 2 + size_t(i)) * 4 + 3]));
            }
}

TEST(ShrinkPixels, RefusesWhatItCannotDoAndWritesNothing)
{
    const std::vector<uint8_t> source = GreyRow({1, 2, 3, 4});
    struct Case
    {
        std::string what;
        ShrinkAxis x;
        int width;
        int srcStride;
    };
    const Case cases[] = {
        {"an empty span", {0, 2, 2, 2}, 2, 16},     {"a span past the source", {0, 2, 0, 5}, 2, 16},
        {"a span before it", {0, 2, -1, 4}, 2, 16}, {"a growth", {0, 0.5, 0, 4}, 2, 16},
        {"no result pixels", {0, 2, 0, 4}, 0, 16},  {"rows shorter than the pixels", {0, 2, 0, 4}, 2, 12},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out(8, 0xEE);
        EXPECT_FALSE(ShrinkPixels(source.data(), 4, 1, c.srcStride, out.data(), c.width, 1, 8, c.x,
                                  ShrinkAxis{0, 1, 0, 1}))
            << c.what;
        EXPECT_EQ(out, std::vector<uint8_t>(8, 0xEE)) << c.what;
    }
}

// Shrunk copies kept between paintings: a picture painted again onto the same
// grid paints its kept copy, and whatever changes its pixels (a drawing into
// it, a write lock, a pixel set) or the grid (another size, a moved picture)
// paints what a picture never painted before would.
namespace ShrunkCopiesTest {

// A 96 x 72 picture of a gradient with a mark in its corner.
void FillPicture(Bitmap& picture, ARGB mark)
{
    for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 96; ++x)
            picture.SetPixel(x, y, 0xFF000000u | ARGB(x * 2) << 16 | ARGB(y * 3) << 8 | ARGB((x + y) & 0xFF));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            picture.SetPixel(x, y, mark);
}

// The straight words of the picture painted shrunk at the rectangle of a
// 64 x 48 canvas.
std::vector<ARGB> Painted(Bitmap& picture, const RectF& at)
{
    Bitmap canvas(64, 48);
    {
        std::unique_ptr<Graphics> g(Graphics::FromImage(&canvas));
        g->SetInterpolationMode(InterpolationMode::HighQualityBicubic);
        EXPECT_EQ(g->DrawImage(&picture, at), Status::Ok);
    }
    std::vector<ARGB> words;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            ARGB c = 0;
            canvas.GetPixel(x, y, &c);
            words.push_back(c);
        }
    return words;
}

// The painting of a new picture of the same pixels, which nothing was kept
// for.
std::vector<ARGB> PaintedAfresh(Bitmap& picture, const RectF& at)
{
    Bitmap fresh(96, 72);
    for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 96; ++x) {
            ARGB c = 0;
            picture.GetPixel(x, y, &c);
            fresh.SetPixel(x, y, c);
        }
    return Painted(fresh, at);
}

TEST(ShrunkCopies, APictureChangedOrPaintedOnAnotherGridIsShrunkAfresh)
{
    Bitmap picture(96, 72);
    FillPicture(picture, 0xFFFF0000u);
    const RectF at{2, 3, 40, 30};
    const std::vector<ARGB> first = Painted(picture, at);
    EXPECT_EQ(first[size_t(4) * 64 + 3], 0xFFFF0000u); // the mark, shrunk
    const uint64_t hits = ShrunkCopyHits();
    EXPECT_EQ(Painted(picture, at), first);
    EXPECT_EQ(ShrunkCopyHits(), hits + 1) << "the second painting uses the kept copy";
    EXPECT_EQ(first, PaintedAfresh(picture, at));

    // Another size, another place on the grid: new copies.
    for (const RectF other : {RectF{2, 3, 30, 22}, RectF{2.5f, 3, 40, 30}, RectF{10, 9, 40, 30}})
        EXPECT_EQ(Painted(picture, other), PaintedAfresh(picture, other)) << other.X << " " << other.Width;

    // Each way of writing the picture's pixels: the next painting shows them.
    struct Write
    {
        const char* name;
        void (*write)(Bitmap&);
    };
    const Write writes[] = {
        {"a pixel set", [](Bitmap& b) { FillPicture(b, 0xFF0000FFu); }},
        {"a drawing into it",
         [](Bitmap& b) {
             std::unique_ptr<Graphics> g(Graphics::FromImage(&b));
             SolidBrush green(0xFF00FF00u);
             g->FillRectangle(&green, Rect{0, 0, 12, 12});
         }},
        {"a write lock",
         [](Bitmap& b) {
             const Rect whole{0, 0, 12, 12};
             BitmapData data{};
             ASSERT_EQ(b.LockBits(&whole, ImageLockModeWrite, PixelFormat32bppARGB, &data), Status::Ok);
             for (UINT y = 0; y < data.Height; ++y)
                 for (UINT x = 0; x < data.Width; ++x)
                     static_cast<ARGB*>(data.Scan0)[size_t(y) * size_t(data.Stride) / 4 + x] = 0xFFFFFF00u;
             ASSERT_EQ(b.UnlockBits(&data), Status::Ok);
         }},
    };
    ARGB last = first[size_t(4) * 64 + 3];
    for (const Write& w : writes) {
        Painted(picture, at); // kept again before the write
        w.write(picture);
        const std::vector<ARGB> after = Painted(picture, at);
        EXPECT_NE(after[size_t(4) * 64 + 3], last) << w.name;
        EXPECT_EQ(after, PaintedAfresh(picture, at)) << w.name;
        last = after[size_t(4) * 64 + 3];
    }

    // A picture drawn into while it is painted is never painted from a copy.
    {
        std::unique_ptr<Graphics> g(Graphics::FromImage(&picture));
        SolidBrush blue(0xFF0000FFu);
        Painted(picture, at);
        g->FillRectangle(&blue, Rect{0, 0, 12, 12});
        g->Flush();
        EXPECT_EQ(Painted(picture, at)[size_t(4) * 64 + 3], 0xFF0000FFu);
    }

    // The kept copies stay within their budget, and go when asked.
    EXPECT_LE(ShrunkCopyBytes(), kShrunkCopyBudget);
    DropShrunkCopies();
    EXPECT_EQ(ShrunkCopyBytes(), 0u);
    EXPECT_EQ(Painted(picture, at), PaintedAfresh(picture, at));
}

// Pictures read from one file share their copies, as long as their pixels
// are the file's: a picture written to is shrunk afresh, and so is a picture
// of another file.
TEST(ShrunkCopies, PicturesOfOneFileShareCopiesUntilWritten)
{
    const auto file = [](ARGB mark) {
        Bitmap drawn(96, 72);
        FillPicture(drawn, mark);
        CLSID png{};
        std::vector<BYTE> bytes;
        EXPECT_TRUE(FindEncoderByMimeType(u"image/png", &png));
        EXPECT_EQ(drawn.Save(bytes, &png), Status::Ok);
        return bytes;
    };
    const std::vector<BYTE> red = file(0xFFFF0000u), blue = file(0xFF0000FFu);
    const auto read = [](const std::vector<BYTE>& bytes) {
        return std::unique_ptr<Bitmap>(static_cast<Bitmap*>(Image::FromMemory(bytes.data(), bytes.size())));
    };
    const RectF at{2, 3, 40, 30};
    std::unique_ptr<Bitmap> first = read(red), second = read(red), other = read(blue);
    ASSERT_TRUE(first && second && other);
    const std::vector<ARGB> painted = Painted(*first, at);
    uint64_t hits = ShrunkCopyHits();
    EXPECT_EQ(Painted(*second, at), painted);
    EXPECT_EQ(ShrunkCopyHits(), hits + 1) << "the second picture of the file uses the first one's copy";
    EXPECT_EQ(painted, PaintedAfresh(*first, at));

    hits = ShrunkCopyHits();
    const std::vector<ARGB> blueOnes = Painted(*other, at);
    EXPECT_EQ(ShrunkCopyHits(), hits);
    EXPECT_EQ(blueOnes[size_t(4) * 64 + 3], 0xFF0000FFu);

    second->SetPixel(0, 0, 0xFF00FF00u);
    second->SetPixel(5, 5, 0xFF00FF00u);
    EXPECT_EQ(Painted(*second, at), PaintedAfresh(*second, at));
    EXPECT_NE(Painted(*second, at), painted);
    // The first picture still has the file's pixels and its copy.
    hits = ShrunkCopyHits();
    EXPECT_EQ(Painted(*first, at), painted);
    EXPECT_EQ(ShrunkCopyHits(), hits + 1);
}

} // namespace ShrunkCopiesTest
