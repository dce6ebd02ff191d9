/*
 * Compares, clamps and converts colour values, and does the small rectangle and alignment sums
 * that go with fills. Conversions of a ResolvedColor pass through GetRgb, which turns CMYK into
 * RGB bytes first; the grey renditions then write back through SetRgb, so a CMYK colour becomes
 * RGB in place. Luminance comes from tables built at compile time.
 */
#include "shape/render/rendercolor.h"

#include "shape/core/colorbytes.h"

#include <array>

namespace Qel::Shape {

namespace {

// Lexicographic order of three floats: the first pair in which one value is
// less than the other decides; equal or unordered (NaN) pairs hand on.
bool TripleLess(float a0, float a1, float a2, float b0, float b1, float b2)
{
    if (a0 < b0) return true;
    if (b0 < a0) return false;
    if (a1 < b1) return true;
    if (b1 < a1) return false;
    return a2 < b2;
}

float ClampChannel(float v)
{
    // NaN fails both tests and is stored as it is.
    if (v < 0.0f) return 0.0f;
    if (v > 1.0f) return 1.0f;
    return v;
}

} // namespace

bool Rgb::operator<(const Rgb& o) const
{
    if (red != o.red) return red < o.red;
    if (green != o.green) return green < o.green;
    return blue < o.blue;
}

bool Cmyk::operator<(const Cmyk& o) const
{
    if (cyan != o.cyan) return cyan < o.cyan;
    if (magenta != o.magenta) return magenta < o.magenta;
    if (yellow != o.yellow) return yellow < o.yellow;
    return black < o.black;
}

void RgbF::Set(float r, float g, float b)
{
    red = ClampChannel(r);
    green = ClampChannel(g);
    blue = ClampChannel(b);
}

bool RgbF::operator==(const RgbF& o) const
{
    return red == o.red && green == o.green && blue == o.blue;
}

bool RgbF::operator<(const RgbF& o) const
{
    return TripleLess(red, green, blue, o.red, o.green, o.blue);
}

// Swaps the operands instead of negating operator<, so for equal triples both operators are false.
bool RgbF::operator>(const RgbF& o) const
{
    return TripleLess(o.red, o.green, o.blue, red, green, blue);
}

// The hue is stored as it comes, since the Degree type looks after its range; only the other two
// are clamped here.
void HueSatLum::Set(Util::Degree h, float s, float l)
{
    hue = h;
    saturation = ClampChannel(s);
    luminance = ClampChannel(l);
}

void HueSatLum::SetSaturation(float s)
{
    saturation = ClampChannel(s);
}

void HueSatLum::SetLuminance(float l)
{
    luminance = ClampChannel(l);
}

bool HueSatLum::operator==(const HueSatLum& o) const
{
    return hue.Value() == o.hue.Value() && saturation == o.saturation && luminance == o.luminance;
}

bool HueSatLum::operator<(const HueSatLum& o) const
{
    return TripleLess(hue, saturation, luminance, o.hue, o.saturation, o.luminance);
}

bool HueSatLum::operator>(const HueSatLum& o) const
{
    return TripleLess(o.hue, o.saturation, o.luminance, hue, saturation, luminance);
}

} // namespace Qel::Shape

