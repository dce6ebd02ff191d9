// Pictures as device-independent bitmaps: a picture redrawn at its whole
// pixel size into a bitmap, and a bitmap as a packed 24-bit DIB, with or
// without the BMP file header, read back by the DIB decoder.
#include "shape/render/imagedib.h"

#include "shape/core/imagefilekind.h"
#include "shape/render/imagefront.h"

#include "platform/gdiplus/metafile.h"
#include "platform/win/oleclipboard.h"
#include "shape/render/renderengine.h"
#include "shape/render/renderimpl.h"
#include "shape/render/surface.h"
#include "tests/shape/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace Qel::Shape;
using namespace Qel::Shape::Render;
using Qel::Gdiplus::ARGB;

namespace {

uint32_t DibWord32(const BYTE* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

std::vector<BYTE> DibBlockBytes(HGLOBAL block)
{
    const auto* start = static_cast<const BYTE*>(GlobalLock(block));
    std::vector<BYTE> out(start, start + GlobalSize(block));
    GlobalUnlock(block);
    return out;
}

// A 3 x 2 bitmap: red on the top row, blue on the bottom one.
HBITMAP TwoRowBitmap()
{
    const DWORD words[] = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF};
    return CreateBitmap(3, 2, 1, 32, words);
}

TEST(ImageDib, BitmapsBecomePacked24BitDibsWithOrWithoutAFileHeader)
{
    HBITMAP bitmap = TwoRowBitmap();
    ASSERT_NE(bitmap, nullptr);
    for (const bool header : {false, true}) {
        uint32_t length = 0;
        HGLOBAL block = BitmapToPackedDib(bitmap, length, header);
        ASSERT_NE(block, nullptr);
        const std::vector<BYTE> bytes = DibBlockBytes(block);
        GlobalFree(block);
        // Rows of 3 pixels of 3 bytes, padded to 12; no colour table.
        const size_t front = header ? 14 : 0;
        ASSERT_EQ(length, front + 40 + 2 * 12);
        ASSERT_EQ(bytes.size(), length);
        if (header) {
            EXPECT_EQ(bytes[0], 'B');
            EXPECT_EQ(bytes[1], 'M');
            EXPECT_EQ(DibWord32(&bytes[2]), length);
            EXPECT_EQ(DibWord32(&bytes[10]), 54u);
        }
        const BYTE* dib = bytes.data() + front;
        EXPECT_EQ(DibWord32(dib), 40u);
        EXPECT_EQ(DibWord32(dib + 4), 3u);
        EXPECT_EQ(DibWord32(dib + 8), 2u); // bottom-up rows
        EXPECT_EQ(dib[14], 24);
        EXPECT_EQ(DibWord32(dib + 20), 24u);
        // The first row stored is the bottom one (blue), in blue, green, red.
        EXPECT_EQ(dib[40], 0xFF);
        EXPECT_EQ(dib[42], 0x00);
        EXPECT_EQ(dib[40 + 12 + 2], 0xFF);
        // The decoder reads it back the right way up.
        std::unique_ptr<Qel::Gdiplus::Image> read(
            header ? Qel::Gdiplus::Image::FromMemory(bytes.data(), bytes.size())
                   : Qel::Gdiplus::Image::FromDib(bytes.data(), bytes.size()));
        auto* decoded = dynamic_cast<Qel::Gdiplus::Bitmap*>(read.get());
        ASSERT_NE(decoded, nullptr);
        ARGB top = 0, bottom = 0;
        ASSERT_EQ(decoded->GetPixel(2, 0, &top), Qel::Gdiplus::Status::Ok);
        ASSERT_EQ(decoded->GetPixel(2, 1, &bottom), Qel::Gdiplus::Status::Ok);
        EXPECT_EQ(top, 0xFFFF0000u);
        EXPECT_EQ(bottom, 0xFF0000FFu);
    }
    DeleteObject(bitmap);
    uint32_t length = 7;
    EXPECT_EQ(BitmapToPackedDib(nullptr, length, true), nullptr);
    EXPECT_EQ(length, 0u);
}

TEST(ImageDib, PicturesAreRedrawnAtTheirSizeIntoABitmap)
{
    ImplFactory& factory = *GetRenderEngine()->GetImplFactory();
    const Image picture(factory.CreateImageImplFromData(
        u"picture.png", ShapeTest::Bytes(ShapeTest::EncodedHalves(5, 3, 0xFFFF0000, 0xFF00FF00)), SizeF{}));
    HBITMAP bitmap = ImageToDibSection(picture);
    ASSERT_NE(bitmap, nullptr);
    BITMAP record{};
    ASSERT_EQ(GetObjectW(bitmap, int(sizeof record), &record), int(sizeof record));
    EXPECT_EQ(record.bmWidth, 5);
    EXPECT_EQ(record.bmHeight, 3);
    EXPECT_EQ(record.bmBitsPixel, 32);
    std::vector<DWORD> words(15);
    ASSERT_EQ(GetBitmapBits(bitmap, LONG(words.size() * 4), words.data()), 60);
    EXPECT_EQ(words[0], 0xFFFF0000u);
    EXPECT_EQ(words[14], 0xFF00FF00u);
    DeleteObject(bitmap);
}

TEST(ImageFront, PicturesAreMadeSizedRedrawnAndSavedThroughTheirFront)
{
    // A new bitmap is as large as asked and transparent.
    const ImagePtr blank = CreateRenderImage(SizeI{4, 3});
    ASSERT_FALSE(blank.IsEmpty());
    EXPECT_EQ(GetImageSize(*blank), (SizeF{4, 3}));
    {
        Pixels pixels(blank);
        ASSERT_EQ(pixels.GetWidth(), 4u);
        EXPECT_EQ(pixels.GetBits()[0] >> 24, 0u);
    }

    // Encoded bytes decode at their own size; bytes that are no picture give none.
    const std::unique_ptr<Image> picture = CreateImageFromData(
        u"picture.png", ShapeTest::Bytes(ShapeTest::EncodedHalves(6, 2, 0xFFFF0000, 0xFF0000FF)), SizeF{});
    ASSERT_NE(picture, nullptr);
    // (Its size comes from the file's resolution, 96 dpi up to rounding.)
    EXPECT_NEAR(GetImageSize(*picture).width, 6, 0.01);
    EXPECT_NEAR(GetImageSize(*picture).height, 2, 0.01);
    const BYTE junk[] = {1, 2, 3, 4};
    const std::unique_ptr<Image> none =
        CreateImageFromData(u"junk.png", CreateStreamDataFromBytes(junk, 4), SizeF{});
    EXPECT_TRUE(!none || !none->GetImpl()->IsValid());

    // A copy redrawn at a size, its own size for 0 by 0.
    const std::unique_ptr<Image> half = DeriveRenderImage(*picture, SizeI{3, 1});
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(GetImageSize(*half), (SizeF{3, 1}));
    const std::unique_ptr<Image> same = DeriveRenderImage(*picture, SizeI{0, 0});
    ASSERT_NE(same, nullptr);
    EXPECT_NEAR(GetImageSize(*same).width, 6, 0.01);
    EXPECT_NEAR(GetImageSize(*same).height, 2, 0.01);

    // Saved as PNG bytes, the picture reads back the same.
    const StreamDataPtr png = SaveImageToStream(*picture, kImagePng);
    ASSERT_FALSE(IsEmpty(png));
    const std::unique_ptr<Image> again = CreateImageFromData(u"again.png", png, SizeF{});
    ASSERT_NE(again, nullptr);
    Pixels read(ImagePtr::Adopt(std::make_unique<Image>(again->ReleaseImpl())));
    ASSERT_EQ(read.GetWidth(), 6u);
    EXPECT_EQ(read.GetBits()[0], 0xFFFF0000u);
    EXPECT_EQ(read.GetBits()[6 * 2 - 1], 0xFF0000FFu);
}

} // namespace
