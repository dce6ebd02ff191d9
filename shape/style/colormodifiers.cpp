// The colour modifier pass: every DrawingML colour transform applied to a
// resolved colour in list order. Constants are single-precision values used in
// double arithmetic, and every named intermediate is rounded to single
// precision, so that the bytes match the drawing exactly.
#include "shape/style/color.h"

#include "shape/core/colorbytes.h"

#include <cmath>

namespace Qel::Shape {

namespace {

using Render::ByteFraction;
using Render::Clamp01;
using Render::ResolvedColor;
using Render::RoundByte;
using Render::TruncByte;

// Widening 2.3f gives about 2.29999995, not 2.3. A plain double literal here, or dividing in
// double for the exponents, could move a result across a byte boundary.
constexpr double kEncodeGamma = static_cast<double>(2.3f);
constexpr double kDecodeExponent = static_cast<double>(1.0f / 2.3f);
constexpr double kDisplayGamma = static_cast<double>(2.2f);
constexpr double kDisplayExponent = static_cast<double>(1.0f / 2.2f);

// The power is taken in double and rounded once to float. A negative base would give NaN with
// these fractional exponents, so callers that can go below zero, such as Off, limit the base
// first.
float PowF(float x, double e)
{
    return static_cast<float>(std::pow(static_cast<double>(x), e));
}

// Undoes the power that BytePowers::linear applies. Despite the constants' names, the 2.3 power
// leads from byte fractions to the space where channels are scaled, and its reciprocal leads back.
float ToEncoded(float l)
{
    return PowF(l, kDecodeExponent);
}

// Powers of the 256 byte fractions, computed once; the same values as the
// direct computation, without a pow call per component.
struct BytePowers
{
    float linear[256];  // frac(u) raised to the encode gamma
    float display[256]; // frac(u) raised to the display gamma
    float encoded[256]; // frac(u) raised to the display exponent

