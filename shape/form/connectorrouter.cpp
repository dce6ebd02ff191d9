/*
 * Turns two page points and the facing of the attached sites into a connector's preset, frame,
 * rotation and adjust values. UpdateConnectorsInRange resolves the ends, picks sites if asked and
 * hands the points to Reroute, which chooses between a routed path and a straight placement. A
 * routed path is decided in page coordinates first, then built on a temporary form and only then
 * copied to the connector. The order matters, because the number of bends selects the preset whose
 * handles are moved afterwards.
 */
#include "shape/form/connectorrouter.h"

#include "shape/core/degree.h"
#include "shape/core/transformgeometry.h"
#include "shape/form/connection.h"
#include "shape/form/connectioncollector.h"
#include "shape/form/formhelpers.h"
#include "shape/form/holders.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace Qel::Shape {

using Memory::SharePtr;

namespace {

// Facing sides of a connection site: the direction the connector leaves in.
enum Side : int
{
    // The values run clockwise on a page whose y grows downward, so adding 1, 2 or 3 modulo 4
    // gives the clockwise, the opposite and the counter-clockwise side. They also index
    // kFacingRow, so they cannot be reordered alone.
    kLeft = 0,
    kUp = 1,
    kRight = 2,
    kDown = 3,
};

int Clockwise(int side)
{
    return (side + 1) % 4;
}

int CounterClockwise(int side)
{
    // Adding 3 rather than subtracting 1 keeps the result from going negative: kLeft gives 3,
    // kDown.
    return (side + 3) % 4;
}

bool Horizontal(int side)
{
    return side == kLeft || side == kRight;
}

// An orientation of the member's frame.
struct RouteRow
{
    // The frame takes the magnitudes of the distances, so the direction comes from the rotation
    // and flips alone.
    bool absolute;
    // Width and height change places; the rows that set this are the ones with a rotation of 90 or
    // 270.
    bool swap;
    float rotation;
    bool flipH;
    bool flipV;
    // Exchanges the page axes that the bends are measured on, see MoveHandles.
    bool transposed;
};

// One end attached: row c + 10 f + 40 e (f the attached end's facing right,
// down, left, up; e 1 when only the end is attached).
constexpr std::array<RouteRow, 80> kOneEndRows = {{
    {0, 0, 0, 0, 0, 0},   {0, 0, 0, 0, 0, 0},   {1, 0, 0, 1, 0, 0},   {1, 0, 0, 1, 0, 0},
    {1, 0, 0, 1, 0, 0},   {1, 0, 0, 1, 1, 0},   {1, 0, 0, 1, 1, 0},   {1, 0, 0, 1, 1, 0},
    {1, 0, 0, 0, 1, 0},   {1, 0, 0, 0, 1, 0},   {1, 1, 90, 0, 0, 1},  {1, 1, 90, 0, 0, 1},
    {1, 1, 90, 1, 0, 1},  {1, 1, 90, 1, 0, 1},  {1, 1, 90, 1, 0, 1},  {1, 1, 90, 1, 1, 1},
    {1, 1, 90, 1, 1, 1},  {1, 1, 90, 1, 1, 1},  {1, 1, 270, 1, 0, 1}, {1, 1, 270, 1, 0, 1},
    {1, 0, 180, 0, 0, 0}, {1, 0, 180, 0, 0, 0}, {1, 0, 180, 1, 0, 0}, {1, 0, 180, 1, 0, 0},
    {1, 0, 180, 1, 0, 0}, {1, 0, 180, 1, 1, 0}, {1, 0, 180, 1, 1, 0}, {1, 0, 180, 1, 1, 0},
    {1, 0, 180, 0, 1, 0}, {1, 0, 180, 0, 1, 0}, {1, 1, 90, 1, 1, 1},  {1, 1, 90, 1, 1, 1},
    {1, 1, 270, 1, 0, 1}, {1, 1, 270, 1, 0, 1}, {1, 1, 270, 1, 0, 1}, {1, 1, 270, 1, 1, 1},
    {1, 1, 270, 1, 1, 1}, {1, 1, 270, 1, 1, 1}, {1, 1, 270, 0, 1, 1}, {1, 1, 270, 0, 1, 1},
    {1, 0, 180, 0, 0, 0}, {1, 1, 270, 0, 1, 0}, {1, 1, 90, 1, 1, 1},  {0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0},   {0, 0, 0, 0, 0, 0},   {0, 0, 0, 0, 0, 0},   {1, 1, 270, 1, 0, 1},
    {1, 1, 90, 0, 0, 0},  {1, 0, 180, 0, 1, 0}, {1, 1, 90, 1, 1, 0},  {1, 0, 0, 0, 1, 0},
    {1, 0, 0, 0, 0, 0},   {1, 1, 270, 1, 0, 1}, {1, 1, 270, 1, 0, 1}, {1, 1, 90, 0, 0, 1},
    {1, 1, 90, 0, 0, 1},  {1, 0, 180, 0, 1, 0}, {1, 0, 180, 0, 0, 0}, {1, 1, 270, 0, 1, 0},
    {0, 0, 0, 0, 0, 0},   {1, 1, 270, 1, 0, 0}, {1, 1, 90, 0, 0, 1},  {1, 0, 180, 0, 1, 0},
    {1, 0, 180, 0, 1, 0}, {1, 0, 180, 0, 0, 0}, {1, 0, 180, 0, 0, 0}, {1, 1, 270, 0, 1, 1},
    {1, 1, 90, 1, 1, 0},  {1, 0, 0, 0, 1, 0},   {1, 1, 90, 0, 0, 0},  {1, 0, 180, 0, 1, 0},
    {1, 0, 180, 0, 0, 0}, {1, 1, 270, 0, 1, 1}, {1, 1, 270, 0, 1, 1}, {1, 1, 90, 1, 1, 1},
    {1, 1, 90, 1, 1, 1},  {1, 0, 0, 0, 1, 0},   {1, 0, 0, 0, 0, 0},   {1, 1, 270, 1, 0, 0},
}};

// Both ends attached: the start faces left or right, or up or down.
constexpr std::array<RouteRow, 2> kTwoEndRows = {{{0, 0, 0, 0, 0, 0}, {0, 1, 90, 0, 1, 1}}};

// The edges of a rectangle as seen from a facing side: the edge on that
// side, the opposite one, and whether a value lies further in its direction.
float NearEdge(int side, const OptRectF& r)
{
    switch (side) {
    case kLeft:
        return r.x;
    case kUp:
        return r.y;
    case kRight:
        return r.x + r.width;
    default:
        return r.y + r.height;
    }
}

float FarEdge(int side, const OptRectF& r)
{
    // The far edge is the near edge of the opposite side: for kLeft it is the right edge.
    return NearEdge((side + 2) % 4, r);
}

bool Beyond(int side, float a, float b)
{
    // Left and up lie toward smaller coordinates. Equal values are not beyond each other.
    return side == kLeft || side == kUp ? a < b : a > b;
}

// An attached end as the router sees it.
struct RouteEnd
{
    OptRectF b;   // the form's rotated bounds on the page
    OptRectF o;   // those grown by the margin
    PointF s;     // this end's point
    PointF other; // the other end's point
    int side = kLeft;

