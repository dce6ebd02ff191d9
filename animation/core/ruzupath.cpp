/*
 * Keeps clip figures in page pixels as a plain list and builds a GDI+ path from them on request.
 * The point count, the points, the length and the walk along the path go through ToDevicePath at
 * zoom 1 and origin 0, so they work on the points GDI+ stores, and nothing is cached between
 * calls. Moving or mapping first melts the list into one figure of kind 5, because a turned
 * rectangle no longer fits two corners. The transform gathers matrix operations and remembers a
 * failed one, after which CloneMatrix answers null. The shape drawer owns one path and lends it
 * out as a bare pointer.
 */
#include "animation/core/ruzupath.h"

#include "platform/gdiplus/path.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace Stsa {

void CZorRuzuPathImpl::AddRect(int left, int top, int right, int bottom)
{
    // Two corners are enough for kinds 0 and 1. ToDevicePath takes right - left as the width, so
    // right and bottom are edges and not the last pixels inside: 10 to 20 is 10 wide.
    m_figures.push_back({0, {{left, top}, {right, bottom}}, {}, {}});
}

void CZorRuzuPathImpl::AddEllipse(int left, int top, int right, int bottom)
{
    m_figures.push_back({1, {{left, top}, {right, bottom}}, {}, {}});
}

void CZorRuzuPathImpl::AddPolygon(const POINT* points, int count)
{
    // A null list or a single point adds no figure, and the caller gets no sign of it.
    if (!points || count < 2) return;
    m_figures.push_back({2, std::vector<POINT>(points, points + count), {}, {}});
}

void CZorRuzuPathImpl::AddLine(double x1, double y1, double x2, double y2)
{
    // Lines and curves go into the doubles of curve, so fractions of a pixel last until
    // ToDevicePath turns them into floats.
    m_figures.push_back({3, {}, {x1, y1, x2, y2}, {}});
}

void CZorRuzuPathImpl::AddBezier(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                 double y4)
{
    m_figures.push_back({4, {}, {x1, y1, x2, y2, x3, y3, x4, y4}, {}});
}

std::vector<std::pair<double, double>> CZorRuzuPathImpl::StoredPoints() const
{
    std::vector<std::pair<double, double>> out;
    // Zoom 1 and origin 0 leave page pixels as they are, but the coordinates have passed through
    // float and carry its precision.
    const std::unique_ptr<Qel::Gdiplus::GraphicsPath> path = ToDevicePath(1.0f, 0.0f, 0.0f);
    const INT count = path ? path->GetPointCount() : 0;
    if (count <= 0) return out;
    std::vector<Qel::Gdiplus::PointF> points(static_cast<size_t>(count));
    if (path->GetPathPoints(points.data(), count) != Qel::Gdiplus::Status::Ok) return out;
    out.reserve(points.size());
    for (const Qel::Gdiplus::PointF& p : points)
        out.emplace_back(p.X, p.Y);
    return out;
}

// Adds up straight distances, so a curve is measured along its control points and not along its
// arc. Points (0,0), (10,0), (10,10) give 20.
double CZorRuzuPathImpl::GetLength() const
{
    const std::vector<std::pair<double, double>> points = StoredPoints();
    double length = 0.0;
    for (size_t i = 1; i < points.size(); ++i)
        length += std::hypot(points[i].first - points[i - 1].first, points[i].second - points[i - 1].second);
    return length;
}

