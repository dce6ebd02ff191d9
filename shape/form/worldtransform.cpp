/*
 * Converts placements between a form's own group and the page. Reading climbs the owners
 * recursively and applies each group's scale, rotation and centre; writing takes the same matrix
 * backwards for the innermost group. The movers, flips and resizers read the world transformation,
 * change it and write it back. Negative extents stand for mirroring, so signs travel through the
 * scales, and mirroring along just one axis reverses a rotation.
 */
#include "shape/form/worldtransform.h"
#include "shape/style/brush.h"

#include "shape/core/degree.h"
#include "shape/form/form.h"
#include "shape/form/holders.h"
#include "shape/form/shape.h"
#include "shape/render/pathmodel.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace Qel::Shape {

namespace {

using Qel::Util::Degree;

// Products and quotients are formed in double and rounded to float once, here.
float WorldTransformFloat(double v)
{
    return static_cast<float>(v);
}

// a / b, or 1 when the two are equal (also both 0) or b is 0.
float ScaleOf(float a, float b)
{
    if (a == b || b == 0) return 1.0f;
    return WorldTransformFloat(static_cast<double>(a) / b);
}

// Rotations in [45, 135) and [225, 315) exchange the axes of a frame.
bool SwapsAxes(float rotation)
{
    return (rotation >= Degree(45).Value() && rotation < Degree(135).Value()) ||
           (rotation >= Degree(225).Value() && rotation < Degree(315).Value());
}

// The form's child frame, zero extents taking the given size.
OptRectF ChildFrameOf(const Form& form, float width, float height)
{
    OptRectF c;
    form.GetChildFrame(c);
    // Where the caller passes the frame's own size, a missing child extent leads to a scale of 1
    // in ScaleOf, because both sides are then equal.
    if (c.width == 0) c.width = width;
    if (c.height == 0) c.height = height;
    return c;
}

// Zero counts as positive, so a size multiplied by the sign is not lost.
float Sign(float v)
{
    return v < 0 ? -1.0f : 1.0f;
}

} // namespace

// Example: a group of 200 x 100 with a child frame of 100 x 100 has scales 2 and 1. An unrotated
// child of 10 x 20 becomes 20 x 20 on the page; turned by 90 degrees it becomes 10 x 40, because
// its height then lies along the group's x axis.
Transformation ChildToWorldTransform(const Transformation& G, const OptRectF& Gc, const Transformation& T,
                                     const OptRectF& K)
{
    Transformation out = T;
    const float sx = ScaleOf(G.frame.width, Gc.width);
    const float sy = ScaleOf(G.frame.height, Gc.height);
    // For a nonzero K extent, kx * K.width leads back to T's own width: a width of 50 with a child
    // frame of 100 gives 0.5 * 100.
    const float kx = ScaleOf(T.frame.width, K.width);
    const float ky = ScaleOf(T.frame.height, K.height);
    const bool swap = SwapsAxes(T.rotation);
    const float widthScale = std::fabs(swap ? sy : sx);
    const float heightScale = std::fabs(swap ? sx : sy);
    out.frame.width = WorldTransformFloat(static_cast<double>(widthScale) * kx * K.width);
    out.frame.height = WorldTransformFloat(static_cast<double>(heightScale) * ky * K.height);
    // Mirroring after a turn by r is the same as mirroring first and then turning by -r. That is
    // why the sign of sx goes to the width even when the axes are swapped, and why the rotation is
    // reversed below when exactly one scale is negative: 30 becomes 330.
    if (sx < 0 && out.frame.valid) out.frame.width = -out.frame.width;
    if (sy < 0 && out.frame.valid) out.frame.height = -out.frame.height;
    float rot = T.rotation;
    if (sx * sy < 0) rot = Degree(360 - rot).Value();
    out.rotation = Degree(G.rotation + rot).Value();

    Matrix3 m;
    const PointF gCentre = RectCentre(G.frame);
    // The matrix expects points relative to the centre of the child frame; a child sitting on that
    // centre lands on the centre of the group's world frame.
    MatrixFromScaleRotateTranslate(G.rotation, m, sx, sy, gCentre.x, gCentre.y);
    const PointF tCentre = RectCentre(T.frame);
    const PointF cCentre = RectCentre(Gc);
    const PointF centre = Matrix3::MapPoint(m, {tCentre.x - cCentre.x, tCentre.y - cCentre.y});
    // The corner is derived from the centre with the signed extents, so this must follow the sign
    // changes: centre 50 and width -20 give x = 60.
    out.frame.x = centre.x - out.frame.width * 0.5f;
    out.frame.y = centre.y - out.frame.height * 0.5f;
    return out;
}

