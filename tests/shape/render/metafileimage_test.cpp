// Metafile pictures of the render bridge: made from GDI handles (which the
// images take over) and from bytes by the image file kind.
#include "platform/base/paths.h"
#include "platform/gdiplus/metafile.h"
#include "rendertesthelpers.h"
#include "shape/core/imagefilekind.h"
#include "shape/render/renderengine.h"
#include "tests/platform/gdiplus/metafile_builder.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <memory>

using namespace Qel::Shape;
using namespace Qel::Shape::Render;
using Qel::Gdiplus::ARGB;
using Qel::Gdiplus::Test::Emf;
using Qel::Gdiplus::Test::Wmf;

namespace {

constexpr ARGB kMetafileImageGreen = 0xFF00FF00, kMetafileImageBlue = 0xFF0000FF;

ImplFactory& MetafileImageFactory()
{
    return *GetRenderEngine()->GetImplFactory();
}

// An enhanced metafile of w x h pixels at 192 dpi, filled green.
std::vector<BYTE> GreenEmf(int w, int h)
{
    Emf e(w, h, 192);
    e.rec(37, {int32_t(0x80000008)});            // null pen
    // Record 39 creates the brush as object 1 and the following 37 selects it. The colour is
    // stored as 0x00BBGGRR, where green reads the same as in RGB order.
    e.rec(39, {1, 0, 0x00FF00, 0}).rec(37, {1}); // green brush
    e.rec(43, {0, 0, w, h});                     // rectangle
    return e.bytes();
}

// A placeable Windows metafile, two inches by one at 1440 units per inch, filled blue.
std::vector<BYTE> BlueWmf(bool placeable = true)
{
    Wmf w = placeable ? Wmf(0, 0, 2880, 1440, 1440) : Wmf();
    // Record parameters run in the reverse order of the GDI call, so the height 1440 comes before
    // the width 2880.
    if (!placeable) w.rec(0x020C, {1440, 2880}); // the window gives the frame
    // The brush takes object slot 0, which 0x012D then selects. Colours are 0x00BBGGRR, so
    // 0xFF0000 is blue here, not red.
    w.rec(0x02FC, Qel::Gdiplus::Test::Bytes().u16(0).u32(0xFF0000).u16(0)).rec(0x012D, {0});
    // Style 5 is the null pen. It takes the next free slot, 1, so it must be created after the
    // brush for the selected index to match.
    w.rec(0x02FA, Qel::Gdiplus::Test::Bytes().u16(5).i16(0).i16(0).u32(0)).rec(0x012D, {1});
    // Bottom, right, top, left: again the reverse of the call's order.
    w.rec(0x041B, {1440, 2880, 0, 0});
    return w.bytes();
}

// Counts directory entries including "." and "..", and gives 0 for a folder that can't be opened.
// Only the difference between two counts means anything.
int MetafileImageFilesIn(const std::string& folder)
{
    int n = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

} // namespace

// The image owns the handle once it is created, so the test never deletes it. The inner block ends
// the image's life, and only after that can the handle be checked for deletion.
TEST(MetafileImages, EnhancedMetafileHandlesBecomePicturesThatRedrawAtTheirOwnSize)
{
    const std::vector<BYTE> bytes = GreenEmf(40, 20);
    HENHMETAFILE emf = SetEnhMetaFileBits(UINT(bytes.size()), bytes.data());
    ASSERT_TRUE(emf);
    {
        std::unique_ptr<ImageImplBase> image(MetafileImageFactory().CreateImageImplFromEmf(emf));
        ASSERT_TRUE(image && image->IsValid());
        EXPECT_TRUE(image->IsMetafile());
        EXPECT_EQ(image->GetWidth(), 40u);
        EXPECT_NEAR(image->GetResolution().width, 192, 0.5);
        // Sizes are in units of 96 per inch: 40 * 96 / 192 = 20.
        EXPECT_NEAR(image->GetSize().width, 20, 0.1); // 40 pixels at 192 dpi
        EXPECT_EQ(image->GetFrameCount(), 1u);
        // The very same handle comes back, not one to a copy.
        EXPECT_EQ(GdiplusImpl::AsImpl(image.get())->GetEnhMetaFile(), emf);
        // Redrawn at its own size: a bitmap of its pixels with its resolution.
        std::unique_ptr<ImageImplBase> bitmap(image->Redraw(SizeI{}, false));
        ASSERT_TRUE(bitmap);
        EXPECT_FALSE(bitmap->IsMetafile());
        EXPECT_EQ(bitmap->GetWidth(), 40u);
        EXPECT_NEAR(bitmap->GetResolution().width, 192, 0.5);
        EXPECT_EQ(RenderTest::PixelOf(bitmap.get(), 20, 10), kMetafileImageGreen);
        std::unique_ptr<ImageImplBase> larger(image->Redraw(SizeI{80, 40}, false));
        // The last pixel of the 80 x 40 bitmap is green only if the drawing was stretched to the
        // whole requested size, not left at 40 x 20.
        EXPECT_EQ(RenderTest::PixelOf(larger.get(), 79, 39), kMetafileImageGreen);
    }
    // With no buffer the call returns the size needed, so 0 means the handle no longer names a
    // metafile.
    EXPECT_EQ(GetEnhMetaFileBits(emf, 0, nullptr), 0u); // deleted with the picture
    // A handle that holds no metafile gives an image without picture.
    std::unique_ptr<ImageImplBase> none(
        MetafileImageFactory().CreateImageImplFromEmf(reinterpret_cast<HENHMETAFILE>(0x1234)));
    // The factory still returns an object for a bad handle, so callers have to ask IsValid and
    // can't rely on a null pointer.
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->IsValid());
}

