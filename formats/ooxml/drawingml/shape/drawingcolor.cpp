/*
 * Converts colours, their transforms and the colour mapping between DrawingML elements and the
 * shape library's Color, ColorModifierList and ColorMap. On reading, DrawingColorImport picks the
 * Color factory by element type and hands the element's children to DrawingColorTransformImport.
 * On writing, DrawingColorExport picks the element by the colour's kind, creates it under the
 * parent and then adds the transforms to it. The scheme, transform and mapping tables serve both
 * directions, so changing a row alters reading and writing together; the preset aliases are
 * applied on reading only. The functions keep no state between calls.
 */
#include "formats/ooxml/drawingml/shape/drawingcolor.h"

#include "formats/ooxml/drawingml/shape/drawingunits.h"
#include "ooxml/ooxmlids.h"
#include "platform/win/syscolor.h"
#include "shape/core/colormap.h"
#include "shape/core/degree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Qel::Shape::OOXml {

namespace {

using namespace OOXML;

// Scheme colours: the schema's values (bg1 first) and the shape library's
// scheme indexes (dk1 first).
constexpr int kSchemeIndexOfValue[] = {
    Color::kBg1,     Color::kTx1,     Color::kBg2,     Color::kTx2,     Color::kAccent1, Color::kAccent2,
    Color::kAccent3, Color::kAccent4, Color::kAccent5, Color::kAccent6, Color::kHlink,   Color::kFolHlink,
    Color::kPhClr,   Color::kDk1,     Color::kLt1,     Color::kDk2,     Color::kLt2,
};
constexpr int kSchemeValueCount = static_cast<int>(std::size(kSchemeIndexOfValue));

// The schema value is the position in the table: value 2 reads as kBg2. A negative value or one
// past the end falls back to kBg1 instead of indexing outside the array.
int SchemeIndexFromValue(int value)
{
    return value >= 0 && value < kSchemeValueCount ? kSchemeIndexOfValue[value] : Color::kBg1;
}

// Searches the same table backwards, so the position found is the schema value: kPhClr is found at
// 12 and written as 12. An index that the table does not hold is written as bg1, the same fallback
// as on reading.
int SchemeValueFromIndex(int index)
{
    for (int v = 0; v < kSchemeValueCount; ++v)
        if (kSchemeIndexOfValue[v] == index) return v;
    return ST_SchemeColorVal::bg1;
}

// Later editions of the standard added spellings of colours the first
// edition already names ("darkBlue" beside "dkBlue", "grey" beside "gray");
// they read as the first edition's colour, so that they draw in their colour
// and are written with the name every reader knows.
struct PresetAlias
{
    int alias;
    int colour;
};
// The lookup makes one step and does not follow chains, so the right-hand colour must not itself
// appear as an alias. That is why darkGrey goes straight to dkGray and not by way of darkGray.
constexpr PresetAlias kPresetAliases[] = {
    {ST_PresetColorVal::darkBlue, ST_PresetColorVal::dkBlue},
    {ST_PresetColorVal::darkCyan, ST_PresetColorVal::dkCyan},
    {ST_PresetColorVal::darkGoldenrod, ST_PresetColorVal::dkGoldenrod},
    {ST_PresetColorVal::darkGray, ST_PresetColorVal::dkGray},
    {ST_PresetColorVal::darkGrey, ST_PresetColorVal::dkGray},
    {ST_PresetColorVal::darkGreen, ST_PresetColorVal::dkGreen},
    {ST_PresetColorVal::darkKhaki, ST_PresetColorVal::dkKhaki},
    {ST_PresetColorVal::darkMagenta, ST_PresetColorVal::dkMagenta},
    {ST_PresetColorVal::darkOliveGreen, ST_PresetColorVal::dkOliveGreen},
    {ST_PresetColorVal::darkOrange, ST_PresetColorVal::dkOrange},
    {ST_PresetColorVal::darkOrchid, ST_PresetColorVal::dkOrchid},
    {ST_PresetColorVal::darkRed, ST_PresetColorVal::dkRed},
    {ST_PresetColorVal::darkSalmon, ST_PresetColorVal::dkSalmon},
    {ST_PresetColorVal::darkSeaGreen, ST_PresetColorVal::dkSeaGreen},
    {ST_PresetColorVal::darkSlateBlue, ST_PresetColorVal::dkSlateBlue},
    {ST_PresetColorVal::darkSlateGray, ST_PresetColorVal::dkSlateGray},
    {ST_PresetColorVal::darkSlateGrey, ST_PresetColorVal::dkSlateGray},
    {ST_PresetColorVal::darkTurquoise, ST_PresetColorVal::dkTurquoise},
    {ST_PresetColorVal::darkViolet, ST_PresetColorVal::dkViolet},
    {ST_PresetColorVal::dimGrey, ST_PresetColorVal::dimGray},
    {ST_PresetColorVal::dkGrey, ST_PresetColorVal::dkGray},
    {ST_PresetColorVal::dkSlateGrey, ST_PresetColorVal::dkSlateGray},
    {ST_PresetColorVal::grey, ST_PresetColorVal::gray},
    {ST_PresetColorVal::lightBlue, ST_PresetColorVal::ltBlue},
    {ST_PresetColorVal::lightCoral, ST_PresetColorVal::ltCoral},
    {ST_PresetColorVal::lightCyan, ST_PresetColorVal::ltCyan},
    {ST_PresetColorVal::lightGoldenrodYellow, ST_PresetColorVal::ltGoldenrodYellow},
    {ST_PresetColorVal::lightGray, ST_PresetColorVal::ltGray},
    {ST_PresetColorVal::lightGrey, ST_PresetColorVal::ltGray},
    {ST_PresetColorVal::lightGreen, ST_PresetColorVal::ltGreen},
    {ST_PresetColorVal::lightPink, ST_PresetColorVal::ltPink},
    {ST_PresetColorVal::lightSalmon, ST_PresetColorVal::ltSalmon},
    {ST_PresetColorVal::lightSeaGreen, ST_PresetColorVal::ltSeaGreen},
    {ST_PresetColorVal::lightSkyBlue, ST_PresetColorVal::ltSkyBlue},
    {ST_PresetColorVal::lightSlateGray, ST_PresetColorVal::ltSlateGray},
    {ST_PresetColorVal::lightSlateGrey, ST_PresetColorVal::ltSlateGray},
    {ST_PresetColorVal::lightSteelBlue, ST_PresetColorVal::ltSteelBlue},
    {ST_PresetColorVal::lightYellow, ST_PresetColorVal::ltYellow},
    {ST_PresetColorVal::ltGrey, ST_PresetColorVal::ltGray},
    {ST_PresetColorVal::ltSlateGrey, ST_PresetColorVal::ltSlateGray},
    {ST_PresetColorVal::mediumAquamarine, ST_PresetColorVal::medAquamarine},
    {ST_PresetColorVal::mediumBlue, ST_PresetColorVal::medBlue},
    {ST_PresetColorVal::mediumOrchid, ST_PresetColorVal::medOrchid},
    {ST_PresetColorVal::mediumPurple, ST_PresetColorVal::medPurple},
    {ST_PresetColorVal::mediumSeaGreen, ST_PresetColorVal::medSeaGreen},
    {ST_PresetColorVal::mediumSlateBlue, ST_PresetColorVal::medSlateBlue},
    {ST_PresetColorVal::mediumSpringGreen, ST_PresetColorVal::medSpringGreen},
    {ST_PresetColorVal::mediumTurquoise, ST_PresetColorVal::medTurquoise},
    {ST_PresetColorVal::mediumVioletRed, ST_PresetColorVal::medVioletRed},
    {ST_PresetColorVal::slateGrey, ST_PresetColorVal::slateGray},
};

// A value without a row is returned unchanged, so first-edition names and values outside the
// enumeration pass through. The result is still a schema value, which lets DrawingColorExport
// write a preset's index without converting it back.
int PresetIndexFromValue(int value)
{
    for (const PresetAlias& a : kPresetAliases)
        if (a.alias == value) return a.colour;
    return value;
}

// How a transform's value is read and written.
enum class TransformValue
{
    Percent, // val / 100000; written as a percentage in steps of 10
    Angle,   // val / 60000 degrees; written truncated
    Tint,    // a positive fixed percentage, limited to 0 ... 1
    Flag,    // no value: 1.0
};

// One row ties an element to the library's modifier id and to the unit of its value. Import
// searches by element and export by id, and both take the first match, so an element or an id must
// not occur in two rows.
struct TransformEntry
{
    DWORD element;
    int32_t id;
    TransformValue value;
};

// The unit belongs to the operation and not to the colour component: hue and hueOff are angles,
// but hueMod is a factor and so a percentage. An element without a row is dropped on reading, and
// an id without one is dropped on writing.
constexpr TransformEntry kTransforms[] = {
    {El::a_alpha, ColorMod::Alpha, TransformValue::Percent},
    {El::a_alphaMod, ColorMod::AlphaMod, TransformValue::Percent},
    {El::a_alphaOff, ColorMod::AlphaOff, TransformValue::Percent},
    {El::a_red, ColorMod::Red, TransformValue::Percent},
    {El::a_redMod, ColorMod::RedMod, TransformValue::Percent},
    {El::a_redOff, ColorMod::RedOff, TransformValue::Percent},
    {El::a_green, ColorMod::Green, TransformValue::Percent},
    {El::a_greenMod, ColorMod::GreenMod, TransformValue::Percent},
    {El::a_greenOff, ColorMod::GreenOff, TransformValue::Percent},
    {El::a_blue, ColorMod::Blue, TransformValue::Percent},
    {El::a_blueMod, ColorMod::BlueMod, TransformValue::Percent},
    {El::a_blueOff, ColorMod::BlueOff, TransformValue::Percent},
    {El::a_hue, ColorMod::Hue, TransformValue::Angle},
    {El::a_hueMod, ColorMod::HueMod, TransformValue::Percent},
    {El::a_hueOff, ColorMod::HueOff, TransformValue::Angle},
    {El::a_sat, ColorMod::Sat, TransformValue::Percent},
    {El::a_satMod, ColorMod::SatMod, TransformValue::Percent},
    {El::a_satOff, ColorMod::SatOff, TransformValue::Percent},
    {El::a_lum, ColorMod::Lum, TransformValue::Percent},
    {El::a_lumMod, ColorMod::LumMod, TransformValue::Percent},
    {El::a_lumOff, ColorMod::LumOff, TransformValue::Percent},
    {El::a_shade, ColorMod::Shade, TransformValue::Percent},
    {El::a_tint, ColorMod::Tint, TransformValue::Tint},
    {El::a_gray, ColorMod::Gray, TransformValue::Flag},
    {El::a_comp, ColorMod::Comp, TransformValue::Flag},
    {El::a_gamma, ColorMod::Gamma, TransformValue::Flag},
    {El::a_invGamma, ColorMod::InvGamma, TransformValue::Flag},
    {El::a_inv, ColorMod::Inv, TransformValue::Flag},
};

const TransformEntry* FindTransformByElement(DWORD element)
{
    for (const TransformEntry& t : kTransforms)
        if (t.element == element) return &t;
    return nullptr;
}

const TransformEntry* FindTransformById(int32_t id)
{
    for (const TransformEntry& t : kTransforms)
        if (t.id == id) return &t;
    return nullptr;
}

// The colour mapping's slots in the order they are read and written, with
// the scheme index each one maps.
struct MapSlot
{
    DWORD attribute;
    // The key under which ColorMap holds this slot, not the scheme colour that the slot points to.
    int slot;
};
constexpr MapSlot kMapSlots[] = {
    {At::bg1, Color::kBg1},         {At::tx1, Color::kTx1},         {At::bg2, Color::kBg2},
    {At::tx2, Color::kTx2},         {At::accent1, Color::kAccent1}, {At::accent2, Color::kAccent2},
    {At::accent3, Color::kAccent3}, {At::accent4, Color::kAccent4}, {At::accent5, Color::kAccent5},
    {At::accent6, Color::kAccent6}, {At::hlink, Color::kHlink},     {At::folHlink, Color::kFolHlink},
};

// The schema lists the system colours in the order of the Windows colour
// indexes, except that it leaves out index 25 (which Windows does not use).
constexpr int kLastSystemValue = ST_SystemColorVal::menuBar;
// From this value on, the Windows index is one higher than the schema value. The number is also
// the index that the schema leaves out, so the reverse conversion uses it to reject that index.
constexpr int kFirstShiftedValue = ST_SystemColorVal::hotLight;

} // namespace

