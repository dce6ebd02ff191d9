/*
 * Picks the base colour by the kind of a Color, and separately recolours an already resolved
 * colour for a drawing's output mode. Neither step calls the other or keeps state, so the caller
 * decides what happens between them. Kinds with plain components are converted directly, while
 * scheme, system and preset colours are looked up by index.
 */
#include "shape/style/coloroutput.h"

#include "platform/win/syscolor.h"
#include "shape/style/color.h"
#include "shape/style/colorcontext.h"

namespace Qel::Shape {

using Render::ResolvedColor;

ResolvedColor ResolveBaseColor(const ColorContext* context, const Color& color)
{
    switch (color.GetKind()) {
    case Color::kSrgb: {
        Rgb rgb = color.GetRgb();
        return ResolvedColor::FromRgb(rgb.red, rgb.green, rgb.blue);
    }
    case Color::kCmyk: {
        Qel::Shape::Cmyk cmyk = color.GetCmyk();
        return ResolvedColor::FromCmyk(cmyk.cyan, cmyk.magenta, cmyk.yellow, cmyk.black);
    }
    case Color::kScheme:
        // HasColor has to be asked first because GetColor throws for an index the scheme lacks;
        // here that case falls through to black.
        if (context && context->HasColor(color.GetIndex())) {
            ResolvedColor out;
            context->GetColor(color.GetIndex(), out);
            return out;
        }
        return ResolvedColor::FromRgb(0, 0, 0);
    case Color::kSystem: {
        // The system colour is read on each call, so a changed desktop setting shows the next time
        // the colour is resolved.
        COLORREF c = GetSysColor(color.GetIndex());
        return ResolvedColor::FromRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    }
    case Color::kPreset: {
        // The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295 and falls
        // through to black.
        uint32_t index = static_cast<uint32_t>(color.GetIndex());
        if (index < static_cast<uint32_t>(Color::kPresetColorCount)) {
            Rgb rgb = PresetColorRgb(static_cast<int32_t>(index));
            return ResolvedColor::FromRgb(rgb.red, rgb.green, rgb.blue);
        }
        return ResolvedColor::FromRgb(0, 0, 0);
    }
    case Color::kScRgb: {
        Rgb rgb = Render::RgbFToRgb(color.GetRgbF());
        return ResolvedColor::FromRgb(rgb.red, rgb.green, rgb.blue);
    }
    case Color::kHueSatLum: {
        HueSatLum hsl = color.GetHueSatLum();
        Rgb rgb = Render::HueSatLumToRgb(hsl.hue, hsl.saturation, hsl.luminance, 1.0f, 1.0f);
        return ResolvedColor::FromRgb(rgb.red, rgb.green, rgb.blue);
    }
    default:
        return ResolvedColor::FromRgb(0, 0, 0);
    }
}

void ApplyColorOutputMode(ResolvedColor& color, ColorOutputMode mode)
{
    switch (mode) {
    case kColorOutputGray:
        color.ToGray();
        break;
    case kColorOutputLightGray:
        color.ToLightGray();
        break;
    case kColorOutputInverseGray:
        color.ToInverseGray();
        break;
    case kColorOutputGray160:
        // The last three modes ignore the colour's own brightness and set a fixed value.
        color.SetRgb(Rgb{160, 160, 160});
        break;
    case kColorOutputWhite:
        color.SetRgb(Rgb{255, 255, 255});
        break;
    case kColorOutputBlack:
        color.SetRgb(Rgb{0, 0, 0});
        break;
    default:
        break;
    }
}

} // namespace Qel::Shape