int CZorRuzuPathImpl::GetPointAt(double t, double& x, double& y) const
{
    // NaN needs its own test: the comparisons inside clamp are false for it, so it would come out
    // unchanged.
    t = std::clamp(std::isnan(t) ? 0.0 : t, 0.0, 1.0);
    if (t == 0.0) {
        GetFirstPoint(x, y);
        return 1;
    }
    if (t == 1.0) {
        GetLastPoint(x, y);
        return 1;
    }
    const std::vector<std::pair<double, double>> points = StoredPoints();
    double total = 0.0;
    for (size_t i = 1; i < points.size(); ++i)
        total += std::hypot(points[i].first - points[i - 1].first, points[i].second - points[i - 1].second);
    const double target = total * t;
    double walked = 0.0;
    for (size_t i = 1; i < points.size(); ++i) {
        const auto& [px, py] = points[i - 1];
        const auto& [qx, qy] = points[i];
        const double d = std::hypot(qx - px, qy - py);
        // The strict comparison passes over segments of zero length, so d is not 0 in the
        // division. With points (0,0), (10,0), (10,10) and t = 0.75 the target is 15: the first
        // segment ends at 10, then f = 5 / 10 and the point is (10, 5).
        if (target < walked + d) {
            const double f = (target - walked) / d;
            x = px + f * (qx - px);
            y = py + f * (qy - py);
            return 1;
        }
        walked += d;
    }
    // Fewer than two points end here, and so do points that all coincide, where the target 0 is
    // not below a walked length of 0. x and y are untouched.
    return 0;
}

int CZorRuzuPathImpl::GetFirstPoint(double& x, double& y) const
{
    const std::vector<std::pair<double, double>> points = StoredPoints();
    if (points.empty()) return 0;
    x = points.front().first;
    y = points.front().second;
    return 1;
}

int CZorRuzuPathImpl::GetLastPoint(double& x, double& y) const
{
    const std::vector<std::pair<double, double>> points = StoredPoints();
    if (points.empty()) return 0;
    x = points.back().first;
    y = points.back().second;
    return 1;
}

int CZorRuzuPathImpl::GetPointCount() const
{
    const std::unique_ptr<Qel::Gdiplus::GraphicsPath> path = ToDevicePath(1.0f, 0.0f, 0.0f);
    return path ? int(path->GetPointCount()) : 0;
}

// The result does not tell how many points were written, and it is 1 for an empty path too;
// GetPointCount gives the number.
int CZorRuzuPathImpl::GetPoints(POINT* points, int capacity) const
{
    if (!points || capacity <= 0) return 0;
    const std::vector<std::pair<double, double>> stored = StoredPoints();
    const size_t count = std::min(stored.size(), size_t(capacity));
    auto round = [](double v) {
        const double r = std::round(v); // half away from zero
        // Casting a double outside the range of LONG is undefined, hence the clamp before the
        // cast.
        return LONG(std::clamp(r, double(INT32_MIN), double(INT32_MAX)));
    };
    for (size_t i = 0; i < count; ++i)
        points[i] = POINT{round(stored[i].first), round(stored[i].second)};
    return 1;
}

void CZorRuzuPathImpl::MakeStored()
{
    // A path already in this form keeps its doubles; another pass through ToDevicePath would round
    // them to float again.
    if (m_figures.size() == 1 && m_figures.front().kind == 5) return;
    const std::unique_ptr<Qel::Gdiplus::GraphicsPath> path = ToDevicePath(1.0f, 0.0f, 0.0f);
    Figure stored;
    stored.kind = 5;
    if (path) {
        const std::vector<Qel::Gdiplus::PointF>& points = path->Points();
        stored.types = path->Types();
        stored.curve.reserve(points.size() * 2);
        for (const Qel::Gdiplus::PointF& p : points) {
            stored.curve.push_back(p.X);
            stored.curve.push_back(p.Y);
        }
    }
    m_figures.clear();
    // A path that yields no points ends with no figures at all, so IsEmpty becomes true.
    if (!stored.types.empty()) m_figures.push_back(std::move(stored));
}

void CZorRuzuPathImpl::Translate(double dx, double dy)
{
    if (m_figures.empty()) return;
    MakeStored();
    for (Figure& figure : m_figures)
        for (size_t i = 0; i + 1 < figure.curve.size(); i += 2) {
            figure.curve[i] += dx;
            figure.curve[i + 1] += dy;
        }
}