// Value 24 stays 24, while 25 (hotLight) becomes index 26. A value outside the enumeration gives
// -1.
int SystemColorIndexFromValue(int value)
{
    if (value < 0 || value > kLastSystemValue) return -1;
    return value < kFirstShiftedValue ? value : value + 1;
}

int SystemColorValueFromIndex(int index)
{
    // The upper bound is one above the last schema value because the indexes after the gap are
    // shifted. Index 24 gives 24, 25 gives -1 and 26 gives 25.
    if (index < 0 || index == kFirstShiftedValue || index > kLastSystemValue + 1) return -1;
    return index < kFirstShiftedValue ? index : index - 1;
}

// Null counts as no colour, so callers may pass the result of a search without testing it first.
bool IsColorElement(const CSDObject* element)
{
    if (!element) return false;
    switch (element->GetType()) {
    case El::a_srgbClr:
    case El::a_scrgbClr:
    case El::a_hslClr:
    case El::a_sysClr:
    case El::a_schemeClr:
    case El::a_prstClr:
        return true;
    default:
        return false;
    }
}

// Looks at direct children only and returns the first colour in document order; children of other
// types are passed over.
const CSDObject* FindColorChild(const CSDObject* parent)
{
    if (!parent) return nullptr;
    for (const CSDObject* child : parent->GetChildList())
        if (IsColorElement(child)) return child;
    return nullptr;
}

