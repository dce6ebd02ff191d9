#include "platform/gdiplus/pen.h"

#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/internal.h"

#include <cmath>
#include <new>

namespace Qel::Gdiplus {

Pen::Pen(ARGB color, float width) : d_(std::make_unique<PenData>())
{
    d_->color = color;
    if (!std::isfinite(width) || width < 0) {
        setStatus(Status::InvalidArgument);
        width = 1;
    }
    d_->width = width;
}

Pen::Pen(const Brush* brush, float width) : Pen(ARGB(0xFF000000), width)
{
    if (!brush) {
        setStatus(Status::InvalidArgument);
        return;
    }
    SetBrush(brush);
}

Pen::~Pen() = default;

Pen* Pen::Clone() const
{
    auto* p = new (std::nothrow) Pen(d_->color, d_->width);
    if (!p) {
        setStatus(Status::OutOfMemory);
        return nullptr;
    }
    PenData& o = *p->d_;
    if (d_->brush) o.brush.reset(d_->brush->Clone());
    o.startCap = d_->startCap;
    o.endCap = d_->endCap;
    o.dashCap = d_->dashCap;
    o.join = d_->join;
    o.miterLimit = d_->miterLimit;
    o.dashStyle = d_->dashStyle;
    o.dashPattern = d_->dashPattern;
    o.dashOffset = d_->dashOffset;
    o.alignment = d_->alignment;
    o.compound = d_->compound;
    return p;
}

float Pen::GetWidth() const
{
    return d_->width;
}

Status Pen::SetWidth(float width)
{
    if (!std::isfinite(width) || width < 0) return setStatus(Status::InvalidArgument);
    d_->width = width;
    return Status::Ok;
}

ARGB Pen::GetColor() const
{
    return d_->color;
}

Status Pen::SetColor(ARGB color)
{
    d_->color = color;
    d_->brush.reset();
    return Status::Ok;
}

Status Pen::SetBrush(const Brush* brush)
{
    if (!brush) return setStatus(Status::InvalidArgument);
    Brush* copy = brush->Clone();
    if (!copy) return setStatus(Status::OutOfMemory);
    d_->brush.reset(copy);
    return Status::Ok;
}

const Brush* Pen::GetBrush() const
{
    return d_->brush.get();
}

Status Pen::SetLineCap(LineCap start, LineCap end, DashCap dash)
{
    d_->startCap = int(start);
    d_->endCap = int(end);
    d_->dashCap = int(dash);
    return Status::Ok;
}

Status Pen::SetStartCap(LineCap cap)
{
    d_->startCap = int(cap);
    return Status::Ok;
}

Status Pen::SetEndCap(LineCap cap)
{
    d_->endCap = int(cap);
    return Status::Ok;
}

LineCap Pen::GetStartCap() const
{
    return LineCap(d_->startCap);
}
LineCap Pen::GetEndCap() const
{
    return LineCap(d_->endCap);
}

Status Pen::SetDashCap(DashCap cap)
{
    d_->dashCap = int(cap);
    return Status::Ok;
}

Status Pen::SetLineJoin(LineJoin join)
{
    if (int(join) < 0 || int(join) > 3) return setStatus(Status::InvalidArgument);
    d_->join = int(join);
    return Status::Ok;
}

LineJoin Pen::GetLineJoin() const
{
    return LineJoin(d_->join);
}

Status Pen::SetMiterLimit(float limit)
{
    if (!std::isfinite(limit)) return setStatus(Status::InvalidArgument);
    d_->miterLimit = limit < 1 ? 1 : limit;
    return Status::Ok;
}

float Pen::GetMiterLimit() const
{
    return d_->miterLimit;
}

Status Pen::SetDashStyle(DashStyle style)
{
    if (int(style) < 0 || int(style) > 5) return setStatus(Status::InvalidArgument);
    d_->dashStyle = int(style);
    return Status::Ok;
}

DashStyle Pen::GetDashStyle() const
{
    return DashStyle(d_->dashStyle);
}

Status Pen::SetDashPattern(const float* lengths, INT count)
{
    if (!lengths || count <= 0) return setStatus(Status::InvalidArgument);
    for (INT i = 0; i < count; ++i)
        if (!std::isfinite(lengths[i]) || lengths[i] <= 0) return setStatus(Status::InvalidArgument);
    d_->dashPattern.assign(lengths, lengths + count);
    d_->dashStyle = int(DashStyle::Custom);
    return Status::Ok;
}

Status Pen::SetDashOffset(float offset)
{
    if (!std::isfinite(offset)) return setStatus(Status::InvalidArgument);
    d_->dashOffset = offset;
    return Status::Ok;
}

Status Pen::SetAlignment(PenAlignment alignment)
{
    d_->alignment = int(alignment);
    return Status::Ok;
}

PenAlignment Pen::GetAlignment() const
{
    return PenAlignment(d_->alignment);
}

Status Pen::SetCompoundArray(const float* values, INT count)
{
    if (!values || count < 2 || count % 2) return setStatus(Status::InvalidArgument);
    for (INT i = 0; i < count; ++i)
        if (!(values[i] >= 0 && values[i] <= 1) || (i && values[i] < values[i - 1]))
            return setStatus(Status::InvalidArgument);
    d_->compound.assign(values, values + count);
    return Status::Ok;
}

Status Pen::GetLastStatus() const
{
    const Status s = last_;
    last_ = Status::Ok;
    return s;
}

Status Pen::setStatus(Status s) const
{
    if (s != Status::Ok) last_ = s;
    return s;
}

Status Pen::Apply(_cairo* cr) const
{
    if (!cr) return setStatus(Status::InvalidArgument);
    if (d_->brush) {
        const Status s = d_->brush->SetSource(cr);
        if (s != Status::Ok) return setStatus(s);
    } else {
        const ARGB c = d_->color;
        cairo_set_source_rgba(cr, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0,
                              AlphaOf(c) / 255.0);
    }
    const double w = d_->width;
    cairo_set_line_width(cr, w);
    // Cairo has one cap for both ends: the start cap decides.
    const LineCap cap = LineCap(d_->startCap);
    cairo_set_line_cap(cr, cap == LineCap::Round || cap == LineCap::RoundAnchor     ? CAIRO_LINE_CAP_ROUND
                           : cap == LineCap::Square || cap == LineCap::SquareAnchor ? CAIRO_LINE_CAP_SQUARE
                                                                                    : CAIRO_LINE_CAP_BUTT);
    const LineJoin join = LineJoin(d_->join);
    cairo_set_line_join(cr, join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                            : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                      : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, d_->miterLimit);
    // Dash lengths are multiples of the width.
    static const double dash[] = {3, 1}, dot[] = {1, 1}, dashDot[] = {3, 1, 1, 1},
                        dashDotDot[] = {3, 1, 1, 1, 1, 1};
    const double* pattern = nullptr;
    int count = 0;
    std::vector<double> custom;
    switch (DashStyle(d_->dashStyle)) {
    case DashStyle::Dash:
        pattern = dash, count = 2;
        break;
    case DashStyle::Dot:
        pattern = dot, count = 2;
        break;
    case DashStyle::DashDot:
        pattern = dashDot, count = 4;
        break;
    case DashStyle::DashDotDot:
        pattern = dashDotDot, count = 6;
        break;
    case DashStyle::Custom:
        custom.assign(d_->dashPattern.begin(), d_->dashPattern.end());
        pattern = custom.data();
        count = int(custom.size());
        break;
    default:
        break;
    }
    if (pattern && count > 0) {
        const double unit = w > 0 ? w : 1;
        std::vector<double> scaled(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            scaled[size_t(i)] = pattern[i] * unit;
        cairo_set_dash(cr, scaled.data(), count, d_->dashOffset * unit);
    } else {
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    return Status::Ok;
}

} // namespace Qel::Gdiplus
