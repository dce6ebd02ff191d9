/*
 * Keeps a path as a list of figures in its own coordinates and turns them into a GDI+ path only
 * when asked. The Add methods append figures, and ToDevicePath builds them in that order with zoom
 * and origin applied. Length and position queries build the path at zoom 1 through StoredPoints
 * and measure along its points, so they do not depend on the view and rebuild it on each call. The
 * transform gathers its steps in one matrix, whose shift alone is scaled for the device.
 */
#include "animation/ruzupath.h"

#include "platform/gdiplus/path.h"

#include <algorithm>
#include <cmath>

namespace Stsa {

// Figure kinds are plain numbers that ToDevicePath and GetPointCount test: 0 rectangle, 1 ellipse,
// 2 polygon, 3 line, 4 curve. Kinds 0 to 2 keep whole-number points, here two opposite corners; 3
// and 4 keep a flat list of x, y pairs.
void CZorRuzuPathImpl::AddRect(int left, int top, int right, int bottom)
{
    m_figures.push_back({0, {{left, top}, {right, bottom}}, {}});
}

void CZorRuzuPathImpl::AddEllipse(int left, int top, int right, int bottom)
{
    m_figures.push_back({1, {{left, top}, {right, bottom}}, {}});
}

void CZorRuzuPathImpl::AddPolygon(const POINT* points, int count)
{
    // A null array or fewer than two points adds no figure. The points are copied, so the caller's
    // array need not outlive the call.
    if (!points || count < 2) return;
    m_figures.push_back({2, std::vector<POINT>(points, points + count), {}});
}

void CZorRuzuPathImpl::AddLine(double x1, double y1, double x2, double y2)
{
    m_figures.push_back({3, {}, {x1, y1, x2, y2}});
}

void CZorRuzuPathImpl::AddBezier(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                 double y4)
{
    m_figures.push_back({4, {}, {x1, y1, x2, y2, x3, y3, x4, y4}});
}

std::vector<std::pair<double, double>> CZorRuzuPathImpl::StoredPoints() const
{
    std::vector<std::pair<double, double>> out;
    // Zoom 1 and origin 0 leave the coordinates as they were added, apart from rounding to float.
    // For a curve GDI+ returns its control points too.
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

// Adds up the straight distances between neighbouring stored points, from one figure to the next
// as well; a curve contributes the distances between its control points. A line from (0, 0) to (3,
// 4) gives 5, and fewer than two points give 0.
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
    // NaN is replaced first because clamp would hand it through, its comparisons all being false.
    t = std::clamp(std::isnan(t) ? 0.0 : t, 0.0, 1.0);
    if (t == 0.0) {
        GetFirstPoint(x, y);
        return 1;
    }
    // The end needs its own case: the walk below looks for a segment that ends strictly beyond the
    // target, and at t = 1 there is none.
    if (t == 1.0) {
        GetLastPoint(x, y);
        return 1;
    }
    const std::vector<std::pair<double, double>> points = StoredPoints();
    double total = 0.0;
    for (size_t i = 1; i < points.size(); ++i)
        total += std::hypot(points[i].first - points[i - 1].first, points[i].second - points[i - 1].second);
    // Through (0, 0), (10, 0), (10, 10) the total is 20. For t = 0.75 the target is 15; the first
    // segment ends at 10, the second at 20, so f = (15 - 10) / 10 = 0.5 and the point is (10, 5).
    const double target = total * t;
    double walked = 0.0;
    for (size_t i = 1; i < points.size(); ++i) {
        const auto& [px, py] = points[i - 1];
        const auto& [qx, qy] = points[i];
        const double d = std::hypot(qx - px, qy - py);
        // The strict comparison also skips segments of length zero, so d is above zero in the
        // division.
        if (target < walked + d) {
            const double f = (target - walked) / d;
            x = px + f * (qx - px);
            y = py + f * (qy - py);
            return 1;
        }
        walked += d;
    }
    // Reached when the path has no length, for example when all points coincide; x and y are then
    // left unwritten.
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
    int count = 0;
    for (const Figure& figure : m_figures)
        count += figure.kind == 2 ? int(figure.points.size()) : figure.kind == 3 ? 2 : 4;
    return count;
}

std::unique_ptr<Qel::Gdiplus::GraphicsPath> CZorRuzuPathImpl::ToDevicePath(float zoom, float originX,
                                                                           float originY) const
{
    using namespace Qel::Gdiplus;
    auto path = std::make_unique<GraphicsPath>(FillMode::Winding);
    // The origin is added before zooming, so it is in path units: x = 5 with origin 10 and zoom 2
    // lands at 30.
    auto device = [&](const POINT& p) {
        return PointF{zoom * (float(p.x) + originX), zoom * (float(p.y) + originY)};
    };
    for (const Figure& figure : m_figures) {
        if (figure.kind == 3 || figure.kind == 4) {
            const std::vector<double>& c = figure.curve;
            // Point i sits at 2i and 2i + 1 of the flat list. A line has only points 0 and 1, a
            // curve 0 to 3.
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
        const PointF a = device(figure.points[0]);
        const PointF b = device(figure.points[1]);
        // Both corners are already in device units, so the size is their difference and must not
        // be zoomed again.
        const RectF rect{a.X, a.Y, b.X - a.X, b.Y - a.Y};
        if (figure.kind == 0)
            path->AddRectangle(rect);
        else
            path->AddEllipse(rect);
    }
    return path;
}

void CZorRuzuTransform::Translate(int dx, int dy)
{
    m_matrix.Translate(float(dx), float(dy));
}

void CZorRuzuTransform::Scale(float sx, float sy)
{
    m_matrix.Scale(sx, sy);
}

void CZorRuzuTransform::Rotate(float degrees)
{
    m_matrix.Rotate(degrees);
}

// The pivot is in path units and stays in place under the rotation.
void CZorRuzuTransform::RotateAt(float degrees, int x, int y)
{
    m_matrix.RotateAt(degrees, Qel::Gdiplus::PointF{float(x), float(y)});
}

void CZorRuzuTransform::Shear(float shx, float shy)
{
    m_matrix.Shear(shx, shy);
}

Qel::Gdiplus::Matrix CZorRuzuTransform::ToDevice(float zoom) const
{
    float m[6] = {};
    m_matrix.GetElements(m);
    // Only the shift has a length unit, so rotation, scale and shear stay as they are. A point at
    // 3 shifted by 10 is at 13, or 26 at zoom 2; in device units 6 plus the scaled shift of 20
    // gives the same.
    return Qel::Gdiplus::Matrix(m[0], m[1], m[2], m[3], m[4] * zoom, m[5] * zoom);
}

} // namespace Stsa