// Returns null for a null element or one that is not a colour, so a result always stands for a
// colour element that was there.
std::unique_ptr<Color> DrawingColorImport(const CSDObject* e)
{
    if (!IsColorElement(e)) return nullptr;
    auto color = std::make_unique<Color>();
    switch (e->GetType()) {
    case El::a_srgbClr: {
        // The value is packed as 0xRRGGBB, and each cast keeps the low eight bits: 0xFF8000 gives
        // red 0xFF, green 0x80 and blue 0x00. Bits above the lowest 24 are ignored.
        const ULONG rgb = e->GetUInt(At::val);
        *color =
            Color::FromRgb(static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb));
        break;
    }
    case El::a_scrgbClr:
        // The shape library limits the components to 0 ... 1.
        *color = Color::FromScRgb(static_cast<float>(e->GetInt(At::r)) / 100000.0f,
                                  static_cast<float>(e->GetInt(At::g)) / 100000.0f,
                                  static_cast<float>(e->GetInt(At::b)) / 100000.0f);
        break;
    case El::a_hslClr:
        *color = Color::FromHueSatLum(AngleToDegrees(e->GetInt(At::hue)),
                                      static_cast<float>(e->GetInt(At::sat)) / 100000.0f,
                                      static_cast<float>(e->GetInt(At::lum)) / 100000.0f);
        break;
    // Only the system index is kept. The lastClr attribute is not read, and export fills it in
    // anew.
    case El::a_sysClr:
        *color = Color::FromSystem(SystemColorIndexFromValue(e->GetEnum(At::val)));
        break;
    case El::a_schemeClr:
        *color = Color::FromScheme(SchemeIndexFromValue(e->GetEnum(At::val)));
        break;
    case El::a_prstClr:
        *color = Color::FromPreset(PresetIndexFromValue(e->GetEnum(At::val)));
        break;
    // IsColorElement has already turned away other types. A new colour element needs a case in
    // both switches; with one there and none here, it would come back as a default Color.
    default:
        break;
    }
    // An element without children gets no modifier list from here, and export tests for that
    // before it writes transforms.
    if (e->GetChildCount() > 0) color->SetModifiers(DrawingColorTransformImport(e));
    return color;
}

