// The main window's slide pictures drawn ahead: what is drawn ahead is what
// a slide change would draw, the idle source draws the neighbours, other
// sizes and zooms never reuse a picture, a change of slide in the window
// paints the new slide, and what the drawing keeps between slides (shrunk
// copies of pictures, glow masks) never shows a changed deck stale.
#include "apptestsupport.h"

#include "app/commandline/shellcommand.h"
#include "app/files/docload.h"
#include "app/files/slidepictures.h"
#include "app/program/viewerapp.h"
#include "app/window/viewerframe.h"
#include "document/pages/document.h"
#include "platform/base/convert.h"
#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/shrunkcopies.h"
#include "platform/ui/window.h"
#include "shape/effects/glowmasks.h"
#include "tests/support/fixturedecks.h"

#include <cairo.h>
#include <cstring>
#include <glib.h>
#include <memory>
#include <string>
#include <vector>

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

// At a device scale of 2 the fitted picture is the page drawn for twice the
// area at scale 1, in whole window pixels: only the page's rounding column
// and row are left out, never a window pixel of the page itself (areas whose
// page is an odd number of device pixels wide or high included).
TEST_F(SlidePictures, AtScaleTwoOnlyTheRoundingPixelsAreLeftOut)
{
    for (const int height : {300, 301, 347, 348, 349}) {
        const ZorSlidePicture single = DrawViewerSlidePicture(*document, 0, 2000, height * 2, 0, 1);
        const ZorSlidePicture twice = DrawViewerSlidePicture(*document, 0, 1000, height, 0, 2);
        ASSERT_TRUE(single.surface && twice.surface) << height;
        EXPECT_EQ(twice.width, single.width / 2) << height;
        EXPECT_EQ(twice.height, single.height / 2) << height;
        EXPECT_EQ(cairo_image_surface_get_width(twice.surface.get()), twice.width * 2) << height;
    }
}

