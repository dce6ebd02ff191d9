// The render surface and its GDI+ implementation, checked by probing pixels.
#include "platform/win/dc.h"
#include "shape/core/imagefilekind.h"
#include "shape/render/renderengine.h"
#include "shape/render/surface.h"
#include "tests/shape/testsupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace Qel::Shape;
using namespace Qel::Shape::Render;
using Qel::Gdiplus::ARGB;
using ShapeTest::PixelOf;

namespace {

// Alpha is the top byte. Both colours are opaque, so a drawn pixel can be compared for an exact
// match.
constexpr ARGB kSurfaceRed = 0xFFFF0000, kSurfaceBlue = 0xFF0000FF;

ImplFactory& SurfaceFactory()
{
    return *GetRenderEngine()->GetImplFactory();
}

// Encodes a plain picture and has the factory decode it, so drawing starts from decoded data as it
// would for a real file. The caller owns the result and must keep it alive while its raw pointer
// is in use.
std::unique_ptr<ImageImplBase> SurfacePicture(int w, int h, ARGB colour)
{
    return std::unique_ptr<ImageImplBase>(SurfaceFactory().CreateImageImplFromData(
        u"picture.png", ShapeTest::Bytes(ShapeTest::EncodedPicture(w, h, colour)), SizeF{}));
}

} // namespace

TEST(RenderSurface, OffsetAndScaleRoundTripUnderAnyRotation)
{
    Render::Surface s(SizeI{10, 10});
    ASSERT_TRUE(s.GetImpl());
    EXPECT_FLOAT_EQ(s.GetZoom(), 1);
    for (float angle : {0.0f, 30.0f, 90.0f, 200.0f}) {
        Matrix3 m;
        ScaleMatrixAboutPoint(PointF{}, m, 2, 3);
        RotateMatrixAboutPoint(angle, PointF{}, m, angle);
        s.GetImpl()->SetTransform(m);
        // The offset is in scaled units, so the stored translation has to follow the scale. At
        // angle 0 the x scale is 2 and an offset of 7 is a translation of 14; after SetScale(5,
        // 0.5) it has to be 35 for GetOffset to read 7 again.
        s.SetOffset(7, -4);
        EXPECT_NEAR(s.GetOffset().x, 7, 1e-4) << angle;
        EXPECT_NEAR(s.GetOffset().y, -4, 1e-4) << angle;
        s.SetScale(5, 0.5f);
        EXPECT_NEAR(s.GetScale().width, 5, 1e-5);
        EXPECT_NEAR(s.GetScale().height, 0.5, 1e-5);
        EXPECT_NEAR(s.GetOffset().x, 7, 1e-4) << angle;
        EXPECT_NEAR(s.GetOffset().y, -4, 1e-4) << angle;
    }
    s.SetScale(0, 0); // as (1, 1)
    EXPECT_NEAR(s.GetScale().width, 1, 1e-6);
    EXPECT_NEAR(s.GetScale().height, 1, 1e-6);
    // A zero scale divides by 1.
    s.GetImpl()->ResetTransform();
    // The translation is (6, 8) under a scale of (0, 2). The x offset is 6 / 1 = 6, as the zero is
    // replaced, and the y offset is 8 / 2 = 4.
    s.GetImpl()->TranslateTransform(6, 8);
    s.GetImpl()->ScaleTransform(0, 2);
    EXPECT_FLOAT_EQ(s.GetOffset().x, 6);
    EXPECT_FLOAT_EQ(s.GetOffset().y, 4);
    EXPECT_FLOAT_EQ(s.GetZoom(), 1);
}

TEST(RenderSurface, NegativeScalesMirrorAndZeroScalesStayZero)
{
    Render::Surface s(SizeI{4, 4});
    s.GetImpl()->ScaleTransform(-1, 2);
    const Matrix3 m = s.GetTransform();
    EXPECT_EQ(m.m[0][0], -1);
    EXPECT_EQ(m.m[1][1], 2);
    // SetScale takes a zero as 1, but ScaleTransform multiplies it in as it stands, and the matrix
    // can no longer be inverted.
    s.GetImpl()->ScaleTransform(0, 1);
    EXPECT_EQ(s.GetTransform().m[0][0], 0);
    // Nothing fills under a zero scale.
    Render::SolidBrush red(ResolvedColor::FromRgb(255, 0, 0));
    EXPECT_FALSE(s.GetImpl()->FillRect(OptRectF{1, 0, 0, 4, 4}, red.GetImpl()));
}

