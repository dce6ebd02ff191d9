/*
 * Holds a colour as a kind, a value whose union member depends on that kind, and an optional owned
 * list of modifiers, and turns it into drawable sRGB on request. The factories set the kind
 * together with the matching union member, and comparison reads only the member the kind names.
 * Modifier lists are sequences in which position counts, so the helpers append at the end and edit
 * alpha by removing the old alpha entries first. Resolving runs from base colour through modifiers
 * to output mode and leaves the stored colour as it was, unless ResolveToRgb writes the result
 * back.
 */
#include "shape/style/color.h"

#include "shape/core/colorbytes.h"
#include "shape/style/coloroutput.h"

#include <algorithm>

namespace Qel::Shape {

namespace {

// Relies on the three alpha ids being consecutive, 500 to 502; an id inserted between them would
// count as alpha in each list helper that calls this.
bool IsAlphaId(int32_t id)
{
    return id >= ColorMod::Alpha && id <= ColorMod::AlphaOff;
}

// Preset colours in the order of the DrawingML preset colour names.
constexpr Rgb kPresetColors[Color::kPresetColorCount] = {
    {240, 248, 255}, // aliceBlue
    {250, 235, 215}, // antiqueWhite
    {0, 255, 255},   // aqua
    {127, 255, 212}, // aquamarine
    {240, 255, 255}, // azure
    {245, 245, 220}, // beige
    {255, 228, 196}, // bisque
    {0, 0, 0},       // black
    {255, 235, 205}, // blanchedAlmond
    {0, 0, 255},     // blue
    {138, 43, 226},  // blueViolet
    {165, 42, 42},   // brown
    {222, 184, 135}, // burlyWood
    {95, 158, 160},  // cadetBlue
    {127, 255, 0},   // chartreuse
    {210, 105, 30},  // chocolate
    {255, 127, 80},  // coral
    {100, 149, 237}, // cornflowerBlue
    {255, 248, 220}, // cornsilk
    {220, 20, 60},   // crimson
    {0, 255, 255},   // cyan
    {255, 20, 147},  // deepPink
    {0, 191, 255},   // deepSkyBlue
    {105, 105, 105}, // dimGray
    {0, 0, 139},     // dkBlue
    {0, 139, 139},   // dkCyan
    {184, 134, 11},  // dkGoldenrod
    {169, 169, 169}, // dkGray
    {0, 100, 0},     // dkGreen
    {189, 183, 107}, // dkKhaki
    {139, 0, 139},   // dkMagenta
    {85, 107, 47},   // dkOliveGreen
    {255, 140, 0},   // dkOrange
    {153, 50, 204},  // dkOrchid
    {139, 0, 0},     // dkRed
    {233, 150, 122}, // dkSalmon
    {143, 188, 139}, // dkSeaGreen
    {72, 61, 139},   // dkSlateBlue
    {47, 79, 79},    // dkSlateGray
    {0, 206, 209},   // dkTurquoise
    {148, 0, 211},   // dkViolet
    {30, 144, 255},  // dodgerBlue
    {178, 34, 34},   // firebrick
    {255, 250, 240}, // floralWhite
    {34, 139, 34},   // forestGreen
    {255, 0, 255},   // fuchsia
    {220, 220, 220}, // gainsboro
    {248, 248, 255}, // ghostWhite
    {255, 215, 0},   // gold
    {218, 165, 32},  // goldenrod
    {128, 128, 128}, // gray
    {0, 128, 0},     // green
    {173, 255, 47},  // greenYellow
    {240, 255, 240}, // honeydew
    {255, 105, 180}, // hotPink
    {205, 92, 92},   // indianRed
    {75, 0, 130},    // indigo
    {255, 255, 240}, // ivory
    {240, 230, 140}, // khaki
    {230, 230, 250}, // lavender
    {255, 240, 245}, // lavenderBlush
    {124, 252, 0},   // lawnGreen
    {255, 250, 205}, // lemonChiffon
    {0, 255, 0},     // lime
    {50, 205, 50},   // limeGreen
    {250, 240, 230}, // linen
    {173, 216, 230}, // ltBlue
    {240, 128, 128}, // ltCoral
    {224, 255, 255}, // ltCyan
    {250, 250, 120}, // ltGoldenrodYellow
    {211, 211, 211}, // ltGray
    {144, 238, 144}, // ltGreen
    {255, 182, 193}, // ltPink
    {255, 160, 122}, // ltSalmon
    {32, 178, 170},  // ltSeaGreen
    {135, 206, 250}, // ltSkyBlue
    {119, 136, 153}, // ltSlateGray
    {176, 196, 222}, // ltSteelBlue
    {255, 255, 224}, // ltYellow
    {255, 0, 255},   // magenta
    {128, 0, 0},     // maroon
    {102, 205, 170}, // mediumAquamarine
    {0, 0, 205},     // mediumBlue
    {186, 85, 211},  // mediumOrchid
    {147, 112, 219}, // mediumPurple
    {60, 179, 113},  // mediumSeaGreen
    {123, 104, 238}, // mediumSlateBlue
    {0, 250, 154},   // mediumSpringGreen
    {72, 209, 204},  // mediumTurquoise
    {199, 21, 133},  // mediumVioletRed
    {25, 25, 112},   // midnightBlue
    {245, 255, 250}, // mintCream
    {255, 228, 225}, // mistyRose
    {255, 228, 181}, // moccasin
    {255, 222, 173}, // navajoWhite
    {0, 0, 128},     // navy
    {253, 245, 230}, // oldLace
    {128, 128, 0},   // olive
    {107, 142, 35},  // oliveDrab
    {255, 165, 0},   // orange
    {255, 69, 0},    // orangeRed
    {218, 112, 214}, // orchid
    {238, 232, 170}, // paleGoldenrod
    {152, 251, 152}, // paleGreen
    {175, 238, 238}, // paleTurquoise
    {219, 112, 147}, // paleVioletRed
    {255, 239, 213}, // papayaWhip
    {255, 218, 185}, // peachPuff
    {205, 133, 63},  // peru
    {255, 192, 203}, // pink
    {221, 160, 221}, // plum
    {176, 224, 230}, // powderBlue
    {128, 0, 128},   // purple
    {255, 0, 0},     // red
    {188, 143, 143}, // rosyBrown
    {65, 105, 225},  // royalBlue
    {139, 69, 19},   // saddleBrown
    {250, 128, 114}, // salmon
    {244, 164, 96},  // sandyBrown
    {46, 139, 87},   // seaGreen
    {255, 245, 238}, // seaShell
    {160, 82, 45},   // sienna
    {192, 192, 192}, // silver
    {135, 206, 235}, // skyBlue
    {106, 90, 205},  // slateBlue
    {112, 128, 144}, // slateGray
    {255, 250, 250}, // snow
    {0, 255, 127},   // springGreen
    {70, 130, 180},  // steelBlue
    {210, 180, 140}, // tan
    {0, 128, 128},   // teal
    {216, 191, 216}, // thistle
    {255, 99, 71},   // tomato
    {64, 224, 208},  // turquoise
    {238, 130, 238}, // violet
    {245, 222, 179}, // wheat
    {255, 255, 255}, // white
    {245, 245, 245}, // whiteSmoke
    {255, 255, 0},   // yellow
    {154, 205, 50},  // yellowGreen
};

// A null list and an empty list have the same size 0 here and so compare equal. Otherwise the
// entries must match position by position: the same two modifiers in reverse order make unequal
// lists, because they can give different colours.
bool ModifierListsEqual(const ColorModifierList* a, const ColorModifierList* b)
{
    size_t na = a ? a->size() : 0;
    size_t nb = b ? b->size() : 0;
    if (na != nb) return false;
    // Equal alpha fractions are implied by equal entries, except for NaN values,
    // which make the entries unequal anyway.
    if (GetModifierListAlpha(a) != GetModifierListAlpha(b)) return false;
    for (size_t i = 0; i < na; ++i) {
        if (!((*a)[i] == (*b)[i])) return false;
    }
    return true;
}

} // namespace

// The alpha entry is stored even when it is 1.0, so Color(0, 0, 0, 1.0f) and FromRgb(0, 0, 0) are
// unequal: one list has one entry, the other colour has no list.
Color::Color(BYTE red, BYTE green, BYTE blue, float alpha) : m_modifiers(CreateModifierList())
{
    m_value.rgb = Rgb{red, green, blue};
    AddColorModifier(*m_modifiers, ColorMod::Alpha, alpha);
}

// Takes ownership of the list without the clamping and id checks of AddColorModifier, so the
// entries must already be in range. SetModifiers does the same.
Color::Color(BYTE red, BYTE green, BYTE blue, std::unique_ptr<ColorModifierList> modifiers)
    : m_modifiers(std::move(modifiers))
{
    m_value.rgb = Rgb{red, green, blue};
}

Color Color::FromRgb(BYTE red, BYTE green, BYTE blue)
{
    // The typed null pointer selects the list constructor, which leaves the colour without a list;
    // the float constructor would allocate one and add an alpha entry.
    return Color(red, green, blue, std::unique_ptr<ColorModifierList>());
}

Color Color::FromCmyk(BYTE cyan, BYTE magenta, BYTE yellow, BYTE black)
{
    // Starts as sRGB black. Kind and union member must change together, since comparison picks the
    // member to read by the kind.
    Color c;
    c.m_kind = kCmyk;
    c.m_value.cmyk = Qel::Shape::Cmyk{cyan, magenta, yellow, black};
    return c;
}

Color Color::FromScheme(int32_t index)
{
    Color c;
    c.m_kind = kScheme;
    // The index is stored unchecked. The value 16 marks the colour as a placeholder for
    // ReplacePlaceholder.
    c.m_value.index = index;
    return c;
}

Color Color::FromSystem(int32_t index)
{
    Color c;
    c.m_kind = kSystem;
    c.m_value.index = index;
    return c;
}

Color Color::FromPreset(int32_t index)
{
    Color c;
    c.m_kind = kPreset;
    // Not checked here; PresetColorRgb turns an index outside 0 to 139 into black.
    c.m_value.index = index;
    return c;
}

Color Color::FromScRgb(float red, float green, float blue)
{
    Color c;
    c.m_kind = kScRgb;
    c.m_value.rgbF.Set(red, green, blue);
    return c;
}

Color Color::FromHueSatLum(float hue, float saturation, float luminance)
{
    Color c;
    c.m_kind = kHueSatLum;
    c.m_value.hsl = HueSatLum(hue, saturation, luminance);
    return c;
}

Color::Color(const Color& other) : m_kind(other.m_kind), m_value(other.m_value)
{
    // Copies the list itself, so later edits to one colour don't reach the other. A missing list
    // stays missing rather than becoming an empty one, because operator< tells the two apart.
    if (other.m_modifiers) m_modifiers = std::make_unique<ColorModifierList>(*other.m_modifiers);
}

// The source keeps its kind and value but loses its list: a half-transparent red that has been
// moved from is left as an opaque red.
Color::Color(Color&& other) noexcept
    : m_kind(other.m_kind), m_value(other.m_value), m_modifiers(std::move(other.m_modifiers))
{}

Color& Color::operator=(const Color& other)
{
    if (this != &other) {
        // The copy makes the allocations before this colour is touched, so if memory runs out the
        // old colour is still whole. The swap cannot fail, and the old list is freed with the
        // temporary.
        Color copy(other);
        Swap(copy);
    }
    return *this;
}

Color& Color::operator=(Color&& other) noexcept
{
    if (this != &other) {
        m_kind = other.m_kind;
        m_value = other.m_value;
        // Frees the list held so far and leaves the source without one, as the move constructor
        // does.
        m_modifiers = std::move(other.m_modifiers);
    }
    return *this;
}

Color::~Color() = default;

void Color::Swap(Color& other) noexcept
{
    std::swap(m_kind, other.m_kind);
    std::swap(m_value, other.m_value);
    std::swap(m_modifiers, other.m_modifiers);
}

std::unique_ptr<Color> Color::Clone() const
{
    return std::make_unique<Color>(*this);
}

bool Color::operator==(const Color& other) const
{
    // Colours of different kinds are unequal even if they would draw alike: sRGB 0, 0, 255 is not
    // equal to the preset blue.
    if (m_kind != other.m_kind) return false;
    switch (m_kind) {
    case kSrgb:
        if (m_value.rgb != other.m_value.rgb) return false;
        break;
    case kCmyk:
        if (m_value.cmyk != other.m_value.cmyk) return false;
        break;
    case kScheme:
    case kSystem:
    case kPreset:
        if (m_value.index != other.m_value.index) return false;
        break;
    case kScRgb:
        if (m_value.rgbF != other.m_value.rgbF) return false;
        break;
    case kHueSatLum:
        if (m_value.hsl != other.m_value.hsl) return false;
        break;
    default:
        break;
    }
    return ModifierListsEqual(m_modifiers.get(), other.m_modifiers.get());
}

bool Color::operator<(const Color& other) const
{
    if (m_kind != other.m_kind) return m_kind < other.m_kind;
    switch (m_kind) {
    case kSrgb:
        if (m_value.rgb != other.m_value.rgb) return m_value.rgb < other.m_value.rgb;
        break;
    case kCmyk:
        if (m_value.cmyk != other.m_value.cmyk) return m_value.cmyk < other.m_value.cmyk;
        break;
    case kScheme:
    case kSystem:
    case kPreset:
        if (m_value.index != other.m_value.index) return m_value.index < other.m_value.index;
        break;
    case kScRgb:
        // Asked in both directions, so that values of which neither is smaller go on to the
        // modifier lists. The hue, saturation and luminance case works the same way.
        if (m_value.rgbF < other.m_value.rgbF) return true;
        if (m_value.rgbF > other.m_value.rgbF) return false;
        break;
    case kHueSatLum:
        if (m_value.hsl < other.m_value.hsl) return true;
        if (m_value.hsl > other.m_value.hsl) return false;
        break;
    default:
        break;
    }
    const ColorModifierList* a = m_modifiers.get();
    const ColorModifierList* b = other.m_modifiers.get();
    // Reached with at least one list missing: true only if this colour has none and the other has
    // one. With both missing the result is false, as a strict order needs.
    if (!a || !b) return !a && b;
    size_t n = std::min(a->size(), b->size());
    for (size_t i = 0; i < n; ++i) {
        const ColorModifier& x = (*a)[i];
        const ColorModifier& y = (*b)[i];
        if (x.id != y.id) return x.id < y.id;
        if (x.value < y.value) return true;
        if (y.value < x.value) return false;
    }
    // All shared positions match, so the shorter list comes first: {Alpha 0.5} sorts before {Alpha
    // 0.5, Tint 0.2}.
    return a->size() < b->size();
}

void Color::SetAlpha(float alpha)
{
    if (!m_modifiers) m_modifiers = CreateModifierList();
    // Drops AlphaMod and AlphaOff too, so the new value is not scaled or shifted by older entries:
    // {Alpha 0.5, AlphaMod 0.5} set to 0.8 becomes {Alpha 0.8}.
    SetModifierListAlpha(*m_modifiers, alpha);
}

void Color::CopyAlphaFrom(const Color& other)
{
    if (!other.m_modifiers) {
        // A colour without a list is opaque, so taking over its alpha means only dropping the
        // entries here; no list is created for that.
        if (m_modifiers) RemoveAlphaModifiers(*m_modifiers);
        return;
    }
    if (!m_modifiers) m_modifiers = CreateModifierList();
    CopyAlphaModifiers(*other.m_modifiers, *m_modifiers);
}

void Color::SetModifiers(std::unique_ptr<ColorModifierList> modifiers)
{
    m_modifiers = std::move(modifiers);
}

// Joins the two lists so that the replacing colour's modifiers act first and the placeholder's own
// act on their result. With Alpha 0.5 from the other colour and AlphaMod 0.5 here, the alpha is
// 0.5 * 0.5 = 0.25. Any colour that is not the placeholder is left alone.
void Color::ReplacePlaceholder(const Color& other)
{
    if (m_kind != kScheme || m_value.index != kPhClr) return;
    if (!m_modifiers) {
        if (other.m_modifiers) m_modifiers = std::make_unique<ColorModifierList>(*other.m_modifiers);
    } else if (other.m_modifiers) {
        // Built as a separate list, so a failed allocation leaves this colour unchanged; kind and
        // value are replaced only afterwards.
        auto merged = std::make_unique<ColorModifierList>(*other.m_modifiers);
        merged->insert(merged->end(), m_modifiers->begin(), m_modifiers->end());
        m_modifiers = std::move(merged);
    }
    m_kind = other.m_kind;
    m_value = other.m_value;
}

Render::ResolvedColor Color::Resolve(const ColorContext* context, ColorOutputMode outputMode) const
{
    // Works on a separate result, so the same colour can be resolved again with another context or
    // output mode.
    Render::ResolvedColor out = ResolveBaseColor(context, *this);
    if (m_modifiers) ApplyColorModifiers(*m_modifiers, out);
    ApplyColorOutputMode(out, outputMode);
    return out;
}

void Color::ResolveToRgb(const ColorContext* context)
{
    // Resolved without an output mode, so that none is baked into the stored colour; a later
    // Resolve can still apply one.
    Render::ResolvedColor resolved = Resolve(context, kColorOutputAsIs);
    Rgb rgb = resolved.GetRgb();
    // Brings the alpha byte back to a fraction, for example 128 / 255 = 0.502. The old modifiers
    // are already worked into the bytes and must not be carried over, or the next Resolve would
    // apply them twice.
    Color result(rgb.red, rgb.green, rgb.blue, static_cast<float>(resolved.alpha) / 255.0f);
    Swap(result);
}

std::unique_ptr<ColorModifierList> CreateModifierList()
{
    return std::make_unique<ColorModifierList>();
}

// Checks depend on the id; red, green, blue, saturation, luminance, shade and tint values are
// stored as given. Since entries are appended, the order of calls is the order of application.
void AddColorModifier(ColorModifierList& list, int32_t id, float value)
{
    if (id < ColorMod::First || id > ColorMod::Last) return;
    if (IsAlphaId(id)) {
        // Applies to all three alpha ids; an Alpha of 1.7 is stored as 1.0.
        value = Render::Clamp01(value);
    } else if (id == ColorMod::Hue) {
        value = Util::Degree(value).Value();
    } else if (id == ColorMod::HueOff) {
        // An offset is limited but not normalised like a hue, so it keeps its sign: -30 stays -30,
        // while 20000 becomes 16000.
        if (value < -16000.0f)
            value = -16000.0f;
        else if (value > 16000.0f)
            value = 16000.0f;
    } else if (id >= ColorMod::Gray) {
        // Ids 523 to 527 are switches without an amount. Any value other than exactly 1.0 means
        // off, and the entry is left out.
        if (value != 1.0f) return;
    }
    list.push_back(ColorModifier{id, value});
}

// Runs through the list from an opaque start: Alpha replaces the value so far, AlphaMod multiplies
// it and AlphaOff adds to it. {Alpha 0.5, AlphaMod 0.5, AlphaOff 0.1} gives 0.5, 0.25, then 0.35;
// an Alpha placed last would discard everything before it.
float GetModifierListAlpha(const ColorModifierList* list)
{
    float a = 1.0f;
    if (list) {
        for (const ColorModifier& m : *list) {
            if (m.id == ColorMod::Alpha)
                a = m.value;
            else if (m.id == ColorMod::AlphaMod)
                a = a * m.value;
            else if (m.id == ColorMod::AlphaOff)
                a = a + m.value;
        }
    }
    // The cap comes only at the end, so a value may pass 1.0 on the way: 0.9 + 0.3 = 1.2, then
    // times 0.5 gives 0.6. A NaN fails the comparison and reads as 1.0; a negative result is
    // returned as it is.
    return a < 1.0f ? a : 1.0f;
}

void RemoveAlphaModifiers(ColorModifierList& list)
{
    // The remaining entries keep their relative order, which the colour result depends on.
    std::erase_if(list, [](const ColorModifier& m) { return IsAlphaId(m.id); });
}

void CopyAlphaModifiers(const ColorModifierList& source, ColorModifierList& target)
{
    // Source and target must be different lists, since this removal would otherwise take away the
    // entries about to be copied. The copied ones end up behind the target's other modifiers, in
    // the source's order.
    RemoveAlphaModifiers(target);
    for (const ColorModifier& m : source) {
        if (IsAlphaId(m.id)) target.push_back(m);
    }
}

void SetModifierListAlpha(ColorModifierList& list, float alpha)
{
    RemoveAlphaModifiers(list);
    // Bypasses AddColorModifier, so it clamps the value itself.
    list.push_back(ColorModifier{ColorMod::Alpha, Render::Clamp01(alpha)});
}

void CopyModifierList(const ColorModifierList& source, ColorModifierList& target)
{
    if (&source != &target) target = source;
}

Rgb PresetColorRgb(int32_t index)
{
    // Callers keep to 0..139; anything else reads as black rather than outside
    // the table.
    if (index < 0 || index >= Color::kPresetColorCount) return Rgb{0, 0, 0};
    // The index is the row in the table, for example 9 for blue, so inserting or reordering rows
    // would change the colour of indexes already stored.
    return kPresetColors[index];
}

} // namespace Qel::Shape