// Undoes ChildToWorldTransform. T supplies the frame's valid mark, while the position, extents,
// rotation and flags are all replaced from W.
Transformation WorldToChildTransform(const Transformation& G, const Transformation& T, const OptRectF& Gc,
                                     const Transformation& W)
{
    Transformation out = T;
    const float sx = ScaleOf(G.frame.width, Gc.width);
    const float sy = ScaleOf(G.frame.height, Gc.height);
    Matrix3 m;
    const PointF gCentre = RectCentre(G.frame);
    MatrixFromScaleRotateTranslate(G.rotation, m, sx, sy, gCentre.x, gCentre.y);
    const PointF local = Matrix3::InverseMapPoint(RectCentre(W.frame), m);
    const PointF cCentre = RectCentre(Gc);
    const PointF centre{local.x + cCentre.x, local.y + cCentre.y};

    // Reverse order of the way out: the group's rotation comes off first, then the reversal caused
    // by mirroring. The axis swap is judged in between, on the rotation relative to the group.
    float rot = Degree(W.rotation - G.rotation).Value();
    const bool swap = SwapsAxes(rot);
    if (sx * sy < 0) rot = Degree(360 - rot).Value();
    // A group of width 0 with a nonzero child frame has scale 0; the extent then becomes 0 instead
    // of infinite.
    auto divide = [](float a, float b) {
        return b == 0 ? 0.0f : WorldTransformFloat(static_cast<double>(a) / b);
    };
    if (swap) {
        // With scales 2 and 1, a page size of 10 x 40 at 90 degrees gives 10 / 1 and 40 / 2, so 10
        // x 20 within the group.
        out.frame.width = divide(W.frame.width, std::fabs(sy));
        out.frame.height = divide(W.frame.height, std::fabs(sx));
    } else {
        out.frame.width = divide(W.frame.width, std::fabs(sx));
        out.frame.height = divide(W.frame.height, std::fabs(sy));
    }
    if (sx < 0 && out.frame.valid) out.frame.width = -out.frame.width;
    if (sy < 0 && out.frame.valid) out.frame.height = -out.frame.height;
    out.rotation = rot;
    out.frame.x = centre.x - out.frame.width * 0.5f;
    out.frame.y = centre.y - out.frame.height * 0.5f;
    out.flags = W.flags;
    return out;
}

// A form without an owner is already in page terms, which ends the recursion.
Transformation GetWorldTransform(const Form& form)
{
    const Transformation T = form.GetTransform();
    const Form* owner = form.GetOwner();
    if (!owner) return T;
    const Transformation G = GetWorldTransform(*owner);
    // The fallback is the owner's world size, so a group without child extents passes its children
    // on unscaled.
    const OptRectF Gc = ChildFrameOf(*owner, G.frame.width, G.frame.height);
    const OptRectF K = ChildFrameOf(form, T.frame.width, T.frame.height);
    return ChildToWorldTransform(G, Gc, T, K);
}

void SetWorldTransform(const Transformation& world, Form& form)
{
    Transformation W = world;
    // The low byte of the flags is cleared for owned and unowned forms alike;
    // WorldToChildTransform copies the remaining flags from W.
    W.flags &= ~0xFFu;
    Form* owner = form.GetOwner();
    if (!owner) {
        form.SetTransform(W);
        return;
    }
    const Transformation G = GetWorldTransform(*owner);
    const OptRectF Gc = ChildFrameOf(*owner, G.frame.width, G.frame.height);
    form.SetTransform(WorldToChildTransform(G, form.GetTransform(), Gc, W));
}

