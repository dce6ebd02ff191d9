/*
 * Translates a shape's numbered properties into the items of stroke, fill and picture nodes that
 * the shape converters have prepared. Colours are resolved through the page's scheme when there is
 * a page, and a gradient's second colour may instead be computed from the first by shifting its
 * lightness in HLS. Several flag properties are matched as whole values, so an unlisted
 * combination takes the normal route. The picture routine also needs the picture's measured size
 * from its caller.
 */
#include "formats/officedrawing/msdoproperties.h"

#include "formats/officedrawing/msdoblipfiles.h"
#include "platform/base/convert.h"
#include "shape/core/colorhls.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Hue, lightness and saturation share this scale, which must also be the one given to HlsToRgb. It
// divides evenly by 6 and 3, so the hue sectors start at whole numbers: red 0, green 80, blue 160.
constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;

// Without a page there is no scheme, and the stored value is returned unresolved.
uint32_t MsdoColor(const CMSDOShape& shape, const CMSDODrawing& drawing, uint32_t id)
{
    const uint32_t stored = GetMsdoPropertyValue(shape, id);
    return drawing.page ? ResolveMsdoColor(stored, drawing.page->scheme) : stored;
}

struct MsdoHls
{
    int hue = 0;
    int lightness = 0;
    int saturation = 0;
};

