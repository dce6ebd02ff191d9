// Render pens: one configured layer pen each, from the line properties.
#include "shape/core/penstyles.h"
#include "shape/render/gdiplus/gdiplusimpl.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <typeinfo>
#include <vector>

namespace Qel::Shape::Render::GdiplusImpl {

namespace {

// Compound arrays (pairs of start and end fractions across the width) for
// the whole width, the first half and the second half of a stroke.
struct CompoundArrays
{
    // Each list runs from 0 to 1 across the pen width, so first stays within 0 to 0.5 and second
    // within 0.5 to 1.
    std::vector<float> whole, first, second;
};

// The table is built once, on the first call, and lives until the program ends, so the returned
// reference stays valid. A style out of range falls back to entry 0.
const CompoundArrays& compoundArrays(int32_t style)
{
    // The whole width's stripes, and the same squeezed into either half.
    static const std::vector<CompoundArrays> table = [] {
        std::vector<CompoundArrays> arrays;
        for (int32_t s = 0; s < PenCompoundStyleCount; ++s) {
            int count = 0;
            const float* whole = GetCompoundArray(s, count);
            CompoundArrays a;
            for (int i = 0; i < count; ++i) {
                a.whole.push_back(whole[i]);
                // A stripe from 0.2 to 0.6 becomes 0.1 to 0.3 in the first half and 0.6 to 0.8 in
                // the second.
                a.first.push_back(whole[i] * 0.5f);
                a.second.push_back(0.5f + whole[i] * 0.5f);
            }
            arrays.push_back(std::move(a));
        }
        return arrays;
    }();
    return style >= 0 && style < PenCompoundStyleCount ? table[size_t(style)] : table[0];
}

// A scale factor of the world limited by the width class of the pen.
float limitScale(float f, float w)
{
    // Up to a factor of 2 the factor itself is kept, except that pens of width 2 or more are not
    // enlarged: 1.5 stays 1.5 at width 1 but becomes 1 at width 3. Above 2 only the width decides,
    // so a factor of 5 gives 2 at width 1.
    if (f <= 2) return w >= 2 ? std::min(f, 1.0f) : f;
    if (w < 0.4f) return 4;
    if (w <= 1) return 2;
    if (w < 2) return 1.5f;
    return 1;
}

// The open arrow's base inset by arrow size.
float openArrowInset(int32_t size)
{
    static const float inset[9] = {0.9f, 1.3f, 1.9f, 0.8f, 1.0f, 1.4f, 0.65f, 0.8f, 1.05f};
    return size >= 0 && size < 9 ? inset[size] : 0.0f;
}

} // namespace

// The rounded pen width r picks the row and size the column. A triangle with r = 2 and size 4
// takes row 1 and gives 4 by 4. An unknown style or size gives a zero size.
SizeF GetArrowheadSize(int32_t style, int r, int32_t size)
{
    // Width / length in pen widths, by size 0 to 8.
    static const float filled[3][9][2] = {
        {{2, 2}, {2, 3}, {2, 6}, {3, 2}, {3, 3}, {3, 6}, {6, 2}, {6, 3}, {6, 6}},
        {{3, 3}, {3, 4}, {3, 7}, {4, 3}, {4, 4}, {4, 7}, {7, 3}, {7, 4}, {7, 7}},
        {{2, 2}, {2, 3}, {2, 5}, {3, 2}, {3, 3}, {3, 5}, {5, 2}, {5, 3}, {5, 5}},
    };
    static const float open[3][9][2] = {
        {{3, 6}, {3, 9}, {3, 13}, {4.5f, 6}, {4.5f, 9}, {4.5f, 12}, {7, 6}, {7, 8}, {7, 12}},
        {{2, 3}, {2, 5}, {2, 7}, {2.5f, 3}, {2.5f, 5}, {2.5f, 7}, {3.5f, 3}, {3.5f, 4}, {3.5f, 6}},
        {{1.25f, 2.9f},
         {1.25f, 4.3f},
         {1.25f, 6.3f},
         {1.75f, 2.7f},
         {1.75f, 3.95f},
         {1.75f, 5.85f},
         {2.5f, 2.6f},
         {2.5f, 3.7f},
         {2.5f, 5.5f}},
    };
    if (size < 0 || size > 8) return SizeF{};
    if (style == ArrowOpen) {
        // The row limits differ from those of the filled heads: r = 1 is still row 0 here but
        // already row 1 there.
        const int row = r <= 1 ? 0 : r == 2 ? 1 : 2;
        return SizeF{open[row][size][0], open[row][size][1]};
    }
    if (style == ArrowTriangle || style == ArrowStealth || style == ArrowDiamond || style == ArrowOval) {
        const int row = r <= 0 ? 0 : r <= 2 ? 1 : 2;
        return SizeF{filled[row][size][0], filled[row][size][1]};
    }
    return SizeF{};
}

// Builds the cap in units of the pen width, which the layer scales when it draws. The caller owns
// the result, and null means that the style has no arrowhead.
std::unique_ptr<Gdiplus::CustomLineCap> CreateArrowCap(float width, const SizeF& scale, int32_t style,
                                                       int32_t size)
{
    const float sx = limitScale(scale.width, width), sy = limitScale(scale.height, width);
    const int r = RoundToInt(width);
    const SizeF wl = GetArrowheadSize(style, r, size);
    const float w = wl.width, l = wl.height;
    switch (style) {
    case ArrowTriangle:
        return std::make_unique<Gdiplus::AdjustableArrowCap>(l * sx, w * sy, true);
    case ArrowStealth: {
        auto cap = std::make_unique<Gdiplus::AdjustableArrowCap>(l * sx, w * sy, true);
        float inset = 0;
        // Sizes 2, 5 and 8 are the longest heads of their width group and get a deeper notch at
        // the back: size 5 gives 3 for a pen that rounds to 1 and 2 for a thicker one. The other
        // sizes use 1.
        if (size >= 0 && size <= 8) inset = size % 3 == 2 ? (r < 2 ? 3.0f : 2.0f) : 1.0f;
        cap->SetMiddleInset(inset);
        return cap;
    }
    case ArrowOpen: {
        const float i = openArrowInset(size);
        Gdiplus::GraphicsPath path(Gdiplus::FillMode::Alternate);
        // An open V that is stroked, not filled, hence the second path argument below. For r = 1
        // and size 4 the points are (-4.5, -9), (0, -1) and (4.5, -9).
        const Gdiplus::PointF pts[3] = {{-w, -l}, {0, -i}, {w, -l}};
        path.AddLines(pts, 3);
        auto cap = std::make_unique<Gdiplus::CustomLineCap>(nullptr, &path, Gdiplus::LineCap::Flat, 0.0f);
        cap->SetStrokeCaps(Gdiplus::LineCap::Round, Gdiplus::LineCap::Round);
        cap->SetStrokeJoin(Gdiplus::LineJoin::Miter);
        // Ends the line at the same inset as the tip of the V, so that the shaft does not poke out
        // through it.
        cap->SetBaseInset(i);
        return cap;
    }
    case ArrowDiamond: {
        // Half extents, as the diamond is centred on the end of the line: a 4 by 4 head at scale 1
        // reaches 2 units each way.
        const float a = w * sx / 2, b = l * sy / 2;
        Gdiplus::GraphicsPath path(Gdiplus::FillMode::Alternate);
        const Gdiplus::PointF pts[4] = {{-a, 0}, {0, -b}, {a, 0}, {0, b}};
        path.AddPolygon(pts, 4);
        return std::make_unique<Gdiplus::CustomLineCap>(&path, nullptr, Gdiplus::LineCap::Flat, 0.0f);
    }
    case ArrowOval: {
        Gdiplus::GraphicsPath path(Gdiplus::FillMode::Alternate);
        path.AddEllipse(Gdiplus::RectF{-w * sx / 2, -l * sy / 2, w * sx, l * sy});
        return std::make_unique<Gdiplus::CustomLineCap>(&path, nullptr, Gdiplus::LineCap::Flat, 0.0f);
    }
    default:
        return nullptr;
    }
}

PenImpl::PenImpl() : m_pen(new (std::nothrow) Gdiplus::Pen(0xFF000000, 1.0f)) {}

namespace {
float lineWidth(const LineParameters& line)
{
    // Thinner, zero and negative widths are raised to 0.33. The test is written with >= because
    // NaN fails it and so takes the minimum as well.
    return line.width >= 0.33f ? line.width : 0.33f; // NaN too
}
} // namespace

PenImpl::PenImpl(const ResolvedColor& color, const LineParameters& line)
    : m_pen(new (std::nothrow) Gdiplus::Pen(color.ToArgb(), lineWidth(line)))
{
    if (m_pen) ApplyLineProperties(line);
}

// A null brush or one without a layer brush leaves m_pen null, so users of GetPen must test it. A
// brush of a foreign type throws std::bad_cast.
PenImpl::PenImpl(const BrushImplBase* brushBase, const LineParameters& line)
{
    const BrushImpl* brush = nullptr;
    if (brushBase) {
        brush = dynamic_cast<const BrushImpl*>(brushBase);
        if (!brush) throw std::bad_cast();
    }
    // Without a layer brush there is nothing to paint with: no pen.
    if (!brush || !brush->GetBrush()) return;
    // Shares ownership of the layer brush, so it outlives the caller's BrushImpl for as long as
    // this pen holds it.
    m_brush = brush->GetShared();
    m_pen.reset(new (std::nothrow) Gdiplus::Pen(brush->GetBrush(), lineWidth(line)));
    if (m_pen) ApplyLineProperties(line);
}

// The order matters: the arrowheads are sized from the width that the
// alignment may have doubled.
void PenImpl::ApplyLineProperties(const LineParameters& line)
{
    // Needs a non-null m_pen; both constructors that call this test it first.
    Gdiplus::Pen& pen = *m_pen;
    // A custom dash list wins over the dash style. Lengths are in pen widths, and a style without
    // a pattern is drawn as one on, one off.
    if (!line.customDash.empty()) {
        pen.SetDashPattern(line.customDash.data(), INT(line.customDash.size()));
    } else if (line.dashStyle != DashSolid) {
        static const float fallback[] = {1, 1};
        int count = 0;
        const float* pattern = GetDashPattern(line.dashStyle, count);
        if (!pattern || count == 0) {
            pattern = fallback;
            count = 2;
        }
        pen.SetDashPattern(pattern, count);
    } else {
        pen.SetDashStyle(Gdiplus::DashStyle::Solid);
    }

    const CompoundArrays& compound = compoundArrays(line.compoundStyle);
    if (line.alignStyle == PenAlignOutset) {
        // Doubling the width and painting only one half puts the whole stroke on one side of the
        // path: a width of 4 becomes 8, of which the chosen half covers 4.
        pen.SetWidth(pen.GetWidth() * 2);
        const std::vector<float>& half = line.half ? compound.second : compound.first;
        pen.SetCompoundArray(half.data(), INT(half.size()));
    } else if (line.alignStyle == PenAlignInset) {
        // No compound array is set here, since GDI+ does not draw compound lines with an inset
        // pen.
        pen.SetAlignment(Gdiplus::PenAlignment::Inset);
    } else {
        pen.SetAlignment(Gdiplus::PenAlignment::Center);
        pen.SetCompoundArray(compound.whole.data(), INT(compound.whole.size()));
    }

    const Gdiplus::LineCap cap = line.capStyle == CapRound    ? Gdiplus::LineCap::Round
                                 : line.capStyle == CapSquare ? Gdiplus::LineCap::Square
                                                              : Gdiplus::LineCap::Flat;
    // GDI+ has no square dash cap, so square line caps get flat dashes.
    pen.SetLineCap(cap, cap, line.capStyle == CapRound ? Gdiplus::DashCap::Round : Gdiplus::DashCap::Flat);
    pen.SetLineJoin(line.joinStyle == JoinRound   ? Gdiplus::LineJoin::Round
                    : line.joinStyle == JoinBevel ? Gdiplus::LineJoin::Bevel
                                                  : Gdiplus::LineJoin::Miter);
    pen.SetMiterLimit(line.miterLimit);

    // Set after SetLineCap, so that an arrowhead replaces the plain cap at its end, while a null
    // result leaves that cap in place. GDI+ pens keep their own clone, so the cap may be freed
    // right after the call. An outset pen of width 1 is sized as width 2 here.
    if (auto head = CreateArrowCap(pen.GetWidth(), line.scale, line.headStyle, line.headSize))
        pen.SetCustomStartCap(head.get());
    if (auto tail = CreateArrowCap(pen.GetWidth(), line.scale, line.tailStyle, line.tailSize))
        pen.SetCustomEndCap(tail.get());
}

} // namespace Qel::Shape::Render::GdiplusImpl