// Measures the union of the children in the group's child coordinates, maps its centre to the page
// with the old child frame, and then installs the union as the new child frame together with a
// matching world size.
void FitGroupToChildren(Form& group)
{
    const int n = group.GetChildCount();
    if (n <= 0) return;
    const Transformation own = group.GetTransform();
    // Must be read before SetChildFrame below, since the children's present page positions depend
    // on the old frame.
    const OptRectF Gc = ChildFrameOf(group, own.frame.width, own.frame.height);
    OptRectF U;
    for (int i = 0; i < n; ++i) {
        Memory::SharePtr<Form> child;
        group.GetChild(child, i);
        if (!child.Get()) continue;
        // A nested group may change its frame here, so its transformation is read only afterwards.
        FitGroupToChildren(*child);
        const Transformation& ct = child->GetTransform();
        OptRectF f = ct.frame.Normalized();
        // A child close to a quarter turn counts with its extents exchanged about the same centre:
        // 40 x 20 centred on (50, 50) becomes 20 x 40 at (40, 30). Other rotations, such as 30
        // degrees, count with the unrotated frame.
        if (SwapsAxes(ct.rotation)) {
            const PointF c = RectCentre(f);
            f = OptRectF{1, c.x - f.height / 2, c.y - f.width / 2, f.height, f.width};
        }
        U = UnionRect(U, f);
    }
    Transformation G = GetWorldTransform(group);
    const float sx = ScaleOf(G.frame.width, Gc.width);
    const float sy = ScaleOf(G.frame.height, Gc.height);
    Matrix3 m;
    const PointF gCentre = RectCentre(G.frame);
    MatrixFromScaleRotateTranslate(G.rotation, m, sx, sy, gCentre.x, gCentre.y);
    const PointF uCentre = RectCentre(U);
    const PointF cCentre = RectCentre(Gc);
    const PointF centre = Matrix3::MapPoint(m, {uCentre.x - cCentre.x, uCentre.y - cCentre.y});
    // Multiplying by the old scale keeps the children's page size: with sx = 2 and a union 60
    // wide, the group becomes 120 wide and 120 / 60 is 2 again.
    G.frame.width = WorldTransformFloat(static_cast<double>(U.width) * sx);
    G.frame.height = WorldTransformFloat(static_cast<double>(U.height) * sy);
    G.frame.x = centre.x - G.frame.width * 0.5f;
    G.frame.y = centre.y - G.frame.height * 0.5f;
    // The two calls belong together, as the children's scale is right again only when both the
    // child frame and the group's own frame are new.
    group.SetChildFrame(U);
    SetWorldTransform(G, group);
}

// The position is the x and y of the unrotated frame; for a negative width that is the right edge.
void SetWorldPosition(PointF position, Form& form)
{
    Transformation w = GetWorldTransform(form);
    w.frame.x = position.x;
    w.frame.y = position.y;
    SetWorldTransform(w, form);
}

void MoveWorldBy(PointF offset, Form& form)
{
    const Transformation w = GetWorldTransform(form);
    SetWorldPosition({w.frame.x + offset.x, w.frame.y + offset.y}, form);
}

void SetWorldRotation(float angle, Form& form)
{
    Transformation w = GetWorldTransform(form);
    w.rotation = angle;
    SetWorldTransform(w, form);
}

void RotateWorldBy(Form& form, float delta, bool snap)
{
    Degree r(GetWorldTransform(form).rotation + delta);
    // A full turn is stored as 0, as for 350 plus a delta of 10. The snap comes afterwards and so
    // works on the adjusted value.
    if (r.Value() == 360.0f) r = Degree(0.0f);
    if (snap) SnapDegree(15, r);
    Transformation w = GetWorldTransform(form);
    w.rotation = r.Value();
    SetWorldTransform(w, form);
}

