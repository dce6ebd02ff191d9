// The main window's slide pictures drawn ahead: what is drawn ahead is what
// a slide change would draw, the idle source draws the neighbours, other
// sizes and zooms never reuse a picture, and a change of slide in the window
// paints the new slide.
#include "apptestsupport.h"

#include "app/docload.h"
#include "app/shellcommand.h"
#include "app/slidepictures.h"
#include "app/viewerapp.h"
#include "app/viewerframe.h"
#include "document/document.h"
#include "platform/base/convert.h"
#include "platform/ui/window.h"

#include <cairo.h>
#include <cstring>
#include <glib.h>

namespace SlidePicturesTest {

class SlidePictures : public StartedViewer
{
protected:
    void SetUp() override
    {
        StartedViewer::SetUp();
        opened = OpenNativeDocument(QelUtf8ToUtf16(QEL_SAMPLES_DIR "/welcome.pptx").c_str(), u"");
        ASSERT_NE(opened, nullptr);
        document = opened->GetDocument();
        ASSERT_EQ(document->GetSlideCount(), 6u);
    }
    void TearDown() override
    {
        if (opened) opened->Release();
        StartedViewer::TearDown();
    }

    // Runs the default main context until the cache holds the slide (or
    // nothing more is ready to run).
    static void RunIdleUntil(const CZorSlidePictures& pictures, int slide)
    {
        for (int turn = 0; turn < 1000 && !pictures.Has(slide); ++turn)
            if (!g_main_context_iteration(nullptr, FALSE)) break;
    }

    IZorDocument* opened = nullptr;
    CZorDocument* document = nullptr;
};

// Whether two surfaces hold the same pixels in the rectangle of b placed at
// (x, y) of a.
bool SamePixels(cairo_surface_t* a, int x, int y, cairo_surface_t* b)
{
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const int width = cairo_image_surface_get_width(b), height = cairo_image_surface_get_height(b);
    if (x + width > cairo_image_surface_get_width(a) || y + height > cairo_image_surface_get_height(a))
        return false;
    const unsigned char* pa = cairo_image_surface_get_data(a);
    const unsigned char* pb = cairo_image_surface_get_data(b);
    const int sa = cairo_image_surface_get_stride(a), sb = cairo_image_surface_get_stride(b);
    const bool opaqueA = cairo_image_surface_get_format(a) == CAIRO_FORMAT_RGB24;
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            uint32_t wa = 0, wb = 0;
            std::memcpy(&wa, pa + size_t(row + y) * size_t(sa) + size_t(col + x) * 4, 4);
            std::memcpy(&wb, pb + size_t(row) * size_t(sb) + size_t(col) * 4, 4);
            if (opaqueA) wa |= 0xFF000000u;
            if (wa != wb) return false;
        }
    return true;
}

TEST_F(SlidePictures, TheNeighboursAreDrawnOnIdleAsTheyWouldBeDrawnNow)
{
    CZorSlidePictures pictures;
    const ZorSlidePicture* first = pictures.Get(document, 2, 400, 300, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->slide, 2);
    EXPECT_EQ(first->fitZoom, 42); // 300 / 720 rounded
    EXPECT_FALSE(pictures.Has(3));
    pictures.DrawAhead(2);
    RunIdleUntil(pictures, 3);
    RunIdleUntil(pictures, 1);
    ASSERT_TRUE(pictures.Has(3));
    ASSERT_TRUE(pictures.Has(1));
    // The pictures drawn ahead are those of their slides, pixel for pixel.
    for (const int slide : {1, 3}) {
        const ZorSlidePicture direct = DrawViewerSlidePicture(*document, slide, 400, 300, 0);
        const ZorSlidePicture* ahead = pictures.Get(document, slide, 400, 300, 0);
        ASSERT_NE(ahead, nullptr);
        ASSERT_NE(direct.surface, nullptr);
        EXPECT_EQ(ahead->width, direct.width);
        EXPECT_EQ(ahead->height, direct.height);
        EXPECT_TRUE(SamePixels(direct.surface.get(), 0, 0, ahead->surface.get())) << "slide " << slide;
    }
    // Moving on keeps the slide, its neighbours and the first and last
    // slides (where Home and End jump) only.
    pictures.DrawAhead(3);
    EXPECT_FALSE(pictures.Has(1));
    EXPECT_TRUE(pictures.Has(2));
    pictures.FinishAhead();
    EXPECT_TRUE(pictures.Has(4));
    EXPECT_TRUE(pictures.Has(0));
    EXPECT_TRUE(pictures.Has(5));
    EXPECT_FALSE(pictures.Has(1));
    const ZorSlidePicture direct4 = DrawViewerSlidePicture(*document, 4, 400, 300, 0);
    const ZorSlidePicture* ahead4 = pictures.Get(document, 4, 400, 300, 0);
    ASSERT_NE(ahead4, nullptr);
    ASSERT_NE(direct4.surface, nullptr);
    EXPECT_TRUE(SamePixels(direct4.surface.get(), 0, 0, ahead4->surface.get()));
    // A picture's surface has the picture's size, whatever the drawn page
    // around it (the window paints it whole).
    EXPECT_EQ(cairo_image_surface_get_width(direct4.surface.get()), direct4.width);
    EXPECT_EQ(cairo_image_surface_get_height(direct4.surface.get()), direct4.height);
    // The edges of the deck have one neighbour; nothing waits past them.
    pictures.Get(document, 5, 400, 300, 0);
    pictures.DrawAhead(5);
    pictures.FinishAhead();
    EXPECT_TRUE(pictures.Has(4));
    EXPECT_FALSE(pictures.Has(6));
}

