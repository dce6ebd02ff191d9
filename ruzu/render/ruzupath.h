// The clip path and the transform of a show shape, both in page pixels (96
// per inch, the page at zoom 1). Animations fill them; the frame composition
// turns them into a device clip and a device matrix at the view's zoom.
#pragma once

#include "animation/animationsite.h"
#include "platform/gdiplus/matrix.h"

#include <memory>
#include <vector>

namespace Qel::Gdiplus {
class GraphicsPath;
}

namespace Stsa {

class CZorRuzuPathImpl final : public IClipPolyPolygon
{
public:
    void AddRect(int left, int top, int right, int bottom) override;
    void AddEllipse(int left, int top, int right, int bottom) override;
    void AddPolygon(const POINT* points, int count) override;
    void Clear() override { m_figures.clear(); }

    int GetPointCount() const;
    bool IsEmpty() const { return m_figures.empty(); }
    // The figures in device pixels: page point p goes to zoom x (p + origin).
    std::unique_ptr<Qel::Gdiplus::GraphicsPath> ToDevicePath(float zoom, float originX, float originY) const;

private:
    struct Figure
    {
        int kind = 0; // 0 rectangle, 1 ellipse, 2 polygon
        std::vector<POINT> points;
    };
    std::vector<Figure> m_figures;
};

// Rotation, scale and shear of a shape; each operation applies before what
// is there.
class CZorRuzuTransform final : public ITransform
{
public:
    void Translate(int dx, int dy) override;
    void Scale(float sx, float sy) override;
    void Rotate(float degrees) override;
    void RotateAt(float degrees, int x, int y) override;
    void Shear(float shx, float shy) override;
    void Reset() override { m_matrix.Reset(); }

    bool IsIdentity() const { return m_matrix.IsIdentity(); }
    const Qel::Gdiplus::Matrix& GetMatrix() const { return m_matrix; }
    // The same transform for device pixels at the zoom (translations scaled).
    Qel::Gdiplus::Matrix ToDevice(float zoom) const;

private:
    Qel::Gdiplus::Matrix m_matrix;
};

} // namespace Stsa
