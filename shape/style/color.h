// Qel::Shape::Color: the colour value of the shape library. A base colour of
// one of seven kinds plus an optional ordered list of colour modifiers (the
// DrawingML colour transforms), kept symbolic until the colour is drawn and
// resolved against a colour context.
#pragma once

#include "platform/base/wintypes.h"
#include "shape/core/coloroutputmode.h"
#include "shape/render/rendercolor.h"

#include <memory>
#include <vector>

namespace Qel::Shape {

class ColorContext;

// One colour transform: an id of 500 to 527 and its value (fractions with 1.0
// for 100 %, hues in degrees, 1.0 for the flag transforms).
struct ColorModifier
{
    int32_t id = 0;
    float value = 0.0f;

    bool operator==(const ColorModifier& o) const { return id == o.id && value == o.value; }
};

// Applied in list order; order matters.
using ColorModifierList = std::vector<ColorModifier>;

// Ids of the colour transforms, named as the DrawingML elements.
namespace ColorMod {
constexpr int32_t Alpha = 500;
constexpr int32_t AlphaMod = 501;
constexpr int32_t AlphaOff = 502;
constexpr int32_t Red = 503;
constexpr int32_t RedMod = 504;
constexpr int32_t RedOff = 505;
constexpr int32_t Green = 506;
constexpr int32_t GreenMod = 507;
constexpr int32_t GreenOff = 508;
constexpr int32_t Blue = 509;
constexpr int32_t BlueMod = 510;
constexpr int32_t BlueOff = 511;
constexpr int32_t Hue = 512;
constexpr int32_t HueMod = 513;
constexpr int32_t HueOff = 514;
constexpr int32_t Sat = 515;
constexpr int32_t SatMod = 516;
constexpr int32_t SatOff = 517;
constexpr int32_t Lum = 518;
constexpr int32_t LumMod = 519;
constexpr int32_t LumOff = 520;
constexpr int32_t Shade = 521;
constexpr int32_t Tint = 522;
constexpr int32_t Gray = 523;
constexpr int32_t Comp = 524;
constexpr int32_t Gamma = 525;
constexpr int32_t InvGamma = 526;
constexpr int32_t Inv = 527;
constexpr int32_t First = Alpha;
constexpr int32_t Last = Inv;
} // namespace ColorMod

class Color
{
public:
    enum Kind : int32_t
    {
        kSrgb = 0,
        kCmyk = 1,
        kScheme = 2,
        kSystem = 3,
        kPreset = 4,
        kScRgb = 5,
        kHueSatLum = 6,
    };

    // Scheme colour indexes (kind 2). A theme's colour scheme holds 0 to 11;
    // 12 to 15 reach it through a page's colour map; 16 is the placeholder colour
    // of theme styles.
    enum SchemeIndex : int32_t
    {
        kDk1 = 0,
        kLt1 = 1,
        kDk2 = 2,
        kLt2 = 3,
        kAccent1 = 4,
        kAccent2 = 5,
        kAccent3 = 6,
        kAccent4 = 7,
        kAccent5 = 8,
        kAccent6 = 9,
        kHlink = 10,
        kFolHlink = 11,
        kBg1 = 12,
        kTx1 = 13,
        kBg2 = 14,
        kTx2 = 15,
        kPhClr = 16,
    };

    static constexpr int kPresetColorCount = 140;

    // Opaque sRGB black without modifiers.
    Color() = default;
    // An sRGB colour whose list holds one alpha entry (clamped to [0, 1]; 1.0 is
    // stored too).
    Color(BYTE red, BYTE green, BYTE blue, float alpha);
    // An sRGB colour that takes the list as it is (which may be null).
    Color(BYTE red, BYTE green, BYTE blue, std::unique_ptr<ColorModifierList> modifiers);

