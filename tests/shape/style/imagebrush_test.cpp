/*
 * Tests a brush that paints a picture, from sharing the image source to the size at which the
 * picture is rendered. Sources come from a registry: linked pictures are found by path, embedded
 * ones by their bytes, and brushes hold shared pointers to them. Effects belong to each brush
 * instead and are copied with it, and they have their own rules for import, reset and inheritance.
 * The size tests build stretched brushes with various crops and check the result of
 * PictureRenderSize, including crops that leave nothing to draw.
 */
#include "shape/style/imagebrush.h"

#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "shape/style/coloreffects.h"
#include "shape/style/effectlist.h"
#include "shape/style/solidbrush.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;
using Qel::Memory::SharePtr;
using Qel::Property::PropertyBag;
using Qel::Property::PropertyBagPtr;
namespace State = Qel::Property;

namespace {

CQelStringW TexturePath()
{
    // The data folder path is UTF-8 and the picture functions take UTF-16, so it is converted
    // here. The embedded picture test reads this file's bytes.
    const std::u16string path = QelUtf8ToUtf16(QelProgramDataFolder() + "/TexturizerDefault.png");
    return CQelStringW(path.c_str());
}

Render::ImageSourcePtr ImageBrushTexture()
{
    // Passing false asks for a linked picture, identified by its path.
    return Render::ImageSourceRegistry::AcquireByPath(TexturePath(), false);
}

std::unique_ptr<Effects> WithEffect(std::unique_ptr<Effect> effect)
{
    std::unique_ptr<Effects> list = Effects::Create();
    // Ownership moves from the unique pointer to a shared one held by the list; the argument is
    // empty afterwards.
    list->Set(SharePtr<Effect>::Adopt(std::move(effect)));
    return list;
}

std::unique_ptr<ImageBrush> Stretched(const Render::OffsetRect& crop)
{
    std::unique_ptr<ImageBrush> brush =
        ImageBrush::Create(ImageBrushTexture(), Render::TileNone, 0, 0, 1, 1, nullptr, {});
    // Create has no parameter for the crop, so it is set afterwards. TileNone makes the picture
    // stretch to the box.
    brush->SetSourceRect(crop);
    return brush;
}

} // namespace

TEST(ImageBrush, DefaultsAndRectangleClamping)
{
    ImageBrush brush;
    EXPECT_TRUE(brush.GetImageSource().IsEmpty());
    EXPECT_TRUE(brush.GetImagePath().IsEmpty());
    EXPECT_EQ(brush.GetTileStyle(), Render::TileNoFlip);
    EXPECT_TRUE(brush.IsSet(BrushKey::ImageRotateWithShape));
    EXPECT_FALSE(brush.IsSet(BrushKey::ImageSourceRect));
    EXPECT_TRUE(brush.HasValue(BrushKey::ImageEffects));
    // A new brush already has an effect list, an empty one, so callers can ask for its count
    // without a null check.
    ASSERT_NE(brush.GetEffects(), nullptr);
    EXPECT_EQ(brush.GetEffects()->GetCount(), 0u);
    // The resolution has no default, so reading it before it is set throws, unlike the rectangles
    // and the tile style.
    EXPECT_THROW(brush.GetDpi(), std::out_of_range);
    EXPECT_FALSE(brush.GetRepresentativeColor().set);

    brush.SetFillRect(Render::OffsetRect{-2.0f, 0.5f, 3.0f, 0.0f});
    // Each edge of the fill rectangle is limited to -1..1: -2 becomes -1 and 3 becomes 1. The
    // source rectangle below takes the same input unchanged.
    EXPECT_EQ(brush.GetFillRect(), (Render::OffsetRect{-1.0f, 0.5f, 1.0f, 0.0f}));
    brush.SetSourceRect(Render::OffsetRect{-2.0f, 0.5f, 3.0f, 0.0f});
    EXPECT_EQ(brush.GetSourceRect(), (Render::OffsetRect{-2.0f, 0.5f, 3.0f, 0.0f}));
}