// A null parent or one without a colour child passes through as null, since DrawingColorImport
// accepts a null element.
std::unique_ptr<Color> DrawingColorImportChild(const CSDObject* parent)
{
    return DrawingColorImport(FindColorChild(parent));
}

// Gives a list even for a null element or one without known transforms; it is then as
// CreateModifierList made it. The transforms are added in document order, which matters because
// applying them in another order can give another colour.
std::unique_ptr<ColorModifierList> DrawingColorTransformImport(const CSDObject* colorElement)
{
    std::unique_ptr<ColorModifierList> list = CreateModifierList();
    if (!colorElement) return list;
    for (const CSDObject* child : colorElement->GetChildList()) {
        const TransformEntry* t = FindTransformByElement(child->GetType());
        if (!t) continue;
        float value = 1.0f;
        switch (t->value) {
        // Not limited, because factors above one and negative offsets are meaningful: a lumMod of
        // 120000 reads as 1.2 and a lumOff of -25000 as -0.25.
        case TransformValue::Percent:
            value = static_cast<float>(child->GetInt(At::val)) / 100000.0f;
            break;
        case TransformValue::Angle:
            value = static_cast<float>(child->GetInt(At::val)) / 60000.0f;
            break;
        // Unlike the plain division above, this limits the result: a tint of 120000 reads as 1.0.
        case TransformValue::Tint:
            value = PercentToFraction(child->GetInt(At::val));
            break;
        case TransformValue::Flag:
            break;
        }
        AddColorModifier(*list, t->id, value);
    }
    return list;
}

