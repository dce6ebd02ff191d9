/*
 * Converts between the line child of a drawing node and a pen of the shape library, in both
 * directions. Reading goes through Apply, which has MakePen build a pen from the node's items and
 * hands it to the shape; writing goes through Write, which turns a pen back into the same items.
 * Both use the small kind and style tables and one units-per-inch value, so a line width survives
 * the round trip, while some dash kinds and arrow sizes come back as a near equivalent.
 * ResolveColourRef gives Write its colours as 0x00BBGGRR.
 */
#include "formats/xhtml/xhtmlattributes.h"

#include "shape/core/emu.h"
#include "shape/core/penstyles.h"
#include "shape/form/holders.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/render/shapegeometry.h"
#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/gradientstops.h"
#include "shape/style/pen.h"
#include "shape/style/solidbrush.h"

#include <algorithm>
#include <cmath>

namespace XhtmlAttributesImpl {

using namespace Qel::Shape;

// Falls back to kEmuPerInch without an engine or when the engine's value is not above 0, so that
// Write can divide by the result.
double UnitsPerInch()
{
    const ShapeEngine* engine = ShapeEngine::Instance();
    return engine && engine->unitsPerInch > 0.0f ? engine->unitsPerInch : kEmuPerInch;
}

// An arrow size item (0 small, 1 medium, 2 large) into a pen's arrow size of
// equal width and length; other values give the smallest.
Qel::Shape::Render::ArrowSizeStyle ArrowSizeOf(LONG item)
{
    // The three equal sizes lie on the diagonal of a three by three grid, so items 0, 1 and 2
    // become sizes 0, 4 and 8.
    return item >= 0 && item <= 2 ? static_cast<Qel::Shape::Render::ArrowSizeStyle>(4 * item)
                                  : Qel::Shape::Render::ArrowSizeStyle{};
}

// Keeps one of the two dimensions a size combines: 4 / 3 gives item 1, but so does 5, which
// ArrowSizeOf then turns back into 4. Sizes outside 0 to 8 give item 0.
LONG ArrowSizeItem(int size)
{
    return size >= 0 && size <= 8 ? size / 3 : 0;
}

// Values 1 to 5 pass unchanged and the rest mean no arrow. Write uses it too, as a filter on the
// pen's own styles.
Qel::Shape::Render::ArrowStyle ArrowStyleOf(LONG item)
{
    return item >= 1 && item <= 5 ? static_cast<Qel::Shape::Render::ArrowStyle>(item)
                                  : Qel::Shape::Render::ArrowNone;
}

} // namespace XhtmlAttributesImpl

LONG XhtmlFillItem(const HtmlNodeHolder& holder, HtmlShadingKey key)
{
    // The defaults differ by key: a missing Pattern reads -1 and so stays distinct from a stored
    // 0, which is not so for the keys of the last return.
    if (key == HtmlShadingKey::Background || key == HtmlShadingKey::PatternColour)
        return HtmlGetInt(holder.node, key, 0xFFFFFF);
    if (key == HtmlShadingKey::Pattern) return HtmlGetInt(holder.node, key, -1);
    return HtmlGetInt(holder.node, key, 0);
}

void XhtmlSetHasTextBox(const HtmlNodeHolder& holder)
{
    HtmlSetInt(holder.node, HtmlShapeLayoutKey::HasTextBox, 1, PARAM_UINT8);
}

// Kind 0 (no line) also ends up as a single line here, so a caller has to test for it first, as
// MakePen does.
int LineKindToCompound(LONG kind)
{
    switch (kind) {
    case 2:
        return Qel::Shape::Render::CompoundDouble;
    case 3:
        return Qel::Shape::Render::CompoundThinThick;
    case 4:
        return Qel::Shape::Render::CompoundThickThin;
    case 5:
        return Qel::Shape::Render::CompoundTriple;
    default:
        return Qel::Shape::Render::CompoundSingle;
    }
}

// The result is never 0; "no line" depends on the pen's brush and is decided in Write.
LONG CompoundToLineKind(int compound)
{
    switch (compound) {
    case Qel::Shape::Render::CompoundDouble:
        return 2;
    case Qel::Shape::Render::CompoundThinThick:
        return 3;
    case Qel::Shape::Render::CompoundThickThin:
        return 4;
    case Qel::Shape::Render::CompoundTriple:
        return 5;
    default:
        return 1;
    }
}

