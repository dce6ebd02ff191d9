/*
 * Gathers clip figures in page pixels, replays them as a GDI+ path, and keeps a shape's transform
 * as a GDI+ matrix. Adding a figure only stores it; the zoom enters in ToDevicePath and ToDevice,
 * so the same figures and matrix serve any zoom.
 */
#include "ruzu/render/ruzupath.h"

#include "platform/gdiplus/path.h"

namespace Stsa {

void CZorRuzuPathImpl::AddRect(int left, int top, int right, int bottom)
{
    m_figures.push_back({0, {{left, top}, {right, bottom}}});
}

void CZorRuzuPathImpl::AddEllipse(int left, int top, int right, int bottom)
{
    m_figures.push_back({1, {{left, top}, {right, bottom}}});
}

void CZorRuzuPathImpl::AddPolygon(const POINT* points, int count)
{
    // A refused polygon leaves the path as it was, so IsEmpty may still be true after the call.
    if (!points || count < 2) return;
    m_figures.push_back({2, std::vector<POINT>(points, points + count)});
}

int CZorRuzuPathImpl::GetPointCount() const
{
    int count = 0;
    // Rectangles and ellipses count as 4 although they store two corners: a rectangle and a
    // triangle give 4 + 3 = 7.
    for (const Figure& figure : m_figures)
        count += figure.kind == 2 ? int(figure.points.size()) : 4;
    return count;
}

std::unique_ptr<Qel::Gdiplus::GraphicsPath> CZorRuzuPathImpl::ToDevicePath(float zoom, float originX,
                                                                           float originY) const
{
    using namespace Qel::Gdiplus;
    // With winding fill, overlapping figures that run the same way unite; alternate fill would
    // leave a hole where two overlap.
    auto path = std::make_unique<GraphicsPath>(FillMode::Winding);
    auto device = [&](const POINT& p) {
        // The origin is added before the zoom, so it is in page pixels: x 10 with origin 5 at zoom
        // 2 lands on 30.
        return PointF{zoom * (float(p.x) + originX), zoom * (float(p.y) + originY)};
    };
    for (const Figure& figure : m_figures) {
        if (figure.kind == 2) {
            std::vector<PointF> points;
            for (const POINT& p : figure.points)
                points.push_back(device(p));
            path->AddPolygon(points.data(), INT(points.size()));
            continue;
        }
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
    // The first four elements are ratios and hold at any zoom; the last two are lengths: 10 page
    // pixels become 15 at zoom 1.5.
    return Qel::Gdiplus::Matrix(m[0], m[1], m[2], m[3], m[4] * zoom, m[5] * zoom);
}

} // namespace Stsa