    BytePowers()
    {
        for (int u = 0; u < 256; ++u) {
            float x = ByteFraction(static_cast<BYTE>(u));
            linear[u] = PowF(x, kEncodeGamma);
            display[u] = PowF(x, kDisplayGamma);
            encoded[u] = PowF(x, kDisplayExponent);
        }
    }
};

// The table is built on the first call; the language guarantees that a local static is initialised
// once even when threads race for it.
const BytePowers& Powers()
{
    static const BytePowers powers;
    return powers;
}

// NaN fails the comparison and so comes out as 1.
float MinOne(float x)
{
    return x < 1.0f ? x : 1.0f;
}

// Scales a channel in the 2.3 power space, not on the byte. With a linear value of 1 and m = 0.5,
// p is 0.5 and the result is 0.5 to the power 1/2.3, about 0.74. A negative or NaN factor counts
// as 0.
float Mod(BYTE u, float m)
{
    float l = Powers().linear[u];
    float p = static_cast<float>(static_cast<double>(l) * (m > 0.0f ? m : 0.0f));
    return MinOne(ToEncoded(p));
}

float Off(BYTE u, float o)
{
    float l = Powers().linear[u];
    float p = static_cast<float>(static_cast<double>(l) + o);
    // Written as a negated test so that NaN is caught along with negative sums. A linear value of
    // 0.2 with an offset of -0.5 gives -0.3 and ends as 0.
    if (!(p >= 0.0f)) p = 0.0f;
    return MinOne(ToEncoded(p));
}

// Scales the byte, rounds it, and applies the 1/2.2 power to the ratio of new to old. For u = 200
// and v = 0.5, s and n are 100, q is 0.5, e is about 0.7297 and r is 145.9, which is cut to 145.
BYTE ShadeChannel(BYTE u, float v)
{
    // Zero has to leave early because u is the divisor below.
    if (u == 0) return 0;
    float s = static_cast<float>(static_cast<double>(u) * v);
    if (!(s > 0.0f))
        s = 0.0f;
    else if (s > 255.0f)
        s = 255.0f;
    double n = std::floor(static_cast<double>(s) + 0.5);
    float q = static_cast<float>(n / u);
    float e = PowF(q, kDisplayExponent);
    double r = static_cast<double>(u) * e;
    return r >= 255.0 ? 255 : static_cast<BYTE>(r);
}

// Mixes the channel with white in the 2.3 power space: v = 1 keeps it, v = 0 gives 1, and black
// with v = 0.5 gives about 0.74.
float TintChannel(BYTE u, float v)
{
    float l = Powers().linear[u];
    float t = static_cast<float>(static_cast<double>(l) * v + (1.0 - v));
    return PowF(t, kDecodeExponent);
}

// Inverts in the 2.3 power space, so a byte fraction of about 0.74, whose linear value is 0.5,
// maps to itself rather than to 0.26.
float Inv(BYTE u)
{
    float y = static_cast<float>(1.0 - Powers().linear[u]);
    return PowF(y, kDecodeExponent);
}

void SetRgb(ResolvedColor& c, BYTE r, BYTE g, BYTE b)
{
    c.SetRgb(Rgb{r, g, b});
}

// Round trip through hue, saturation and luminance.
void FromHsl(ResolvedColor& c, float h, float s, float l, float sScale, float lScale)
{
    c.SetRgb(Render::HueSatLumToRgb(h, s, l, sScale, lScale));
}

float Norm(float x)
{
    return Util::Degree(x).Value();
}

// Works in three ways: alpha ids set the alpha byte and return, the hue, saturation and luminance
// ids write the colour through FromHsl and return, and the rest change the local rgb copy that is
// stored after the switch. A new case must follow one of these, since a change to rgb followed by
// a return would be lost.
void ApplyOne(const ColorModifier& m, ResolvedColor& c)
{
    const float v = m.value;
    switch (m.id) {
    // Alpha transforms change only the alpha byte. Lists built directly may carry
    // values outside [0, 1]; they are clamped so that a negative alpha cannot wrap
    // around to an almost opaque byte.
    case ColorMod::Alpha:
        c.alpha = TruncByte(Clamp01(v));
        return;
    case ColorMod::AlphaMod:
        c.alpha = TruncByte(Clamp01(static_cast<float>(static_cast<double>(ByteFraction(c.alpha)) * v)));
        return;
    case ColorMod::AlphaOff:
        c.alpha = TruncByte(Clamp01(static_cast<float>(static_cast<double>(ByteFraction(c.alpha)) + v)));
        return;
    default:
        break;
    }

    Rgb rgb = c.GetRgb();
    switch (m.id) {
    case ColorMod::Red:
        // The value replaces the channel and is taken as linear, so 0.5 becomes about 0.74 before
        // it is turned into a byte.
        rgb.red = TruncByte(PowF(Clamp01(v), kDecodeExponent));
        break;
    case ColorMod::RedMod:
        rgb.red = TruncByte(Mod(rgb.red, v));
        break;
    case ColorMod::RedOff:
        rgb.red = TruncByte(Off(rgb.red, v));
        break;
    case ColorMod::Green:
        rgb.green = TruncByte(PowF(Clamp01(v), kDecodeExponent));
        break;
    case ColorMod::GreenMod:
        rgb.green = TruncByte(Mod(rgb.green, v));
        break;
    case ColorMod::GreenOff:
        rgb.green = TruncByte(Off(rgb.green, v));
        break;
    case ColorMod::Blue:
        rgb.blue = TruncByte(PowF(Clamp01(v), kDecodeExponent));
        break;
    case ColorMod::BlueMod:
        rgb.blue = TruncByte(Mod(rgb.blue, v));
        break;
    case ColorMod::BlueOff:
        rgb.blue = TruncByte(Off(rgb.blue, v));
        break;
    case ColorMod::Hue:
    case ColorMod::HueMod:
    case ColorMod::HueOff:
    case ColorMod::Sat:
    case ColorMod::SatMod:
    case ColorMod::SatOff:
    case ColorMod::Lum:
    case ColorMod::LumMod:
    case ColorMod::LumOff:
    case ColorMod::Comp: {
        HueSatLum hsl = Render::RgbToHueSatLum(rgb);
        float h = hsl.hue.Value();
        float s = hsl.saturation;
        float l = hsl.luminance;
        switch (m.id) {
        case ColorMod::Hue:
            FromHsl(c, Norm(v), s, l, 1.0f, 1.0f);
            break;
        case ColorMod::HueMod:
            FromHsl(c, Norm(Norm(h) * v), s, l, 1.0f, 1.0f);
            break;
        case ColorMod::HueOff:
            FromHsl(c, Norm(Norm(h) + Norm(v)), s, l, 1.0f, 1.0f);
            break;
        case ColorMod::Sat:
            FromHsl(c, h, Clamp01(v), l, 1.0f, 1.0f);
            break;
        case ColorMod::SatMod:
            // The factor is passed as a scale to HueSatLumToRgb instead of being multiplied in and
            // clamped here, unlike the offset cases.
            FromHsl(c, h, s, l, v, 1.0f);
            break;
        case ColorMod::SatOff:
            FromHsl(c, h, Clamp01(s + v), l, 1.0f, 1.0f);
            break;
        case ColorMod::Lum:
            FromHsl(c, h, s, Clamp01(v), 1.0f, 1.0f);
            break;
        case ColorMod::LumMod:
            FromHsl(c, h, s, l, 1.0f, v);
            break;
        case ColorMod::LumOff:
            FromHsl(c, h, s, Clamp01(l + v), 1.0f, 1.0f);
            break;
        // Only Comp can get here, because the outer labels admit no other id. An id added to those
        // labels without its own inner case would silently turn the hue by 180 degrees.
        default: // Comp
            FromHsl(c, Norm(Norm(h) + 180.0f), s, l, 1.0f, 1.0f);
            break;
        }
        return;
    }
    case ColorMod::Shade:
        rgb = Rgb{ShadeChannel(rgb.red, v), ShadeChannel(rgb.green, v), ShadeChannel(rgb.blue, v)};
        break;
    case ColorMod::Tint:
        // TintChannel yields a fraction that still needs clamping and rounding, while ShadeChannel
        // above already returns a byte.
        rgb = Rgb{RoundByte(Clamp01(TintChannel(rgb.red, v))), RoundByte(Clamp01(TintChannel(rgb.green, v))),
                  RoundByte(Clamp01(TintChannel(rgb.blue, v)))};
        break;
    case ColorMod::Gray: {
        BYTE g = Render::Luma(rgb.red, rgb.green, rgb.blue);
        rgb = Rgb{g, g, g};
        break;
    }
    case ColorMod::Gamma:
        // Uses the 2.2 tables, not the 2.3 ones of the channel modifiers. A fraction of 0.5 rises
        // to about 0.73 here and falls to about 0.22 under InvGamma.
        rgb = Rgb{TruncByte(Powers().encoded[rgb.red]), TruncByte(Powers().encoded[rgb.green]),
                  TruncByte(Powers().encoded[rgb.blue])};
        break;
    case ColorMod::InvGamma:
        rgb = Rgb{TruncByte(Powers().display[rgb.red]), TruncByte(Powers().display[rgb.green]),
                  TruncByte(Powers().display[rgb.blue])};
        break;
    case ColorMod::Inv:
        rgb = Rgb{RoundByte(Clamp01(Inv(rgb.red))), RoundByte(Clamp01(Inv(rgb.green))),
                  RoundByte(Clamp01(Inv(rgb.blue)))};
        break;
    default:
        return; // ids outside the transform range are skipped
    }
    SetRgb(c, rgb.red, rgb.green, rgb.blue);
}

} // namespace

void ApplyColorModifiers(const ColorModifierList& list, Render::ResolvedColor& colour)
{
    for (const ColorModifier& m : list)
        ApplyOne(m, colour);
}

} // namespace Qel::Shape