TEST(RenderSurface, DrawsDecodedPicturesWithOffsetScaleClipAndSavedState)
{
    auto red = SurfacePicture(4, 4, kSurfaceRed);
    auto blue = SurfacePicture(2, 2, kSurfaceBlue);
    ASSERT_TRUE(red->IsValid());
    auto surface = std::make_unique<Render::Surface>(SizeI{20, 20});
    SurfaceImplBase* impl = surface->GetImpl();
    surface->SetScale(2);
    surface->SetOffset(3, 1);
    // Device pixels: the scale is taken out, the translation (6, 2) stays.
    ASSERT_TRUE(impl->DrawImage(OptRect{1, 8, 4, 4, 4}, red.get(), false));
    {
        // The saved state needs a name and its own block: it is restored when the object is
        // destroyed, so a temporary would undo itself before the drawing below.
        auto saved = surface->SaveState();
        // With the transform reset, the clip and the picture below are both given in plain device
        // pixels.
        impl->ResetTransform();
        auto clip = CreateRectanglePath(OptRectF{1, 0, 0, 10, 20});
        impl->SetClip(clip.get());
        EXPECT_EQ(impl->GetClipBounds().width, 10);
        // An opacity above 1 counts as 1, which is why pixel (9, 12) is full blue. The picture
        // covers columns 9 and 10, and the clip ends before column 10.
        ASSERT_TRUE(impl->DrawImage(Point{9, 12}, blue.get(), 1.5f)); // half of it clipped
    }
    // The restorer brought back the transform and dropped the clip.
    EXPECT_NEAR(surface->GetOffset().x, 3, 1e-5);
    EXPECT_EQ(impl->GetClipBounds().width, 10);                   // clip bounds are in world units: 20 / 2
    // An opacity below 0 counts as 0, and a call that leaves no mark still reports success.
    ASSERT_TRUE(impl->DrawImage(Point{0, 0}, blue.get(), -0.2f)); // fully transparent
    // The surface is given up here, so the raw pointer taken from it above must not be used after
    // this line.
    auto image = Render::Surface::DetachSurfaceImage(std::move(surface));
    ASSERT_TRUE(image);
    const ImageImplBase* out = image->GetImpl();
    // The rectangle (8, 4, 4, 4) covers columns 8 to 11 and rows 4 to 7. These two probes are its
    // first and last pixels, and (12, 8) is the next one past the corner.
    EXPECT_EQ(PixelOf(out, 8, 4), kSurfaceRed);
    EXPECT_EQ(PixelOf(out, 11, 7), kSurfaceRed);
    EXPECT_EQ(PixelOf(out, 12, 8), 0u);
    EXPECT_EQ(PixelOf(out, 9, 12), kSurfaceBlue);
    EXPECT_EQ(PixelOf(out, 10, 12), 0u); // outside the clip
    EXPECT_EQ(PixelOf(out, 0, 0), 0u);
}

TEST(RenderSurface, ClipBoundsFailuresAreNotValidRectangles)
{
    Render::Surface s(SizeI{8, 8});
    EXPECT_TRUE(s.GetClipBounds().valid);
    s.GetImpl()->ScaleTransform(0, 1); // no inverse: the bounds cannot be had
    EXPECT_FALSE(s.GetClipBounds().valid);
    // The cast picks the constructor for windows over the one for device contexts. An
    // implementation object exists even here, so the calls below can be made and fail through
    // their results, with false or null.
    Render::Surface window(static_cast<HWND>(nullptr)); // no window layer: no graphics
    EXPECT_FALSE(window.GetClipBounds().valid);
    EXPECT_FALSE(window.GetImpl()->IsValid());
    EXPECT_EQ(window.GetImpl()->DetachImage(), nullptr);
    EXPECT_EQ(window.GetDC(), nullptr);
    EXPECT_FALSE(window.GetImpl()->DrawImage(Point{0, 0}, SurfacePicture(1, 1, kSurfaceRed).get(), 1));
}