TEST(ImageBrush, ScalesOfTheTwoConstructors)
{
    std::unique_ptr<ImageBrush> fromSource = ImageBrush::Create(ImageBrushTexture(), Render::TileNoFlip, 0, 0,
                                                                2.5f, -1.0f, nullptr, {-3, 0, 0, 0});
    // Creating from a source limits the scales to 0..1, so 2.5 becomes 1 and -1 becomes 0.
    // Creating from a path, below, keeps both as given.
    EXPECT_EQ(fromSource->GetTileScaleX(), 1.0f);
    EXPECT_EQ(fromSource->GetTileScaleY(), 0.0f);
    EXPECT_EQ(fromSource->GetFillRect().left, -1.0f);
    EXPECT_EQ(fromSource->GetTileAlignment(), Render::kRectAlignTopLeft);

    std::unique_ptr<ImageBrush> fromPath =
        ImageBrush::CreateFromPath(TexturePath(), false, Render::TileNoFlip, 0, 0, 2.5f, -1.0f,
                                   Render::kRectAlignCenter, false, nullptr, {});
    EXPECT_EQ(fromPath->GetTileScaleX(), 2.5f);
    EXPECT_EQ(fromPath->GetTileScaleY(), -1.0f);
    EXPECT_FALSE(fromPath->GetRotateWithShape());
    // One source per picture: both brushes share it.
    EXPECT_EQ(fromPath->GetImageSource().Get(), fromSource->GetImageSource().Get());
    EXPECT_EQ(fromPath->GetImagePath(), TexturePath());
    // No crop was given, so the key exists in the default state and does not count as an explicit
    // setting.
    EXPECT_EQ(fromPath->GetBag()->GetState(BrushKey::ImageSourceRect), State::PropertyStateDefault);
}

TEST(ImageBrush, EmbeddedPicturesOfOneFileShareTheirSource)
{
    // Embedded pictures are told apart by their bytes: brushes made from one
    // file find the living source of those bytes, as do the bytes given
    // under another name.
    std::unique_ptr<ImageBrush> first = ImageBrush::CreateFromPath(
        TexturePath(), true, Render::TileNone, 0, 0, 1, 1, Render::kRectAlignTopLeft, true, nullptr, {});
    std::unique_ptr<ImageBrush> second = ImageBrush::CreateFromPath(
        TexturePath(), true, Render::TileNone, 0, 0, 1, 1, Render::kRectAlignTopLeft, true, nullptr, {});
    ASSERT_FALSE(first->GetImageSource().IsEmpty());
    EXPECT_EQ(first->GetImageSource().Get(), second->GetImageSource().Get());
    // Another name with the same bytes still finds the existing source, which first and second
    // keep alive at this point.
    const Render::ImageSourcePtr named = Render::ImageSourceRegistry::Acquire(
        u"/elsewhere/copy.png", Render::ReadLinkedPicture(TexturePath()), true);
    EXPECT_EQ(named.Get(), first->GetImageSource().Get());
    // A linked picture of the same file is a source of its own.
    EXPECT_NE(ImageBrushTexture().Get(), first->GetImageSource().Get());
}

TEST(ImageBrush, EffectsTakePartInEquality)
{
    ImageBrush plain;
    ImageBrush grey;
    grey.SetEffects(WithEffect(Grayscale::Create()));
    EXPECT_FALSE(plain.Equals(grey));
    EXPECT_TRUE(plain.Equals(ImageBrush()));
    // Unequal brushes must order in exactly one direction. Which comes first is left open; the
    // test asks just that the two answers differ.
    EXPECT_NE(plain.Less(grey), grey.Less(plain));
    EXPECT_FALSE(plain.Equals(SolidBrush(Color())));
    std::unique_ptr<Brush> copy = grey.Clone();
    EXPECT_TRUE(copy->Equals(grey));
    // The clone has its own effect list, so changing the effects of one brush does not reach the
    // other.
    EXPECT_NE(static_cast<ImageBrush&>(*copy).GetEffects(), grey.GetEffects());
    grey.SetEffects(nullptr);
    // Setting null clears the effects back to what a new brush has, so the two compare equal
    // again.
    EXPECT_TRUE(grey.Equals(plain));
}