namespace {

// A transform's fraction in thousandths of a percent to the nearest one: the
// value read comes back as it was (an alpha of 43137, 110 of 255, stays
// 43137 instead of moving to the next multiple of 10 on every save).
LONG ExactPercent(float fraction)
{
    // NaN has to be caught first: clamp would let it through, and converting it to an integer is
    // undefined.
    if (std::isnan(fraction)) return 0;
    // Larger fractions, infinities included, stop at the limit instead of overflowing the
    // conversion. With a 32-bit LONG that is a fraction of about 21474.8 either way.
    constexpr double kLimit = std::numeric_limits<LONG>::max();
    const double value = std::round(static_cast<double>(fraction) * 100000.0);
    return static_cast<LONG>(std::clamp(value, -kLimit, kLimit));
}

} // namespace

// Adds one child for each known modifier in list order, so reading the element again gives the
// same sequence. A modifier without a table row, or whose child cannot be made, is skipped and the
// rest are still written.
void DrawingColorTransformExport(const ColorModifierList& modifiers, CSDObject* colorElement)
{
    if (!colorElement) return;
    for (const ColorModifier& m : modifiers) {
        const TransformEntry* t = FindTransformById(m.id);
        if (!t) continue;
        CSDObject* child = colorElement->AddChild(t->element);
        if (!child) continue;
        switch (t->value) {
        case TransformValue::Angle:
            child->SetInt(At::val, DegreesToAngle(m.value));
            break;
        case TransformValue::Percent:
        case TransformValue::Tint:
            child->SetInt(At::val, ExactPercent(m.value));
            break;
        // The element's presence is the whole meaning, so no val attribute is written; import
        // supplies 1.0 again.
        case TransformValue::Flag:
            break;
        }
    }
}

