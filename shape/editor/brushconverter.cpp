/*
 * Converts colours and brushes to parameter sets and back, with a property bag as the middle form
 * for brushes. Writing exports the brush to a bag, picks a converter by fill type and nests its
 * set in a brush set; reading picks the converter by the stored type and fills a new bag, from
 * which a brush is created. Item ids have meaning only within their own set: 0xA002 is the fill
 * type in a brush set but the angle in a gradient set. Absent bag keys are left out of the set,
 * and absent items generally leave their keys unset. The picture fetcher is the one piece of state
 * kept between calls.
 */
#include "shape/editor/brushconverter.h"

#include "foundation/params/qelparameterset.h"
#include "platform/base/convert.h"
#include "platform/base/error.h"
#include "shape/core/degree.h"
#include "shape/core/hatchstyle.h"
#include "shape/core/rectalignstyle.h"
#include "shape/core/streamdata.h"
#include "shape/core/tilestyle.h"
#include "shape/editor/converterhelpers.h"
#include "shape/editor/pictureeffectconverter.h"
#include "shape/editor/shapeuiengine.h"
#include "shape/render/imagesource.h"
#include "shape/render/rendercolor.h"
#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/gradientstops.h"
#include "shape/style/imagebrush.h"

#include <algorithm>
#include <string>