namespace Qel::Shape::Render {

namespace {

// Each entry is a channel byte already multiplied by its weight, so a luminance takes three
// lookups and two additions.
struct LuminanceTables
{
    std::array<int32_t, 256> red;
    std::array<int32_t, 256> green;
    std::array<int32_t, 256> blue;
};

constexpr LuminanceTables MakeLuminanceTables()
{
    LuminanceTables t{};
    for (int i = 0; i < 256; ++i) {
        // The weights add up to 1024, which is why GetLuminance can shift right by 10. Changing
        // one weight means adjusting another to keep that sum, or white would no longer give 255.
        t.red[i] = 218 * i;
        t.green[i] = 732 * i;
        t.blue[i] = 74 * i;
    }
    return t;
}

constexpr LuminanceTables kLuminance = MakeLuminanceTables();

} // namespace

Rgb ResolvedColor::GetRgb() const
{
    if (IsRgb()) return Rgb{value[0], value[1], value[2]};
    return CmykToRgb(value[0], value[1], value[2], value[3]);
}

HueSatLum ResolvedColor::GetHueSatLum() const
{
    return RgbToHueSatLum(GetRgb());
}

DWORD ResolvedColor::ToArgb() const
{
    Rgb rgb = GetRgb();
    // The casts come before the shifts because a BYTE is promoted to a signed int, where an alpha
    // of 128 or more would reach the sign bit. Opaque red gives 0xFFFF0000.
    return (static_cast<DWORD>(alpha) << 24) | (static_cast<DWORD>(rgb.red) << 16) |
           (static_cast<DWORD>(rgb.green) << 8) | rgb.blue;
}

void ResolvedColor::SetRgb(const Rgb& rgb)
{
    model = kRgb;
    value[0] = rgb.red;
    value[1] = rgb.green;
    value[2] = rgb.blue;
    // Clears the black byte that a former CMYK colour may have left.
    value[3] = 0;
}

bool ResolvedColor::operator!=(const ResolvedColor& o) const
{
    // Colours of different models are unequal even if they convert to the same RGB. For two RGB
    // colours the fourth byte is left out of the comparison.
    if (IsRgb() != o.IsRgb() || alpha != o.alpha) return true;
    if (IsRgb()) return value[0] != o.value[0] || value[1] != o.value[1] || value[2] != o.value[2];
    return value[0] != o.value[0] || value[1] != o.value[1] || value[2] != o.value[2] ||
           value[3] != o.value[3];
}

void ResolvedColor::ToGray()
{
    Rgb rgb = GetRgb();
    BYTE g = GetLuminance(rgb.red, rgb.green, rgb.blue);
    SetRgb(Rgb{g, g, g});
}

void ResolvedColor::ToLightGray()
{
    Rgb rgb = GetRgb();
    // Halving and adding 128 keeps the grey in 128 to 255, so it fits a byte: luminance 100 gives
    // 178 and 255 gives 255.
    BYTE g = static_cast<BYTE>((GetLuminance(rgb.red, rgb.green, rgb.blue) >> 1) + 128);
    SetRgb(Rgb{g, g, g});
}

void ResolvedColor::ToInverseGray()
{
    Rgb rgb = GetRgb();
    BYTE g = static_cast<BYTE>(255 - GetLuminance(rgb.red, rgb.green, rgb.blue));
    SetRgb(Rgb{g, g, g});
}

Rgb CmykToRgb(BYTE c, BYTE m, BYTE y, BYTE k)
{
    auto channel = [k](BYTE v) {
        // Added as int so the sum cannot wrap: 200 + 100 is limited to 255 and gives 0, while 100
        // + 50 gives 105.
        int sum = static_cast<int>(v) + static_cast<int>(k);
        return static_cast<BYTE>(255 - (sum < 255 ? sum : 255));
    };
    return Rgb{channel(c), channel(m), channel(y)};
}

BYTE GetLuminance(BYTE red, BYTE green, BYTE blue)
{
    // The shift rounds down: pure red is 218 * 255 = 55590, which gives 54.
    return static_cast<BYTE>((kLuminance.red[red] + kLuminance.green[green] + kLuminance.blue[blue]) >> 10);
}

RgbF RgbToRgbF(const Rgb& rgb)
{
    RgbF f;
    f.Set(ByteFraction(rgb.red), ByteFraction(rgb.green), ByteFraction(rgb.blue));
    return f;
}

Rgb RgbFToRgb(const RgbF& rgb)
{
    return Rgb{RoundByte(rgb.red), RoundByte(rgb.green), RoundByte(rgb.blue)};
}

HueSatLum RgbToHueSatLum(const Rgb& rgb)
{
    float r = ByteFraction(rgb.red);
    float g = ByteFraction(rgb.green);
    float b = ByteFraction(rgb.blue);
    float mx = r > g ? r : g;
    mx = mx > b ? mx : b;
    float mn = r < g ? r : g;
    mn = mn < b ? mn : b;
    float delta = mx - mn;
    float l = (mx + mn) * 0.5f;

    float s = 0.0f;
    // Black and white are left out because the divisor would be 0; they keep saturation 0. Bytes
    // (51, 51, 153) have luminance 0.4 and delta 0.4, so the saturation is 0.4 / 0.8 = 0.5.
    if (l > 0.0f && l < 1.0f) s = l < 0.5f ? delta / (2.0f * l) : delta / (2.0f - 2.0f * l);

    Util::Degree h;
    // Greys have no delta to divide by and keep the default hue.
    if (delta > 0.0f) {
        // Later tests override earlier ones.
        if (r == mx && g != mx) h = Util::Degree((g - b) / delta);
        // With delta above 0 exactly one of the three tests holds, also when two channels share
        // the maximum. Yellow fails the first because green is at the maximum too, and gets (0 -
        // 1) / 1 + 2 = 1 here, which becomes 60 degrees.
        if (g == mx && b != mx) h = Util::Degree((b - r) / delta + 2.0f);
        if (b == mx && r != mx) h = Util::Degree((r - g) / delta + 4.0f);
        h = Util::Degree(60.0f * h.Value());
    }

    HueSatLum result;
    result.Set(h, s, l);
    return result;
}

Rgb HueSatLumToRgb(float hue, float saturation, float luminance, float saturationFactor,
                   float luminanceFactor)
{
    float h = Util::Degree(hue).Value();
    float s = saturation * saturationFactor;
    float l = luminance * luminanceFactor;

    float c[3];
    // Each channel is a ramp that peaks at 2 and is cut to 1 in the loop below, which gives it a
    // flat top. At hue 30 red is 1.5, cut to 1, and green is 0.5.
    if (h < 120.0f) {
        c[0] = (120.0f - h) / 60.0f;
        c[1] = h / 60.0f;
        c[2] = 0.0f;
    } else if (h < 240.0f) {
        c[0] = 0.0f;
        c[1] = (240.0f - h) / 60.0f;
        c[2] = (h - 120.0f) / 60.0f;
    } else {
        c[0] = (h - 240.0f) / 60.0f;
        c[1] = 0.0f;
        c[2] = (360.0f - h) / 60.0f;
    }

    BYTE out[3];
    for (int i = 0; i < 3; ++i) {
        float v = c[i] > 1.0f ? 1.0f : c[i];
        // Spreads the channel around 1, from 1 - s to 1 + s, so saturation 0 makes all three
        // channels equal.
        v = 2.0f * s * v + (1.0f - s);
        // Dark colours scale towards black and light ones towards white; at luminance 0.5 both
        // formulas give v / 2. For hue 240, saturation 0.5 and luminance 0.4 the channels are 0.2,
        // 0.2 and 0.6, or bytes 51, 51 and 153.
        if (l < 0.5f)
            v = l * v;
        else
            v = (1.0f - l) * v + 2.0f * l - 1.0f;
        // The factors can push saturation or luminance past 1, so the clamp has to come before the
        // conversion to a byte.
        out[i] = RoundByte(Clamp01(v));
    }
    return Rgb{out[0], out[1], out[2]};
}

OptRectF OffsetRect::Apply(const OptRectF& r) const
{
    OptRectF out;
    out.valid = 1;
    out.x = r.x + r.width * left;
    out.y = r.y + r.height * top;
    // Both insets are fractions of the original width: width 100 with left 0.1 and right 0.2
    // starts 10 further on and is 70 wide. Fractions that add up to more than 1 give a negative
    // width.
    out.width = r.width - r.width * left - r.width * right;
    out.height = r.height - r.height * top - r.height * bottom;
    return out;
}

void OffsetRect::Clamp(float low, float high)
{
    // Works through pointers so the fields themselves change; a NaN fails both tests and stays.
    for (float* v : {&left, &top, &right, &bottom}) {
        if (*v < low)
            *v = low;
        else if (*v > high)
            *v = high;
    }
}

bool OffsetRect::operator!=(const OffsetRect& o) const
{
    return left != o.left || top != o.top || right != o.right || bottom != o.bottom;
}

bool OffsetRect::operator<(const OffsetRect& o) const
{
    // Unlike TripleLess, a NaN decides here: it differs from every value, so the comparison ends
    // at that field with false.
    if (left != o.left) return left < o.left;
    if (top != o.top) return top < o.top;
    if (right != o.right) return right < o.right;
    return bottom < o.bottom;
}

float AlignOffset(int alignment, float start, float outer, float inner, float offset)
{
    // Any alignment other than 1 or 2 keeps this near-end result. With start 0, outer 100, inner
    // 40 and offset 5 the results are 5, 35 for alignment 1 and 65 for alignment 2.
    float result = start + offset;
    if (alignment == 1)
        result += (outer - inner) / 2.0f;
    else if (alignment == 2)
        result += outer - inner;
    return result;
}

} // namespace Qel::Shape::Render