// Mirrors about the centre by negating the height and moving y to the opposite edge: y = 10 with
// height 20 becomes y = 30 with height -20, both centred on 20. The rotation is reversed as well,
// since a mirror image turns the other way; 0 needs no reversal.
void FlipWorldVertically(Form& form)
{
    Transformation w = GetWorldTransform(form);
    if (w.frame.valid) {
        const float cy = w.frame.y + w.frame.height / 2;
        w.frame.height = -w.frame.height;
        w.frame.y = cy - w.frame.height / 2;
    }
    if (w.rotation.Value() != 0) w.rotation = Degree(360 - w.rotation).Value();
    SetWorldTransform(w, form);
}

// The same with x and the width, leaving y and the height alone.
void FlipWorldHorizontally(Form& form)
{
    Transformation w = GetWorldTransform(form);
    if (w.frame.valid) {
        const float cx = w.frame.x + w.frame.width / 2;
        w.frame.width = -w.frame.width;
        w.frame.x = cx - w.frame.width / 2;
    }
    if (w.rotation.Value() != 0) w.rotation = Degree(360 - w.rotation).Value();
    SetWorldTransform(w, form);
}

// The points follow the signed extents: with a negative width, index 0 is a right-hand corner and
// index 2 a left-hand one.
PointF AnchorPoint(int index, const OptRectF& r)
{
    switch (index) {
    case 0:
        return {r.x, r.y};
    case 1:
        return {r.x + r.width / 2, r.y};
    case 2:
        return {r.x + r.width, r.y};
    case 3:
        return {r.x + r.width, r.y + r.height / 2};
    case 4:
        return {r.x + r.width, r.y + r.height};
    case 5:
        return {r.x + r.width / 2, r.y + r.height};
    case 6:
        return {r.x, r.y + r.height};
    case 7:
        return {r.x, r.y + r.height / 2};
    case 8:
        return {r.x + r.width / 2, r.y + r.height / 2};
    default:
        return {0, 0};
    }
}

// Maps the anchor to the page twice, onto the old frame and onto a frame of the new size about the
// same centre, and shifts the centre by the difference. Unrotated, growing a 100 wide frame at x =
// 0 to 200 about its centre puts the left edge at -50; the shift of 50 brings it back to 0.
Transformation ResizeTransformAtAnchor(const Transformation& W, const OptRectF& anchorRect, int anchor,
                                       bool keepAspect, SizeF newSize)
{
    float nw = newSize.width, nh = newSize.height;
    if (nw == W.frame.width && nh == W.frame.height) return W;
    if (keepAspect) {
        const float w = W.frame.width, h = W.frame.height;
        // There is no ratio to keep, so both sides take the larger magnitude and each keeps its
        // requested sign: 30 x -20 becomes 30 x -30.
        if (w == 0 && h == 0) {
            const float larger = std::fabs(nw) >= std::fabs(nh) ? std::fabs(nw) : std::fabs(nh);
            nw = Sign(nw) * larger;
            nh = Sign(nh) * larger;
        } else if (nw == 0 || nh == 0) {
            // With a ratio to keep, a zero on one side takes the other side to zero too.
            nw = nh = 0;
        } else {
            float f;
            // The longer old side decides the factor and the request for the shorter one
            // contributes only its sign: 100 x 50 asked to become 200 x 60 gives factor 2 and 200
            // x 100.
            if (std::fabs(h) > std::fabs(w))
                f = std::fabs(nh / h);
            else
                f = w == 0 ? 1.0f : std::fabs(nw / w);
            nw = Sign(nw) * std::fabs(f * w);
            nh = Sign(nh) * std::fabs(h * f);
        }
    }
    OptRectF A = anchorRect;
    if (A.width == 0) A.width = nw;
    if (A.height == 0) A.height = nh;
    const PointF a = AnchorPoint(anchor, A);
    Matrix3 m1;
    MatrixFromRectToRect(A, W.frame, m1, W.rotation, RectCentre(A));
    const PointF anchorOld = Matrix3::MapPoint(m1, a);
    const PointF wCentre = RectCentre(W.frame);
    const OptRectF N{1, wCentre.x - nw / 2, wCentre.y - nh / 2, nw, nh};
    Matrix3 m2;
    MatrixFromRectToRect(A, N, m2, W.rotation, RectCentre(A));
    const PointF anchorNew = Matrix3::MapPoint(m2, a);
    Transformation out = W;
    const PointF centre{wCentre.x + (anchorOld.x - anchorNew.x), wCentre.y + (anchorOld.y - anchorNew.y)};
    out.frame = OptRectF{1, centre.x - nw / 2, centre.y - nh / 2, nw, nh};
    return out;
}