TEST_F(SlidePictures, AnotherSizeZoomOrDocumentDrawsAnew)
{
    CZorSlidePictures pictures;
    ASSERT_NE(pictures.Get(document, 0, 400, 300, 0), nullptr);
    pictures.DrawAhead(0);
    pictures.FinishAhead();
    ASSERT_TRUE(pictures.Has(1));
    struct Case
    {
        int width, height, zoom;
    };
    for (const Case c : {Case{500, 300, 0}, Case{500, 300, 50}, Case{500, 300, 20}}) {
        const ZorSlidePicture* picture = pictures.Get(document, 0, c.width, c.height, c.zoom);
        ASSERT_NE(picture, nullptr);
        EXPECT_FALSE(pictures.Has(1)) << c.width << " " << c.zoom;
        const ZorSlidePicture direct = DrawViewerSlidePicture(*document, 0, c.width, c.height, c.zoom);
        EXPECT_EQ(picture->width, direct.width);
        EXPECT_EQ(picture->height, direct.height);
    }
    // No document, a slide out of range: nothing to paint.
    EXPECT_EQ(pictures.Get(nullptr, 0, 400, 300, 0), nullptr);
    EXPECT_EQ(pictures.Get(document, 6, 400, 300, 0), nullptr);
    EXPECT_EQ(pictures.Get(document, -1, 400, 300, 0), nullptr);
    EXPECT_EQ(pictures.Get(document, 0, 1, 300, 0), nullptr);
}

TEST_F(SlidePictures, PicturesGoneBeforeTheirIdleSourceRunsStopIt)
{
    {
        CZorSlidePictures pictures;
        ASSERT_NE(pictures.Get(document, 0, 200, 150, 0), nullptr);
        pictures.DrawAhead(0);
    }
    CZorSlidePictures dropped;
    ASSERT_NE(dropped.Get(document, 3, 200, 150, 0), nullptr);
    dropped.DrawAhead(3);
    dropped.Drop();
    // The sources are gone: running the loop draws nothing and touches
    // nothing freed.
    for (int turn = 0; turn < 20; ++turn)
        g_main_context_iteration(nullptr, FALSE);
    EXPECT_FALSE(dropped.Has(2));
    EXPECT_FALSE(dropped.Has(3));
}

TEST_F(SlidePictures, TheWindowPaintsTheSlideItStepsTo)
{
    CZorViewerShellCommand shell;
    ASSERT_EQ(shell.OpenPaths(QelUtf8ToUtf16(QEL_SAMPLES_DIR "/welcome.pptx"), 0), 1);
    CZorViewerFrame* frame = GetMainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QelSetClientSize(frame->GetHwnd(), 640, 480));
    CZorDocument* shown = frame->GetShownDocument();
    ASSERT_NE(shown, nullptr);
    const auto paintAndCompare = [&](int slide) {
        cairo_surface_t* window = QelPaintWindowTo(frame->GetHwnd());
        ASSERT_NE(window, nullptr);
        const RECT area = frame->GetViewArea();
        const RECT rect = frame->GetSlideRect();
        const ZorSlidePicture direct = DrawViewerSlidePicture(*shown, slide, int(area.right - area.left),
                                                              int(area.bottom - area.top), 0);
        ASSERT_NE(direct.surface, nullptr);
        EXPECT_EQ(rect.right - rect.left, direct.width);
        EXPECT_TRUE(SamePixels(window, int(rect.left), int(rect.top), direct.surface.get()))
            << "slide " << slide;
        QelFreeWindowPicture(window);
    };
    paintAndCompare(0);
    // The neighbours are drawn while the loop idles; the key then paints
    // the next slide, and back again the first.
    for (int turn = 0; turn < 1000; ++turn)
        if (!g_main_context_iteration(nullptr, FALSE)) break;
    ASSERT_TRUE(frame->GoToSlide(1));
    paintAndCompare(1);
    ASSERT_TRUE(frame->GoToSlide(0));
    paintAndCompare(0);
    // A new size draws at the new scale.
    ASSERT_TRUE(QelSetClientSize(frame->GetHwnd(), 500, 480));
    paintAndCompare(0);
}

} // namespace SlidePicturesTest
