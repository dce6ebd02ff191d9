/*
 * Keeps a pen's stroke settings in one PenData and turns them into something that can be drawn.
 * The setters check a value before storing it, so a refused call leaves the old value in place and
 * records its status for GetLastStatus. Drawing then has two ways out: Apply sets up a cairo
 * context for cairo's own stroker, and StrokeStyleOf copies the settings into a StrokeStyle with
 * dashes scaled to a given width. CairoCanStroke tells whether cairo's stroker can show the pen
 * faithfully, and all three read the dashes through DashPatternOf.
 */
#include "platform/gdiplus/pen.h"

#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/internal.h"
#include "platform/gdiplus/linecap.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Qel::Gdiplus {

Pen::Pen(ARGB color, float width) : d_(std::make_unique<PenData>())
{
    d_->color = color;
    // A bad width still leaves a usable pen: it becomes 1 and the error waits in GetLastStatus.
    if (!std::isfinite(width) || width < 0) {
        setStatus(Status::InvalidArgument);
        width = 1;
    }
    d_->width = width;
}

// Starts as an opaque black pen, which is what remains when the brush is null or can't be copied.
Pen::Pen(const Brush* brush, float width) : Pen(ARGB(0xFF000000), width)
{
    if (!brush) {
        setStatus(Status::InvalidArgument);
        return;
    }
    SetBrush(brush);
}

// Defined here and not in the header because unique_ptr needs the complete PenData to delete it,
// and pen.h only declares that type.
Pen::~Pen() = default;

// The caller owns the result. The brush is cloned, while the custom cap shapes are shared, which
// works because they are held as const. The last status isn't carried over, so the copy starts
// with Ok.
Pen* Pen::Clone() const
{
    std::unique_ptr<Pen> p(new (std::nothrow) Pen(d_->color, d_->width));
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
    o.customStart = d_->customStart;
    o.customEnd = d_->customEnd;
    return p.release();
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
    // Apply prefers a brush to the colour, so the brush must go for the new colour to show.
    d_->brush.reset();
    return Status::Ok;
}

Status Pen::SetBrush(const Brush* brush)
{
    if (!brush) return setStatus(Status::InvalidArgument);
    // Cloned before the old brush is released, so a failed copy keeps the old one and passing the
    // pen's own GetBrush() works.
    Brush* copy = brush->Clone();
    if (!copy) return setStatus(Status::OutOfMemory);
    d_->brush.reset(copy);
    return Status::Ok;
}

// The pen keeps ownership: the pointer is good until the next SetBrush or SetColor or the pen's
// end. Null means that the pen paints with its plain colour.
const Brush* Pen::GetBrush() const
{
    return d_->brush.get();
}

// The first two calls can't fail, so the dash cap's status is the whole result. When the dash cap
// is refused, the new start and end caps stay set.
Status Pen::SetLineCap(LineCap start, LineCap end, DashCap dash)
{
    SetStartCap(start);
    SetEndCap(end);
    return SetDashCap(dash);
}

Status Pen::SetStartCap(LineCap cap)
{
    d_->startCap = int(cap);
    // A shape left behind would still reach StrokeStyleOf and make CairoCanStroke refuse the pen.
    if (cap != LineCap::Custom) d_->customStart.reset();
    return Status::Ok;
}

Status Pen::SetEndCap(LineCap cap)
{
    d_->endCap = int(cap);
    if (cap != LineCap::Custom) d_->customEnd.reset();
    return Status::Ok;
}

Status Pen::SetCustomStartCap(const CustomLineCap* cap)
{
    if (!cap) {
        d_->customStart.reset();
        d_->startCap = int(LineCap::Flat);
        return Status::Ok;
    }
    // Fetched before anything changes, so a failure leaves both the old shape and the old cap
    // kind.
    std::shared_ptr<const CapShape> shape = cap->Shape();
    if (!shape) return setStatus(Status::OutOfMemory);
    d_->customStart = std::move(shape);
    d_->startCap = int(LineCap::Custom);
    return Status::Ok;
}

Status Pen::SetCustomEndCap(const CustomLineCap* cap)
{
    if (!cap) {
        d_->customEnd.reset();
        d_->endCap = int(LineCap::Flat);
        return Status::Ok;
    }
    std::shared_ptr<const CapShape> shape = cap->Shape();
    if (!shape) return setStatus(Status::OutOfMemory);
    d_->customEnd = std::move(shape);
    d_->endCap = int(LineCap::Custom);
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
    // Only flat, round and triangle dash ends exist.
    if (cap != DashCap::Flat && cap != DashCap::Round && cap != DashCap::Triangle)
        return setStatus(Status::InvalidArgument);
    d_->dashCap = int(cap);
    return Status::Ok;
}