    float Near() const { return NearEdge(side, b); }
    float Far() const { return FarEdge(side, b); }
    float CwEdge() const { return NearEdge(Clockwise(side), b); }
    float CcwEdge() const { return NearEdge(CounterClockwise(side), b); }
    float OuterNear() const { return NearEdge(side, o); }
    float OuterCw() const { return NearEdge(Clockwise(side), o); }
    float OuterCcw() const { return NearEdge(CounterClockwise(side), o); }

    // The other point lies behind the site, against its facing.
    bool Behind() const { return Beyond((side + 2) % 4, Along(other), Along(s)); }
    // Not quite the opposite: level with a site facing right or down, the
    // other point is neither behind nor ahead.
    bool Ahead() const { return PickB(other.x <= s.x, other.y <= s.y, other.x > s.x, other.y > s.y); }
    // True when the other point is on the clockwise side of the facing, for example below a site
    // that faces right. A point exactly level with the site counts as clockwise only for left and
    // down.
    bool ClockSide() const { return PickB(other.y <= s.y, other.x > s.x, other.y > s.y, other.x <= s.x); }
    bool WithinSpan() const
    {
        // Strict at both edges, so a point level with an edge of the form is outside the span.
        return Horizontal(side) ? b.y < other.y && other.y < b.y + b.height
                                : b.x < other.x && other.x < b.x + b.width;
    }
    // The other point has passed the form's opposite edge; together with WithinSpan this means
    // that the form itself stands between the site and that point.
    bool BeyondFar() const { return Beyond((side + 2) % 4, Along(other), Far()); }
    bool AlongAxis() const
    {
        const float ax = std::fabs(other.x - s.x), ay = std::fabs(other.y - s.y);
        // Equal distances count as across the axis, not along it.
        return Horizontal(side) ? ax > ay : ay > ax;
    }
    // Halfway between the other point and the form's edge on that point's side. For a right-facing
    // site at y 50 on a form from y 0 to 100, another point at y 200 gives 150.
    float MidAcross() const
    {
        if (Horizontal(side)) return Mid(other.y > s.y ? b.y + b.height : b.y, other.y);
        return Mid(other.x > s.x ? b.x + b.width : b.x, other.x);
    }
    float MidFar() const { return Mid(Far(), Along(other)); }

