// Pictures: drawn stretched, cropped and tiled with their outline; cropping
// that keeps the visible image in place; resetting to the natural size;
// their own locks, modes and names; their property exchange and snapshots.
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "shape/form/formbag.h"
#include "shape/form/formtree.h"
#include "shape/form/picture.h"
#include "shape/form/worldtransform.h"
#include "shape/style/imagebrush.h"
#include "tests/shape/form/catalogtesthelpers.h"
#include "tests/shape/form/drawtesthelpers.h"
#include "tests/shape/form/formtesthelpers.h"
#include "tests/shape/render/rendertesthelpers.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qel::Shape;
using namespace FormTest;
using DrawTest::Canvas;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;
using Qel::Property::PropertyBag;
using Qel::Property::PropertyBagPtr;
using Qel::Type::Flag;

namespace {

class PictureTest : public CatalogTest::CatalogFixture
{};

constexpr uint32_t kPictureRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kPictureBlue = 0xFF0000FFu,
                   kYellow = 0xFFFFFF00u;

// A 20 x 20 pixel picture of four quadrants: red, green / blue, yellow.
Render::ImageSourcePtr Quadrants()
{
    Qel::Gdiplus::Bitmap bitmap(20, 20);
    {
        std::unique_ptr<Qel::Gdiplus::Graphics> g(Qel::Gdiplus::Graphics::FromImage(&bitmap));
        const Qel::Gdiplus::ARGB colours[4] = {kPictureRed, kGreen, kPictureBlue, kYellow};
        for (int i = 0; i < 4; ++i) {
            Qel::Gdiplus::SolidBrush brush(colours[i]);
            g->FillRectangle(&brush, Qel::Gdiplus::Rect{(i % 2) * 10, (i / 2) * 10, 10, 10});
        }
    }
    CLSID id;
    Qel::Gdiplus::FindEncoderByMimeType(u"image/png", &id);
    std::vector<BYTE> bytes;
    bitmap.Save(bytes, &id);
    return Render::ImageSourceRegistry::Acquire(CQelStringW(u"quadrants.png"), RenderTest::Bytes(bytes),
                                                true);
}

std::unique_ptr<Picture> NewPicture(Render::TileStyle tile = Render::TileNone)
{
    return Picture::CreatePicture(
        ImageBrush::Create(Quadrants(), tile, 0, 0, 1, 1, nullptr, Render::OffsetRect{}), true);
}

// The encoder stores 3780 pixels per metre (96.01 per inch): the natural
// size is a little under the pixel count.
constexpr float kNatural = 0.05f * kPx;

void Place(Form& form, const OptRectF& frame)
{
    Transformation t = form.GetTransform();
    t.frame = frame;
    form.SetTransform(t);
}

} // namespace