// The kind is the index into the table. Kinds 4 and 7 share a style, as do 1 and 8, so
// DashStyleToDashKind returns 4 for 7 and 1 for 8.
int DashKindToDashStyle(LONG kind)
{
    static constexpr int kStyles[] = {
        Qel::Shape::Render::DashSolid,        Qel::Shape::Render::DashDash,
        Qel::Shape::Render::DashSysDash,      Qel::Shape::Render::DashDashDot,
        Qel::Shape::Render::DashLgDashDotDot, Qel::Shape::Render::DashLgDash,
        Qel::Shape::Render::DashLgDashDot,    Qel::Shape::Render::DashLgDashDotDot,
        Qel::Shape::Render::DashDash};
    return kind >= 0 && kind <= 8 ? kStyles[kind] : Qel::Shape::Render::DashSolid;
}

// A style without a kind of its own is written as 0, solid.
LONG DashStyleToDashKind(int dash)
{
    switch (dash) {
    case Qel::Shape::Render::DashDash:
        return 1;
    case Qel::Shape::Render::DashSysDash:
        return 2;
    case Qel::Shape::Render::DashDashDot:
        return 3;
    case Qel::Shape::Render::DashLgDashDotDot:
        return 4;
    case Qel::Shape::Render::DashLgDash:
        return 5;
    case Qel::Shape::Render::DashLgDashDot:
        return 6;
    default:
        return 0;
    }
}

std::unique_ptr<Qel::Shape::Pen> CXHTMLFilter_LineAttr::MakePen(bool roundJoin) const
{
    using namespace Qel::Shape;
    const CZorHtmlNode& line = m_line.node;
    const LONG kind = HtmlGetInt(line, HtmlStrokeKey::Style, 0);
    if (kind == 0) {
        std::unique_ptr<Pen> pen = Pen::CreateDefault();
        // The result is a pen that draws nothing rather than a null pointer, because Apply takes
        // null for a failure and would leave the shape's line as it was.
        if (pen) pen->SetBrush(Pen::BrushPtr::Adopt(EmptyBrush::Create()));
        return pen;
    }
    // Red is in the lowest byte: 0x0000FF is pure red. The line is always opaque, as the node's
    // alpha is not read.
    const auto rgb = static_cast<DWORD>(HtmlGetInt(line, HtmlStrokeKey::Colour, 0));
    const Color color(static_cast<BYTE>(rgb & 0xFF), static_cast<BYTE>(rgb >> 8 & 0xFF),
                      static_cast<BYTE>(rgb >> 16 & 0xFF), 1.0f);
    const double points = HtmlGetInt(line, HtmlStrokeKey::Weight, 0) / 100.0;
    // A Weight of 150 is 1.5 points, or 19050 units at 914400 per inch. The clamp turns a negative
    // weight into 0 and bounds a huge one.
    const auto width =
        static_cast<float>(std::clamp(points / 72.0 * XhtmlAttributesImpl::UnitsPerInch(), 0.0, 1e9));
    return Pen::Create(color, width,
                       static_cast<Qel::Shape::Render::PenCompoundStyle>(LineKindToCompound(kind)),
                       static_cast<Qel::Shape::Render::DashStyle>(
                           DashKindToDashStyle(HtmlGetInt(line, HtmlStrokeKey::Dash, 0))),
                       Qel::Shape::Render::CapRound,
                       roundJoin ? Qel::Shape::Render::JoinRound : Qel::Shape::Render::JoinMiter,
                       XhtmlAttributesImpl::ArrowStyleOf(HtmlGetInt(line, HtmlStrokeKey::StartArrow, 0)),
                       XhtmlAttributesImpl::ArrowSizeOf(HtmlGetInt(line, HtmlStrokeKey::StartArrowSize, 0)),
                       XhtmlAttributesImpl::ArrowStyleOf(HtmlGetInt(line, HtmlStrokeKey::EndArrow, 0)),
                       XhtmlAttributesImpl::ArrowSizeOf(HtmlGetInt(line, HtmlStrokeKey::EndArrowSize, 0)),
                       Qel::Shape::Render::PenAlignCenter);
}

int CXHTMLFilter_LineAttr::Apply(Qel::Shape::Form* form, const Qel::Shape::Theme* theme) const
{
    using namespace Qel::Shape;
    // The theme is only a precondition here; the pen is built from the node's items alone.
    if (!form || !theme) return 0;
    Shape* shape = ShapeHolder(form).Get();
    if (!shape) return 0;
    // Shapes with adjust handles (rounded corners and the like) get round
    // joins, the others sharp corners.
    const ShapeGeometry& geometry = shape->GetEffectiveGeometry();
    const bool roundJoin = geometry.adjustHandles.Get() != nullptr;
    std::unique_ptr<Pen> pen = MakePen(roundJoin);
    if (!pen) return 0;
    // The shape takes over the pen, which must not be used here afterwards.
    shape->SetLine(Qel::Memory::UniquePtr<Pen>::Adopt(std::move(pen)));
    return 1;
}