    static float Mid(float a, float c) { return a - (a - c) * 0.5f; }

private:
    // The coordinate along the facing axis.
    float Along(PointF p) const { return Horizontal(side) ? p.x : p.y; }
    bool PickB(bool left, bool up, bool right, bool down) const
    {
        return side == kLeft ? left : side == kUp ? up : side == kRight ? right : down;
    }
};

float Mid(float a, float b)
{
    return RouteEnd::Mid(a, b);
}

// The outermost of two values in the direction of a side.
float Outermost(int side, float a, float b)
{
    return side == kLeft || side == kUp ? std::min(a, b) : std::max(a, b);
}

// Q lies wholly beyond P in the direction of the side: ahead of P, behind
// it, or to its clockwise or counter-clockwise side.
bool WhollyToward(int side, const RouteEnd& p, const RouteEnd& q)
{
    // Compares the trailing edge of q with the leading edge of p, so touching rectangles do not
    // count. Toward the right, p ending at x 100 and q starting at 120 qualify.
    return Beyond(side, FarEdge(side, q.b), NearEdge(side, p.b));
}

bool WhollyAhead(const RouteEnd& p, const RouteEnd& q)
{
    return WhollyToward(p.side, p, q);
}

bool WhollyBehind(const RouteEnd& p, const RouteEnd& q)
{
    return WhollyToward((p.side + 2) % 4, p, q);
}

bool WhollyCw(const RouteEnd& p, const RouteEnd& q)
{
    return WhollyToward(Clockwise(p.side), p, q);
}

bool WhollyCcw(const RouteEnd& p, const RouteEnd& q)
{
    return WhollyToward(CounterClockwise(p.side), p, q);
}

// Q's site lies strictly inside P's bounds across P's facing axis.
bool SiteInSpan(const RouteEnd& p, const RouteEnd& q)
{
    // The coordinate is chosen by the facing of q but compared on the axis of p. The two agree
    // because DecideBoth asks only when both ends face the same way.
    const float u = Horizontal(q.side) ? q.s.y : q.s.x;
    if (Horizontal(p.side)) return p.b.y < u && u < p.b.y + p.b.height;
    return p.b.x < u && u < p.b.x + p.b.width;
}

RouteEnd MakeRouteEnd(Form& form, int siteIndex, PointF site, PointF other)
{
    RouteEnd r;
    // The bounds are taken after rotation, so every edge used for routing is parallel to a page
    // axis.
    r.b = GetRotatedBounds(GetWorldTransform(form));
    r.o = r.b;
    const float margin = 0.15f * ShapeEngine::Instance()->unitsPerInch;
    InflateRect(r.o, margin, margin);
    r.s = site;
    r.other = other;
    Util::Degree angle(ConnectionSiteWorldAngle(form, siteIndex));
    // The exact comparisons below need a multiple of 90. Whatever is then not 0, 90 or 180 counts
    // as up.
    SnapDegree(90, angle);
    const float a = angle.Value();
    r.side = a == 0 ? kRight : a == 90 ? kDown : a == 180 ? kLeft : kUp;
    return r;
}

// What the route comes to: the number of adjust values, the bends (page
// coordinates along the axis each handle moves) and the orientation.
struct Decision
{
    // Also the member's offset within its family, see MemberKind.
    int k = 0;
    // When false, the geometry keeps the adjust values it came with and the bends are not read.
    bool values = false;
    // Listed from the connector's start to its end, whichever end is attached; the first k are
    // used.
    float bends[3] = {0, 0, 0};
    RouteRow row{};
};

void Set(Decision& d, int k, bool values, float b1 = 0, float b2 = 0, float b3 = 0)
{
    d.k = k;
    d.values = values;
    d.bends[0] = b1;
    d.bends[1] = b2;
    d.bends[2] = b3;
}

// Branches on how E faces relative to S, then on where the two forms lie. The bends are named in
// page coordinates, alternating between S's facing axis and the axis across it.
Decision DecideBoth(const RouteEnd& S, const RouteEnd& E)
{
    Decision d;
    d.row = kTwoEndRows[Horizontal(S.side) ? 0 : 1];
    if (E.side == (S.side + 2) % 4) {
        // E's point is not behind S, so one bend at the preset's own position is enough.
        if (!S.Behind()) {
            Set(d, 1, false);
        } else if (WhollyCw(S, E) || WhollyCcw(S, E)) {
            // The path leaves S, turns back between the forms and enters E from outside. With E
            // above a right-facing S, S's top at y 200 and E's bottom at 100 put the middle run at
            // 150.
            Set(d, 3, true, S.OuterNear(), Mid(S.CcwEdge(), E.CcwEdge()), E.OuterNear());
        } else {
            // The middle run passes both forms on the side of E's site.
            const bool leftOrDown = S.side == kLeft || S.side == kDown;
            float bend2;
            if (leftOrDown)
                bend2 =
                    S.ClockSide() ? std::min(E.OuterCcw(), S.OuterCw()) : std::max(E.OuterCw(), S.OuterCcw());
            else
                bend2 =
                    S.ClockSide() ? std::max(E.OuterCcw(), S.OuterCw()) : std::min(E.OuterCw(), S.OuterCcw());
            Set(d, 3, true, S.OuterNear(), bend2, E.OuterNear());
        }
    } else if (E.side == S.side) {
        // Both face the same way. If E stands in front of S's site, the path enters the gap,
        // rounds E and comes back to its near side: facing right, with S ending at x 100 and E
        // spanning 200 to 300, the first bend is at 150 and the last just past 300. The second
        // case mirrors this around S. Otherwise one bend outside the further near edge serves
        // both.
        if (WhollyAhead(S, E) && SiteInSpan(E, S))
            Set(d, 3, true, Mid(S.Near(), E.Far()), E.OuterCcw(), E.OuterNear());
        else if (WhollyBehind(S, E) && SiteInSpan(S, E))
            Set(d, 3, true, S.OuterNear(), S.OuterCw(), Mid(S.Far(), E.Near()));
        else
            Set(d, 1, true, Outermost(S.side, E.OuterNear(), S.OuterNear()));
    } else if (E.side == CounterClockwise(S.side)) {
        // The facings are perpendicular. When each site has the other ahead, one corner joins
        // them: S at (0, 0) facing right and E at (100, 100) facing up need no adjust value.
        // Otherwise the path uses the gap between the forms if there is one on the right side, and
        // else passes outside both.
        if (S.Ahead() && E.Ahead())
            Set(d, 0, false);
        else if (S.Ahead() && WhollyAhead(S, E))
            Set(d, 2, true, Mid(S.Near(), E.CcwEdge()), E.OuterNear());
        else if (!S.Ahead() && WhollyCw(S, E))
            Set(d, 2, true, S.OuterNear(), Mid(S.CwEdge(), E.Near()));
        else
            Set(d, 2, true, Outermost(S.side, S.OuterNear(), E.OuterCw()),
                Outermost(E.side, E.OuterNear(), S.OuterCcw()));
    } else {
        // E faces clockwise of S.
        if (S.Ahead() && E.Ahead())
            Set(d, 0, false);
        else if (S.Ahead() && WhollyAhead(S, E))
            Set(d, 2, true, Mid(S.Near(), E.CwEdge()), E.OuterNear());
        else if (!S.Ahead() && WhollyCcw(S, E))
            Set(d, 2, true, S.OuterNear(), Mid(S.CcwEdge(), E.Near()));
        else
            Set(d, 2, true, Outermost(S.side, S.OuterNear(), E.OuterCcw()),
                Outermost(E.side, E.OuterNear(), S.OuterCw()));
    }
    return d;
}

// Places the free point in one of ten sectors, c, running clockwise round the site: 0 to 4 on its
// clockwise side, and 5 to 9 as their mirror images, c against 9 - c. The tests that find the
// sector also settle the number of bends.
Decision DecideOne(const RouteEnd& X, bool endAttached)
{
    Decision d;
    const bool clock = X.ClockSide();
    int c;
    if (!X.Behind()) {
        // Ahead and mainly along the facing axis, the preset's own middle bend serves; mainly
        // across it, a single corner is enough.
        if (X.AlongAxis()) {
            Set(d, 1, false);
            c = clock ? 0 : 9;
        } else {
            Set(d, 0, false);
            c = clock ? 1 : 8;
        }
    } else if (X.WithinSpan() && X.BeyondFar()) {
        // The order of the bends turns round when X is the connector's end, since they run from
        // the start. For a start at (200, 50) facing right, on a form spanning x 100 to 200 and y
        // 0 to 100, a free point at (50, 60) gives bends just past x 200, just below y 100 and at
        // x 75.
        if (endAttached)
            Set(d, 3, true, X.MidFar(), X.OuterCcw(), X.OuterNear());
        else
            Set(d, 3, true, X.OuterNear(), X.OuterCw(), X.MidFar());
        c = clock ? 4 : 5;
    } else if (X.AlongAxis()) {
        // One run outside the near side joins both ends, because the form does not block the way
        // back.
        Set(d, 1, true, X.OuterNear());
        c = clock ? 3 : 6;
    } else {
        if (endAttached)
            Set(d, 2, true, X.MidAcross(), X.OuterNear());
        else
            Set(d, 2, true, X.OuterNear(), X.MidAcross());
        c = clock ? 2 : 7;
    }
    static constexpr int kFacingRow[4] = {2, 3, 0, 1}; // left, up, right, down
    // An attached end that faces down, with c 3, reads row 3 + 10 + 40 = 53. The largest index is
    // 9 + 30 + 40 = 79, so the table needs all 80 rows.
    d.row = kOneEndRows[size_t(c + 10 * kFacingRow[X.side] + (endAttached ? 40 : 0))];
    return d;
}

void FlipV(OptRectF& r)
{
    // A negative size records the flip while the rectangle covers the same area: y 40 with height
    // 200 becomes y 240 with height -200. An invalid rectangle is left alone.
    if (!r.valid) return;
    r.y += r.height;
    r.height = -r.height;
}

void FlipH(OptRectF& r)
{
    if (!r.valid) return;
    r.x += r.width;
    r.width = -r.width;
}

OptRectF FrameOf(const RouteRow& row, PointF start, float dx, float dy)
{
    // The sizes are signed, so a connector running left or up is already mirrored when the row
    // does not ask for magnitudes.
    const OptRectF span{1, start.x, start.y, dx, dy};
    float w = dx, h = dy;
    if (row.absolute) {
        w = std::fabs(w);
        h = std::fabs(h);
    }
    if (row.swap) std::swap(w, h);
    // A rebuilt frame keeps the centre of the span, which the rotation leaves in place. From (100,
    // 100) with dx 200 and dy 80, the second two-end row gives an 80 by 200 frame at (160, 40);
    // its vertical flip then makes y 240 and the height -200.
    OptRectF frame = row.absolute || row.swap ? OptRectF::FromCenter(w, h, OptRectF::Center(span)) : span;
    if (row.flipV) FlipV(frame);
    if (row.flipH) FlipH(frame);
    return frame;
}

int MemberKind(int32_t kind, int k)
{
    // With k from 0 to 3 the result stays in its family: kind 104 with one value becomes 103, and
    // 108 with three becomes 109.
    if (kind >= 102 && kind <= 105) return 102 + k;
    if (kind >= 106 && kind <= 109) return 106 + k;
    return kind;
}

int PlainKind(int32_t kind)
{
    // The plain member of either family is the one MemberKind gives for a single adjust value.
    if (kind >= 102 && kind <= 105) return 103;
    if (kind >= 106 && kind <= 109) return 107;
    return kind;
}

// The form of the member kind the route is drawn with: a connector preset
// from the catalog (null when the catalog has none with paths of its own: a
// catalog that could not be read hands out placeholder shapes without
// paths); for any other kind the connector's own geometry, so that a custom
// or non-connector geometry keeps its kind.
std::unique_ptr<Form> MemberForm(const Connection& connection, int kind)
{
    if (kind < 100 || kind > 109) return connection.Clone();
    PresetCatalog* catalog = ShapeEngine::Instance()->catalog.get();
    std::unique_ptr<Form> form = catalog ? catalog->CreateConnection(kind, nullptr) : nullptr;
    Shape* shape = ShapeHolder(form.get()).Get();
    if (!shape || !shape->GetEffectiveGeometry().pathList.Get()) return nullptr;
    return form;
}

// Drives the first K adjust handles of the form's geometry to the bends.
void MoveHandles(Shape& shape, const Decision& d, const OptRectF& frame, float rotation)
{
    const ShapeGeometry& geometry = shape.GetEffectiveGeometry();
    if (!geometry.adjustHandles.Get()) return;
    // The geometry is read-only here, so its values and handles are copied, changed and set on the
    // shape at the end.
    auto table = geometry.guideValues.Get() ? std::make_unique<GuideValueTable>(*geometry.guideValues)
                                            : GuideValueTable::Create();
    auto handles = AdjustList::Create();
    for (const AdjustPtr& handle : geometry.adjustHandles->handles)
        handles->handles.push_back(handle.Get() ? AdjustPtr::Adopt(handle->Clone()) : AdjustPtr());
    // Flips make the frame's sizes negative. The table gets their magnitudes, while the signed
    // frame goes into the matrix.
    const SizeF size{std::fabs(frame.width), std::fabs(frame.height)};
    table->SetSize(size);
    Matrix3 m;
    MatrixFromSizeToRect(size, m, frame, rotation);
    // A connector's own geometry may have fewer handles than the route has bends; the surplus
    // bends are dropped.
    const int count = std::min<int>(d.k, int(handles->GetCount()));
    for (int i = 0; i < count; ++i) {
        Adjust* handle = handles->handles[size_t(i)].Get();
        if (!handle) continue;
        // Read inside the loop, so that each position is taken after the earlier handles have
        // moved.
        PointF p = handle->GetPosition(*table);
        // Untransposed, the first and third bends are page x values and the second a page y;
        // transposed, it is the other way round.
        const bool alongX = (i == 1) == d.row.transposed;
        (alongX ? p.x : p.y) = d.bends[i];
        // The frame turns only by quarter turns, so the one page coordinate set above decides
        // exactly one coordinate in the shape's own space.
        handle->MoveHandle(*table, Matrix3::InverseMapPoint(p, m));
    }
    shape.SetAdjustHandles(std::move(handles));
    shape.SetGuideValues(std::move(table));
}

// Needs at least one end with a resolved form, which Reroute checks before calling; the last
// branch below takes the end's form for granted.
void Route(Connection& connection, PointF start, PointF end, int32_t kind)
{
    const float minimum = 0.00173665791776028f * ShapeEngine::Instance()->unitsPerInch;
    float dx = end.x - start.x, dy = end.y - start.y;
    // A level or upright connector gets a tiny extent, so neither side of the frame is zero. A
    // slightly negative distance becomes positive as well.
    if (std::fabs(dx) < minimum) {
        dx = minimum;
        end.x = start.x + minimum;
    }
    if (std::fabs(dy) < minimum) {
        dy = minimum;
        end.y = start.y + minimum;
    }

    const ConnectionEnd& a = connection.GetStart();
    const ConnectionEnd& b = connection.GetEnd();
    const SharePtr<Form> startForm = a.GetForm(), endForm = b.GetForm();
    Decision d;
    // MakeRouteEnd takes an end's own point first, so the points change places for the connector's
    // end.
    if (startForm.Get() && endForm.Get())
        d = DecideBoth(MakeRouteEnd(*startForm, a.GetSiteIndex(), start, end),
                       MakeRouteEnd(*endForm, b.GetSiteIndex(), end, start));
    else if (startForm.Get())
        d = DecideOne(MakeRouteEnd(*startForm, a.GetSiteIndex(), start, end), false);
    else
        d = DecideOne(MakeRouteEnd(*endForm, b.GetSiteIndex(), end, start), true);

    const OptRectF frame = FrameOf(d.row, start, dx, dy);
    std::unique_ptr<Form> temporary = MemberForm(connection, MemberKind(kind, d.k));
    if (!temporary) return;
    // The owner must be set before the page placement, which is converted through the groups
    // around the form. The transformation copied to the connector below is then right within its
    // own group.
    temporary->SetOwner(connection.GetOwner());
    {
        // A copy of the connector itself is placed without its locks.
        LockGuard unlocked(*temporary);
        SetWorldTransform(Transformation(0, frame, d.row.rotation), *temporary);
    }
    LockGuard guard(connection);
    connection.SetTransform(temporary->GetTransform());
    if (Shape* shape = ShapeHolder(*temporary).Get()) {
        // The handles move on the temporary form first, so the geometry copied next already
        // carries the new values.
        if (d.values) MoveHandles(*shape, d, frame, d.row.rotation);
        CopyPresetGeometry(*shape, connection);
    }
}

// The frame and rotation of a straight connector from start to end.
Transformation StraightTransform(PointF start, PointF end)
{
    // Each range of 45 degrees has its own frame, so that the longer distance is always the
    // frame's width. Rotation and flips then bring the frame's local origin back to the start
    // point.
    const float a = DistanceAndAngle(start, end).angle;
    const float dx = end.x - start.x, dy = end.y - start.y;
    const PointF c = OptRectF::Center(OptRectF{1, start.x, start.y, dx, dy});
    auto centred = [&c](float w, float h) { return OptRectF::FromCenter(w, h, c); };
    OptRectF frame;
    float rotation = 0;
    if (a <= 45) {
        frame = OptRectF{1, start.x, start.y, dx, dy};
    } else if (a <= 90) {
        // From (0, 0) to (60, 100) the frame is x 80, y 20, width -100 and height 60. Turned by
        // 270 about the centre (30, 50), its origin lands on (0, 0).
        frame = OptRectF{1, c.x + dy / 2, c.y - dx / 2, -dy, dx};
        rotation = 270;
    } else if (a <= 135) {
        // In this range dy is positive and dx is not, so only dx needs its magnitude.
        frame = centred(dy, std::fabs(dx));
        rotation = 90;
    } else if (a <= 180) {
        frame = centred(std::fabs(dx), dy);
        FlipV(frame);
        rotation = 180;
    } else if (a <= 225) {
        frame = centred(std::fabs(dx), std::fabs(dy));
        rotation = 180;
    } else if (a <= 270) {
        frame = centred(std::fabs(dy), std::fabs(dx));
        FlipV(frame);
        rotation = 270;
    } else if (a <= 315) {
        frame = centred(std::fabs(dy), dx);
        FlipH(frame);
        FlipV(frame);
        rotation = 90;
    } else {
        frame = centred(dx, std::fabs(dy));
        FlipV(frame);
    }
    return Transformation(0, frame, rotation);
}

void PlaceStraight(Connection& connection, PointF start, PointF end, int32_t kind)
{
    PresetCatalog* catalog = ShapeEngine::Instance()->catalog.get();
    std::unique_ptr<Form> temporary = catalog ? catalog->CreateForm(PlainKind(kind), nullptr) : nullptr;
    // Without a catalog or a form of that kind the connector keeps both its geometry and its
    // place.
    if (!temporary) return;
    LockGuard guard(connection);
    // If the created form is not a connector, the geometry stays as it is, but the frame is still
    // moved to the new points.
    if (Connection* plain = ConnectionHolder(*temporary).Get())
        connection.SetGeometry(plain->GetEffectiveGeometry());
    SetWorldTransform(StraightTransform(start, end), connection);
}

} // namespace