void SetWorldSize(Form& form, SizeF size, int anchor)
{
    const Transformation W = GetWorldTransform(form);
    // The form's child frame serves as the anchor rectangle. An extent that is zero there and in
    // the world frame takes the requested size.
    OptRectF A = ChildFrameOf(form, W.frame.width, W.frame.height);
    if (A.width == 0) A.width = size.width;
    if (A.height == 0) A.height = size.height;
    SetWorldTransform(ResizeTransformAtAnchor(W, A, anchor, form.IsLocked(LockNoChangeAspect), size), form);
}

void SetWorldWidth(Form& form, float width)
{
    const Transformation W = GetWorldTransform(form);
    float height = W.frame.height;
    // The height is scaled along because the resize follows the longer side. For a form of 50 x
    // 100 set to width 100, an unchanged height would give factor 1 and put the width back to 50;
    // with height 200 the factor is 2.
    if (form.IsLocked(LockNoChangeAspect))
        height = W.frame.width == 0
                     ? width
                     : WorldTransformFloat(static_cast<double>(width) / W.frame.width * W.frame.height);
    // Holds the left edge of the unrotated frame, which lies at x + width when the width is
    // negative, hence anchor 2.
    SetWorldSize(form, {width, height}, W.frame.width < 0 ? 2 : 0);
}

void SetWorldHeight(Form& form, float height)
{
    const Transformation W = GetWorldTransform(form);
    float width = W.frame.width;
    if (form.IsLocked(LockNoChangeAspect))
        width = W.frame.height == 0
                    ? height
                    : WorldTransformFloat(static_cast<double>(height) / W.frame.height * W.frame.width);
    // Holds the top edge, which lies at y + height when the height is negative, hence anchor 6.
    SetWorldSize(form, {width, height}, W.frame.height < 0 ? 6 : 0);
}

// Takes the width as a magnitude: 80 is passed on as -80 for a mirrored form, where SetWorldWidth
// alone would make the width positive.
void SetWorldWidthMirrored(Form& form, float width)
{
    SetWorldWidth(form, GetWorldTransform(form).frame.width < 0 ? -width : width);
}

void SetWorldHeightMirrored(Form& form, float height)
{
    SetWorldHeight(form, GetWorldTransform(form).frame.height < 0 ? -height : height);
}

void ScaleWorldWidth(Form& form, float factor)
{
    SetWorldWidth(form, GetWorldTransform(form).frame.width * factor);
}

void ScaleWorldHeight(Form& form, float factor)
{
    SetWorldHeight(form, GetWorldTransform(form).frame.height * factor);
}