TEST(RenderSurface, PlaceholderFrameDrawsItsCrossOnlyWhenThereIsRoom)
{
    // Draws one frame with its corner at (2, 2) on a canvas with space to spare, so the probes can
    // be written as 2 plus a distance within the frame.
    auto draw = [](int w, int h) {
        auto s = std::make_unique<Render::Surface>(SizeI{40, 50});
        s->GetImpl()->DrawPlaceholderFrame(OptRect{1, 2, 2, w, h}, {});
        return Render::Surface::DetachSurfaceImage(std::move(s));
    };
    // A width of 19 gets no cross even at a height of 40, while 20 by 18 gets one. The two calls
    // sit on either side of the limit for the width.
    auto small = draw(19, 40);
    EXPECT_EQ(PixelOf(small->GetImpl(), 2, 2), 0xFFA0A0A0u);   // top-left corner
    EXPECT_EQ(PixelOf(small->GetImpl(), 10, 2), 0xFFA0A0A0u);  // top edge
    // The right edge lies at 2 + 19 = 21, so the lines span one pixel more than the width.
    EXPECT_EQ(PixelOf(small->GetImpl(), 21, 20), 0xFFF0F0F0u); // right edge
    EXPECT_EQ(PixelOf(small->GetImpl(), 2 + 13, 2 + 12), 0u);  // no cross
    auto large = draw(20, 18);
    // The shift keeps alpha and red, 0xFF and 0xF0, and leaves green and blue unchecked. It is the
    // same point that was empty in the small frame.
    EXPECT_EQ(PixelOf(large->GetImpl(), 2 + 13, 2 + 12) >> 16, 0xFFF0u); // the red cross
    EXPECT_EQ(PixelOf(large->GetImpl(), 2 + 6, 2 + 10), 0xFF787878u);    // the squares' shared left edge
    EXPECT_EQ(PixelOf(large->GetImpl(), 2 + 21, 2 + 10), 0xFF323232u);   // the larger square's right edge
}

TEST(RenderSurface, PrinterPensNeverGetThinnerThanTheDevice)
{
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20);
    cairo_t* cr = cairo_create(target);
    // DT_RASPRINTER as the technology makes the surface treat this context as a printer, although
    // it draws into a plain cairo image.
    HDC dc = QelCreateDeviceContext(cr, 20, 20, DT_RASPRINTER, 600, 600);
    {
        // The block ends the surface before the context under it is deleted.
        Render::Surface printer(dc);
        ASSERT_TRUE(printer.GetImpl()->IsPrinter());
        EXPECT_FALSE(printer.GetImpl()->IsValid()); // device-context surfaces have no image
        GdiplusImpl::PenImpl pen(ResolvedColor::FromRgb(0, 0, 0), LineParameters(0.5f));
        EXPECT_TRUE(printer.GetImpl()->DrawRect(OptRectF{1, 2, 2, 10, 10}, &pen));
        // Drawing writes the raised width into the pen itself: 0.5 is below the least width of 1.1
        // and becomes 1.1.
        EXPECT_FLOAT_EQ(pen.GetPen()->GetWidth(), 1.1f);
        printer.Scale(2, 2);
        // A new pen is needed because the first was already widened. At a scale of 2 a width of
        // 0.5 is 1 on the device, still below 1.1, so it is raised to 1.1 / 2 = 0.55.
        GdiplusImpl::PenImpl thin(ResolvedColor::FromRgb(0, 0, 0), LineParameters(0.5f));
        printer.GetImpl()->DrawRect(OptRectF{1, 2, 2, 3, 3}, &thin);
        EXPECT_FLOAT_EQ(thin.GetPen()->GetWidth(), 0.55f);
    }
    // The test owns all three objects and releases them in the reverse order of their making,
    // since each is built on the one before.
    QelDeleteDeviceContext(dc);
    cairo_destroy(cr);
    cairo_surface_destroy(target);
}