DashCap Pen::GetDashCap() const
{
    return DashCap(d_->dashCap);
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
    // Limits below 1, negative ones included, are raised to 1 and not refused: 0.5 is stored as 1.
    d_->miterLimit = limit < 1 ? 1 : limit;
    return Status::Ok;
}

float Pen::GetMiterLimit() const
{
    return d_->miterLimit;
}

// Leaves the stored custom pattern alone, so going to Dash and back to Custom brings it back.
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
    // Every length is checked before the old pattern is replaced. Zero is refused as well as
    // negative and non-finite lengths.
    for (INT i = 0; i < count; ++i)
        if (!std::isfinite(lengths[i]) || lengths[i] <= 0) return setStatus(Status::InvalidArgument);
    d_->dashPattern.assign(lengths, lengths + count);
    d_->dashStyle = int(DashStyle::Custom);
    return Status::Ok;
}

INT Pen::GetDashPatternCount() const
{
    return INT(DashPatternOf(*d_).size());
}

Status Pen::GetDashPattern(float* lengths, INT count) const
{
    const std::vector<float> p = DashPatternOf(*d_);
    // A buffer that is too small gets nothing written; in a larger one the elements past the
    // pattern stay untouched.
    if (!lengths || count < INT(p.size())) return setStatus(Status::InvalidArgument);
    std::copy(p.begin(), p.end(), lengths);
    return Status::Ok;
}

Status Pen::SetDashOffset(float offset)
{
    if (!std::isfinite(offset)) return setStatus(Status::InvalidArgument);
    d_->dashOffset = offset;
    return Status::Ok;
}

float Pen::GetDashOffset() const
{
    return d_->dashOffset;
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
    // Written as a negated range test so that NaN fails too. Equal neighbours pass; {0, 0.3, 0.7,
    // 1} gives two bands with a gap in the middle.
    for (INT i = 0; i < count; ++i)
        if (!(values[i] >= 0 && values[i] <= 1) || (i && values[i] < values[i - 1]))
            return setStatus(Status::InvalidArgument);
    d_->compound.assign(values, values + count);
    return Status::Ok;
}

INT Pen::GetCompoundArrayCount() const
{
    return INT(d_->compound.size());
}

Status Pen::GetCompoundArray(float* values, INT count) const
{
    if (!values || count < INT(d_->compound.size())) return setStatus(Status::InvalidArgument);
    std::copy(d_->compound.begin(), d_->compound.end(), values);
    return Status::Ok;
}

Status Pen::GetLastStatus() const
{
    const Status s = last_;
    // Reading clears the status, even on a const pen, which is why last_ is mutable.
    last_ = Status::Ok;
    return s;
}

Status Pen::setStatus(Status s) const
{
    // Ok is not recorded, so a later success doesn't hide an earlier failure.
    if (s != Status::Ok) last_ = s;
    return s;
}

// Alternating dash and gap lengths in multiples of the pen width. An empty result means a solid
// line, and that includes a Custom style with no pattern stored.
std::vector<float> DashPatternOf(const PenData& pen)
{
    switch (DashStyle(pen.dashStyle)) {
    case DashStyle::Dash:
        return {3, 1};
    case DashStyle::Dot:
        return {1, 1};
    case DashStyle::DashDot:
        return {3, 1, 1, 1};
    case DashStyle::DashDotDot:
        return {3, 1, 1, 1, 1, 1};
    case DashStyle::Custom:
        return pen.dashPattern;
    default:
        return {};
    }
}

// The width comes from the caller and not from the pen, and it scales the dashes and their offset:
// {3, 1} at width 2 becomes 6 and 2.
StrokeStyle StrokeStyleOf(const PenData& pen, double width)
{
    StrokeStyle s;
    s.width = width;
    // One band from 0 to 1 is the whole width, so it is passed on as no compound at all.
    if (!(pen.compound.size() == 2 && pen.compound[0] == 0 && pen.compound[1] == 1))
        s.compound.assign(pen.compound.begin(), pen.compound.end());
    s.inset = PenAlignment(pen.alignment) == PenAlignment::Inset;
    s.startCap = pen.startCap;
    s.endCap = pen.endCap;
    s.dashCap = pen.dashCap;
    s.join = pen.join;
    s.miterLimit = pen.miterLimit;
    for (float v : DashPatternOf(pen))
        s.dash.push_back(v * width);
    s.dashOffset = pen.dashOffset * width;
    s.customStart = pen.customStart;
    s.customEnd = pen.customEnd;
    return s;
}