// O comes in as the present placement and goes out as the permitted one, so its old values must be
// read before the final assignment.
void ApplyTransformLocks(const Form& form, Transformation& O, const Transformation& N)
{
    const bool aspect = form.IsLocked(LockNoChangeAspect);
    const bool move = form.IsLocked(LockNoMove);
    const bool resize = form.IsLocked(LockNoResize);
    const bool rot = form.IsLocked(LockNoRot);
    if (!aspect && !move && !resize && !rot) {
        O = N;
        return;
    }
    float x = N.frame.x, y = N.frame.y, w = N.frame.width, h = N.frame.height, r = N.rotation;
    // From 100 x 50, a request for 150 x 90 becomes 150 x 75. The requested x and y are not
    // adapted to the changed size.
    if (aspect) {
        const float ow = O.frame.width, oh = O.frame.height;
        if (ow != 0 || oh != 0) {
            if (w != 0 && h != 0) {
                float f;
                if (std::fabs(oh) > std::fabs(ow))
                    f = std::fabs(h / oh);
                else
                    f = ow == 0 ? 1.0f : std::fabs(w / ow);
                const float nw = Sign(w) * std::fabs(f * ow);
                const float nh = Sign(h) * std::fabs(oh * f);
                w = nw;
                h = nh;
            } else {
                w = h = 0;
            }
        } else {
            // Here both sides take the larger value with its sign, unlike in
            // ResizeTransformAtAnchor: -30 x 20 becomes -30 x -30.
            const float larger = std::fabs(w) >= std::fabs(h) ? w : h;
            w = h = larger;
        }
    }
    if (move) {
        x = O.frame.x;
        y = O.frame.y;
    }
    // Placed after the aspect step so that the old size wins when both locks are set.
    if (resize) {
        w = O.frame.width;
        h = O.frame.height;
    }
    if (rot) r = O.rotation;
    // The flags and the frame's valid mark come from N whichever locks are set.
    Transformation result;
    result.flags = N.flags;
    result.frame = OptRectF{N.frame.valid, x, y, w, h};
    result.rotation = r;
    O = result;
}

PolarPoint SideHandleDirection(int index, const Form& form)
{
    const Transformation w = GetWorldTransform(form);
    // Angles start at the right-hand side, and an index other than 1, 5 or 7 is treated as that
    // side. Mirroring along the handle's axis adds half a turn, and the form's rotation comes
    // last: 270 for the top becomes 300 at a rotation of 30.
    float angle = index == 1 ? 270.0f : index == 5 ? 90.0f : index == 7 ? 180.0f : 0.0f;
    if ((index == 7 || index == 3) && w.frame.width < 0) angle += 180;
    if ((index == 1 || index == 5) && w.frame.height < 0) angle += 180;
    angle += w.rotation;
    return {1.0f, Degree(angle).Value()};
}

// Scales the local point by geometry size over frame size: x = 50 in a frame 200 wide is 25 in a
// geometry 100 wide. An axis where either size is 0 stays unscaled.
PointF WorldToGeometryPoint(const Transformation& t, PointF world, SizeF geometrySize)
{
    PointF local = WorldToLocalPoint(t, world);
    const float w = std::fabs(t.frame.width), h = std::fabs(t.frame.height);
    if (w != 0 && geometrySize.width != 0)
        local.x = WorldTransformFloat(static_cast<double>(local.x) * geometrySize.width / w);
    if (h != 0 && geometrySize.height != 0)
        local.y = WorldTransformFloat(static_cast<double>(local.y) * geometrySize.height / h);
    return local;
}

void AlignRectWithFrame(const OptRectF& frame, float rotation, OptRectF& q)
{
    // Reflects the rectangle in the frame's centre line. For a frame with y = 100 and height -100
    // the line is at 50, so y = 10 with height 20 becomes y = 90 with height -20.
    if (frame.height < 0) {
        const float cy = frame.y + frame.height / 2;
        q.y = 2 * cy - q.y;
        q.height = -q.height;
    }
    if (frame.width < 0) {
        const float cx = frame.x + frame.width / 2;
        q.x = 2 * cx - q.x;
        q.width = -q.width;
    }
    const PointF c = RectCentre(frame);
    auto turn = [&](PointF p) {
        const PolarPoint polar = DistanceAndAngle(c, p);
        return PointAtPolar(polar.angle + rotation, c, polar.radius);
    };
    // The corner and the centre are both turned about the frame's centre, then the corner is
    // turned back about the new centre. This yields an unrotated rectangle that lands in the right
    // place once it is rotated about its own centre.
    const PointF topLeft = turn({q.x, q.y});
    const PointF centre = turn(RectCentre(q));
    const PolarPoint back = DistanceAndAngle(centre, topLeft);
    const PointF placed = PointAtPolar(back.angle - rotation, centre, back.radius);
    q.x = placed.x;
    q.y = placed.y;
}