TEST(ImageBrush, ExportAndImportRoundTrip)
{
    std::unique_ptr<ImageBrush> source = ImageBrush::Create(ImageBrushTexture(), Render::TileFlipX, 10, 20,
                                                            0.5f, 0.5f, WithEffect(Grayscale::Create()), {});
    source->SetSourceRect(Render::OffsetRect{0.1f, 0, 0, 0});
    PropertyBagPtr bag = PropertyBag::CreateShared(true);
    source->ExportProperties(bag);
    EXPECT_EQ(bag->GetValue<Brush::Type>(BrushKey::Type), Brush::kImage);
    // Effects travel as a nested bag in the attached state, not as a plain value.
    EXPECT_EQ(bag->GetState(BrushKey::ImageEffects), State::PropertyStateAttached);

    ImageBrush target;
    target.ImportProperties(bag);
    // The image source is passed on as the same object; the picture is not loaded a second time
    // for the target.
    EXPECT_EQ(target.GetImageSource().Get(), source->GetImageSource().Get());
    EXPECT_EQ(target.GetTileStyle(), Render::TileFlipX);
    EXPECT_EQ(target.GetSourceRect(), source->GetSourceRect());
    ASSERT_EQ(target.GetEffects()->GetCount(), 1u);
    // 1003 is the key under which a grayscale effect is found in the list.
    EXPECT_TRUE(target.GetEffects()->Contains(1003));

    // Two different pictures make the picture mixed; importing keeps the receiver's.
    const Render::ImageSourcePtr other =
        Render::ImageSourceRegistry::AcquireByPath(u"/nonexistent/x.png", false);
    std::unique_ptr<ImageBrush> second =
        ImageBrush::Create(other, Render::TileFlipX, 10, 20, 0.5f, 0.5f, nullptr, {});
    second->ExportProperties(bag);
    EXPECT_EQ(bag->GetState(BrushKey::ImageSource), State::PropertyStateMixed);
    ImageBrush receiver;
    // The receiver already holds a picture, so the test can see that a mixed key neither replaces
    // nor clears it.
    receiver.SetImageSource(other);
    receiver.ImportProperties(bag);
    EXPECT_EQ(receiver.GetImageSource().Get(), other.Get());
}

TEST(ImageBrush, ResetKeyClearsCropAndEffects)
{
    ImageBrush brush;
    brush.SetSourceRect(Render::OffsetRect{0.2f, 0.2f, 0, 0});
    PropertyBagPtr bag = PropertyBag::CreateShared(false);
    PropertyBagPtr effects = PropertyBag::CreateShared(true);
    // The bag brings a grayscale effect together with the reset key, so the test shows which of
    // them wins: the effect list ends up empty.
    Grayscale().ExportProperties(effects);
    bag->SetValue<PropertyBagPtr>(BrushKey::ImageEffects, effects, State::PropertyStateAttached);
    bag->SetValue<bool>(BrushKey::ImageReset, true, State::PropertyStateExplicit);
    brush.ImportProperties(bag);
    EXPECT_EQ(brush.GetSourceRect(), Render::OffsetRect());
    // The reset returns the crop to the default state and does not just store zeros as an explicit
    // value.
    EXPECT_EQ(brush.GetBag()->GetState(BrushKey::ImageSourceRect), State::PropertyStateDefault);
    EXPECT_EQ(brush.GetEffects()->GetCount(), 0u);
    // The reset key is an instruction for the import and is not kept; if it stayed, the brush
    // would differ from a new one below.
    EXPECT_FALSE(brush.GetBag()->Contains(BrushKey::ImageReset));
    EXPECT_TRUE(brush.Equals(ImageBrush()));

    // An imported fill rectangle is clamped again.
    PropertyBagPtr fill = PropertyBag::CreateShared(false);
    fill->SetValue<Render::OffsetRect>(BrushKey::ImageFillRect, Render::OffsetRect{-5, 0, 0, 7}, 1);
    brush.ImportProperties(fill);
    // The limits of the setter apply on import as well: -5 becomes -1 and 7 becomes 1.
    EXPECT_EQ(brush.GetFillRect(), (Render::OffsetRect{-1, 0, 0, 1}));
}

TEST(ImageBrush, InheritTakesTheParentsEffects)
{
    ImageBrush parent;
    parent.SetEffects(WithEffect(Grayscale::Create()));
    parent.SetTileScaleX(0.25f);
    ImageBrush child;
    child.SetEffects(WithEffect(BiLevel::Create(0.5f)));
    child.SetTileOffsetX(7.0f);
    // Ordinary settings inherit only where the child has none of its own: the scale 0.25 comes
    // over and the offset 7 stays. Effects differ, because the parent's list replaces the child's
    // although the child set one.
    child.InheritFrom(parent);
    EXPECT_EQ(child.GetTileScaleX(), 0.25f);
    EXPECT_EQ(child.GetTileOffsetX(), 7.0f);
    EXPECT_TRUE(child.GetEffects()->Contains(1003));
    EXPECT_FALSE(child.GetEffects()->Contains(1000));
}