TEST_F(PictureTest, DrawsStretchedCroppedAndTiledWithItsOutline)
{
    auto picture = NewPicture();
    EXPECT_NEAR(picture->GetImageSize().width, 20 * kPx, kNatural);
    EXPECT_NEAR(picture->GetTransform().frame.width, 20 * kPx, kNatural); // sized to the image
    Place(*picture, Frame(10, 10, 40, 40));
    picture->SetLine(Line(0, 0, 0, 2));
    {
        Canvas c(70, 60);
        picture->Draw(*c.surface, Flag(0, 0));
        EXPECT_EQ(c.Pixel(20, 20), kPictureRed);
        EXPECT_EQ(c.Pixel(40, 20), kGreen);
        EXPECT_EQ(c.Pixel(20, 40), kPictureBlue);
        EXPECT_EQ(c.Pixel(40, 40), kYellow);
        EXPECT_EQ(c.Pixel(9, 45), 0xFF000000u); // the outline lies outside the picture
        EXPECT_EQ(c.Pixel(12, 45), kPictureBlue);
    }

    // Cropping the left half: the frame gives up its left half and the rest
    // of the image stays where it was.
    picture->SetCropEdge(0, 10 * kPx);
    EXPECT_NEAR(picture->GetSourceRect().left, 0.5f, 1e-3);
    EXPECT_NEAR(picture->GetTransform().frame.x, 30 * kPx, kNatural);
    EXPECT_NEAR(picture->GetTransform().frame.width, 20 * kPx, kNatural);
    {
        Canvas c(70, 60);
        picture->Draw(*c.surface, Flag(0, 0));
        EXPECT_EQ(c.Pixel(40, 20), kGreen);
        EXPECT_EQ(c.Pixel(40, 40), kYellow);
        EXPECT_EQ(c.Pixel(20, 20), 0u);
    }
    // The whole image would still lie at the first frame.
    const OptRectF whole = picture->GetUncroppedRect();
    EXPECT_NEAR(whole.x, 10 * kPx, 2);
    EXPECT_NEAR(whole.width, 40 * kPx, 2);
    std::unique_ptr<Picture> uncropped = picture->MakeUncroppedCopy();
    EXPECT_NEAR(uncropped->GetTransform().frame.x, 10 * kPx, 2);
    EXPECT_EQ(uncropped->GetSourceRect().left, 0.0f);
    picture->SetSourceRect(Render::OffsetRect{});
    picture->CropToRect(whole); // the same crop again, from where the whole image lies
    EXPECT_NEAR(picture->GetSourceRect().left, 0.5f, 1e-3);

    // Tiled at the natural size from the frame's corner.
    auto tiled = NewPicture(Render::TileNoFlip);
    Place(*tiled, Frame(10, 10, 40, 20));
    Canvas t(60, 40);
    tiled->Draw(*t.surface, Flag(0, 0));
    EXPECT_EQ(t.Pixel(15, 15), kPictureRed);
    EXPECT_EQ(t.Pixel(25, 15), kGreen);
    EXPECT_EQ(t.Pixel(35, 15), kPictureRed);
    EXPECT_EQ(t.Pixel(35, 25), kPictureBlue);
}

TEST_F(PictureTest, LocksModesAndNames)
{
    auto picture = NewPicture();
    EXPECT_FALSE(picture->IsLocked(LockNoCrop));
    picture->SetLocked(63, true); // no lock of that index
    EXPECT_FALSE(picture->IsLocked(63));
    EXPECT_TRUE(picture->IsLocked(LockNoTextEdit));
    picture->SetLocked(LockNoCrop, true);
    picture->SetSourceRect(Render::OffsetRect{0.25f, 0, 0, 0});
    picture->SetCropEdge(1, 5 * kPx);
    picture->CropToRect(Frame(0, 0, 100, 100));
    EXPECT_EQ(picture->GetSourceRect().left, 0.0f);
    EXPECT_EQ(picture->GetSourceRect().top, 0.0f);

    // Where its group shows black and white, a picture shows black and grey.
    auto group = NewGroup(Frame(0, 0, 10, 10), Frame(0, 0, 10, 10));
    group->SetBlackWhiteMode(BlackWhiteBlackWhite);
    Picture* raw = picture.get();
    group->AppendChild(SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(picture))));
    EXPECT_EQ(raw->GetBlackWhiteMode(BlackWhiteContextGray), BlackWhiteBlackGray);
    raw->SetBlackWhiteMode(BlackWhiteBlackWhite);
    EXPECT_EQ(raw->GetBlackWhiteMode(BlackWhiteContextGray), BlackWhiteBlackWhite);

    EXPECT_THROW(raw->SetImageBrush(nullptr), std::invalid_argument);
    EXPECT_NE(PictureOutlinePath(*raw), nullptr);
    EXPECT_EQ(PictureOutlinePath(*group), nullptr);
    Canvas c(10, 10);
    EXPECT_TRUE(raw->HitTest(*c.surface, PointF{5 * kPx, 5 * kPx}, true)); // hit without a fill
}

TEST_F(PictureTest, ResettingGivesTheImagesProportions)
{
    auto picture = NewPicture();
    Place(*picture, Frame(0, 0, 40, 20));
    picture->SetSourceRect(Render::OffsetRect{0.1f, 0.1f, 0, 0});
    picture->ResetSize(true);
    const OptRectF fitted = picture->GetTransform().frame;
    EXPECT_NEAR(fitted.x, 10 * kPx, kNatural);
    EXPECT_NEAR(fitted.width, 20 * kPx, kNatural);
    EXPECT_NEAR(fitted.height, 20 * kPx, kNatural);
    EXPECT_EQ(picture->GetSourceRect().left, 0.0f);

    Transformation turned = picture->GetTransform();
    turned.frame = Frame(5, 5, 60, 30);
    turned.rotation = 30;
    picture->SetTransform(turned);
    picture->ResetSize(false);
    EXPECT_EQ(picture->GetTransform().rotation.Value(), 0.0f);
    EXPECT_NEAR(picture->GetTransform().frame.width, 20 * kPx, kNatural);
}

