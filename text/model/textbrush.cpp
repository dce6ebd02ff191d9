/*
 * Holds the fill and outline of text, moves the fill to and from parameter sets, and turns colors
 * and fills into ARGB values and GDI+ brushes. For painting, MakeTextFillBrush chooses by the type
 * of the fill and resolves scheme colors through the theme and the color map, both of which it
 * needs.
 */
#include "text/model/textbrush.h"

#include "platform/gdiplus/brush.h"
#include "shape/editor/brushconverter.h"
#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/imagebrush.h"
#include "shape/style/pen.h"
#include "shape/style/shapesurface.h"
#include "shape/style/solidbrush.h"
#include "shape/style/theme.h"
#include "text/paint/textfillbrush.h"

using Qel::Shape::Brush;
using Qel::Shape::Color;

CZorTextBrush::CZorTextBrush() = default;
CZorTextBrush::CZorTextBrush(const CZorTextBrush& other) : m_brush(other.m_brush), m_outline(other.m_outline)
{}

CZorTextBrush::CZorTextBrush(const Color& color)
    : m_brush(BrushHandle::Adopt(Qel::Shape::SolidBrush::Create(color)))
{}

CZorTextBrush::CZorTextBrush(const CQelParameterSet& holder)
{
    // The result is dropped: a holder without a fill simply leaves the brush empty.
    Load(holder);
}

CZorTextBrush::CZorTextBrush(const BrushHandle& brush) : m_brush(brush) {}

CZorTextBrush::~CZorTextBrush() = default;

CZorTextBrush& CZorTextBrush::operator=(const CZorTextBrush& other)
{
    m_brush = other.m_brush;
    m_outline = other.m_outline;
    return *this;
}

void CZorTextBrush::SetBrush(const BrushHandle& brush)
{
    m_brush = brush;
}

void CZorTextBrush::SetOutline(const PenHandle& outline)
{
    m_outline = outline;
}

bool CZorTextBrush::operator==(const CZorTextBrush& other) const
{
    return BrushHandle::Equals(m_brush, other.m_brush.Get()) &&
           PenHandle::Equals(m_outline, other.m_outline.Get());
}

bool CZorTextBrush::GetSolidColor(Color& out) const
{
    if (m_brush.IsEmpty() || m_brush->GetType() != Brush::kSolid) return false;
    const auto& solid = static_cast<const Qel::Shape::SolidBrush&>(*m_brush);
    // A solid brush can lack a color in its bag. That counts as having none, and out keeps its
    // value.
    if (!solid.GetBag()->Contains(Qel::Shape::BrushKey::SolidColor)) return false;
    out = solid.GetColor();
    return true;
}

int CZorTextBrush::Save(CQelParameterSet& holder)
{
    // An empty brush returns before the holder is touched. Only the fill is written; the outline
    // is not saved.
    if (m_brush.IsEmpty()) return 0;
    if (!PrepareTextSet(holder, ZorTextClass::Brush)) return 0;
    if (!holder->CreateSubSet(ZorBrushKey::Fill, Qel::Shape::ParameterSet::BrushSetId)) return 0;
    IQelParameterSet* converted = Qel::Shape::BrushToParameterSet(*m_brush);
    if (!converted) return 0;
    return holder->SetSubSet(ZorBrushKey::Fill, converted) ? 1 : 0;
}

int CZorTextBrush::Load(const CQelParameterSet& holder)
{
    if (!holder.Get()) return 0;
    CQelParameterSet sub;
    if (!ParamGetSubSet(holder, ZorBrushKey::Fill, sub)) return 0;
    // From here on the old brush is replaced, even if the set yields no brush and the result is 0.
    // Without a Fill set the old brush stays.
    m_brush = Qel::Shape::CreateBrushFromParameterSet(sub);
    return m_brush.IsEmpty() ? 0 : 1;
}

