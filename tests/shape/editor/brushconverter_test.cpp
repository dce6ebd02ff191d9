/*
 * Checks that colours and fills survive the trip into parameter sets and back. A fill becomes a
 * brush set holding a type and a nested set for its details; colours are written in sets of their
 * own, with modifiers in an array. Reading goes the other way and reports failure with false or an
 * empty pointer. The picture tests also depend on two things outside the sets: the texture library
 * of the shared UI engine, and a fetcher installed for the whole program, which has to be removed
 * again.
 */
#include "shape/editor/brushconverter.h"

#include "foundation/params/qelparameterset.h"
#include "shape/editor/shapeuiengine.h"
#include "shape/render/imagesource.h"
#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/hatchbrush.h"
#include "shape/style/imagebrush.h"
#include "shape/style/solidbrush.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Qel::Shape {
namespace {

// Passes a raw set, as returned by the creating and converting functions, to a holder, since the
// reading functions take holders. Detach is the opposite step, used where an array takes the raw
// set.
CQelParameterSet Holder(IQelParameterSet* set)
{
    CQelParameterSet holder;
    holder.Attach(set);
    return holder;
}

CQelParameterSet ColorSet()
{
    return Holder(CreateParameterSet(ParameterSet::ColorSetId));
}

TEST(BrushConverter, ColoursOfEveryKindRoundTrip)
{
    Color modified = Color::FromScheme(Color::kAccent2);
    modified.SetModifiers(CreateModifierList());
    AddColorModifier(*modified.GetModifiers(), ColorMod::LumMod, 0.75f);
    AddColorModifier(*modified.GetModifiers(), ColorMod::Alpha, 0.5f);
    Color emptyList = Color::FromPreset(12);
    emptyList.SetModifiers(CreateModifierList());
    const Color colours[] = {Color::FromRgb(1, 2, 3),
                             Color::FromCmyk(4, 5, 6, 7),
                             Color::FromSystem(8),
                             Color::FromScRgb(0.25f, 0.5f, 1.0f),
                             Color::FromHueSatLum(-30, 0.5f, 0.25f),
                             modified,
                             emptyList};
    for (const Color& colour : colours) {
        const CQelParameterSet set = ColorSet();
        ASSERT_TRUE(ColorToParameterSet(colour, set));
        EXPECT_EQ(set->GetSetId(), ParameterSet::ColorSetId);
        // Starts from a colour that is not among the cases, so a reader that leaves its output
        // alone cannot pass.
        Color back = Color::FromRgb(99, 99, 99);
        ASSERT_TRUE(ColorFromParameterSet(set, back));
        EXPECT_TRUE(back == colour) << colour.GetKind();
    }
    // An empty modifier list writes an empty array; no list writes none.
    const CQelParameterSet withEmpty = ColorSet();
    ColorToParameterSet(emptyList, withEmpty);
    // The difference between an empty list and no list has to survive, because the comparison in
    // the loop above covers a colour with an empty list too.
    ASSERT_NE(withEmpty->GetArray(0xA012), nullptr);
    EXPECT_EQ(withEmpty->GetArray(0xA012)->GetCount(), 0);
    const CQelParameterSet without = ColorSet();
    ColorToParameterSet(Color::FromRgb(1, 1, 1), without);
    EXPECT_EQ(without->GetArray(0xA012), nullptr);
    // A hue of -30 degrees reads back as 330.
    const CQelParameterSet hsl = ColorSet();
    ColorToParameterSet(Color::FromHueSatLum(-30, 0, 0), hsl);
    EXPECT_FLOAT_EQ(ParamGetFloat(hsl, 0xA00F), 330.0f);
}

TEST(BrushConverter, IncompleteColourSets)
{
    const Color original = Color::FromRgb(9, 8, 7);
    Color colour = original;
    EXPECT_FALSE(ColorFromParameterSet(CQelParameterSet(), colour));
    const CQelParameterSet missing = ColorSet();
    // Item 0xA004 holds the kind, here 0 for RGB, and the channels follow from 0xA005.
    ParamSetInt(missing, 0xA004, 0, PARAM_UINT8);
    ParamSetInt(missing, 0xA005, 1, PARAM_UINT8);
    ParamSetInt(missing, 0xA006, 1, PARAM_UINT8);
    EXPECT_FALSE(ColorFromParameterSet(missing, colour)); // no blue
    // A failed read must leave the caller's colour as it was, without the two channels that were
    // present.
    EXPECT_TRUE(colour == original);

    // An unknown kind keeps the colour and takes the modifiers; a modifier
    // without its value ends the list.
    const CQelParameterSet unknown = ColorSet();
    ParamSetInt(unknown, 0xA004, 7, PARAM_UINT8);
    IQelParameterArray* array = unknown->CreateArray(0xA012, 2);
    // Both elements name the modifier in 0xA001, but only the first has a value in 0xA002. Reading
    // therefore stops at the second and keeps one modifier.
    for (int i = 0; i < 2; ++i) {
        CQelParameterSet element = Holder(CreateParameterSet(ParameterSet::ColorModifierSetId));
        ParamSetInt(element, 0xA001, ColorMod::Tint, PARAM_UINT32);
        if (i == 0) ParamSetFloat(element, 0xA002, 0.5f);
        EXPECT_TRUE(array->SetSubSetAt(i, element.Detach()));
    }
    ASSERT_TRUE(ColorFromParameterSet(unknown, colour));
    // The colour still held the original RGB value from the failed reads, so its kind shows that
    // an unknown kind changes nothing but the modifiers.
    EXPECT_EQ(colour.GetKind(), Color::kSrgb);
    ASSERT_NE(colour.GetModifiers(), nullptr);
    EXPECT_EQ(colour.GetModifiers()->size(), 1u);
    EXPECT_FALSE(ColorToParameterSet(original, CQelParameterSet()));
}

TEST(BrushConverter, FillsRoundTripThroughBrushSets)
{
    GradientStops stops;
    stops.Insert(0, Color(255, 0, 0, 0.25f), 0.0f);
    stops.Insert(1, Color::FromScheme(Color::kAccent1), 1.0f);
    std::unique_ptr<Brush> brushes[] = {
        SolidBrush::Create(Color(1, 2, 3, 0.25f)),
        GradientBrush::Create(stops, 30.0f, {}, {}),
        HatchBrush::Create(Render::HatchPct10, Color(0, 0, 255, 0.5f), Color::FromRgb(255, 255, 255)),
        EmptyBrush::Create(),
    };
    for (const std::unique_ptr<Brush>& brush : brushes) {
        const CQelParameterSet set = Holder(BrushToParameterSet(*brush));
        ASSERT_NE(set.Get(), nullptr);
        EXPECT_EQ(set->GetSetId(), ParameterSet::BrushSetId);
        const Memory::UniquePtr<Brush> back = CreateBrushFromParameterSet(set);
        // This holds for EmptyBrush too: an explicit empty fill comes back as a brush object,
        // while a set without a type gives an empty pointer.
        ASSERT_FALSE(back.IsEmpty()) << brush->GetType();
        EXPECT_TRUE(back->Equals(*brush)) << brush->GetType();
    }
    // Transparency travels as 1 - alpha.
    const CQelParameterSet solid = Holder(BrushToParameterSet(*brushes[0]));
    CQelParameterSet nested;
    ASSERT_TRUE(ParamGetSubSet(solid, 0xA003, nested));
    // The solid colour has alpha 0.25, so 1 - 0.25 = 0.75 is stored.
    EXPECT_FLOAT_EQ(ParamGetFloat(nested, 0xA001), 0.75f);
    // A linear gradient carries no focus rectangle.
    const CQelParameterSet gradient = Holder(GradientBrushToParameterSet(*brushes[1]));
    EXPECT_FALSE(gradient->HasItem(0xA004));
    // The converters for a single kind return null for a brush of another kind;
    // BrushToParameterSet is the one that accepts them all.
    EXPECT_EQ(GradientBrushToParameterSet(*brushes[0]), nullptr);
    EXPECT_EQ(HatchBrushToParameterSet(*brushes[1]), nullptr);
}

// A picture fill of a library texture travels by the texture's place in
// the library and comes back with the texture's picture; any other picture
// by its path.
TEST(BrushConverter, TextureFillsTravelByTheirPlaceInTheLibrary)
{
    ShapeUIEngine* ui = ShapeUIEngine::Instance();
    const Render::ImageSourcePtr texture = ui->GetTextureImage(2);
    ASSERT_FALSE(texture.IsEmpty());
    // The library's name for the texture must equal the picture's path, since a picture of another
    // name is written by its path.
    ASSERT_EQ(texture->GetPath(), ui->GetTextureName(2));
    const std::unique_ptr<ImageBrush> fill =
        ImageBrush::Create(texture, Render::TileNone, 0, 0, 1, 1, nullptr, Render::OffsetRect{});
    const CQelParameterSet set = Holder(BrushToParameterSet(*fill));
    CQelParameterSet image;
    ASSERT_TRUE(ParamGetSubSet(set, 0xA006, image));
    // Item 0xA001 tells how the picture is named: 0 means by its place in the library, given in
    // 0xA002, and 1 means by the path in 0xA003. Only the item that applies is expected here, so
    // the path must be absent.
    EXPECT_EQ(ParamGetInt(image, 0xA001), 0);
    EXPECT_EQ(ParamGetInt(image, 0xA002), 2);
    EXPECT_EQ(ParamGetInt(image, 0xA005), 1);
    EXPECT_FALSE(image->HasItem(0xA003));
    const Memory::UniquePtr<Brush> back = CreateBrushFromParameterSet(set);
    ASSERT_FALSE(back.IsEmpty());
    ASSERT_EQ(back->GetType(), Brush::kImage);
    // Compares addresses: the reader must return the library's own picture object, not an equal
    // copy.
    EXPECT_EQ(static_cast<const ImageBrush*>(back.Get())->GetImageSource().Get(), texture.Get());

    // A picture of another name keeps its path.
    const Render::ImageSourcePtr other =
        Render::ImageSourceRegistry::AcquireByPath(CQelStringW(u"/pictures/2.jpeg"), false);
    const std::unique_ptr<ImageBrush> picture =
        ImageBrush::Create(other, Render::TileNone, 0, 0, 1, 1, nullptr, Render::OffsetRect{});
    const CQelParameterSet named = Holder(BrushToParameterSet(*picture));
    // Until this call succeeds the variable still holds the texture's set, so a failure has to end
    // the test before the old values are read.
    ASSERT_TRUE(ParamGetSubSet(named, 0xA006, image));
    EXPECT_EQ(ParamGetInt(image, 0xA001), 1);
    EXPECT_EQ(std::u16string(ParamGetString(image, 0xA003)), u"/pictures/2.jpeg");
    EXPECT_EQ(ParamGetInt(image, 0xA005), 0);
}

// A fill naming its picture by a web address has the picture fetched by the
// program's fetcher (which asks the user's settings); without one, or when
// nothing comes, the picture stays its address.
TEST(BrushConverter, AWebPictureIsFetchedThroughTheProgramsFetcher)
{
    // A 1 x 1 PNG.
    const std::string png(
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00"
        "\x01\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\xda\x63\x64\x60"
        "\xf8\x5f\x0f\x00\x02\x87\x01\x80\xeb\x47\xba\x92\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60"
        "\x82",
        70);
    // Builds a picture fill set by hand, naming the picture by path, and returns the picture
    // source read from it. An empty source means that no brush was made. The inner check is an
    // EXPECT because ASSERT returns without a value, which a lambda returning a source does not
    // allow.
    auto readBack = [](const char16_t* path) {
        CQelParameterSet set = Holder(CreateParameterSet(ParameterSet::BrushSetId));
        ParamSetInt(set, 0xA002, Brush::kImage, PARAM_UINT8);
        CQelParameterSet image;
        EXPECT_TRUE(ParamCreateSubSet(set, 0xA006, ParameterSet::ImageSetId, image));
        ParamSetInt(image, 0xA001, 1, PARAM_UINT8);
        ParamSetString(image, 0xA003, path);
        ParamSetInt(image, 0xA005, 0, PARAM_UINT8);
        const Memory::UniquePtr<Brush> brush = CreateBrushFromParameterSet(set);
        return brush.IsEmpty() ? Render::ImageSourcePtr()
                               : static_cast<const ImageBrush*>(brush.Get())->GetImageSource();
    };
    std::vector<std::string> asked;
    ParameterSet::SetBrushPictureFetcher([&](const std::string& url, std::string& bytes) {
        asked.push_back(url);
        // Every address is recorded before this decision, so refused ones appear in the list as
        // well.
        if (url.find("dot.png") == std::string::npos) return false;
        // Copies all 70 bytes; the string was built with an explicit length because the data
        // contains zero bytes.
        bytes = png;
        return true;
    });
    const Render::ImageSourcePtr fetched = readBack(u"http://example.invalid/dot.png");
    ASSERT_FALSE(fetched.IsEmpty());
    EXPECT_FALSE(fetched->GetImage(SizeF{}).IsEmpty());
    // The fetched bytes supply the image, but the source keeps the web address as its path.
    EXPECT_EQ(fetched->GetPath(), CQelStringW(u"http://example.invalid/dot.png"));
    const Render::ImageSourcePtr refused = readBack(u"http://example.invalid/none.png");
    ASSERT_FALSE(refused.IsEmpty());
    // A refused fetch still gives a source, only without an image.
    EXPECT_TRUE(refused->GetImage(SizeF{}).IsEmpty());
    // A path that is no web address is never handed to the fetcher.
    readBack(u"/pictures/dot.png");
    // Comparing the whole list also shows that each address was asked for once, in this order.
    EXPECT_EQ(asked, (std::vector<std::string>{"http://example.invalid/dot.png",
                                               "http://example.invalid/none.png"}));
    // The fetcher refers to local variables of this test, so it must be gone before they are.
    ParameterSet::SetBrushPictureFetcher(nullptr);
    // The address is a new one, so the picture already fetched for dot.png cannot answer for it.
    EXPECT_TRUE(readBack(u"http://example.invalid/dot2.png")->GetImage(SizeF{}).IsEmpty());
}

TEST(BrushConverter, GroupFillsAndBagsWithoutATypeNameNoFill)
{
    GroupBrush group;
    const CQelParameterSet set = Holder(BrushToParameterSet(group));
    // A value of 1 in 0xA001 with no type in 0xA002 is how a set says that it names no fill; the
    // reader then returns an empty pointer.
    EXPECT_EQ(ParamGetInt(set, 0xA001), 1);
    EXPECT_FALSE(set->HasItem(0xA002));
    EXPECT_TRUE(CreateBrushFromParameterSet(set).IsEmpty());
    // A property bag with nothing put into it is written in the same way as the group fill.
    const CQelParameterSet none = Holder(BrushBagToParameterSet(Property::PropertyBag::CreateShared(true)));
    EXPECT_EQ(ParamGetInt(none, 0xA001), 1);
    EXPECT_TRUE(CreateBrushFromParameterSet(CQelParameterSet()).IsEmpty());
}

} // namespace
} // namespace Qel::Shape
