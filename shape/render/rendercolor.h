// The renderer's colour value ResolvedColor and the small colour operations the
// painters share: the payloads of model colours (RGB and CMYK bytes, float RGB,
// hue-saturation-luminance) with their comparisons and clamping setters, CMYK
// and hue-saturation-luminance conversions, luminance and grey renditions, the
// inset rectangle of picture fills and the tile alignment offset.
#pragma once

#include "platform/base/wintypes.h"
#include "shape/core/degree.h"
#include "shape/core/optrect.h"

namespace Qel::Shape {

// Three colour bytes. Ordered lexicographically as unsigned values.
struct Rgb
{
    BYTE red = 0;
    BYTE green = 0;
    BYTE blue = 0;

    bool operator==(const Rgb& o) const { return red == o.red && green == o.green && blue == o.blue; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
    bool operator<(const Rgb& o) const;
};

// Four CMYK bytes. Ordered lexicographically as unsigned values.
struct Cmyk
{
    BYTE cyan = 0;
    BYTE magenta = 0;
    BYTE yellow = 0;
    BYTE black = 0;

    bool operator==(const Cmyk& o) const
    {
        return cyan == o.cyan && magenta == o.magenta && yellow == o.yellow && black == o.black;
    }
    bool operator!=(const Cmyk& o) const { return !(*this == o); }
    bool operator<(const Cmyk& o) const;
};

// Float RGB, each component kept in [0, 1] by Set. Triples compare as floats in
// field order: -0 equals 0, a NaN component makes a triple unequal to every
// triple, and an unordered pair hands the order decision to the next pair.
struct RgbF
{
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;

    // Stores each value clamped to [0, 1] (NaN is stored as it is).
    void Set(float r, float g, float b);

    bool operator==(const RgbF& o) const;
    bool operator!=(const RgbF& o) const { return !(*this == o); }
    bool operator<(const RgbF& o) const;
    bool operator>(const RgbF& o) const;
};

// Hue (degrees in [0, 360]), saturation and luminance (each kept in [0, 1]).
struct HueSatLum
{
    Util::Degree hue;
    float saturation = 0.0f;
    float luminance = 0.0f;

    HueSatLum() = default;
    // The hue is normalised, saturation and luminance are clamped.
    HueSatLum(float h, float s, float l) { Set(Util::Degree(h), s, l); }

    void Set(Util::Degree h, float s, float l);
    void SetSaturation(float s);
    void SetLuminance(float l);

    bool operator==(const HueSatLum& o) const;
    bool operator!=(const HueSatLum& o) const { return !(*this == o); }
    bool operator<(const HueSatLum& o) const;
    bool operator>(const HueSatLum& o) const;
};

} // namespace Qel::Shape

namespace Qel::Shape::Render {

// The colour handed to the renderer: a model byte (1 RGB, 0 CMYK), an alpha
// byte (255 opaque) and the colour bytes (red, green, blue, or cyan, magenta,
// yellow, black).
struct ResolvedColor
{
    static constexpr BYTE kCmyk = 0;
    static constexpr BYTE kRgb = 1;

    BYTE model = kRgb;
    BYTE alpha = 255;
    BYTE value[4] = {0, 0, 0, 0};

    static ResolvedColor FromRgb(BYTE r, BYTE g, BYTE b, BYTE a = 255) { return {kRgb, a, {r, g, b, 0}}; }
    static ResolvedColor FromCmyk(BYTE c, BYTE m, BYTE y, BYTE k, BYTE a = 255)
    {
        return {kCmyk, a, {c, m, y, k}};
    }

    bool IsRgb() const { return model != kCmyk; }
    // Red, green and blue; a CMYK colour is converted.
    Rgb GetRgb() const;
    BYTE GetRed() const { return GetRgb().red; }
    BYTE GetGreen() const { return GetRgb().green; }
    BYTE GetBlue() const { return GetRgb().blue; }
    HueSatLum GetHueSatLum() const;
    // The 32-bit colour word: alpha in bits 24-31, then red, green, blue.
    DWORD ToArgb() const;
    // Makes the colour RGB (converting CMYK) with the given bytes, alpha kept.
    void SetRgb(const Rgb& rgb);

    bool operator!=(const ResolvedColor& o) const;
    bool operator==(const ResolvedColor& o) const { return !(*this != o); }

    // Grey renditions in place: the colour becomes RGB with red = green = blue,
    // the alpha is kept. L is the luminance of the colour.
    void ToGray();        // L
    void ToLightGray();   // L / 2 + 128
    void ToInverseGray(); // 255 - L
};

// red = 255 - min(255, c + k) and likewise for green and blue.
Rgb CmykToRgb(BYTE c, BYTE m, BYTE y, BYTE k);

// (218 red + 732 green + 74 blue) >> 10; white stays 255.
BYTE GetLuminance(BYTE red, BYTE green, BYTE blue);
inline BYTE Luma(BYTE red, BYTE green, BYTE blue)
{
    return GetLuminance(red, green, blue);
}

// Bytes to float RGB (byte / 255) and back (x 255, rounded half away from zero).
RgbF RgbToRgbF(const Rgb& rgb);
Rgb RgbFToRgb(const RgbF& rgb);

HueSatLum RgbToHueSatLum(const Rgb& rgb);
// Saturation and luminance are multiplied by their factors without clamping;
// the resulting components are clamped and rounded to bytes.
Rgb HueSatLumToRgb(float hue, float saturation, float luminance, float saturationFactor,
                   float luminanceFactor);

// A rectangle inset by fractions of its width (left, right) and height (top,
// bottom); negative fractions extend it.
struct OffsetRect
{
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    // The inset rectangle of r (always valid).
    OptRectF Apply(const OptRectF& r) const;
    // Limits each fraction to [low, high].
    void Clamp(float low, float high);

    bool operator!=(const OffsetRect& o) const;
    bool operator==(const OffsetRect& o) const { return !(*this != o); }
    bool operator<(const OffsetRect& o) const;
};

// start + offset, plus half the room (alignment 1, centre) or all of it
// (alignment 2, far end) that the inner length leaves in the outer one.
float AlignOffset(int alignment, float start, float outer, float inner, float offset);

} // namespace Qel::Shape::Render