namespace {

// The site and the guide table it is evaluated with at the size; false when
// the form has no such site. A shape's guide table (of its effective
// geometry) is bound to the size; other forms with sites (graphic frames)
// are evaluated in a fresh table of that size.
bool FindSite(Form& form, int index, SizeF size, const ConnectionSite*& site, GuideValueTable*& table,
              GuideValueTable& fresh)
{
    ConnectionSitesable* face = AsConnectionSitesable(form);
    if (!face || index < 0) return false;
    const ConnectionSiteList* sites = face->GetConnectionSites();
    if (!sites || static_cast<size_t>(index) >= sites->sites.size() || !sites->sites[index].Get())
        return false;
    site = sites->sites[index].Get();
    Shape* shape = ShapeHolder(form).Get();
    const ShapeGeometry* geometry = shape ? shape->GetGeometry() : nullptr;
    // The table may be the caller's fresh one, which therefore has to live as long as the table is
    // used.
    table = geometry && geometry->guideValues.Get() ? geometry->guideValues.Get() : &fresh;
    // A shape's own table stays at this size after the call.
    if (table->width != size.width || table->height != size.height) table->SetSize(size);
    return true;
}

} // namespace

// The placement is a parameter, so a site can be located for a transformation the form does not
// have yet. Guides are evaluated with positive extents; t brings in its mirroring and rotation
// afterwards.
PointF ConnectionSiteWorldPosition(Form& form, int index, const Transformation& t)
{
    const SizeF size{std::fabs(t.frame.width), std::fabs(t.frame.height)};
    const ConnectionSite* site = nullptr;
    GuideValueTable* table = nullptr;
    GuideValueTable fresh;
    try {
        if (FindSite(form, index, size, site, table, fresh))
            return LocalToWorldPoint(t, site->GetPosition(table));
    } catch (const GuideError&) {
        // A site whose guides fail to evaluate is taken as the centre.
    }
    return RectCentre(GetRotatedBounds(t));
}

float ConnectionSiteWorldAngle(Form& form, int index)
{
    const Transformation w = GetWorldTransform(form);
    const SizeF size{std::fabs(w.frame.width), std::fabs(w.frame.height)};
    const ConnectionSite* site = nullptr;
    GuideValueTable* table = nullptr;
    GuideValueTable fresh;
    float a = 0;
    try {
        // A missing site or a failing guide gives plain 0, without the form's rotation.
        if (!FindSite(form, index, size, site, table, fresh)) return 0.0f;
        a = site->GetAngle(table);
    } catch (const GuideError&) {
        return 0.0f;
    }
    // Mirroring the width turns a direction of 0 into 180, mirroring the height turns 90 into 270.
    // The rotation is added last because it applies to the mirrored form.
    if (w.frame.width < 0) a = Degree(180 - a).Value();
    if (w.frame.height < 0) a = Degree(360 - a).Value();
    return Degree(a + w.rotation.Value()).Value();
}

// Each lock's state is recorded before it is lifted. The contents-frozen lock is skipped here and
// in the destructor, so it stays in force.
LockGuard::LockGuard(Form& form) : m_form(&form)
{
    for (unsigned i = 0; i < LockCount; ++i) {
        if (i == LockContentsFrozen) continue;
        const bool locked = form.IsLocked(i);
        m_saved.Set(i, locked);
        if (locked) form.SetLocked(i, false);
    }
}

// Writes back clear locks as well as set ones, so a lock set during the guard's lifetime is
// cleared again. Nested guards work as long as the inner one ends first.
LockGuard::~LockGuard()
{
    for (unsigned i = 0; i < LockCount; ++i)
        if (i != LockContentsFrozen) m_form->SetLocked(i, m_saved.Get(i));
}

} // namespace Qel::Shape