void ConnectorRouter::Reroute(Connection& connection, PointF start, PointF end)
{
    const int32_t kind = connection.GetEffectiveGeometry().presetType;
    // An end known only by its id counts as loose here, so its form has to be resolved before the
    // call for the path to be routed. Kinds 100 and 101 are placed straight even when attached.
    const bool attached = connection.GetStart().GetForm().Get() || connection.GetEnd().GetForm().Get();
    if (attached && kind != 100 && kind != 101)
        Route(connection, start, end, kind);
    else
        PlaceStraight(connection, start, end, kind);
}

void ConnectorRouter::ChooseClosestSites(ConnectionEnd& start, ConnectionEnd& end)
{
    auto positions = [](const ConnectionEnd& e) {
        std::vector<PointF> points;
        const SharePtr<Form> form = e.GetForm();
        ConnectionSitesable* face = form.Get() ? AsConnectionSitesable(*form) : nullptr;
        const ConnectionSiteList* sites = face ? face->GetConnectionSites() : nullptr;
        if (!sites) return points;
        const Transformation w = GetWorldTransform(*form);
        for (size_t i = 0; i < sites->GetCount(); ++i)
            points.push_back(ConnectionSiteWorldPosition(*form, int(i), w));
        return points;
    };
    const std::vector<PointF> p = positions(start), q = positions(end);
    if (p.empty() || q.empty()) throw std::out_of_range("ChooseClosestSites");
    size_t best = 0;
    double bestDistance = 0;
    for (size_t i = 0; i < p.size(); ++i)
        for (size_t j = 0; j < q.size(); ++j) {
            const double dx = std::fabs(p[i].x - q[j].x), dy = std::fabs(p[i].y - q[j].y);
            const double distance = std::sqrt(dx * dx + dy * dy);
            const size_t n = i * q.size() + j;
            // The first pair sets the distance to beat, and the strict comparison keeps the
            // earlier pair on a tie.
            if (n == 0 || distance < bestDistance) {
                best = n;
                bestDistance = distance;
            }
        }
    // Splits the pair number again: with 4 end sites, pair 6 is start site 1 and end site 2. The
    // ids and forms are passed through, because Set stores all three.
    start.Set(start.GetFormId(), int32_t(best / q.size()), start.GetForm());
    end.Set(end.GetFormId(), int32_t(best % q.size()), end.GetForm());
}