// Integer conversion with rounding, red in the low byte. Pure red, 0x0000FF, gives hue 0,
// lightness 120 and saturation 240.
MsdoHls MsdoRgbToHls(uint32_t rgb)
{
    const int r = int(rgb & 0xFF), g = int((rgb >> 8) & 0xFF), b = int((rgb >> 16) & 0xFF);
    const int high = std::max({r, g, b}), low = std::min({r, g, b});
    MsdoHls out;
    out.lightness = ((high + low) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    // A grey has no range to divide by, so it leaves here with saturation 0 and the fixed hue 160.
    if (high == low) {
        out.hue = kHlsMax * 2 / 3;
        return out;
    }
    // As high is above low, the sum lies between 1 and 509, so neither saturation divisor can be
    // zero.
    const int sum = high + low, range = high - low;
    out.saturation = out.lightness <= kHlsMax / 2
                         ? (range * kHlsMax + sum / 2) / sum
                         : (range * kHlsMax + (2 * kRgbMax - sum) / 2) / (2 * kRgbMax - sum);
    const int rd = ((high - r) * (kHlsMax / 6) + range / 2) / range;
    const int gd = ((high - g) * (kHlsMax / 6) + range / 2) / range;
    const int bd = ((high - b) * (kHlsMax / 6) + range / 2) / range;
    // On a tie red is preferred, then green. Red 255 with blue 128 gives 20 - 40 = -20, which the
    // next line wraps to 220.
    int hue = r == high ? bd - gd : g == high ? kHlsMax / 3 + rd - bd : kHlsMax * 2 / 3 + gd - rd;
    if (hue < 0) hue += kHlsMax;
    if (hue > kHlsMax) hue -= kHlsMax;
    out.hue = hue;
    return out;
}

// A double into the integer range before it is truncated.
LONG MsdoTruncate(double value)
{
    // NaN is the one value unequal to itself. The clamp would let it through, and casting it to
    // LONG is undefined.
    if (!(value == value)) return 0;
    return LONG(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
}

void SetBlipFill(const CMSDOShape& shape, CMSDODrawing& drawing, const CZorHtmlNode& fill, LONG kind,
                 LONG mode)
{
    HtmlSetInt(fill, HtmlShadingKey::Kind, kind, PARAM_ULONG);
    std::string path;
    const uint32_t index = GetMsdoPropertyValue(shape, 390);
    // An index of 0 or past the blip store names no picture.
    if (drawing.group && index >= 1 && index <= drawing.group->blips.size())
        path = GetMsdoBlipPath(drawing.group->blips[index - 1]);
    // The path is written even when it is empty, so the node keeps its picture kind without a
    // picture.
    HtmlSetString(fill, HtmlShadingKey::Picture, QelUtf8ToUtf16(path));
    HtmlSetInt(fill, HtmlShadingKey::PictureFrame, mode, PARAM_ULONG);
    for (HtmlShadingKey key :
         {HtmlShadingKey::Carried0A, HtmlShadingKey::Carried09, HtmlShadingKey::Carried08})
        HtmlSetInt(fill, key, 0, PARAM_ULONG);
}

// Sets both colours, then works out kind, angle and focus by gradient type, and writes the items
// once at the end.
void SetGradientFill(const CMSDOShape& shape, const CMSDODrawing& drawing, const CZorHtmlNode& fill,
                     uint32_t type)
{
    uint32_t first = MsdoColor(shape, drawing, 385);
    uint32_t second = MsdoColor(shape, drawing, 387);
    // With this bit set, property 387 holds a recipe and not a colour, so it is read again
    // unresolved. This has to happen before the exchange below, because the recipe applies to the
    // first colour.
    if (GetMsdoPropertyValue(shape, 412) & 8)
        second = MsdoDerivedGradientColor(first, GetMsdoPropertyValue(shape, 387));
    LONG kind = 4, angle = 0, focusX = 0, focusY = 0;
    bool exchange = false;
    // The whole part of a signed 16.16 number: 0xFFA60000 gives -90, and a fraction such as 0x8000
    // gives 0.
    const auto integral = [&shape](uint32_t id) { return int32_t(GetMsdoPropertyValue(shape, id)) >> 16; };
    if (type == 5) {
        // Either horizontal edge with a whole part other than zero puts the focus at 100; the
        // vertical pair works the same way.
        focusX = integral(397) != 0 || integral(399) != 0 ? 100 : 0;
        focusY = integral(398) != 0 || integral(400) != 0 ? 100 : 0;
    } else if (type == 6) {
        focusX = focusY = 50;
        exchange = GetMsdoPropertyValue(shape, 396) == 0;
    } else {
        kind = 1;
        angle = integral(395);
        // The focus is a plain signed number, not 16.16 like the angle.
        const int32_t focus = int32_t(GetMsdoPropertyValue(shape, 396));
        LONG result = 0;
        if (angle == 0) {
            exchange = focus == 50;
        } else if (angle == -90 || angle == -135 || angle == -45) {
            // These three angles are turned positive and the focus is restated. Angle -90 with
            // focus -50 becomes angle 90, focus 50 and exchanged colours; with focus 0 it becomes
            // 100 and the colours stay. Other angles pass through with focus 0.
            angle = -angle;
            if (focus == 0) result = 100;
            if (focus == 50 || focus == -50) result = 50;
            exchange = focus == -50;
        }
        focusX = focusY = result;
    }
    if (exchange) std::swap(first, second);
    HtmlSetInt(fill, HtmlShadingKey::Kind, 8, PARAM_ULONG);
    HtmlSetInt(fill, HtmlShadingKey::Background, LONG(first & 0xFFFFFF), PARAM_ULONG);
    HtmlSetInt(fill, HtmlShadingKey::PatternColour, LONG(second & 0xFFFFFF), PARAM_ULONG);
    HtmlSetInt(fill, HtmlShadingKey::GradientKind, kind, PARAM_ULONG);
    HtmlSetInt(fill, HtmlShadingKey::GradientAngle, angle, PARAM_ULONG);
    HtmlSetInt(fill, HtmlShadingKey::Carried0F, 255, PARAM_INT32);
    HtmlSetInt(fill, HtmlShadingKey::Carried13, 50, PARAM_ULONG);
    HtmlSetInt(fill, HtmlShadingKey::FocusX, focusX, PARAM_ULONG);
    HtmlSetInt(fill, HtmlShadingKey::FocusY, focusY, PARAM_ULONG);
    HtmlSetInt(fill, HtmlShadingKey::Opacity, FixedToOpacity(GetMsdoPropertyValue(shape, 386)), PARAM_ULONG);
    HtmlSetInt(fill, HtmlShadingKey::SecondOpacity, FixedToOpacity(GetMsdoPropertyValue(shape, 388)),
               PARAM_ULONG);
}

} // namespace

int MsdoColorHue(uint32_t rgb)
{
    return MsdoRgbToHls(rgb).hue;
}

int MsdoColorLightness(uint32_t rgb)
{
    return MsdoRgbToHls(rgb).lightness;
}

int MsdoColorSaturation(uint32_t rgb)
{
    return MsdoRgbToHls(rgb).saturation;
}

// Hue is clamped and not wrapped, so 250 becomes 240 and not 10.
uint32_t MsdoColorFromHls(int hue, int lightness, int saturation)
{
    lightness = std::clamp(lightness, 0, kHlsMax);
    saturation = std::clamp(saturation, 0, kHlsMax);
    hue = std::clamp(hue, 0, kHlsMax);
    return Qel::Shape::HlsToRgb(hue, lightness, saturation, kHlsMax);
}

uint32_t MsdoDerivedGradientColor(uint32_t first, uint32_t stored)
{
    // The outer bytes mark a recipe; a value without that mark gives white.
    if ((stored & 0xFF0000FF) != 0x100000F0) return 0xFFFFFF;
    // The third byte is the share of the colour to keep, so 255 leaves the lightness alone. The
    // second byte picks the direction: 1 darkens, others lighten. From lightness 120, 0x107F01F0
    // has k = 128 and gives 120 - 60 = 60, while 0x107F02F0 gives 120 + 60 = 180.
    const int k = 255 - int((stored >> 16) & 0xFF);
    const MsdoHls hls = MsdoRgbToHls(first);
    const int lightness = ((stored >> 8) & 0xFF) == 1 ? hls.lightness - k * hls.lightness / 255
                                                      : hls.lightness + (kHlsMax - hls.lightness) * k / 255;
    return MsdoColorFromHls(hls.hue, lightness, hls.saturation);
}

// Not a plain offset: 2 and 3 map to 4 and 3. Unknown styles give 0, the style the stroke routine
// also writes for no line.
LONG MsdoLineStyle(const CMSDOShape& shape)
{
    switch (GetMsdoPropertyValue(shape, 461)) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 4;
    case 3:
        return 3;
    case 4:
        return 5;
    default:
        return 0;
    }
}