// Writes nothing when the parent is null or when the colour has no DrawingML form. The flag
// chooses between AddChild and SetChild on the parent for the colour element; transforms are added
// to the new element either way.
void DrawingColorExport(const Color& color, CSDObject* parent, bool append)
{
    if (!parent) return;
    // Called inside the cases and not ahead of the switch, so a colour that turns out to have no
    // element leaves the parent untouched.
    const auto create = [parent, append](DWORD type) {
        return append ? parent->AddChild(type) : parent->SetChild(type);
    };
    CSDObject* e = nullptr;
    switch (color.GetKind()) {
    case Color::kSrgb: {
        const Rgb rgb = color.GetRgb();
        if ((e = create(El::a_srgbClr)))
            e->SetUInt(At::val, (ULONG(rgb.red) << 16) | (ULONG(rgb.green) << 8) | ULONG(rgb.blue));
        break;
    }
    case Color::kScheme:
        if ((e = create(El::a_schemeClr))) e->SetEnum(At::val, SchemeValueFromIndex(color.GetIndex()));
        break;
    case Color::kSystem: {
        const int value = SystemColorValueFromIndex(color.GetIndex());
        // Leaves before anything is created: an index that the schema cannot name must not leave
        // an element without a valid val.
        if (value < 0) return;
        if ((e = create(El::a_sysClr))) {
            e->SetEnum(At::val, value);
            // Records the colour this machine shows at the time of writing, for readers that
            // cannot look up the system colour. A COLORREF holds red in its lowest byte, so red
            // and blue change places: 0x00D77800 is written as 0x0078D7.
            const COLORREF c = GetSysColor(color.GetIndex());
            e->SetUInt(At::lastClr, ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
        }
        break;
    }
    case Color::kPreset:
        if ((e = create(El::a_prstClr))) e->SetEnum(At::val, color.GetIndex());
        break;
    case Color::kScRgb: {
        const RgbF c = color.GetRgbF();
        if ((e = create(El::a_scrgbClr))) {
            e->SetInt(At::r, FractionToPercent(c.red));
            e->SetInt(At::g, FractionToPercent(c.green));
            e->SetInt(At::b, FractionToPercent(c.blue));
        }
        break;
    }
    case Color::kHueSatLum: {
        const HueSatLum c = color.GetHueSatLum();
        if ((e = create(El::a_hslClr))) {
            e->SetInt(At::hue, DegreesToAngle(Util::Degree(c.hue).Value()));
            e->SetInt(At::sat, FractionToPercent(c.saturation));
            e->SetInt(At::lum, FractionToPercent(c.luminance));
        }
        break;
    }
    default:
        return;
    }
    // Runs after the switch so that all kinds share it; the element is null here when it could not
    // be created.
    if (e && color.GetModifiers()) DrawingColorTransformExport(*color.GetModifiers(), e);
}

// A null mapping gives the map as ColorMap::Create made it. Otherwise every slot in the table is
// set.
std::unique_ptr<ColorMap> DrawingColorMapImport(const CSDObject* mapping)
{
    std::unique_ptr<ColorMap> map = ColorMap::Create();
    if (!map || !mapping) return map;
    for (const MapSlot& s : kMapSlots) {
        const int v = mapping->GetEnum(s.attribute);
        // The attribute's number is used directly as the scheme index, without
        // kSchemeIndexOfValue, because this enumeration lists dk1 first as the library does.
        // Anything outside kDk1 to kFolHlink, such as a placeholder colour, becomes kDk1, so a
        // slot points only to a real theme colour.
        map->Set(s.slot, v >= Color::kDk1 && v <= Color::kFolHlink ? v : Color::kDk1);
    }
    return map;
}

void DrawingColorMapExport(const ColorMap& map, CSDObject* mapping)
{
    if (!mapping) return;
    for (const MapSlot& s : kMapSlots) {
        // Holds the same range as on import, so a map changed in the program cannot put a number
        // outside the enumeration into the attribute.
        const int v = map.Map(s.slot);
        mapping->SetEnum(s.attribute,
                         v >= Color::kDk1 && v <= Color::kFolHlink ? v : ST_ColorSchemeIndex::dk1);
    }
}

} // namespace Qel::Shape::OOXml