void CZorRuzuPathImpl::Transform(const Qel::Gdiplus::Matrix* matrix)
{
    if (!matrix || m_figures.empty()) return;
    MakeStored();
    float m[6] = {};
    matrix->GetElements(m);
    for (Figure& figure : m_figures)
        for (size_t i = 0; i + 1 < figure.curve.size(); i += 2) {
            // Both old values are needed for both results, so they are read before the first one
            // is overwritten.
            const double x = figure.curve[i], y = figure.curve[i + 1];
            // Points are row vectors, as in GDI+. With the elements 0, 1, -1, 0, 10, 0 the point
            // (2, 3) goes to x = -3 + 10 = 7 and y = 2.
            figure.curve[i] = m[0] * x + m[2] * y + m[4];
            figure.curve[i + 1] = m[1] * x + m[3] * y + m[5];
        }
}

std::unique_ptr<CZorRuzuPathImpl> CZorRuzuPathImpl::Clone() const
{
    auto copy = std::make_unique<CZorRuzuPathImpl>();
    copy->m_figures = m_figures;
    copy->m_mode = m_mode;
    return copy;
}

int CZorRuzuPathImpl::HasSamePointCount(const CZorRuzuPathImpl* other) const
{
    return other && other->GetPointCount() == GetPointCount() ? 1 : 0;
}

int CZorRuzuPathImpl::Exchange(IRuzuPathArchive& archive)
{
    if (archive.IsSaving()) {
        // The point types are not written, so a saved curve comes back as straight lines through
        // its control points.
        const std::vector<std::pair<double, double>> points = StoredPoints();
        if (!archive.WriteCount(int(points.size()))) return 0;
        for (const auto& [x, y] : points)
            if (!archive.WriteDouble(x) || !archive.WriteDouble(y)) return 0;
        return 1;
    }
    int count = 0;
    if (!archive.ReadCount(count)) return 0;
    double x = 0.0, y = 0.0;
    if (count < 2) {
        // The coordinates of a lone point are still read, so that the archive stands behind them
        // for whatever is read next.
        for (int i = 0; i < count; ++i)
            if (!archive.ReadDouble(x) || !archive.ReadDouble(y)) return 0;
        return 1;
    }
    if (!archive.ReadDouble(x) || !archive.ReadDouble(y)) return 0;
    for (int i = 1; i < count; ++i) {
        double nx = 0.0, ny = 0.0;
        if (!archive.ReadDouble(nx) || !archive.ReadDouble(ny)) return 0;
        // Loading appends to the figures already there; a caller who wants just the loaded points
        // clears the path first.
        AddLine(x, y, nx, ny);
        x = nx;
        y = ny;
    }
    return 1;
}