TEST_F(PictureTest, PropertyExchangeSpeaksInImageUnits)
{
    auto picture = NewPicture();
    Place(*picture, Frame(0, 0, 40, 40));
    picture->SetCropEdge(2, 5 * kPx); // the right quarter
    PropertyBagPtr bag = PropertyBag::CreateShared(true);
    picture->ExportProperties(*bag, nullptr);
    const PropertyBagPtr placement = bag->GetValue<PropertyBagPtr>(FormBagKey::Placement);
    EXPECT_NEAR(placement->GetValue<float>(407), 20 * kPx, kNatural);
    EXPECT_NEAR(placement->GetValue<float>(411), 5 * kPx, kNatural);
    EXPECT_TRUE(bag->GetValue<PropertyBagPtr>(FormBagKey::Locks)->GetValue<bool>(FormBagKey::ScaleToImage));
    EXPECT_TRUE(bag->GetValue<PropertyBagPtr>(FormBagKey::Fill)->Contains(BrushKey::ImageEffects));
    EXPECT_TRUE(bag->GetValue<bool>(FormBagKey::ImageFill));

    // Half the natural width, whatever the current width; and a new crop.
    PropertyBagPtr edit = PropertyBag::CreateShared(true);
    PropertyBagPtr p = PropertyBag::CreateShared(false);
    p->SetValue<float>(PlacementKey::ScaleX, 0.5f, 1);
    p->SetValue<float>(409, 2 * kPx, 1);
    edit->SetValue<PropertyBagPtr>(FormBagKey::Placement, p, 5);
    picture->ImportProperties(*edit, nullptr);
    EXPECT_NEAR(picture->GetSourceRect().left, 0.1f, 1e-4);
    EXPECT_TRUE(p->Contains(PlacementKey::ScaleX)); // put back after the shape's import
    picture->ImportProperties(*PropertyBag::CreateShared(true), nullptr);
    EXPECT_NEAR(picture->GetSourceRect().left, 0.1f, 1e-4);
    PropertyBagPtr half = PropertyBag::CreateShared(true);
    PropertyBagPtr scale = PropertyBag::CreateShared(false);
    scale->SetValue<float>(PlacementKey::ScaleX, 0.5f, 1);
    half->SetValue<PropertyBagPtr>(FormBagKey::Placement, scale, 5);
    picture->ImportProperties(*half, nullptr);
    EXPECT_NEAR(GetWorldTransform(*picture).frame.width, 10 * kPx, kNatural);
}

TEST_F(PictureTest, SnapshotsSwapTheImageFill)
{
    auto picture = NewPicture();
    const UniquePtr<Brush> before = picture->GetImageFill().fill;
    SharePtr<Data> data;
    picture->CreateData(data, Flag(SnapshotPart::ImageFill, 0));
    picture->SetSourceRect(Render::OffsetRect{0.5f, 0, 0, 0});
    picture->GetImageFill().scaleToImage = false;
    picture->SetName(CQelStringW(u"kept"));
    data->Swap();
    EXPECT_EQ(picture->GetImageFill().fill.Get(), before.Get());
    EXPECT_TRUE(picture->GetImageFill().scaleToImage);
    EXPECT_EQ(picture->GetName(), CQelStringW(u"kept"));
    data->Swap();
    EXPECT_EQ(picture->GetSourceRect().left, 0.5f);

    // Copies are equal until their image fills differ.
    std::unique_ptr<Form> copy = picture->Clone();
    EXPECT_TRUE(copy->Equals(*picture));
    static_cast<Picture&>(*copy).SetSourceRect(Render::OffsetRect{});
    EXPECT_FALSE(copy->Equals(*picture));
}