namespace Qel::Shape {

using Property::PropertyBag;
using Property::PropertyBagPtr;
using Property::PropertyStateAttached;
using Property::PropertyStateExplicit;

namespace {

// Item ids of the colour set.
constexpr DWORD kColorKind = 0xA004;
// Array of nested sets, one per modifier: 0xA001 holds the modifier's id and 0xA002 its value.
constexpr DWORD kColorModifiers = 0xA012;

constexpr WORD kValueType = PARAM_UINT8; // the item type of plain values and flags

float BrushConverterClamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

ParameterSet::BrushPictureFetcher& BrushConverterFetcher()
{
    // Being local to the function, the fetcher is constructed on first use, so it can be
    // registered from other static initialisers without depending on their order. It starts empty,
    // which tests as false in BrushConverterSourceOf.
    static ParameterSet::BrushPictureFetcher fetcher;
    return fetcher;
}

// The place of the texture of the texture library whose file name the path
// is (compared exactly); -1 for any other path.
int BrushConverterTextureIndex(const CQelStringW& path)
{
    ShapeUIEngine* engine = ShapeUIEngine::Instance();
    const int count = int(engine->GetTextureLibrary().GetCount());
    // A linear search that asks the engine for each name in turn; if two textures share a name,
    // the lower index is returned.
    for (int index = 0; index < count; ++index)
        if (engine->GetTextureName(index) == path) return index;
    return -1;
}

// The image source of a picture a fill names by its path: a web address is
// fetched first, when the program lets it, and the source holds what came;
// otherwise (and when nothing came) the source of the path.
Render::ImageSourcePtr BrushConverterSourceOf(const CQelStringW& path, bool embedded)
{
    const std::u16string text(path.GetString(), size_t(path.GetLength()));
    if (text.find(u"http://") != std::u16string::npos)
        if (const ParameterSet::BrushPictureFetcher& fetcher = BrushConverterFetcher()) {
            std::string bytes;
            // Three conditions must hold before the bytes are used: the fetcher reports success,
            // it delivered something, and the size fits the ULONG that the stream takes. If one
            // fails, control falls through to the source made from the path alone. The fetched
            // source is still registered under the original path.
            if (fetcher(QelUtf16ToUtf8(text), bytes) && !bytes.empty() && bytes.size() <= ULONG(-1))
                return Render::ImageSourceRegistry::Acquire(
                    path,
                    CreateStreamDataFromBytes(reinterpret_cast<const BYTE*>(bytes.data()),
                                              ULONG(bytes.size())),
                    embedded);
        }
    return Render::ImageSourceRegistry::AcquireByPath(path, embedded);
}

// A colour item: the nested colour set filled from the colour.
bool WriteColorItem(const CQelParameterSet& set, DWORD item, const Color& color)
{
    const CQelParameterSet nested = ParameterSet::ResetOrCreateSubSet(set, item, ParameterSet::ColorSetId);
    // False when the nested set could not be made as well as when the colour's kind is not one
    // that can be written.
    return nested.Get() && ColorToParameterSet(color, nested);
}

void WriteOffsetRect(const CQelParameterSet& set, DWORD item, const Render::OffsetRect& rect)
{
    const CQelParameterSet nested =
        ParameterSet::ResetOrCreateSubSet(set, item, ParameterSet::OffsetRectSetId);
    // Without a nested set the rectangle is simply left out, and ReadOffsetRect will then leave
    // the key unset.
    if (!nested.Get()) return;
    ParamSetFloat(nested, 0xA001, rect.left);
    ParamSetFloat(nested, 0xA002, rect.top);
    ParamSetFloat(nested, 0xA003, rect.right);
    ParamSetFloat(nested, 0xA004, rect.bottom);
}

void ReadOffsetRect(const CQelParameterSet& set, DWORD item, PropertyBag& bag, LONG key)
{
    CQelParameterSet nested;
    // An absent rectangle must not become an explicit rectangle of zeros, so the key is set only
    // when the nested set exists.
    if (!ParamGetSubSet(set, item, nested)) return;
    Render::OffsetRect rect;
    rect.left = ParamGetFloat(nested, 0xA001);
    rect.top = ParamGetFloat(nested, 0xA002);
    rect.right = ParamGetFloat(nested, 0xA003);
    rect.bottom = ParamGetFloat(nested, 0xA004);
    bag.SetValue<Render::OffsetRect>(key, rect, PropertyStateExplicit);
}

// A float alpha key written as transparency.
void WriteTransparency(const PropertyBag& bag, LONG key, const CQelParameterSet& set, DWORD item)
{
    // An alpha of 0.75 is stored as 0.25. A missing key writes no item, so that "not set" survives
    // the round trip instead of turning into an opaque or transparent value.
    if (bag.HasValue(key)) ParamSetFloat(set, item, 1.0f - bag.GetValue<float>(key));
}

void ReadTransparency(const CQelParameterSet& set, DWORD item, PropertyBag& bag, LONG key)
{
    // The inverse of WriteTransparency: a stored 0.25 gives an alpha of 0.75. The item is tested
    // first because its absence means the alpha was not specified.
    if (ParameterSet::HasItem(set, item))
        bag.SetValue<float>(key, 1.0f - ParamGetFloat(set, item), PropertyStateExplicit);
}

// The starting bag of the readers. The type goes in first as an attached value, and the readers
// then add the fill's own keys; CreateBrushFromParameterSet needs this key to know which brush to
// create.
PropertyBagPtr BagOfType(Brush::Type type)
{
    PropertyBagPtr bag = PropertyBag::CreateShared(true);
    bag->SetValue<Brush::Type>(BrushKey::Type, type, PropertyStateAttached);
    return bag;
}

// The bag holds what the brush chose to export, which is why the converters ask HasValue before
// they take a key.
PropertyBagPtr ExportBag(const Brush& brush)
{
    PropertyBagPtr bag = PropertyBag::CreateShared(true);
    brush.ExportProperties(bag);
    return bag;
}

} // namespace

void ParameterSet::SetBrushPictureFetcher(BrushPictureFetcher fetcher)
{
    // Replaces the earlier fetcher. Passing an empty function turns fetching off again, and web
    // addresses are then handled by path.
    BrushConverterFetcher() = std::move(fetcher);
}

bool ColorToParameterSet(const Color& color, const CQelParameterSet& set)
{
    if (!set.Get()) return false;
    // The set is reset to its own id before writing, because the item ids differ by kind: red,
    // green and blue left from an earlier colour would otherwise sit beside, say, a new scheme
    // index.
    set->Reset(set->GetSetId());
    const int32_t kind = color.GetKind();
    // The kind is written before the switch, so a call that returns false for an unknown kind has
    // already changed the set.
    ParamSetInt(set, kColorKind, kind, kValueType);
    switch (kind) {
    case Color::kSrgb:
        ParamSetInt(set, 0xA005, color.GetRgb().red, kValueType);
        ParamSetInt(set, 0xA006, color.GetRgb().green, kValueType);
        ParamSetInt(set, 0xA007, color.GetRgb().blue, kValueType);
        break;
    case Color::kCmyk:
        ParamSetInt(set, 0xA008, color.GetCmyk().cyan, kValueType);
        ParamSetInt(set, 0xA009, color.GetCmyk().magenta, kValueType);
        ParamSetInt(set, 0xA00A, color.GetCmyk().yellow, kValueType);
        ParamSetInt(set, 0xA00B, color.GetCmyk().black, kValueType);
        break;
    case Color::kScheme:
        ParamSetInt(set, 0xA001, color.GetIndex(), kValueType);
        break;
    case Color::kSystem:
        ParamSetInt(set, 0xA002, color.GetIndex(), kValueType);
        break;
    case Color::kPreset:
        ParamSetInt(set, 0xA003, color.GetIndex(), kValueType);
        break;
    case Color::kScRgb:
        ParamSetFloat(set, 0xA00C, color.GetRgbF().red);
        ParamSetFloat(set, 0xA00D, color.GetRgbF().green);
        ParamSetFloat(set, 0xA00E, color.GetRgbF().blue);
        break;
    case Color::kHueSatLum:
        // The hue passes through Util::Degree here and again on reading, while saturation and
        // luminance are written as they are and limited to 0..1 only by the reader.
        ParamSetFloat(set, 0xA00F, Util::Degree(color.GetHueSatLum().hue).Value());
        ParamSetFloat(set, 0xA010, color.GetHueSatLum().saturation);
        ParamSetFloat(set, 0xA011, color.GetHueSatLum().luminance);
        break;
    default:
        return false;
    }
    if (const ColorModifierList* list = color.GetModifiers()) {
        IQelParameterArray* array = set->CreateArray(kColorModifiers, int(list->size()));
        // The colour itself is already complete at this point, so failing to get the array loses
        // the modifiers but still counts as success.
        if (!array) return true;
        for (size_t i = 0; i < list->size(); ++i) {
            CQelParameterSet element = ParameterSet::MakeSet(ParameterSet::ColorModifierSetId);
            if (!element.Get()) continue;
            ParamSetInt(element, 0xA001, (*list)[i].id, PARAM_UINT32);
            // Detach gives up the holder's reference, so the element must not be used after it has
            // been handed to the array. An element that could not be made leaves its index
            // unfilled, and the reader skips such slots.
            ParamSetFloat(element, 0xA002, (*list)[i].value);
            (void)array->SetSubSetAt(int(i), element.Detach());
        }
    }
    return true;
}

bool ColorFromParameterSet(const CQelParameterSet& set, Color& color)
{
    // This test also has to turn away an empty holder, since the code below calls methods on the
    // set directly.
    if (!ParameterSet::HasItem(set, kColorKind)) return false;
    const LONG kind = ParamGetInt(set, kColorKind);
    // Each kind checks that all its items are present before it assigns the colour. That order is
    // what leaves the caller's colour untouched on failure: an RGB set with red and green but no
    // blue returns false without storing the two it has.
    auto all = [&](std::initializer_list<DWORD> items) {
        for (DWORD item : items)
            if (!set->HasItem(item)) return false;
        return true;
    };
    // Keeps the low eight bits instead of limiting the value, so 300 reads as 44 and -1 as 255.
    auto byte = [&](DWORD item) { return BYTE(ParamGetInt(set, item) & 0xFF); };
    switch (kind) {
    case Color::kSrgb:
        if (!all({0xA005, 0xA006, 0xA007})) return false;
        color = Color::FromRgb(byte(0xA005), byte(0xA006), byte(0xA007));
        break;
    case Color::kCmyk:
        if (!all({0xA008, 0xA009, 0xA00A, 0xA00B})) return false;
        color = Color::FromCmyk(byte(0xA008), byte(0xA009), byte(0xA00A), byte(0xA00B));
        break;
    case Color::kScheme:
        if (!all({0xA001})) return false;
        color = Color::FromScheme(ParamGetInt(set, 0xA001));
        break;
    case Color::kSystem:
        if (!all({0xA002})) return false;
        color = Color::FromSystem(ParamGetInt(set, 0xA002));
        break;
    case Color::kPreset:
        if (!all({0xA003})) return false;
        color = Color::FromPreset(ParamGetInt(set, 0xA003));
        break;
    case Color::kScRgb:
        if (!all({0xA00C, 0xA00D, 0xA00E})) return false;
        // Components outside 0..1 are cut off here although the writer stores them unchanged: 1.2
        // is written as 1.2 but reads back as 1.0.
        color = Color::FromScRgb(BrushConverterClamp01(ParamGetFloat(set, 0xA00C)),
                                 BrushConverterClamp01(ParamGetFloat(set, 0xA00D)),
                                 BrushConverterClamp01(ParamGetFloat(set, 0xA00E)));
        break;
    case Color::kHueSatLum:
        if (!all({0xA00F, 0xA010, 0xA011})) return false;
        color = Color::FromHueSatLum(Util::Degree(ParamGetFloat(set, 0xA00F)).Value(),
                                     BrushConverterClamp01(ParamGetFloat(set, 0xA010)),
                                     BrushConverterClamp01(ParamGetFloat(set, 0xA011)));
        break;
    default:
        break; // an unknown kind keeps the colour and takes the modifiers
    }
    // Without the array no modifiers are set at all, so a colour of an unknown kind keeps the ones
    // it had. An array that is present replaces the list, even when it yields no modifiers.
    if (IQelParameterArray* array = set->GetArray(kColorModifiers)) {
        std::unique_ptr<ColorModifierList> list = CreateModifierList();
        for (int i = 0; i < array->GetCount(); ++i) {
            const CQelParameterSet element(array->GetSubSetAt(i));
            if (!element.Get()) continue;
            // An element lacking its id or value ends the list, while an empty slot is only
            // skipped. The modifiers read before it are kept.
            if (!element->HasItem(0xA001) || !element->HasItem(0xA002)) break;
            AddColorModifier(*list, ParamGetInt(element, 0xA001), ParamGetFloat(element, 0xA002));
        }
        color.SetModifiers(std::move(list));
    }
    return true;
}

namespace ParameterSet {

IQelParameterSet* SolidBrushConverter::ToParameterSet(const PropertyBagPtr& bag) const
{
    CQelParameterSet set = MakeSet(SolidSetId);
    if (!set.Get()) return nullptr;
    // Transparency and colour are separate items, each written only if its key exists, so a set
    // may change the alpha alone or the colour alone.
    WriteTransparency(*bag, BrushKey::SolidAlpha, set, 0xA001);
    WriteColorKey(*bag, BrushKey::SolidColor, set, 0xA002);
    return set.Detach();
}

PropertyBagPtr SolidBrushConverter::FromParameterSet(const CQelParameterSet& set) const
{
    PropertyBagPtr bag = BagOfType(Brush::kSolid);
    ReadTransparency(set, 0xA001, *bag, BrushKey::SolidAlpha);
    ReadColorKey(set, 0xA002, *bag, BrushKey::SolidColor);
    return bag;
}

IQelParameterSet* HatchBrushConverter::ToParameterSet(const PropertyBagPtr& bag) const
{
    CQelParameterSet set = MakeSet(HatchSetId);
    if (!set.Get()) return nullptr;
    if (bag->HasValue(BrushKey::HatchStyle))
        ParamSetInt(set, 0xA001, bag->GetValue<Render::HatchStyle>(BrushKey::HatchStyle), kValueType);
    // Foreground uses 0xA002 for its colour and 0xA004 for its transparency, background 0xA003 and
    // 0xA005. The reader relies on the same pairing, so change both together.
    WriteTransparency(*bag, BrushKey::HatchForegroundAlpha, set, 0xA004);
    WriteColorKey(*bag, BrushKey::HatchForeground, set, 0xA002);
    WriteTransparency(*bag, BrushKey::HatchBackgroundAlpha, set, 0xA005);
    WriteColorKey(*bag, BrushKey::HatchBackground, set, 0xA003);
    return set.Detach();
}

PropertyBagPtr HatchBrushConverter::FromParameterSet(const CQelParameterSet& set) const
{
    PropertyBagPtr bag = BagOfType(Brush::kHatch);
    // The stored number is cast to the enumeration without a range check, and a missing item
    // leaves the style unset.
    if (ParameterSet::HasItem(set, 0xA001))
        bag->SetValue<Render::HatchStyle>(BrushKey::HatchStyle, Render::HatchStyle(ParamGetInt(set, 0xA001)),
                                          PropertyStateExplicit);
    ReadTransparency(set, 0xA004, *bag, BrushKey::HatchForegroundAlpha);
    ReadTransparency(set, 0xA005, *bag, BrushKey::HatchBackgroundAlpha);
    ReadColorKey(set, 0xA002, *bag, BrushKey::HatchForeground);
    ReadColorKey(set, 0xA003, *bag, BrushKey::HatchBackground);
    return bag;
}

IQelParameterSet* GradientBrushConverter::ToParameterSet(const PropertyBagPtr& bag) const
{
    CQelParameterSet set = MakeSet(GradientSetId);
    if (!set.Get()) return nullptr;
    // The style decides which shape items make sense: angle and scaling go out for linear
    // gradients only, the focus rectangle for circle and rectangle only. The tile rectangle is
    // written for any style, but not when the style itself is unset. The items after this block do
    // not depend on the style.
    if (bag->HasValue(BrushKey::GradientStyle)) {
        const auto style = bag->GetValue<GradientBrush::Style>(BrushKey::GradientStyle);
        ParamSetInt(set, 0xA001, style, kValueType);
        if (style == GradientBrush::kLinear) {
            if (bag->HasValue(BrushKey::GradientAngle))
                ParamSetFloat(set, 0xA002, bag->GetValue<Util::Degree>(BrushKey::GradientAngle).Value());
            if (bag->HasValue(BrushKey::GradientScaled))
                ParamSetInt(set, 0xA003, bag->GetValue<bool>(BrushKey::GradientScaled) ? 1 : 0, kValueType);
        } else if (style == GradientBrush::kCircle || style == GradientBrush::kRectangle) {
            if (bag->HasValue(BrushKey::GradientFocus))
                WriteOffsetRect(set, 0xA004, bag->GetValue<Render::OffsetRect>(BrushKey::GradientFocus));
        }
        if (bag->HasValue(BrushKey::GradientTile))
            WriteOffsetRect(set, 0xA005, bag->GetValue<Render::OffsetRect>(BrushKey::GradientTile));
    }
    if (bag->HasValue(BrushKey::GradientTileStyle))
        ParamSetInt(set, 0xA006, bag->GetValue<Render::TileStyle>(BrushKey::GradientTileStyle), kValueType);
    if (bag->HasValue(BrushKey::GradientRotateWithShape))
        ParamSetInt(set, 0xA007, bag->GetValue<bool>(BrushKey::GradientRotateWithShape) ? 1 : 0, kValueType);
    if (bag->HasValue(BrushKey::GradientStops)) {
        const GradientStops& stops = bag->GetValue<GradientStops>(BrushKey::GradientStops);
        IQelParameterArray* array = set->CreateArray(0xA008, int(stops.GetCount()));
        // Stops keep their index in the array. The null test on the array is part of the loop
        // condition, so a failed CreateArray writes no stops but the rest of the set is still
        // returned.
        for (size_t i = 0; array && i < stops.GetCount(); ++i) {
            const GradientStop* stop = stops.GetStop(i);
            CQelParameterSet element = stop ? MakeSet(GradientStopSetId) : CQelParameterSet();
            if (!element.Get()) continue;
            WriteColorItem(element, 0xA001, stop->color);
            // The alpha is taken from the colour's modifier list and repeated here as
            // transparency, so it travels twice: inside the colour set and in this item. An alpha
            // of 0.25 is stored as 0.75, and the reader lets this item win.
            ParamSetFloat(element, 0xA002, 1.0f - GetModifierListAlpha(stop->color.GetModifiers()));
            ParamSetFloat(element, 0xA003, stop->position);
            (void)array->SetSubSetAt(int(i), element.Detach());
        }
    }
    return set.Detach();
}

PropertyBagPtr GradientBrushConverter::FromParameterSet(const CQelParameterSet& set) const
{
    PropertyBagPtr bag = BagOfType(Brush::kGradient);
    // Unlike the writer, the reader does not look at the style to choose items: whatever is
    // present goes into the bag, such as an angle beside a circle style.
    if (ParameterSet::HasItem(set, 0xA001))
        bag->SetValue<GradientBrush::Style>(
            BrushKey::GradientStyle, GradientBrush::Style(ParamGetInt(set, 0xA001)), PropertyStateExplicit);
    if (ParameterSet::HasItem(set, 0xA002))
        bag->SetValue<Util::Degree>(BrushKey::GradientAngle, Util::Degree(ParamGetFloat(set, 0xA002)),
                                    PropertyStateExplicit);
    if (ParameterSet::HasItem(set, 0xA003))
        bag->SetValue<bool>(BrushKey::GradientScaled, ParamGetInt(set, 0xA003) != 0, PropertyStateExplicit);
    ReadOffsetRect(set, 0xA004, *bag, BrushKey::GradientFocus);
    ReadOffsetRect(set, 0xA005, *bag, BrushKey::GradientTile);
    if (ParameterSet::HasItem(set, 0xA006))
        bag->SetValue<Render::TileStyle>(BrushKey::GradientTileStyle,
                                         Render::TileStyle(ParamGetInt(set, 0xA006)), PropertyStateExplicit);
    if (ParameterSet::HasItem(set, 0xA007))
        bag->SetValue<bool>(BrushKey::GradientRotateWithShape, ParamGetInt(set, 0xA007) != 0,
                            PropertyStateExplicit);
    // The holder must be filled, since GetArray is called on it directly. An absent array leaves
    // the stops unset, while an array without a usable stop stores an explicit empty list.
    if (IQelParameterArray* array = set->GetArray(0xA008)) {
        GradientStops stops;
        for (int i = 0; i < array->GetCount(); ++i) {
            const CQelParameterSet element(array->GetSubSetAt(i));
            CQelParameterSet colorSet;
            Color color;
            if (!element.Get() || !ParamGetSubSet(element, 0xA001, colorSet) ||
                !ColorFromParameterSet(colorSet, color))
                continue;
            // The stop's transparency decides its alpha; a colour that already
            // has that alpha keeps its list as it is.
            const float alpha = BrushConverterClamp01(1.0f - ParamGetFloat(element, 0xA002));
            if (GetModifierListAlpha(color.GetModifiers()) != alpha) color.SetAlpha(alpha);
            // The position is limited to 0..1, so a stop stored at 1.5 lands at 1.0. Stops whose
            // colour is missing or cannot be read never get here and are dropped one by one.
            stops.Add(GradientStop::Create(color, BrushConverterClamp01(ParamGetFloat(element, 0xA003))));
        }
        bag->SetValue<GradientStops>(BrushKey::GradientStops, stops, PropertyStateExplicit);
    }
    return bag;
}

IQelParameterSet* ImageBrushConverter::ToParameterSet(const PropertyBagPtr& bag) const
{
    CQelParameterSet set = MakeSet(ImageSetId);
    if (!set.Get()) return nullptr;
    // A null source writes no origin item, so reading the set back leaves the picture key unset.
    if (bag->HasValue(BrushKey::ImageSource)) {
        const Render::ImageSourcePtr& source = bag->GetValue<Render::ImageSourcePtr>(BrushKey::ImageSource);
        if (source.Get()) {
            // A texture of the library travels by its place in the library,
            // any other picture by its path.
            const int texture = BrushConverterTextureIndex(source->GetPath());
            if (texture >= 0) {
                // Origin 0 marks a library texture found by index, origin 1 a picture found by
                // path. The reader branches on this item first and ignores 0xA005 for textures.
                ParamSetInt(set, 0xA001, 0, kValueType);
                ParamSetInt(set, 0xA002, texture, kValueType);
                ParamSetInt(set, 0xA005, 1, kValueType);
            } else {
                ParamSetInt(set, 0xA001, 1, kValueType);
                ParamSetString(set, 0xA003, source->GetPath().GetString());
                ParamSetInt(set, 0xA005, source->IsEmbedded() ? 1 : 0, kValueType);
            }
        }
    }
    // The tiling travels as a complete group or not at all.
    if (bag->HasValue(BrushKey::ImageTileStyle)) {
        const Render::TileStyle style = bag->GetValue<Render::TileStyle>(BrushKey::ImageTileStyle);
        // Without tiling, the fill rectangle is the only companion value. If it is missing, not
        // even the style is written.
        if (style == Render::TileNone) {
            if (bag->HasValue(BrushKey::ImageFillRect)) {
                ParamSetInt(set, 0xA006, style, kValueType);
                WriteOffsetRect(set, 0xA00C, bag->GetValue<Render::OffsetRect>(BrushKey::ImageFillRect));
            }
        } else {
            const LONG keys[] = {BrushKey::ImageOffsetX, BrushKey::ImageOffsetY, BrushKey::ImageScaleX,
                                 BrushKey::ImageScaleY, BrushKey::ImageAlignment};
            // All five placement values must be present before one is written. With offsets and
            // scales set but no alignment, for example, the whole group including the style is
            // left out, so a receiver never gets a tile style with half its placement from here.
            if (std::all_of(std::begin(keys), std::end(keys), [&](LONG key) { return bag->HasValue(key); })) {
                ParamSetInt(set, 0xA006, style, kValueType);
                ParamSetFloat(set, 0xA007, bag->GetValue<float>(BrushKey::ImageOffsetX));
                ParamSetFloat(set, 0xA008, bag->GetValue<float>(BrushKey::ImageOffsetY));
                ParamSetFloat(set, 0xA009, bag->GetValue<float>(BrushKey::ImageScaleX));
                ParamSetFloat(set, 0xA00A, bag->GetValue<float>(BrushKey::ImageScaleY));
                ParamSetInt(set, 0xA00B, bag->GetValue<Render::RectAlignStyle>(BrushKey::ImageAlignment),
                            kValueType);
            }
        }
    }
    if (bag->HasValue(BrushKey::ImageRotateWithShape))
        ParamSetInt(set, 0xA00D, bag->GetValue<bool>(BrushKey::ImageRotateWithShape) ? 1 : 0, kValueType);
    // The effects are a property bag of their own, converted by a separate function; when that
    // returns null the item is left out.
    if (bag->HasValue(BrushKey::ImageEffects))
        if (IQelParameterSet* effects =
                PictureEffectsToParameterSet(bag->GetValue<PropertyBagPtr>(BrushKey::ImageEffects)))
            (void)set->SetSubSet(0xA00E, effects);
    return set.Detach();
}

PropertyBagPtr ImageBrushConverter::FromParameterSet(const CQelParameterSet& set) const
{
    PropertyBagPtr bag = BagOfType(Brush::kImage);
    if (ParameterSet::HasItem(set, 0xA001)) {
        const LONG origin = ParamGetInt(set, 0xA001);
        if (origin == 0) {
            // Origin 0 without an index leaves the picture key unset. The index is passed to the
            // engine as stored, with no range check here.
            if (ParameterSet::HasItem(set, 0xA002))
                bag->SetValue<Render::ImageSourcePtr>(
                    BrushKey::ImageSource,
                    ShapeUIEngine::Instance()->GetTextureImage(ParamGetInt(set, 0xA002)),
                    PropertyStateExplicit);
        } else if (origin == 1) {
            // A missing flag counts as embedded; only an explicit 0 makes the picture linked.
            const bool embedded = !ParameterSet::HasItem(set, 0xA005) || ParamGetInt(set, 0xA005) != 0;
            // The path may be absent or null, and in both cases the picture key stays unset.
            // Otherwise BrushConverterSourceOf decides whether the picture is fetched or named by
            // its path, so this read can run the registered fetcher.
            const WCHAR* path = ParameterSet::HasItem(set, 0xA003) ? ParamGetString(set, 0xA003) : nullptr;
            if (path)
                bag->SetValue<Render::ImageSourcePtr>(BrushKey::ImageSource,
                                                      BrushConverterSourceOf(CQelStringW(path), embedded),
                                                      PropertyStateExplicit);
        } else {
            // Other origin values store an explicit null source, which differs from leaving the
            // key out: the bag then states that there is no picture.
            bag->SetValue<Render::ImageSourcePtr>(BrushKey::ImageSource, Render::ImageSourcePtr(),
                                                  PropertyStateExplicit);
        }
    }
    if (ParameterSet::HasItem(set, 0xA006))
        bag->SetValue<Render::TileStyle>(BrushKey::ImageTileStyle,
                                         Render::TileStyle(ParamGetInt(set, 0xA006)), PropertyStateExplicit);
    // Pairs each float item with its bag key. Here the values are taken one at a time, so a set
    // from another sender may carry just a scale or an offset, although ToParameterSet writes the
    // group whole.
    const std::pair<DWORD, LONG> floats[] = {{0xA007, BrushKey::ImageOffsetX},
                                             {0xA008, BrushKey::ImageOffsetY},
                                             {0xA009, BrushKey::ImageScaleX},
                                             {0xA00A, BrushKey::ImageScaleY}};
    for (const auto& [item, key] : floats)
        if (ParameterSet::HasItem(set, item))
            bag->SetValue<float>(key, ParamGetFloat(set, item), PropertyStateExplicit);
    if (ParameterSet::HasItem(set, 0xA00B))
        bag->SetValue<Render::RectAlignStyle>(BrushKey::ImageAlignment,
                                              Render::RectAlignStyle(ParamGetInt(set, 0xA00B)),
                                              PropertyStateExplicit);
    ReadOffsetRect(set, 0xA00C, *bag, BrushKey::ImageFillRect);
    if (ParameterSet::HasItem(set, 0xA00D))
        bag->SetValue<bool>(BrushKey::ImageRotateWithShape, ParamGetInt(set, 0xA00D) != 0,
                            PropertyStateExplicit);
    CQelParameterSet effects;
    if (ParamGetSubSet(set, 0xA00E, effects))
        bag->SetValue<PropertyBagPtr>(BrushKey::ImageEffects, PictureEffectsFromParameterSet(effects),
                                      PropertyStateAttached);
    // Only the read side knows this item; ToParameterSet does not produce it.
    if (ParameterSet::HasItem(set, 0xA00F))
        bag->SetValue<bool>(BrushKey::ImageReset, ParamGetInt(set, 0xA00F) != 0, PropertyStateAttached);
    return bag;
}

} // namespace ParameterSet

std::unique_ptr<ParameterSet::BrushConverterBase> CreateBrushConverter(int32_t fillType)
{
    switch (fillType) {
    case Brush::kSolid:
        return std::make_unique<ParameterSet::SolidBrushConverter>();
    case Brush::kGradient:
        return std::make_unique<ParameterSet::GradientBrushConverter>();
    case Brush::kHatch:
        return std::make_unique<ParameterSet::HatchBrushConverter>();
    case Brush::kImage:
        return std::make_unique<ParameterSet::ImageBrushConverter>();
    // Empty and group fills land here too, so callers must handle those types or test for null.
    default:
        return nullptr;
    }
}

IQelParameterSet* BrushBagToParameterSet(const PropertyBagPtr& bag)
{
    CQelParameterSet set = ParameterSet::MakeSet(ParameterSet::BrushSetId);
    if (!set.Get()) return nullptr;
    // A null bag, a bag without a type and a group fill all give a set holding just 0xA001 = 1. It
    // has no fill type item, so ParameterSetToBrushBag turns it into a bag without a type.
    if (bag.IsEmpty() || !bag->HasValue(BrushKey::Type) ||
        bag->GetValue<Brush::Type>(BrushKey::Type) == Brush::kGroup) {
        ParamSetInt(set, 0xA001, 1, PARAM_ULONG);
        return set.Detach();
    }
    const Brush::Type type = bag->GetValue<Brush::Type>(BrushKey::Type);
    // An empty fill has a type but no properties, so it is written without a nested set and must
    // be handled before a converter is looked up.
    if (type == Brush::kEmpty) {
        ParamSetInt(set, 0xA002, 0, kValueType);
        return set.Detach();
    }
    const std::unique_ptr<ParameterSet::BrushConverterBase> converter = CreateBrushConverter(type);
    if (!converter) return set.Detach();
    IQelParameterSet* nested = converter->ToParameterSet(bag);
    if (!nested) return set.Detach();
    // The type is written only after the nested set has been made. If the converter is missing or
    // fails, the caller gets a brush set without a type, which reads back as "nothing specified"
    // and not as a fill lacking its data.
    ParamSetInt(set, 0xA002, type, kValueType);
    (void)set->SetSubSet(converter->GetItemId(), nested);
    return set.Detach();
}

IQelParameterSet* BrushToParameterSet(const Brush& brush)
{
    return BrushBagToParameterSet(ExportBag(brush));
}

IQelParameterSet* GradientBrushToParameterSet(const Brush& brush)
{
    // The type is checked first because the converter would build a gradient set from whatever
    // keys it found. The result is the bare nested set, not one that ParameterSetToBrushBag can
    // read.
    if (brush.GetType() != Brush::kGradient) return nullptr;
    return ParameterSet::GradientBrushConverter().ToParameterSet(ExportBag(brush));
}

IQelParameterSet* HatchBrushToParameterSet(const Brush& brush)
{
    if (brush.GetType() != Brush::kHatch) return nullptr;
    return ParameterSet::HatchBrushConverter().ToParameterSet(ExportBag(brush));
}

PropertyBagPtr ParameterSetToBrushBag(const CQelParameterSet& set)
{
    // No type means no statement about the fill: the result is a valid but empty bag, never a null
    // one. The same bag is returned below for an unknown type or a missing nested set.
    if (!ParameterSet::HasItem(set, 0xA002)) return PropertyBag::CreateShared(true);
    const LONG type = ParamGetInt(set, 0xA002);
    // Mirrors the writer: an empty fill has no nested set, so going on to the converter lookup
    // would lose its type.
    if (type == Brush::kEmpty) return BagOfType(Brush::kEmpty);
    const std::unique_ptr<ParameterSet::BrushConverterBase> converter = CreateBrushConverter(type);
    CQelParameterSet nested;
    if (!converter || !ParamGetSubSet(set, converter->GetItemId(), nested))
        return PropertyBag::CreateShared(true);
    return converter->FromParameterSet(nested);
}

Memory::UniquePtr<Brush> CreateBrushFromParameterSet(const CQelParameterSet& set)
{
    // A colour that does not convert would leave the fill without its
    // colour (drawn black): no brush at all, so that nothing changes.
    if (ParameterSet::HasMalformedColor(set)) return {};
    const PropertyBagPtr bag = ParameterSetToBrushBag(set);
    // A bag without a type cannot say which brush to create, so the caller gets an empty pointer.
    // An empty fill does have a type and goes on to CreateOfType.
    if (bag.IsEmpty() || !bag->HasValue(BrushKey::Type)) return {};
    std::unique_ptr<Brush> brush = Brush::CreateOfType(bag->GetValue<Brush::Type>(BrushKey::Type));
    if (!brush) return {};
    // The properties are imported while the brush is still privately owned; Adopt then takes it
    // over, and the local pointer must not be used afterwards.
    brush->ImportProperties(bag);
    return Memory::UniquePtr<Brush>::Adopt(std::move(brush));
}

} // namespace Qel::Shape