std::unique_ptr<Qel::Gdiplus::GraphicsPath> CZorRuzuPathImpl::ToDevicePath(float zoom, float originX,
                                                                           float originY) const
{
    using namespace Qel::Gdiplus;
    // With winding fill, overlapping figures that run the same way stay filled where they overlap;
    // alternate fill would leave holes there.
    auto path = std::make_unique<GraphicsPath>(FillMode::Winding);
    auto device = [&](const POINT& p) {
        // The origin is in page pixels and is added before the zoom: at zoom 2 and origin 10, x =
        // 5 goes to 30.
        return PointF{zoom * (float(p.x) + originX), zoom * (float(p.y) + originY)};
    };
    for (const Figure& figure : m_figures) {
        if (figure.kind == 5) {
            std::vector<PointF> points;
            for (size_t i = 0; i + 1 < figure.curve.size(); i += 2)
                points.push_back(PointF{zoom * (float(figure.curve[i]) + originX),
                                        zoom * (float(figure.curve[i + 1]) + originY)});
            // The constructor below reads one type for each point, so lists of different lengths
            // must not reach it.
            if (points.empty() || points.size() != figure.types.size()) continue;
            const GraphicsPath stored(points.data(), figure.types.data(), INT(points.size()),
                                      FillMode::Winding);
            // Passing false starts a new figure instead of drawing a line from the end of the one
            // before.
            path->AddPath(&stored, false);
            continue;
        }
        if (figure.kind == 3 || figure.kind == 4) {
            const std::vector<double>& c = figure.curve;
            auto at = [&](size_t i) {
                return PointF{zoom * (float(c[2 * i]) + originX), zoom * (float(c[2 * i + 1]) + originY)};
            };
            if (figure.kind == 3)
                path->AddLine(at(0).X, at(0).Y, at(1).X, at(1).Y);
            else
                path->AddBezier(at(0), at(1), at(2), at(3));
            continue;
        }
        if (figure.kind == 2) {
            std::vector<PointF> points;
            for (const POINT& p : figure.points)
                points.push_back(device(p));
            path->AddPolygon(points.data(), INT(points.size()));
            continue;
        }
        // Kinds 0 and 1 are left here, and AddRect and AddEllipse gave them exactly two points.
        const PointF a = device(figure.points[0]);
        const PointF b = device(figure.points[1]);
        const RectF rect{a.X, a.Y, b.X - a.X, b.Y - a.Y};
        if (figure.kind == 0)
            path->AddRectangle(rect);
        else
            path->AddEllipse(rect);
    }
    return path;
}

void CZorRuzuTransform::Record(Qel::Gdiplus::Status status) const
{
    // A later success does not wipe out a failure, not even that of Reset.
    if (status != Qel::Gdiplus::Status::Ok) m_status = status;
}

// GDI+ puts a new operation in front of the matrix by default, so the last call acts on a point
// first: after Translate(10, 0) and Scale(2, 2), x = 1 goes to 2 and then to 12.
void CZorRuzuTransform::Translate(int dx, int dy)
{
    Record(m_matrix.Translate(float(dx), float(dy)));
}

void CZorRuzuTransform::Scale(float sx, float sy)
{
    Record(m_matrix.Scale(sx, sy));
}

void CZorRuzuTransform::Rotate(float degrees)
{
    Record(m_matrix.Rotate(degrees));
}

void CZorRuzuTransform::RotateAt(float degrees, int x, int y)
{
    Record(m_matrix.RotateAt(degrees, Qel::Gdiplus::PointF{float(x), float(y)}));
}

void CZorRuzuTransform::Shear(float shx, float shy)
{
    Record(m_matrix.Shear(shx, shy));
}

void CZorRuzuTransform::Reset()
{
    Record(m_matrix.Reset());
}

std::unique_ptr<Qel::Gdiplus::Matrix> CZorRuzuTransform::CloneMatrix() const
{
    std::unique_ptr<Qel::Gdiplus::Matrix> copy(m_matrix.Clone());
    // A failed copy is recorded like a failed operation, so later calls return null as well.
    if (!copy) Record(Qel::Gdiplus::Status::OutOfMemory);
    if (m_status != Qel::Gdiplus::Status::Ok) return nullptr;
    return copy;
}

CZorRuzuShapeDrawer::CZorRuzuShapeDrawer() : m_path(std::make_unique<CZorRuzuPathImpl>()) {}

CZorRuzuShapeDrawer::~CZorRuzuShapeDrawer()
{
    if (m_path) m_path->Clear();
}

// Device coordinates are page coordinates times the zoom, so rotation, scale and shear hold
// unchanged and just the offset grows: a shift of 10 is 20 at zoom 2.
Qel::Gdiplus::Matrix CZorRuzuTransform::ToDevice(float zoom) const
{
    float m[6] = {};
    m_matrix.GetElements(m);
    return Qel::Gdiplus::Matrix(m[0], m[1], m[2], m[3], m[4] * zoom, m[5] * zoom);
}

} // namespace Stsa