TEST(MetafileImages, WindowsMetafileAndBitmapHandlesAreTakenOver)
{
    // A metafile handle is made from plain records without the placeable header, so the frame has
    // to come from the window record.
    const std::vector<BYTE> bytes = BlueWmf(false);
    HMETAFILE wmf = SetMetaFileBitsEx(UINT(bytes.size()), bytes.data());
    ASSERT_TRUE(wmf);
    {
        std::unique_ptr<ImageImplBase> image(MetafileImageFactory().CreateImageImplFromWmf(wmf));
        ASSERT_TRUE(image->IsValid());
        EXPECT_TRUE(image->IsMetafile());
        std::unique_ptr<ImageImplBase> bitmap(image->Redraw(SizeI{30, 15}, false));
        EXPECT_EQ(RenderTest::PixelOf(bitmap.get(), 15, 7), kMetafileImageBlue);
    }
    EXPECT_EQ(GetMetaFileBitsEx(wmf, 0, nullptr), 0u);

    const uint32_t pixels[2] = {0xFF00FF00, 0xFF0000FF};
    HBITMAP bitmap = CreateBitmap(2, 1, 1, 32, pixels);
    ASSERT_TRUE(bitmap);
    {
        std::unique_ptr<ImageImplBase> image(MetafileImageFactory().CreateImageImplFromBitmap(bitmap));
        ASSERT_TRUE(image->IsValid());
        EXPECT_FALSE(image->IsMetafile());
        // The second pixel is the telling one: with red and blue swapped, the green first pixel
        // would look the same, but this one would turn red.
        EXPECT_EQ(RenderTest::PixelOf(image.get(), 1, 0), kMetafileImageBlue);
    }
    EXPECT_FALSE(DeleteObject(bitmap)); // already deleted with the image
}

TEST(MetafileImages, MetafileBytesLoadByKindThroughATemporaryFileThatIsRemoved)
{
    // With an empty path both counts would be 0 and the comparison at the end would pass without
    // testing anything.
    const std::string temp = QelTempFolder();
    ASSERT_FALSE(temp.empty());
    const int before = MetafileImageFilesIn(temp);
    std::unique_ptr<ImageImplBase> wmf(
        MetafileImageFactory().CreateImageImplFromData(u"clip.wmf", RenderTest::Bytes(BlueWmf()), SizeF{}));
    ASSERT_TRUE(wmf->IsValid());
    EXPECT_TRUE(wmf->IsMetafile());
    // 2880 units at 1440 per inch are two inches, and 2 * 96 = 192.
    EXPECT_NEAR(wmf->GetSize().width, 192, 0.01); // two inches
    EXPECT_NEAR(wmf->GetSize().height, 96, 0.01);
    std::unique_ptr<ImageImplBase> emf(MetafileImageFactory().CreateImageImplFromData(
        u"chart.emf", RenderTest::Bytes(GreenEmf(10, 10)), SizeF{}));
    ASSERT_TRUE(emf->IsValid());
    // Both images are still alive here, so the temporary files are gone once loading is done, not
    // just when the images are destroyed.
    EXPECT_EQ(MetafileImageFilesIn(temp), before);
    EXPECT_TRUE(MetafileImageFactory().IsForeignImageKind(kImageEmf));
    EXPECT_FALSE(MetafileImageFactory().IsScalableImageKind(kImageWmf));
}