TEST(ImageBrush, RenderSizeOfStretchedAndCroppedPictures)
{
    const SizeF picture{100.0f, 50.0f};
    const OptRectF box{1, 0.0f, 0.0f, 200.0f, 100.0f};
    SizeF size;
    ASSERT_TRUE(PictureRenderSize(*Stretched({}), picture, &box, SizeF{1.0f, 1.0f}, size));
    // Stretching gives the picture the size of the box, a factor of 2 in both directions from 100
    // by 50.
    EXPECT_EQ(size, (SizeF{200.0f, 100.0f}));
    // Half the width cut away: twice the horizontal factor.
    ASSERT_TRUE(PictureRenderSize(*Stretched({0.25f, 0, 0.25f, 0}), picture, &box, SizeF{1.0f, 1.0f}, size));
    // The visible half, 1 - 0.25 - 0.25 = 0.5, must fill 200, so the whole picture needs 200 / 0.5
    // = 400. The height is not cropped and stays 100.
    EXPECT_EQ(size, (SizeF{400.0f, 100.0f}));
    // The surface's world scale renders at device resolution.
    ASSERT_TRUE(PictureRenderSize(*Stretched({}), picture, &box, SizeF{2.0f, 2.0f}, size));
    // The box size times the scale: 200 * 2 = 400 and 100 * 2 = 200.
    EXPECT_EQ(size, (SizeF{400.0f, 200.0f}));
    // A tiled picture keeps its own size.
    std::unique_ptr<ImageBrush> tiled = Stretched({0.25f, 0, 0.25f, 0});
    // The crop and the scale of 2 remain in place, so the unchanged 100 by 50 shows that tiling
    // ignores both for this size.
    tiled->SetTileStyle(Render::TileNoFlip);
    ASSERT_TRUE(PictureRenderSize(*tiled, picture, &box, SizeF{2.0f, 2.0f}, size));
    EXPECT_EQ(size, picture);
}

TEST(ImageBrush, ExtremeCropsDrawNothingOrStayBounded)
{
    const SizeF picture{100.0f, 50.0f};
    const OptRectF box{1, 0.0f, 0.0f, 200.0f, 100.0f};
    SizeF size;
    // The two sides together cut away 1.2 of the width, more than there is, so nothing remains to
    // draw.
    EXPECT_FALSE(PictureRenderSize(*Stretched({0.6f, 0, 0.6f, 0}), picture, &box, SizeF{1, 1}, size));
    // About 0.0000002 of the width is left, far less than one pixel of 100. Dividing by it would
    // give an enormous size, so the call returns false.
    EXPECT_FALSE(
        PictureRenderSize(*Stretched({0.4999999f, 0, 0.4999999f, 0}), picture, &box, SizeF{1, 1}, size));
    // The top crop takes the full height, which would leave a division by zero.
    EXPECT_FALSE(PictureRenderSize(*Stretched({0, 1.0f, 0, 0}), picture, &box, SizeF{1, 1}, size));
    // A crop that leaves two pixels would need a huge rendering: it is limited.
    ASSERT_TRUE(PictureRenderSize(*Stretched({0.49f, 0, 0.49f, 0}), picture, &box, SizeF{100, 100}, size));
    // Unlimited, the width would be 200 / 0.02 * 100 = 1,000,000 and the height 100 * 100 =
    // 10,000.
    EXPECT_LE(size.width, kMaxPictureRenderSide);
    EXPECT_LE(size.height, kMaxPictureRenderSide);
    // The limit must not flatten the result to a square; the wider side stays the wider one.
    EXPECT_GT(size.width, size.height);
}

TEST(ImageBrush, TileOffsetsInPixelsAndShadingAlpha)
{
    ImageBrush brush;
    brush.SetTileOffsetX(914400.0f);
    brush.SetTileOffsetY(-457200.0f);
    float x = 0.0f;
    float y = 0.0f;
    brush.GetTileOffsetPixels(x, y);
    // 914400 / 9525 = 96 pixels, and the negative offset keeps its sign: -457200 / 9525 = -48.
    EXPECT_FLOAT_EQ(x, 96.0f);
    EXPECT_FLOAT_EQ(y, -48.0f);

    EXPECT_EQ(brush.GetShadingAlpha(), 255);
    brush.SetEffects(WithEffect(AlphaModFix::Create(0.5f)));
    // Without an alpha effect the value is the full 255; a factor of 0.5 gives 127.5, cut to 127.
    EXPECT_EQ(brush.GetShadingAlpha(), 127);
    EXPECT_EQ(Brush::CreateOfType(Brush::kImage)->GetType(), Brush::kImage);
}