    // Base colours of each kind, without modifiers.
    static Color FromRgb(BYTE red, BYTE green, BYTE blue);
    static Color FromCmyk(BYTE cyan, BYTE magenta, BYTE yellow, BYTE black);
    static Color FromScheme(int32_t index);
    static Color FromSystem(int32_t index);
    static Color FromPreset(int32_t index);
    // Components clamped to [0, 1].
    static Color FromScRgb(float red, float green, float blue);
    // Hue normalised to degrees, saturation and luminance clamped to [0, 1].
    static Color FromHueSatLum(float hue, float saturation, float luminance);

    Color(const Color& other);
    Color(Color&& other) noexcept;
    Color& operator=(const Color& other);
    Color& operator=(Color&& other) noexcept;
    ~Color();
    void Swap(Color& other) noexcept;
    [[nodiscard]] std::unique_ptr<Color> Clone() const;

    int32_t GetKind() const { return m_kind; }
    Rgb GetRgb() const { return m_value.rgb; }
    Qel::Shape::Cmyk GetCmyk() const { return m_value.cmyk; }
    // The index of a scheme, system or preset colour.
    int32_t GetIndex() const { return m_value.index; }
    RgbF GetRgbF() const { return m_value.rgbF; }
    HueSatLum GetHueSatLum() const { return m_value.hsl; }
    // The modifier list, or null.
    const ColorModifierList* GetModifiers() const { return m_modifiers.get(); }
    ColorModifierList* GetModifiers() { return m_modifiers.get(); }

    // Equal kinds, values and modifier lists; no list counts as an empty list.
    bool operator==(const Color& other) const;
    bool operator!=(const Color& other) const { return !(*this == other); }
    // Strict order for interning: kind, value, then lists (no list before any
    // list, even an empty one).
    bool operator<(const Color& other) const;

    // Leaves exactly one alpha-family entry, {alpha, value clamped}, at the end.
    void SetAlpha(float alpha);
    // Replaces this colour's alpha-family entries by those of other.
    void CopyAlphaFrom(const Color& other);
    // Takes the list (which may be null) and frees the previous one.
    void SetModifiers(std::unique_ptr<ColorModifierList> modifiers);
    // A placeholder colour (scheme index 16) takes other's kind and value; other's
    // modifiers go in front of its own.
    void ReplacePlaceholder(const Color& other);

    // The colour to draw: base colour through the context (may be null), the
    // modifiers in list order, then the colour output mode (0 leaves it).
    Render::ResolvedColor Resolve(const ColorContext* context, ColorOutputMode outputMode) const;
    // Replaces the colour by its resolved sRGB value with one alpha modifier.
    void ResolveToRgb(const ColorContext* context);

private:
    union Payload
    {
        Rgb rgb;
        Qel::Shape::Cmyk cmyk;
        int32_t index;
        RgbF rgbF;
        HueSatLum hsl;

        Payload() : rgbF{} {}
    };
    static_assert(sizeof(Payload) == 12);

    int32_t m_kind = kSrgb;
    Payload m_value;
    std::unique_ptr<ColorModifierList> m_modifiers;
};

// A new empty modifier list.
[[nodiscard]] std::unique_ptr<ColorModifierList> CreateModifierList();
// Appends one entry: ids outside 500 to 527 are dropped, alpha values are
// clamped to [0, 1], a hue is normalised, hueOff is limited to +-16000 and a flag
// transform is added only with the value 1.0.
void AddColorModifier(ColorModifierList& list, int32_t id, float value);
// The alpha fraction of a list (1.0 for none or an empty one), capped at 1.0.
float GetModifierListAlpha(const ColorModifierList* list);
void RemoveAlphaModifiers(ColorModifierList& list);
void CopyAlphaModifiers(const ColorModifierList& source, ColorModifierList& target);
void SetModifierListAlpha(ColorModifierList& list, float alpha);
void CopyModifierList(const ColorModifierList& source, ColorModifierList& target);

// The RGB bytes of a preset colour; index 0 to 139 only.
Rgb PresetColorRgb(int32_t index);

// Applies every entry of the list in order to the colour in place.
void ApplyColorModifiers(const ColorModifierList& list, Render::ResolvedColor& colour);

} // namespace Qel::Shape
