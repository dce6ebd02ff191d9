/*
 * Holds the geometry of a custom cap in a shared CapShape and keeps it in step with the cap's
 * settings. A general cap copies its points from the given paths once, while an arrow derives them
 * anew in rebuild() whenever its height, width, middle inset or fill state is set. Shape() hands
 * out a snapshot, so later changes don't reach a shape already given away. A refused value leaves
 * the shape as it was and is remembered by setStatus() until GetLastStatus() reads it.
 */
#include "platform/gdiplus/linecap.h"

#include "platform/gdiplus/path.h"
#include "platform/gdiplus/pen.h"
#include "platform/gdiplus/stroker.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Qel::Gdiplus {

CustomLineCap::CustomLineCap() : shape_(std::make_shared<CapShape>()) {}

CustomLineCap::CustomLineCap(const GraphicsPath* fillPath, const GraphicsPath* strokePath, LineCap,
                             float baseInset)
    : CustomLineCap()
{
    if (fillPath) {
        shape_->fillPoints = fillPath->Points();
        shape_->fillTypes = fillPath->Types();
    }
    if (strokePath) {
        shape_->strokePoints = strokePath->Points();
        shape_->strokeTypes = strokePath->Types();
    }
    // The object stays usable with an empty shape; the caller learns of the missing paths from
    // GetLastStatus(). A valid inset set next doesn't clear this status, because success is not
    // recorded.
    if (!fillPath && !strokePath) setStatus(Status::InvalidArgument);
    SetBaseInset(baseInset);
}

CustomLineCap::~CustomLineCap() = default;

CustomLineCap* CustomLineCap::Clone() const
{
    std::unique_ptr<CustomLineCap> c(new (std::nothrow) CustomLineCap());
    if (!c) {
        setStatus(Status::OutOfMemory);
        return nullptr;
    }
    *c->shape_ = *shape_;
    return c.release();
}

Status CustomLineCap::SetStrokeCaps(LineCap start, LineCap end)
{
    shape_->strokeStartCap = int(start);
    shape_->strokeEndCap = int(end);
    return Status::Ok;
}

Status CustomLineCap::SetStrokeJoin(LineJoin join)
{
    if (int(join) < 0 || int(join) > 3) return setStatus(Status::InvalidArgument);
    shape_->strokeJoin = int(join);
    return Status::Ok;
}

Status CustomLineCap::SetBaseInset(float inset)
{
    // The finiteness test is needed besides the sign test, since NaN compares false with 0 and
    // would pass.
    if (!std::isfinite(inset) || inset < 0) return setStatus(Status::InvalidArgument);
    shape_->baseInset = inset;
    return Status::Ok;
}

float CustomLineCap::GetBaseInset() const
{
    return shape_->baseInset;
}

Status CustomLineCap::SetWidthScale(float scale)
{
    if (!std::isfinite(scale) || scale < 0) return setStatus(Status::InvalidArgument);
    shape_->widthScale = scale;
    return Status::Ok;
}

float CustomLineCap::GetWidthScale() const
{
    return shape_->widthScale;
}

Status CustomLineCap::GetLastStatus() const
{
    const Status s = last_;
    last_ = Status::Ok;
    return s;
}

Status CustomLineCap::setStatus(Status s) const
{
    // Success leaves an earlier failure in place. last_ is mutable so that const methods such as
    // Clone() and Shape() can report too.
    if (s != Status::Ok) last_ = s;
    return s;
}

std::shared_ptr<const CapShape> CustomLineCap::Shape() const
{
    try {
        return std::make_shared<const CapShape>(*shape_);
    } catch (const std::bad_alloc&) {
        setStatus(Status::OutOfMemory);
        return nullptr;
    }
}

// Non-finite sizes become 0 before rebuild() runs, so no NaN reaches the points.
AdjustableArrowCap::AdjustableArrowCap(float height, float width, bool filled)
    : height_(std::isfinite(height) ? height : 0), width_(std::isfinite(width) ? width : 0), filled_(filled)
{
    if (!std::isfinite(height) || !std::isfinite(width)) setStatus(Status::InvalidArgument);
    rebuild();
}

CustomLineCap* AdjustableArrowCap::Clone() const
{
    std::unique_ptr<AdjustableArrowCap> c(new (std::nothrow) AdjustableArrowCap(height_, width_, filled_));
    if (!c) {
        setStatus(Status::OutOfMemory);
        return nullptr;
    }
    // The constructor has no middle inset and built its shape with 0, so both the field and the
    // finished shape are copied. The shape also carries stroke caps, join and width scale, which
    // rebuild() doesn't set.
    c->middle_ = middle_;
    *c->shape_ = *shape_;
    return c.release();
}

Status AdjustableArrowCap::SetHeight(float height)
{
    if (!std::isfinite(height)) return setStatus(Status::InvalidArgument);
    height_ = height;
    rebuild();
    return Status::Ok;
}

Status AdjustableArrowCap::SetWidth(float width)
{
    if (!std::isfinite(width)) return setStatus(Status::InvalidArgument);
    width_ = width;
    rebuild();
    return Status::Ok;
}

Status AdjustableArrowCap::SetMiddleInset(float inset)
{
    if (!std::isfinite(inset)) return setStatus(Status::InvalidArgument);
    middle_ = inset;
    rebuild();
    return Status::Ok;
}

Status AdjustableArrowCap::SetFillState(bool filled)
{
    filled_ = filled;
    rebuild();
    return Status::Ok;
}

// Tip at the origin, base height back along the line; a filled head takes
// the line up to its (inset) base, an open one up to its tip.
void AdjustableArrowCap::rebuild()
{
    // Height 4, width 6 and middle inset 1, filled, give w = 3, the points (0,0), (3,-4), (0,-3),
    // (-3,-4) and a base inset of 3. Either branch replaces a base inset set earlier through
    // SetBaseInset().
    const float h = height_, w = width_ / 2;
    CapShape& s = *shape_;
    s.fillPoints.clear();
    s.fillTypes.clear();
    s.strokePoints.clear();
    s.strokeTypes.clear();
    if (filled_) {
        s.fillPoints = {{0, 0}, {w, -h}, {0, -h + middle_}, {-w, -h}};
        s.fillTypes = {PathPointTypeStart, PathPointTypeLine, PathPointTypeLine,
                       BYTE(PathPointTypeLine | PathPointTypeCloseSubpath)};
        // A middle inset larger than the height would make this negative, which SetBaseInset()
        // refuses as well.
        s.baseInset = std::max(0.0f, h - middle_);
    } else {
        s.strokePoints = {{-w, -h}, {0, 0}, {w, -h}};
        s.strokeTypes = {PathPointTypeStart, PathPointTypeLine, PathPointTypeLine};
        s.baseInset = 0;
    }
}

} // namespace Qel::Gdiplus