// A deck of three slides, each a picture with a glow (the theme's first
// accent): slides 1 and 3 show one picture, slide 2 another. The pictures
// (800 x 600) have a mark of the colour given in a corner.
std::vector<OOXMLTest::Entry> GlowingPictureDeck(const std::string& accent, uint32_t mark)
{
    const auto png = [](uint32_t corner) {
        Qel::Gdiplus::Bitmap picture(800, 600);
        {
            std::unique_ptr<Qel::Gdiplus::Graphics> g(Qel::Gdiplus::Graphics::FromImage(&picture));
            g->Clear(0xFF3080C0u);
            Qel::Gdiplus::SolidBrush brush(corner);
            g->FillRectangle(&brush, Qel::Gdiplus::RectF{0, 0, 200, 150});
        }
        CLSID id{};
        std::vector<BYTE> bytes;
        EXPECT_TRUE(Qel::Gdiplus::FindEncoderByMimeType(u"image/png", &id));
        EXPECT_EQ(picture.Save(bytes, &id), Qel::Gdiplus::Status::Ok);
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string slide =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><p:sld "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:cSld><p:spTree>"
        "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>"
        "<p:pic><p:nvPicPr><p:cNvPr id=\"2\" name=\"Photo\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>"
        "<p:blipFill><a:blip r:embed=\"rId2\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>"
        "<p:spPr><a:xfrm><a:off x=\"457200\" y=\"342900\"/><a:ext cx=\"8229600\" cy=\"6172200\"/></a:xfrm>"
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:effectLst><a:glow rad=\"228600\">"
        "<a:schemeClr val=\"accent1\"><a:alpha val=\"60000\"/></a:schemeClr></a:glow></a:effectLst>"
        "</p:spPr></p:pic></p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>";
    std::vector<OOXMLTest::Entry> entries = OOXMLTest::MinimalPresentation(3, 0);
    for (OOXMLTest::Entry& entry : entries) {
        if (entry.name.rfind("ppt/slides/slide", 0) == 0) entry.data = slide;
        if (entry.name.rfind("ppt/slides/_rels/", 0) == 0) {
            const std::string picture = entry.name.find("slide2") != std::string::npos ? "image2" : "image1";
            entry.data = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Relationships "
                         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                         "2006/relationships/slideLayout\" Target=\"../slideLayouts/slideLayout1.xml\"/>"
                         "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                         "2006/relationships/image\" Target=\"../media/" +
                         picture + ".png\"/></Relationships>";
        }
        if (entry.name == "ppt/media/image1.png") entry.data = png(mark);
        const size_t accent1 = entry.data.find("<a:accent1><a:srgbClr val=\"4F81BD\"/>");
        if (accent1 != std::string::npos) entry.data.replace(accent1 + 27, 6, accent);
    }
    entries.push_back({"ppt/media/image2.png", png(0xFF20A020u)});
    return entries;
}

TEST_F(SlidePictures, KeptPicturePartsNeverShowAChangedDeckStale)
{
    OOXMLTest::TempDir folder;
    const std::string first = folder.File("first.pptx"), changed = folder.File("changed.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(first, GlowingPictureDeck("4F81BD", 0xFFE02020u)));
    // Another picture on slides 1 and 3 and another theme colour.
    ASSERT_TRUE(OOXMLTest::WriteZip(changed, GlowingPictureDeck("C0A000", 0xFF2020E0u)));
    IZorDocument* openedFirst = OpenNativeDocument(QelUtf8ToUtf16(first).c_str(), u"");
    IZorDocument* openedChanged = OpenNativeDocument(QelUtf8ToUtf16(changed).c_str(), u"");
    ASSERT_NE(openedFirst, nullptr);
    ASSERT_NE(openedChanged, nullptr);
    CZorDocument& deck = *openedFirst->GetDocument();
    CZorDocument& other = *openedChanged->GetDocument();
    ASSERT_EQ(deck.GetSlideCount(), 3u);
    // A slide drawn with nothing kept from before.
    const auto afresh = [](CZorDocument& document, int slide, int zoom) {
        Qel::Gdiplus::DropShrunkCopies();
        Qel::Shape::Render::DropGlowMasks();
        return DrawViewerSlidePicture(document, slide, 400, 300, zoom);
    };
    const auto same = [](const ZorSlidePicture& a, const ZorSlidePicture& b) {
        return a.surface && b.surface && a.width == b.width && a.height == b.height &&
               SamePixels(a.surface.get(), 0, 0, b.surface.get());
    };
    std::vector<ZorSlidePicture> fresh;
    for (int slide = 0; slide < 3; ++slide)
        fresh.push_back(afresh(deck, slide, 0));
    ASSERT_FALSE(same(fresh[0], fresh[1]));

    // Drawn ahead from the first slide, on what its drawing kept: the slides
    // are their fresh drawings, and the kept parts were used (the glow's
    // masks; the pictures are decoded at the size they are drawn at, so
    // nothing is shrunk as they are painted).
    const uint64_t glowHits = Qel::Shape::Render::GlowMaskHits();
    {
        CZorSlidePictures pictures;
        ASSERT_NE(pictures.Get(&deck, 0, 400, 300, 0), nullptr);
        pictures.DrawAhead(0);
        pictures.FinishAhead();
        for (const int slide : {1, 2}) {
            const ZorSlidePicture* ahead = pictures.Get(&deck, slide, 400, 300, 0);
            ASSERT_NE(ahead, nullptr);
            EXPECT_TRUE(ahead->surface &&
                        SamePixels(fresh[size_t(slide)].surface.get(), 0, 0, ahead->surface.get()))
                << "slide " << slide;
        }
    }
    EXPECT_GT(Qel::Shape::Render::GlowMaskHits(), glowHits);

    // The changed deck (its picture and theme) drawn after the first one
    // kept its parts, and the first deck at another zoom: each is its own
    // fresh drawing.
    struct Case
    {
        CZorDocument* document;
        int slide, zoom;
    };
    for (const Case c : {Case{&other, 0, 0}, Case{&other, 1, 0}, Case{&deck, 0, 30}}) {
        DrawViewerSlidePicture(deck, 0, 400, 300, 0);
        DrawViewerSlidePicture(deck, 1, 400, 300, 0);
        const ZorSlidePicture kept = DrawViewerSlidePicture(*c.document, c.slide, 400, 300, c.zoom);
        EXPECT_TRUE(same(kept, afresh(*c.document, c.slide, c.zoom))) << c.slide << " " << c.zoom;
        if (c.document == &other) {
            EXPECT_FALSE(same(kept, fresh[size_t(c.slide)])) << "slide " << c.slide;
        }
    }
    openedFirst->Release();
    openedChanged->Release();
}

// Beyond the kept slides, the nearest others are drawn and thrown away
// once for each document, size and zoom: a jump to one draws it as a fresh
// drawing would.
TEST_F(SlidePictures, TheNearestOtherSlidesArePreparedAndThrownAway)
{
    CZorSlidePictures pictures;
    ASSERT_NE(pictures.Get(document, 2, 400, 300, 0), nullptr);
    pictures.DrawAhead(2);
    pictures.FinishAhead();
    // Kept: 2, its neighbours 1 and 3, the first and the last (0 and 5).
    EXPECT_TRUE(pictures.Prepared(4));
    EXPECT_FALSE(pictures.Has(4));
    for (const int slide : {0, 1, 2, 3, 5})
        EXPECT_FALSE(pictures.Prepared(slide)) << slide;
    const ZorSlidePicture* jumped = pictures.Get(document, 4, 400, 300, 0);
    ASSERT_NE(jumped, nullptr);
    Qel::Gdiplus::DropShrunkCopies();
    Qel::Shape::Render::DropGlowMasks();
    const ZorSlidePicture direct = DrawViewerSlidePicture(*document, 4, 400, 300, 0);
    ASSERT_NE(direct.surface, nullptr);
    EXPECT_TRUE(SamePixels(direct.surface.get(), 0, 0, jumped->surface.get()));
    // From slide 4, which keeps 3, 5 and 0: 2 and 1 are prepared.
    pictures.DrawAhead(4);
    pictures.FinishAhead();
    EXPECT_TRUE(pictures.Prepared(2));
    EXPECT_TRUE(pictures.Prepared(1));
    // Another size prepares again.
    ASSERT_NE(pictures.Get(document, 4, 500, 300, 0), nullptr);
    EXPECT_FALSE(pictures.Prepared(2));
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
    ASSERT_EQ(OpenInWindow(shell, QelUtf8ToUtf16(QEL_SAMPLES_DIR "/welcome.pptx")), 1);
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
