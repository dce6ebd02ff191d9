// The clip path and the transform of a show shape, both in page pixels (96
// per inch, the page at zoom 1). Animations fill them; the frame composition
// turns them into a device clip and a device matrix at the view's zoom.
#pragma once

#include "animation/core/animationsite.h"
#include "platform/gdiplus/matrix.h"

#include <memory>
#include <utility>
#include <vector>

namespace Qel::Gdiplus {
class GraphicsPath;
}

namespace Stsa {

// Where a path's points are kept and read back (a motion path's stored
// form): the number of points, then x and y of each as doubles.
class IRuzuPathArchive
{
public:
    virtual ~IRuzuPathArchive() = default;
    virtual bool IsSaving() const = 0;
    [[nodiscard]] virtual bool WriteCount(int count) = 0;
    [[nodiscard]] virtual bool WriteDouble(double value) = 0;
    virtual bool ReadCount(int& count) = 0;
    virtual bool ReadDouble(double& value) = 0;
};

class CZorRuzuPathImpl final : public IClipPolyPolygon
{
public:
    void AddRect(int left, int top, int right, int bottom) override;
    void AddEllipse(int left, int top, int right, int bottom) override;
    void AddPolygon(const POINT* points, int count) override;
    void Clear() override { m_figures.clear(); }

    // Open figures: a line, and a cubic Bezier curve from (x1, y1) to
    // (x4, y4) with two control points. Consecutive ones join into one
    // figure.
    void AddLine(double x1, double y1, double x2, double y2);
    void AddBezier(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);

    // The points the path stores: a rectangle's four corners, an ellipse's
    // and a curve's Bezier points with their control points, a line's ends.
    int GetPointCount() const;
    bool IsEmpty() const { return m_figures.empty(); }
    // Up to capacity stored points, each coordinate rounded half away from
    // zero; 0 for a capacity of 0 (or no room), else 1.
    int GetPoints(POINT* points, int capacity) const;
    // Moves every point; maps every point through the matrix (none: no
    // change). The figures keep their kinds of segments.
    void Translate(double dx, double dy);
    void Transform(const Qel::Gdiplus::Matrix* matrix);
    // A value the path keeps for the animation that uses it (1 at first).
    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    // A copy with the same figures and mode.
    [[nodiscard]] std::unique_ptr<CZorRuzuPathImpl> Clone() const;
    // 1 when the other path stores as many points; 0 for none.
    int HasSamePointCount(const CZorRuzuPathImpl* other) const;
    // Saves the points (count, then x and y of each), or loads them: for
    // two or more points, lines from each point to the next are added; 0
    // or 1 points are read and dropped. 0 when a write or a read fails
    // (what was read up to there stays), else 1.
    int Exchange(IRuzuPathArchive& archive);
    // The figures in device pixels: page point p goes to zoom x (p + origin).
    [[nodiscard]] std::unique_ptr<Qel::Gdiplus::GraphicsPath> ToDevicePath(float zoom, float originX,
                                                                           float originY) const;

    // Walking along the path, over the points it stores in page pixels (a
    // rectangle's corners, an ellipse's and a curve's Bezier points with
    // their control points): the sum of the distances between consecutive
    // points, the jumps between figures included; 0 for fewer than two.
    double GetLength() const;
    // The point at the fraction t (clamped to 0..1) of the length: 0 gives
    // the first point and 1 the last (both leave x and y alone on an empty
    // path and answer 1); between them the point on the segment where the
    // walked length reaches t x length. 0 when no segment reaches it.
    int GetPointAt(double t, double& x, double& y) const;
    // The first and the last stored point; 0 (x and y untouched) when the
    // path is empty.
    int GetFirstPoint(double& x, double& y) const;
    int GetLastPoint(double& x, double& y) const;

private:
    struct Figure
    {
        // 0 rectangle, 1 ellipse, 2 polygon, 3 line, 4 Bezier curve, 5 any
        // figures as stored points with their point types
        int kind = 0;
        std::vector<POINT> points;
        std::vector<double> curve; // kinds 3, 4 and 5: x, y of each point
        std::vector<BYTE> types;   // kind 5
    };
    std::vector<std::pair<double, double>> StoredPoints() const;
    // The figures as one figure of kind 5 (what moves and turns).
    void MakeStored();
    std::vector<Figure> m_figures;
    int m_mode = 1;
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
    void Reset() override;

    bool IsIdentity() const { return m_matrix.IsIdentity(); }
    const Qel::Gdiplus::Matrix& GetMatrix() const { return m_matrix; }
    // A copy of the matrix; null when an operation on the transform failed
    // (its last status is not Ok) or no copy can be made.
    [[nodiscard]] std::unique_ptr<Qel::Gdiplus::Matrix> CloneMatrix() const;
    Qel::Gdiplus::Status GetLastStatus() const { return m_status; }
    // The same transform for device pixels at the zoom (translations scaled).
    Qel::Gdiplus::Matrix ToDevice(float zoom) const;

private:
    // Keeps a failed status as the last one.
    void Record(Qel::Gdiplus::Status status) const;

    Qel::Gdiplus::Matrix m_matrix;
    mutable Qel::Gdiplus::Status m_status = Qel::Gdiplus::Status::Ok;
};

// The drawer the show hands the animation engine: it owns one path, made
// empty with it and emptied before it goes.
class CZorRuzuShapeDrawer final : public IShapeDrawer
{
public:
    CZorRuzuShapeDrawer();
    ~CZorRuzuShapeDrawer() override;
    CZorRuzuShapeDrawer(const CZorRuzuShapeDrawer&) = delete;
    CZorRuzuShapeDrawer& operator=(const CZorRuzuShapeDrawer&) = delete;

    int Prepare(void*) override { return 1; }
    CZorRuzuPathImpl* GetPath() override { return m_path.get(); }

private:
    std::unique_ptr<CZorRuzuPathImpl> m_path;
};

} // namespace Stsa