DWORD ColorToArgbRaw(const Color* color)
{
    // No color means opaque black.
    if (!color) return 0xFF000000;
    const Qel::Shape::Rgb rgb = color->GetRgb();
    // Alpha is fixed at 255, so a transparency of the color is not carried over. Red 255, green
    // 128 and blue 0 give 0xFFFF8000.
    return 0xFF000000 | DWORD(rgb.red) << 16 | DWORD(rgb.green) << 8 | rgb.blue;
}

DWORD ColorToArgb(const Qel::Shape::ColorMap* colorMap, const Qel::Shape::Theme* theme, const Color* color,
                  Qel::Shape::ColorOutputMode outputMode)
{
    // Scheme colors need both the theme and the map. If either is absent the plain RGB is used and
    // the output mode has no effect.
    if (!color || !theme || !colorMap) return ColorToArgbRaw(color);
    const Qel::Shape::SchemeColorContext context(theme->GetColorScheme(true), colorMap);
    return color->Resolve(&context, outputMode).ToArgb();
}

std::unique_ptr<Color> MakeWhiteColor()
{
    return std::make_unique<Color>(Color::FromRgb(255, 255, 255));
}

std::unique_ptr<Color> CloneShapeColor(const Color* color)
{
    return color ? color->Clone() : nullptr;
}

std::unique_ptr<Qel::Gdiplus::Brush>
MakeTextFillBrush(const CZorTextBrush& brush, const Qel::Shape::ColorMap* colorMap,
                  const Qel::Shape::Theme* theme, Qel::Shape::ColorOutputMode outputMode,
                  const TextFillRect& run, int picturePercent, const float* pictureOffset)
{
    // Null tells the caller that no brush could be made, unlike an empty fill, which gives a brush
    // with alpha 0.
    if (!theme || !colorMap) return nullptr;
    const CZorTextBrush::BrushHandle& fill = brush.GetBrush();
    if (fill.IsEmpty()) return std::make_unique<Qel::Gdiplus::SolidBrush>(0x00000000);
    switch (fill->GetType()) {
    case Brush::kEmpty:
        // Alpha 0 again, so nothing shows although the color bits are white.
        return std::make_unique<Qel::Gdiplus::SolidBrush>(0x00FFFFFF);
    case Brush::kSolid: {
        Color color;
        // A solid fill without a stored color paints nothing instead of falling back to black.
        if (!brush.GetSolidColor(color)) return std::make_unique<Qel::Gdiplus::SolidBrush>(0x00000000);
        return std::make_unique<Qel::Gdiplus::SolidBrush>(ColorToArgb(colorMap, theme, &color, outputMode));
    }
    case Brush::kGradient: {
        // The cast is checked in spite of the type code, so a brush of another class ends in null
        // and is not misread.
        const auto* gradient = dynamic_cast<const Qel::Shape::GradientBrush*>(fill.Get());
        if (!gradient) return nullptr;
        const Qel::Shape::SchemeColorContext context(theme->GetColorScheme(false), colorMap);
        // The run comes as edges and the bounds take a size: left 10 and right 60 give a width of
        // 50.
        const Qel::Shape::OptRectF bounds{1, run.left, run.top, run.right - run.left, run.bottom - run.top};
        return MakeTextGradientBrush(outputMode, &context, *gradient, bounds);
    }
    case Brush::kImage: {
        const auto* picture = dynamic_cast<const Qel::Shape::ImageBrush*>(fill.Get());
        if (!picture) return nullptr;
        // Edges become a size here as well; the picture's scale and offset are passed on
        // unchanged.
        return MakeTextPictureBrush(*picture, run.left, run.top, run.right - run.left, run.bottom - run.top,
                                    picturePercent, pictureOffset, outputMode);
    }
    // Fill types without a case of their own get a transparent brush, not null, so the caller
    // still has something to paint with.
    default:
        return std::make_unique<Qel::Gdiplus::SolidBrush>(0x00000000);
    }
}
