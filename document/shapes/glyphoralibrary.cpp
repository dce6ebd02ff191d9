/*
 * Turns text into a vector outline fitted to a rectangle and offers this as named procedures of a
 * registered module. The procedures share a GlyphoraObject passed as an untyped handle: SetInfo
 * stores text, font and shape, DrawObj builds the outline from them, and FacePathClone hands out a
 * copy. SetInfo leaves an earlier outline in place, so DrawObj must run again after it. DrawObj
 * paints nothing; the outline is its whole result.
 */
#include "document/shapes/glyphoralibrary.h"

#include "platform/gdiplus/matrix.h"
#include "platform/gdiplus/path.h"
#include "platform/gdiplus/text.h"
#include "platform/win/module.h"

#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#include <string>

using namespace Qel::Gdiplus;

const WCHAR kGlyphoraModuleName[] = u"ZorGlyphoraDll.dll";

namespace {

enum GlyphoraShape : int
{
    kPlain = 0,
    kSlantUp = 1,
    kSlantDown = 2,
    kArchUp = 3,
    kArchDown = 4,
    kWave = 5,
    kInflate = 6,
};

// How far a slant or a curved band moves the text, as a share of the height.
constexpr float kSlant = 0.25f;

struct GlyphoraObject
{
    tagTEXTURECREATEINFO info;
    std::u16string text;
    std::unique_ptr<GraphicsPath> face;
};

// A point of the unit square (u across, v down) on the curved band.
PointF Bend(int shape, float u, float v, const RectF& r)
{
    const double pi = std::numbers::pi;
    const double cx = r.X + r.Width / 2.0;
    switch (shape) {
    case kArchUp: {
        // Along the upper half of an ellipse, the text's top on the outside.
        const double angle = pi * (1.0 - u);
        // The outer edge has radius 1 and the inner one 0.5, so at u = 0.5 the text runs from the
        // rectangle's top (v = 0) to its middle (v = 1).
        const double radius = 1.0 - 0.5 * v;
        return PointF{float(cx + std::cos(angle) * r.Width / 2.0 * radius),
                      float(r.Y + r.Height - std::sin(angle) * r.Height * radius)};
    }
    case kArchDown: {
        // Along the lower half, the text's top on the inside.
        const double angle = pi * (1.0 - u);
        const double radius = 0.5 + 0.5 * v;
        return PointF{float(cx + std::cos(angle) * r.Width / 2.0 * radius),
                      float(r.Y + std::sin(angle) * r.Height * radius)};
    }
    case kWave: {
        // The band takes 0.75 of the height and shift runs from 0 to 0.25, so the wave stays
        // inside the rectangle: at u = 0.25 it covers 0 to 0.75, at u = 0.75 it covers 0.25 to 1.
        const double shift = kSlant / 2.0 * (1.0 - std::sin(2.0 * pi * u));
        return PointF{float(r.X + u * r.Width), float(r.Y + r.Height * (shift + v * (1.0 - kSlant)))};
    }
    case kInflate: {
        // Half the height at both ends and all of it at u = 0.5; measuring v from 0.5 keeps the
        // text centred.
        const double height = 1.0 - kSlant * 2.0 + kSlant * 2.0 * std::sin(pi * u);
        return PointF{float(r.X + u * r.Width), float(r.Y + r.Height * (0.5 + (v - 0.5) * height))};
    }
    default:
        return PointF{float(r.X + u * r.Width), float(r.Y + v * r.Height)};
    }
}

void* CreateObj()
{
    // Null when memory runs out; the other procedures accept a null object.
    return new (std::nothrow) GlyphoraObject();
}

void SetInfo(void* object, const tagTEXTURECREATEINFO* info)
{
    auto* o = static_cast<GlyphoraObject*>(object);
    if (!o || !info) return;
    o->info = *info;
    // DrawObj reads the name as a NUL-terminated string, so it must end even if the caller filled
    // the whole array.
    o->info.font.lfFaceName[LF_FACESIZE - 1] = 0;
    o->text = info->text ? std::u16string(info->text) : std::u16string();
    // The text was copied above; keeping the caller's pointer could leave it dangling.
    o->info.text = nullptr;
}

void DrawObj(void* object, HDC, RECT rect, int, int, int, int, int, int, int)
{
    auto* o = static_cast<GlyphoraObject*>(object);
    if (!o) return;
    // Dropped first, so that each early return below leaves no outline and FacePathClone gives
    // null, not a stale shape.
    o->face.reset();
    const RectF target{float(rect.left), float(rect.top), float(rect.right - rect.left),
                       float(rect.bottom - rect.top)};
    if (o->text.empty() || target.Width <= 0 || target.Height <= 0) return;

    const LOGFONTW& font = o->info.font;
    const FontFamily family(font.lfFaceName[0] ? font.lfFaceName : u"DejaVu Sans");
    const INT style = (font.lfWeight >= 600 ? FontStyleBold : 0) | (font.lfItalic ? FontStyleItalic : 0);
    // A LOGFONT height may be negative, so its magnitude counts. The outline is scaled to the
    // target later, so this does not set the final size.
    const float em = font.lfHeight ? float(std::abs(font.lfHeight)) : 10.0f;
    auto path = std::make_unique<GraphicsPath>(FillMode::Winding);
    if (path->AddString(o->text.c_str(), INT(o->text.size()), &family, style, em, PointF{0, 0}) !=
            Status::Ok ||
        path->GetPointCount() == 0)
        return;
    RectF bounds;
    path->GetBounds(&bounds);
    if (bounds.Width <= 0 || bounds.Height <= 0) return;

    const int shape = o->info.shapeIndex;
    const bool curved = shape == kArchUp || shape == kArchDown || shape == kWave || shape == kInflate;
    // Straight shapes map the outline onto a parallelogram (top-left,
    // top-right, bottom-left corners): curves stay exact.
    PointF corners[3] = {
        {target.X, target.Y}, {target.X + target.Width, target.Y}, {target.X, target.Y + target.Height}};
    // The fourth corner follows from the other three: for a height of 100 the left edge runs from
    // 25 to 100 and the right one from 0 to 75.
    if (shape == kSlantUp) {
        corners[0].Y += target.Height * kSlant;
    } else if (shape == kSlantDown) {
        corners[1].Y += target.Height * kSlant;
        corners[2].Y -= target.Height * kSlant;
    }
    if (curved) {
        // First into the unit square, flattened finely for the target's size.
        const PointF unit[3] = {{0, 0}, {1, 0}, {0, 1}};
        Matrix toUnit(bounds, unit);
        path->Transform(&toUnit);
        const float scale = std::max(target.Width, target.Height);
        // The tolerance is in unit-square terms: a 400 by 100 target gives 0.2 / 400 = 0.0005.
        // Flattening must precede Bend, which is not affine, so moving a curve's control points
        // would not bend the curve itself.
        path->Flatten(nullptr, 0.2f / std::max(scale, 1.0f));
        std::vector<PointF> points = path->Points();
        for (PointF& p : points)
            p = Bend(shape, p.X, p.Y, target);
        std::vector<BYTE> types = path->Types();
        o->face = std::make_unique<GraphicsPath>(points.data(), types.data(), INT(points.size()),
                                                 FillMode::Winding);
        return;
    }
    Matrix map(bounds, corners);
    path->Transform(&map);
    o->face = std::move(path);
}

GraphicsPath* FacePathClone(void* object)
{
    auto* o = static_cast<GlyphoraObject*>(object);
    return o && o->face ? o->face->Clone() : nullptr;
}

void DeleteObj(void* object)
{
    delete static_cast<GlyphoraObject*>(object);
}

} // namespace

HMODULE RegisterGlyphoraLibrary()
{
    static HMODULE module = [] {
        HMODULE m = QelRegisterModule(kGlyphoraModuleName);
        // The static_cast makes the compiler check the function against the header's type before
        // reinterpret_cast discards its signature.
        QelRegisterModuleProc(m, "XGL_CreateObj",
                              reinterpret_cast<FARPROC>(static_cast<XGL_CreateObjFn>(&CreateObj)));
        QelRegisterModuleProc(m, "XGL_SetInfo",
                              reinterpret_cast<FARPROC>(static_cast<XGL_SetInfoFn>(&SetInfo)));
        QelRegisterModuleProc(m, "XDO_DrawObj",
                              reinterpret_cast<FARPROC>(static_cast<XDO_DrawObjFn>(&DrawObj)));
        QelRegisterModuleProc(
            m, "XDO_Get2DFacePathClone",
            reinterpret_cast<FARPROC>(static_cast<XDO_Get2DFacePathCloneFn>(&FacePathClone)));
        QelRegisterModuleProc(m, "XGL_DeleteObj",
                              reinterpret_cast<FARPROC>(static_cast<XGL_DeleteObjFn>(&DeleteObj)));
        return m;
    }();
    return module;
}