void CXHTMLFilter_LineAttr::Write(const Qel::Shape::Pen* pen, const Qel::Shape::ColorContext* colors,
                                  const Qel::Shape::Theme* theme) const
{
    using namespace Qel::Shape;
    const CZorHtmlNode& line = m_line.node;
    if (!line.HasAttributes()) return;
    // Without a pen only Style is set; the node's other items stay as they were.
    if (!pen) {
        HtmlSetInt(line, HtmlStrokeKey::Style, 0);
        return;
    }
    HtmlSetInt(line, HtmlStrokeKey::Dash, DashStyleToDashKind(pen->GetDashStyle()));
    const Brush* fill = pen->GetBrush().Get();
    // A missing or empty brush makes Style 0. The items below are written all the same, but
    // MakePen stops at Style 0 and does not read them.
    const bool visible = fill && fill->GetType() != Brush::kEmpty;
    HtmlSetInt(line, HtmlStrokeKey::Style, visible ? CompoundToLineKind(pen->GetCompoundStyle()) : 0);
    // Hundredths of a point, rounded: a 1.5 pt line stays 1.5 pt.
    const double hundredths = std::round(pen->GetWidth() * 7200.0 / XhtmlAttributesImpl::UnitsPerInch());
    // The limits are those of a non-negative LONG, so the cast cannot overflow.
    HtmlSetInt(line, HtmlStrokeKey::Weight, static_cast<LONG>(std::clamp(hundredths, 0.0, 2147483647.0)));
    // Black stays for a brush that is neither solid nor gradient and for a gradient without stops;
    // a gradient line is reduced to its first stop.
    COLORREF rgb = 0;
    if (fill && fill->GetType() == Brush::kSolid) {
        rgb = ResolveColourRef(colors, theme, static_cast<const SolidBrush*>(fill)->GetColor());
    } else if (fill && fill->GetType() == Brush::kGradient) {
        const GradientStop* first = static_cast<const GradientBrush*>(fill)->GetStops().GetStop(0);
        if (first) rgb = ResolveColourRef(colors, theme, first->color);
    }
    HtmlSetInt(line, HtmlStrokeKey::Colour, static_cast<LONG>(rgb), PARAM_ULONG);
    HtmlSetInt(line, HtmlStrokeKey::StartArrow, XhtmlAttributesImpl::ArrowStyleOf(pen->GetHeadArrowStyle()));
    HtmlSetInt(line, HtmlStrokeKey::EndArrow, XhtmlAttributesImpl::ArrowStyleOf(pen->GetTailArrowStyle()));
    HtmlSetInt(line, HtmlStrokeKey::StartArrowSize,
               XhtmlAttributesImpl::ArrowSizeItem(pen->GetHeadArrowSize()), PARAM_UINT8);
    HtmlSetInt(line, HtmlStrokeKey::EndArrowSize, XhtmlAttributesImpl::ArrowSizeItem(pen->GetTailArrowSize()),
               PARAM_UINT8);
}

COLORREF ResolveColourRef(const Qel::Shape::ColorContext* colors, const Qel::Shape::Theme* theme,
                          const Qel::Shape::Color& color)
{
    using namespace Qel::Shape;
    if (!colors || !theme) return 0;
    const Qel::Shape::Render::ResolvedColor resolved = color.Resolve(colors, kColorOutputAsIs);
    BYTE r = resolved.value[0];
    BYTE g = resolved.value[1];
    BYTE b = resolved.value[2];
    // Each ink is added to black and taken from 255: 100 with black 50 gives 105. Without the cap,
    // 200 with black 100 would give -45, which wraps to 211 in a byte.
    if (resolved.model == Qel::Shape::Render::ResolvedColor::kCmyk) {
        const int k = resolved.value[3];
        r = static_cast<BYTE>(255 - std::min(255, resolved.value[0] + k));
        g = static_cast<BYTE>(255 - std::min(255, resolved.value[1] + k));
        b = static_cast<BYTE>(255 - std::min(255, resolved.value[2] + k));
    }
    // Red 255, green 128 and blue 0 become 0x0080FF.
    return static_cast<COLORREF>(r | g << 8 | b << 16);
}