LONG MsdoLineDashing(const CMSDOShape& shape)
{
    // Indexed by the stored dash. Stored 2, 3 and 6 share one result, so the mapping cannot be
    // reversed; numbers past the table give 0.
    static constexpr LONG kDashes[] = {0, 1, 2, 2, 4, 8, 2, 5, 3, 6, 7};
    const uint32_t stored = GetMsdoPropertyValue(shape, 462);
    return stored < std::size(kDashes) ? kDashes[stored] : 0;
}

LONG MsdoLineWidth(const CMSDOShape& shape)
{
    if (!shape.properties) return 75;
    // A point is 12700 EMU, so dividing by 127 gives hundredths of a point: 9525 becomes 75.
    // Widths under 127 would come out as 0 and take the default instead.
    const uint32_t width = GetMsdoPropertyValue(shape, 459) / 127;
    return width ? LONG(width) : 75;
}

int MsdoShapeStroke(const CMSDOShape& shape, const CMSDODrawing& drawing, const CZorHtmlNode& stroke)
{
    const uint32_t flags = GetMsdoPropertyValue(shape, 511);
    // For these exact values, or when the shape has no line properties, the node gets style 0 and
    // no other item.
    if (flags == 0x00080000 || flags == 0x00090000 || flags == 0x00090001 || !shape.properties ||
        !HasMsdoLineProperties(shape.properties.get()) || flags == 0x000E0006) {
        HtmlSetInt(stroke, HtmlStrokeKey::Style, 0, PARAM_INT32);
        return 1;
    }
    HtmlSetInt(stroke, HtmlStrokeKey::Colour, LONG(MsdoColor(shape, drawing, 448)), PARAM_ULONG);
    HtmlSetInt(stroke, HtmlStrokeKey::Style, MsdoLineStyle(shape), PARAM_INT32);
    HtmlSetInt(stroke, HtmlStrokeKey::Dash, MsdoLineDashing(shape), PARAM_INT32);
    HtmlSetInt(stroke, HtmlStrokeKey::Weight, MsdoLineWidth(shape), PARAM_INT32);
    HtmlSetInt(stroke, HtmlStrokeKey::Carried05, 1, PARAM_INT32);
    HtmlSetInt(stroke, HtmlStrokeKey::StartArrow, LONG(GetMsdoPropertyValue(shape, 464)), PARAM_INT32);
    HtmlSetInt(stroke, HtmlStrokeKey::EndArrow, LONG(GetMsdoPropertyValue(shape, 465)), PARAM_INT32);
    // One size per line end: the arrow length stands for it.
    HtmlSetInt(stroke, HtmlStrokeKey::StartArrowSize, LONG(GetMsdoPropertyValue(shape, 467)), PARAM_UINT8);
    HtmlSetInt(stroke, HtmlStrokeKey::EndArrowSize, LONG(GetMsdoPropertyValue(shape, 469)), PARAM_UINT8);
    return 1;
}