namespace {
// Kinds without a cairo counterpart, such as Triangle, become butt ends.
cairo_line_cap_t cairoCap(int cap)
{
    switch (LineCap(cap)) {
    case LineCap::Round:
    case LineCap::RoundAnchor:
        return CAIRO_LINE_CAP_ROUND;
    case LineCap::Square:
    case LineCap::SquareAnchor:
        return CAIRO_LINE_CAP_SQUARE;
    default:
        return CAIRO_LINE_CAP_BUTT;
    }
}
} // namespace

bool CairoCanStroke(const PenData& pen)
{
    const bool single =
        pen.compound.empty() || (pen.compound.size() == 2 && pen.compound[0] == 0 && pen.compound[1] == 1);
    if (!single || PenAlignment(pen.alignment) == PenAlignment::Inset) return false;
    if (pen.customStart || pen.customEnd) return false;
    if (LineCap(pen.startCap) == LineCap::Triangle || LineCap(pen.endCap) == LineCap::Triangle) return false;
    const cairo_line_cap_t cap = cairoCap(pen.startCap);
    // Compared after mapping, since cairo has a single cap for both ends: Round with RoundAnchor
    // passes, Round with Flat doesn't.
    if (cap != cairoCap(pen.endCap)) return false;
    if (DashPatternOf(pen).empty()) return true;
    // Dashes: cairo puts the line's cap on every dash end.
    return (DashCap(pen.dashCap) == DashCap::Flat && cap == CAIRO_LINE_CAP_BUTT) ||
           (DashCap(pen.dashCap) == DashCap::Round && cap == CAIRO_LINE_CAP_ROUND);
}

Status Pen::Apply(_cairo* cr) const
{
    if (!cr) return setStatus(Status::InvalidArgument);
    if (d_->brush) {
        // Done first, so that a failing brush returns before the line settings on cr are touched.
        const Status s = d_->brush->SetSource(cr);
        if (s != Status::Ok) return setStatus(s);
    } else {
        const ARGB c = MapPlayColour(d_->color);
        cairo_set_source_rgba(cr, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0,
                              AlphaOf(c) / 255.0);
    }
    const double w = d_->width;
    cairo_set_line_width(cr, w);
    // Cairo has one cap for every end: the start cap decides.
    cairo_set_line_cap(cr, cairoCap(d_->startCap));
    const LineJoin join = LineJoin(d_->join);
    // Both miter kinds become cairo's miter join.
    cairo_set_line_join(cr, join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                            : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                      : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, d_->miterLimit);
    // A width of 0 counts as 1 for the dashes below, because cairo puts the context into an error
    // state when all dash lengths are zero.
    const std::vector<float> pattern = DashPatternOf(*d_);
    if (!pattern.empty()) {
        // Dash lengths are multiples of the width. Round dash caps stay
        // inside their dash: cairo adds them outside, so each dash gives
        // them a width of its length and the pattern starts half a width on.
        const double unit = w > 0 ? w : 1;
        const bool roundInside = DashCap(d_->dashCap) == DashCap::Round;
        std::vector<double> scaled(pattern.size());
        for (size_t i = 0; i < pattern.size(); ++i)
            scaled[i] = pattern[i] * unit;
        double offset = d_->dashOffset * unit;
        if (roundInside) {
            // What a dash loses its gap gains, so the period stays the same. With {3, 1} at width
            // 2, 6 and 2 become 4 and 4, and the offset of -1 puts the dash at 1 to 5; its round
            // caps of radius 1 then fill 0 to 6. A dash no longer than the width shrinks to 0 and
            // shows as a dot.
            for (size_t i = 0; i + 1 < scaled.size(); i += 2) {
                const double shorter = std::max(scaled[i] - unit, 0.0);
                scaled[i + 1] += scaled[i] - shorter;
                scaled[i] = shorter;
            }
            offset -= unit / 2;
        }
        cairo_set_dash(cr, scaled.data(), int(scaled.size()), offset);
    } else {
        // Clears dashes that an earlier pen may have left on the context.
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    return Status::Ok;
}

} // namespace Qel::Gdiplus