TEST(RenderSurface, ImageFrameDrawsCornersAndTiledEdges)
{
    auto corner = SurfacePicture(2, 2, kSurfaceRed), edge = SurfacePicture(1, 2, kSurfaceBlue),
         top = SurfacePicture(2, 1, kSurfaceBlue);
    auto s = std::make_unique<Render::Surface>(SizeI{12, 12});
    ASSERT_TRUE(s->GetImpl()->DrawImageFrame(OptRect{1, 8, 8, -4, -4}, corner.get(), corner.get(),
                                             corner.get(), corner.get(), edge.get(), top.get(), edge.get(),
                                             top.get()));
    // One null picture among the eight is enough for the whole call to fail.
    EXPECT_FALSE(s->GetImpl()->DrawImageFrame(OptRect{1, 0, 0, 1, 1}, corner.get(), nullptr, corner.get(),
                                              corner.get(), edge.get(), top.get(), edge.get(), top.get()));
    auto image = Render::Surface::DetachSurfaceImage(std::move(s));
    // The rectangle normalises to (4, 4, 4, 4): corners outside it, edges along it.
    EXPECT_EQ(PixelOf(image->GetImpl(), 2, 2), kSurfaceRed);
    EXPECT_EQ(PixelOf(image->GetImpl(), 9, 9), kSurfaceRed);
    // The edge pictures are 2 pixels long and the sides 4, so they have to repeat. This probe and
    // the next lie in the second half of their sides.
    EXPECT_EQ(PixelOf(image->GetImpl(), 3, 6), kSurfaceBlue);
    EXPECT_EQ(PixelOf(image->GetImpl(), 6, 3), kSurfaceBlue);
    // The inside of the rectangle is left unpainted.
    EXPECT_EQ(PixelOf(image->GetImpl(), 6, 6), 0u);
}

TEST(RenderSurface, CompatibleSurfacesTakeTheParentsScaleAndOrigin)
{
    Render::Surface parent(SizeI{10, 10});
    parent.Scale(2, 2);
    parent.GetImpl()->SetAntialias(true);
    // The origin (3, 4) is in the parent's units and the size in pixels. At the scale of 2 taken
    // from the parent, the unit square at (3, 4) covers pixels (0, 0) to (1, 1).
    auto child = std::make_unique<Render::Surface>(parent, PointF{3, 4}, SizeI{8, 8});
    Render::SolidBrush red(ResolvedColor::FromRgb(255, 0, 0));
    ASSERT_TRUE(child->GetImpl()->FillRect(OptRectF{1, 3, 4, 1, 1}, red.GetImpl())); // its top-left unit
    auto image = Render::Surface::DetachSurfaceImage(std::move(child));
    EXPECT_EQ(PixelOf(image->GetImpl(), 0, 0), kSurfaceRed);
    EXPECT_EQ(PixelOf(image->GetImpl(), 1, 1), kSurfaceRed);
    EXPECT_EQ(PixelOf(image->GetImpl(), 2, 2), 0u);
}

TEST(RenderSurface, TextIsDrawnAndMeasured)
{
    auto s = std::make_unique<Render::Surface>(SizeI{80, 30});
    auto font = CreateFont(u"No Such Family", 12, 0); // falls back to the generic sans-serif family
    ASSERT_TRUE(font);
    StringFormat format;
    Render::SolidBrush black(ResolvedColor::FromRgb(0, 0, 0));
    // The rectangle is marked valid from the start, so it is the width check that shows something
    // was measured. That check is loose because the fallback font differs between machines.
    OptRectF bounds{1};
    s->GetImpl()->MeasureString(u"Text", 4, font.get(), PointF{2, 2}, format.GetImpl(), bounds);
    EXPECT_EQ(bounds.valid, 1);
    EXPECT_GT(bounds.width, 10);
    EXPECT_TRUE(
        s->GetImpl()->DrawString(u"Text", 4, font.get(), PointF{2, 2}, black.GetImpl(), format.GetImpl()));
    EXPECT_FALSE(
        s->GetImpl()->DrawString(u"Text", 4, nullptr, PointF{2, 2}, black.GetImpl(), format.GetImpl()));
    // A null first argument makes the pie fail, even with a brush given.
    EXPECT_TRUE(s->GetImpl()->DrawPie(nullptr, black.GetImpl(), 0, 0, 10, 10, 0, 90) == false);
}

TEST(RenderImage, FrontRefusesNoImplementation)
{
    EXPECT_THROW(Image(nullptr), std::invalid_argument);
}