namespace {

// The end's form, looked up in the range by id when only the id is known.
SharePtr<Form> ResolveEndForm(ConnectionEnd& end, Forms::const_iterator first, Forms::const_iterator last)
{
    if (!end.IsAttached()) return {};
    SharePtr<Form> form = end.GetForm();
    // A form that is already resolved is used even when it lies outside the range.
    if (form.Get()) return form;
    form = FindFormByIdInRange(first, last, static_cast<uint32_t>(end.GetFormId()));
    if (form.Get()) end.SetForm(form);
    // Read back from the end rather than returned directly, because SetForm does not keep a form
    // with another id.
    return end.GetForm();
}

PointF EndPosition(const ConnectionEnd& end, PointF current)
{
    const SharePtr<Form> form = end.GetForm();
    if (!form.Get()) return current;
    return ConnectionSiteWorldPosition(*form, end.GetSiteIndex(), GetWorldTransform(*form));
}

} // namespace

void UpdateConnectorsInRange(bool chooseSites, Forms::const_iterator begin, Forms::const_iterator end)
{
    ConnectionCollector collector;
    collector.CollectRange(begin, end);
    for (Connection* connection : collector) {
        const SharePtr<Form> from = ResolveEndForm(connection->GetStart(), begin, end);
        const SharePtr<Form> to = ResolveEndForm(connection->GetEnd(), begin, end);
        // With neither form resolved the connector is left entirely alone; Reroute would otherwise
        // reset it to its plain member.
        if (!from.Get() && !to.Get()) continue;
        if (chooseSites && from.Get() && to.Get()) {
            try {
                // Has to come before the points are read, because EndPosition depends on the site
                // index.
                ConnectorRouter::ChooseClosestSites(connection->GetStart(), connection->GetEnd());
            } catch (const std::out_of_range&) {
                // A form without sites: the ends stay on the sites they had.
            }
        }
        // Both points are taken before Reroute changes the frame, from which a loose end's point
        // is computed.
        const PointF start = EndPosition(connection->GetStart(), connection->GetStartPoint());
        const PointF finish = EndPosition(connection->GetEnd(), connection->GetEndPoint());
        ConnectorRouter::Reroute(*connection, start, finish);
    }
}

} // namespace Qel::Shape