int MsdoShapeFill(const CMSDOShape& shape, CMSDODrawing& drawing, const CZorHtmlNode& fill)
{
    if (shape.properties) {
        const uint32_t flags = GetMsdoPropertyValue(shape, 447);
        // The listed values mean no fill and must be tested before the fill type, which may still
        // be stored.
        if (flags == 0x00100000 || flags == 0x00110000 || flags == 0x00110001 || flags == 0x001E000C ||
            flags == 0x00150001) {
            HtmlSetInt(fill, HtmlShadingKey::Kind, 0, PARAM_ULONG);
            return 1;
        }
    }
    const uint32_t type = GetMsdoPropertyValue(shape, 384);
    switch (type) {
    case 0:
        HtmlSetInt(fill, HtmlShadingKey::Kind, 1, PARAM_ULONG);
        HtmlSetInt(fill, HtmlShadingKey::Background, LONG(MsdoColor(shape, drawing, 385) & 0xFFFFFF),
                   PARAM_ULONG);
        HtmlSetInt(fill, HtmlShadingKey::PatternColour, LONG(MsdoColor(shape, drawing, 387) & 0xFFFFFF),
                   PARAM_ULONG);
        HtmlSetInt(fill, HtmlShadingKey::Opacity, FixedToOpacity(GetMsdoPropertyValue(shape, 386)),
                   PARAM_ULONG);
        HtmlSetInt(fill, HtmlShadingKey::SecondOpacity, FixedToOpacity(GetMsdoPropertyValue(shape, 388)),
                   PARAM_ULONG);
        break;
    case 1:
        SetBlipFill(shape, drawing, fill, 4, 0);
        break;
    case 2:
        SetBlipFill(shape, drawing, fill, 2, 0);
        break;
    case 3:
        SetBlipFill(shape, drawing, fill, 2, 5);
        break;
    case 5:
    case 6:
    case 7:
        SetGradientFill(shape, drawing, fill, type);
        break;
    // Type 4 and types above 7 set no items, so the caller appends an empty fill node.
    default:
        break;
    }
    return 1;
}

LONG MsdoPictureContrast(uint32_t value)
{
    if (value == 0) return 0;
    // 0x10000 is neutral and gives 0. Below it the scale is linear, 0x8000 giving -50; above it
    // reciprocal, 0x20000 giving 100 - 50 = 50, so large values approach 100 without passing it.
    const int64_t contrast =
        value >= 0x10000 ? 100 - int64_t(6553600u / value) : int64_t(value) * 100 / 65536 - 100;
    return LONG(std::clamp<int64_t>(contrast, -100, 100));
}

LONG MsdoPictureBrightness(uint32_t value)
{
    // A bit in this nibble marks a negative number, and the unsigned subtraction yields its size:
    // 0xFFFFC000 becomes 16384 and then -50, while 16384 itself gives 50.
    const int64_t brightness =
        (value & 0x0F000000) ? -int64_t(uint32_t(0u - value) / 327) : int64_t(value / 327);
    return LONG(std::clamp<int64_t>(brightness, -100, 100));
}

void MsdoPictureAdjust(const CMSDOShape& shape, const CZorHtmlNode& picture, LONG width, LONG height)
{
    const auto crop = [&shape](uint32_t id, LONG size) {
        // The stored crop is a 16.16 fraction of the side it cuts: 0x4000 on a width of 400 gives
        // 100.
        return MsdoTruncate(FixedToDegrees(GetMsdoPropertyValue(shape, id)) * double(size));
    };
    HtmlSetInt(picture, HtmlPictureKey::CropLeft, crop(258, width), PARAM_ULONG);
    HtmlSetInt(picture, HtmlPictureKey::CropRight, crop(259, width), PARAM_ULONG);
    HtmlSetInt(picture, HtmlPictureKey::CropTop, crop(256, height), PARAM_ULONG);
    HtmlSetInt(picture, HtmlPictureKey::CropBottom, crop(257, height), PARAM_ULONG);
    // A stored 0 leaves the item unset, and the same holds for brightness.
    if (const uint32_t contrast = GetMsdoPropertyValue(shape, 264))
        HtmlSetInt(picture, HtmlPictureKey::Contrast, MsdoPictureContrast(contrast), PARAM_INT8);
    if (const uint32_t brightness = GetMsdoPropertyValue(shape, 265))
        HtmlSetInt(picture, HtmlPictureKey::Brightness, MsdoPictureBrightness(brightness), PARAM_INT8);
    // Two exact values choose a colour mode; for others the item stays unset.
    const uint32_t mode = GetMsdoPropertyValue(shape, 319);
    if (mode == 0x00060004) HtmlSetInt(picture, HtmlPictureKey::ColourMode, 1, PARAM_UINT8);
    if (mode == 0x00060006) HtmlSetInt(picture, HtmlPictureKey::ColourMode, 2, PARAM_UINT8);
}
