// The view's tools: the holder that hands the view back to its select
// editor, the crop tool's dimmed whole image under a cropped picture, the
// selection's bounds while a picture is cropped, and the point tool's state.
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "shape/editor/cropeditor.h"
#include "shape/editor/editorselection.h"
#include "shape/form/picture.h"
#include "shape/style/coloreffects.h"
#include "shape/style/effectlist.h"
#include "shape/style/imagebrush.h"
#include "tests/shape/form/catalogtesthelpers.h"
#include "tests/shape/form/formtesthelpers.h"
#include "tests/shape/render/rendertesthelpers.h"
#include "tests/shape/testsupport.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;
using namespace Qel::Shape::Editor;
using FormTest::Frame;
using FormTest::kPx;
using Qel::Memory::SharePtr;

namespace {

class CropEditorTest : public CatalogTest::CatalogFixture
{};

// A cropped 20 x 20 pixel picture: its left half is cut off, so that its
// frame is half as wide as the whole image.
SharePtr<Form> CroppedPicture()
{
    Qel::Gdiplus::Bitmap bitmap(20, 20);
    {
        std::unique_ptr<Qel::Gdiplus::Graphics> g(Qel::Gdiplus::Graphics::FromImage(&bitmap));
        Qel::Gdiplus::SolidBrush brush(0xFF3366CCu);
        g->FillRectangle(&brush, Qel::Gdiplus::Rect{0, 0, 20, 20});
    }
    CLSID id;
    Qel::Gdiplus::FindEncoderByMimeType(u"image/png", &id);
    std::vector<BYTE> bytes;
    bitmap.Save(bytes, &id);
    auto source =
        Render::ImageSourceRegistry::Acquire(CQelStringW(u"crop-tool.png"), RenderTest::Bytes(bytes), true);
    std::unique_ptr<Picture> picture = Picture::CreatePicture(
        ImageBrush::Create(source, Render::TileNone, 0, 0, 1, 1, nullptr, Render::OffsetRect{}), true);
    Transformation t = picture->GetTransform();
    t.frame = Frame(100, 100, 40, 40);
    picture->SetTransform(t);
    picture->SetCropEdge(0, 10 * kPx);
    return SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(picture)));
}

} // namespace

TEST(EditorHolderTest, ToolsGoBackToTheSelectEditorTheyReplaced)
{
    EditorHolder holder;
    EXPECT_FALSE(holder.RestorePrevious());
    holder.Set(std::make_unique<SelectStateEditor>());
    StateEditor* select = holder.GetCurrent();
    EXPECT_FALSE(holder.RestorePrevious()); // nothing before the first editor

    // One tool after another: the select editor stays the one to go back to.
    EditorSelection selection;
    holder.Set(std::make_unique<PathCropEditor>(selection));
    holder.Set(std::make_unique<SegmentEditor>(selection));
    EXPECT_EQ(holder.GetPrevious(), select);
    ASSERT_TRUE(holder.RestorePrevious());
    EXPECT_EQ(holder.GetCurrent(), select);
    EXPECT_TRUE(static_cast<SelectStateEditor*>(select)->NeedsRefresh());
    EXPECT_EQ(holder.GetPrevious(), nullptr);
}

TEST_F(CropEditorTest, ACroppedPictureShowsItsWholeImageDimmedAndTheSelectionCoversIt)
{
    const SharePtr<Form> picture = CroppedPicture();
    auto* cropped = static_cast<Picture*>(picture.Get());
    ASSERT_NEAR(cropped->GetSourceRect().left, 0.5f, 1e-3);
    EditorSelection selection;
    selection.Add(picture, 1, false, false);
    ASSERT_TRUE(selection.IsCropTarget());

    CropEditor crop(selection);
    ASSERT_FALSE(crop.GetPreview().IsEmpty());
    const Picture* whole = crop.GetPreview().GetWholeImage();
    EXPECT_EQ(whole->GetSourceRect().left, 0.0f);
    EXPECT_NEAR(whole->GetTransform().frame.width, 2 * cropped->GetTransform().frame.width, 2 * kPx);
    // Dimmed: darker, grey and mostly transparent.
    const Effects* dimming = crop.GetPreview().GetDimmedImage()->GetImageEffects();
    ASSERT_NE(dimming, nullptr);
    const auto luminance = dimming->Find(EffectType::Luminance);
    ASSERT_FALSE(luminance.IsEmpty());
    EXPECT_FLOAT_EQ(static_cast<const Luminance*>(luminance.Get())->GetBrightness(), -0.1f);
    EXPECT_FALSE(dimming->Find(EffectType::Grayscale).IsEmpty());
    EXPECT_FALSE(dimming->Find(EffectType::AlphaModFix).IsEmpty());
    EXPECT_TRUE(crop.GetPreview().GetOutline());
    // Drawn, the part cut off shows grey and faint.
    ShapeTest::Canvas canvas(160, 160);
    crop.GetPreview().DrawDimmed(*canvas.surface);
    const Qel::Gdiplus::ARGB cut = canvas.Pixel(110, 120);
    const int alpha = int(cut >> 24), red = int((cut >> 16) & 0xFF), green = int((cut >> 8) & 0xFF),
              blue = int(cut & 0xFF);
    EXPECT_NEAR(alpha, 89, 15);
    EXPECT_NEAR(red, green, 4);
    EXPECT_NEAR(green, blue, 4);
    EXPECT_LT(red, 0x66);

    // While cropping, the selection's area takes the whole image in.
    KnobViewContext context;
    const OptRectF plain = selection.GetBounds(context);
    selection.SetCropFlag(2, true);
    const OptRectF cropping = selection.GetBounds(context);
    EXPECT_LT(cropping.x, plain.x - 15 * kPx);
    EXPECT_NEAR(cropping.x, crop.GetPreview().GetBounds().x, kPx);

    // A locked picture is no crop target: the tool lets go of it.
    EXPECT_TRUE(crop.Refresh());
    cropped->SetLocked(LockNoCrop, true);
    EXPECT_FALSE(crop.Refresh());
    EXPECT_TRUE(crop.GetPreview().IsEmpty());
    EXPECT_TRUE(crop.GetTarget().IsEmpty());
    selection.Clear(true, false);
}

TEST_F(CropEditorTest, ThePointToolOwnsThePointStateWhileItsShapeStaysSelected)
{
    const SharePtr<Form> box = FormTest::Box(Frame(10, 10, 40, 20), FormTest::Solid(200, 0, 0));
    EditorSelection selection;
    selection.Add(box, 1, false, false);
    {
        SegmentEditor points(selection);
        ASSERT_EQ(selection.GetPointEdit(), &points.GetState());
        ASSERT_TRUE(points.GetState().GetKnobs().Get());
        points.GetState().SetPoint(0, 2);
        EXPECT_TRUE(points.Refresh());
        EXPECT_EQ(points.GetState().GetPointIndex(), 2);
        // A point that is not there any more is let go.
        points.GetState().SetPoint(0, 40);
        EXPECT_TRUE(points.Refresh());
        EXPECT_EQ(points.GetState().GetPointIndex(), -1);
    }
    EXPECT_EQ(selection.GetPointEdit(), nullptr);

    SegmentEditor points(selection);
    selection.Clear(true, false);
    EXPECT_FALSE(points.Refresh());
    EXPECT_EQ(selection.GetPointEdit(), nullptr);
}
