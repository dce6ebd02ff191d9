// Brushes fill shapes. Each brush turns itself into a cairo source in
// SetSource: solid colours, textures (tiled, flipped or clamped pictures),
// linear gradients with preset blends and wrap modes, path gradients (from a
// boundary towards a centre point; radial patterns for circles, mesh patterns
// for any other boundary) and hatches (8 x 8 device-pixel tiles).
#pragma once

#include "platform/gdiplus/matrix.h"
#include "platform/gdiplus/types.h"

#include <memory>
#include <vector>

struct _cairo; // cairo_t, used only by the layer's sources

namespace Qel::Gdiplus {

class GraphicsPath;
class Image;

enum class BrushType : int
{
    SolidColor = 0,
    HatchFill = 1,
    TextureFill = 2,
    PathGradient = 3,
    LinearGradient = 4,
};

class Brush
{
public:
    virtual ~Brush();
    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;

    BrushType GetType() const { return type_; }
    virtual Brush* Clone() const = 0;
    // Returns the status of the last failed call and clears it.
    Status GetLastStatus() const;

    // Makes the brush the source of cr. The user space of cr is the world
    // space in which the brush's own transform applies. Used by Graphics and
    // Pen; not for callers of the layer.
    virtual Status SetSource(_cairo* cr) const = 0;

protected:
    explicit Brush(BrushType type) : type_(type) {}
    Status setStatus(Status s) const;

private:
    BrushType type_;
    mutable Status last_ = Status::Ok;
};

class SolidBrush : public Brush
{
public:
    explicit SolidBrush(ARGB color);
    Brush* Clone() const override;
    ARGB GetColor() const { return color_; }
    Status SetColor(ARGB color);
    Status SetSource(_cairo* cr) const override;

private:
    ARGB color_;
};

// Tiles (or clamps) a picture. The brush transform maps the picture's pixel
// space into world space.
class TextureBrush : public Brush
{
public:
    explicit TextureBrush(const Image* image, WrapMode wrap = WrapMode::Tile);
    // Only the part of the picture in src (pixels) is used.
    TextureBrush(const Image* image, WrapMode wrap, const RectF& src);
    ~TextureBrush() override;
    Brush* Clone() const override;

    WrapMode GetWrapMode() const { return wrap_; }
    Status SetWrapMode(WrapMode wrap);
    Status GetTransform(Matrix* matrix) const;
    Status SetTransform(const Matrix* matrix);
    Status ResetTransform();
    Status MultiplyTransform(const Matrix* matrix, MatrixOrder order = MatrixOrder::Prepend);
    Status TranslateTransform(float dx, float dy, MatrixOrder order = MatrixOrder::Prepend);
    Status ScaleTransform(float sx, float sy, MatrixOrder order = MatrixOrder::Prepend);
    Status RotateTransform(float angle, MatrixOrder order = MatrixOrder::Prepend);
    Status SetSource(_cairo* cr) const override;
    // Fills the path of cr with the source SetSource set, when cr writes PDF
    // pages and the source repeats: a fill seen again on the same PDF (same
    // path, matrix, fill rule, pattern matrix, repetition and filter; the
    // last few fills are kept) is recorded once and each page paints that
    // recording, which the PDF stores once where every page would write a
    // tiling pattern of its own. False (nothing done, the path kept) for a
    // fill seen the first time, other targets and other sources.
    bool FillRecorded(_cairo* cr) const;

private:
    struct Tile;
    TextureBrush() : Brush(BrushType::TextureFill) {}
    std::shared_ptr<Tile> tile_; // the picture's pixels, shared by clones
    WrapMode wrap_ = WrapMode::Tile;
    Matrix transform_;
};

// A gradient along the line from point1 to point2 (brush space), constant
// across it. Without a preset blend it runs from colour1 to colour2.
class LinearGradientBrush : public Brush
{
public:
    // Coinciding points leave InvalidArgument as last status; such a brush
    // paints its first colour.
    LinearGradientBrush(const PointF& point1, const PointF& point2, ARGB color1, ARGB color2);
    Brush* Clone() const override;

    Status SetLinearColors(ARGB color1, ARGB color2);
    Status GetLinearColors(ARGB* colors) const; // two colours
    Status GetLinePoints(PointF* points) const; // two points
    // Preset blend: colours at positions along the line, at least two, the
    // positions rising from 0 to 1. It wins over the linear colours.
    Status SetInterpolationColors(const ARGB* colors, const float* positions, INT count);
    INT GetInterpolationColorCount() const;
    Status GetInterpolationColors(ARGB* colors, float* positions, INT count) const;
    // Tile repeats the gradient beyond its ends, TileFlipX (and TileFlipXY)
    // mirrors it, TileFlipY repeats it, Clamp extends its end colours.
    Status SetWrapMode(WrapMode wrap);
    WrapMode GetWrapMode() const { return wrap_; }

    Status GetTransform(Matrix* matrix) const;
    Status SetTransform(const Matrix* matrix);
    Status ResetTransform();
    Status MultiplyTransform(const Matrix* matrix, MatrixOrder order = MatrixOrder::Prepend);
    Status TranslateTransform(float dx, float dy, MatrixOrder order = MatrixOrder::Prepend);
    Status ScaleTransform(float sx, float sy, MatrixOrder order = MatrixOrder::Prepend);
    Status RotateTransform(float angle, MatrixOrder order = MatrixOrder::Prepend);
    Status SetSource(_cairo* cr) const override;

private:
    LinearGradientBrush() : Brush(BrushType::LinearGradient) {}
    PointF p1_, p2_;
    ARGB c1_ = 0, c2_ = 0;
    std::vector<ARGB> blendColors_;
    std::vector<float> blendPositions_;
    WrapMode wrap_ = WrapMode::Tile;
    Matrix transform_;
};

// A gradient from a boundary (the figures of a path, each closed) towards a
// centre point. Positions count from the boundary (0) to the centre (1);
// focus scales widen the centre into a copy of the boundary scaled about the
// centre point, filled with the centre colour. Outside the boundary nothing
// is painted, unless the wrap mode tiles: then the bounding rectangle of the
// boundary is a tile repeated (mirrored as the mode says) over what is painted.
class PathGradientBrush : public Brush
{
public:
    explicit PathGradientBrush(const GraphicsPath* path);
    // A polygon boundary.
    PathGradientBrush(const PointF* points, INT count, WrapMode wrap = WrapMode::Clamp);
    Brush* Clone() const override;

    // Defaults: opaque black centre, opaque white boundary, the centroid of
    // the boundary as centre point, focus scales 0.
    Status SetCenterColor(ARGB color);
    Status GetCenterColor(ARGB* color) const;
    // One colour for the whole boundary, or one per boundary point (at most
    // the point count); count receives how many were taken.
    Status SetSurroundColors(const ARGB* colors, INT* count);
    INT GetSurroundColorCount() const { return INT(surround_.size()); }
    Status SetCenterPoint(const PointF& point);
    Status GetCenterPoint(PointF* point) const;
    Status SetFocusScales(float x, float y);
    Status GetFocusScales(float* x, float* y) const;
    // Preset blend from the boundary (0) to the centre (1); it wins over the
    // centre and surround colours.
    Status SetInterpolationColors(const ARGB* colors, const float* positions, INT count);
    INT GetInterpolationColorCount() const;
    Status GetInterpolationColors(ARGB* colors, float* positions, INT count) const;
    Status SetWrapMode(WrapMode wrap);
    WrapMode GetWrapMode() const { return wrap_; }
    INT GetPointCount() const { return INT(points_.size()); }
    Status SetSource(_cairo* cr) const override;

private:
    PathGradientBrush() : Brush(BrushType::PathGradient) {}
    void init();
    // The gradient over its boundary alone, with nothing outside it.
    Status setBoundarySource(_cairo* cr) const;
    std::vector<PointF> points_;
    std::vector<BYTE> types_;
    ARGB center_ = 0xFF000000;
    std::vector<ARGB> surround_{0xFFFFFFFF};
    PointF centerPoint_;
    float focusX_ = 0, focusY_ = 0;
    std::vector<ARGB> blendColors_;
    std::vector<float> blendPositions_;
    WrapMode wrap_ = WrapMode::Clamp;
};

enum class HatchStyle : int
{
    Horizontal = 0,
    Vertical = 1,
    ForwardDiagonal = 2,
    BackwardDiagonal = 3,
    Cross = 4,
    DiagonalCross = 5,
    Percent05 = 6,
    Percent10 = 7,
    Percent20 = 8,
    Percent25 = 9,
    Percent30 = 10,
    Percent40 = 11,
    Percent50 = 12,
    Percent60 = 13,
    Percent70 = 14,
    Percent75 = 15,
    Percent80 = 16,
    Percent90 = 17,
    LightDownwardDiagonal = 18,
    LightUpwardDiagonal = 19,
    DarkDownwardDiagonal = 20,
    DarkUpwardDiagonal = 21,
    WideDownwardDiagonal = 22,
    WideUpwardDiagonal = 23,
    LightVertical = 24,
    LightHorizontal = 25,
    NarrowVertical = 26,
    NarrowHorizontal = 27,
    DarkVertical = 28,
    DarkHorizontal = 29,
    DashedDownwardDiagonal = 30,
    DashedUpwardDiagonal = 31,
    DashedHorizontal = 32,
    DashedVertical = 33,
    SmallConfetti = 34,
    LargeConfetti = 35,
    ZigZag = 36,
    Wave = 37,
    DiagonalBrick = 38,
    HorizontalBrick = 39,
    Weave = 40,
    Plaid = 41,
    Divot = 42,
    DottedGrid = 43,
    DottedDiamond = 44,
    Shingle = 45,
    Trellis = 46,
    Sphere = 47,
    SmallGrid = 48,
    SmallCheckerBoard = 49,
    LargeCheckerBoard = 50,
    OutlinedDiamond = 51,
    SolidDiamond = 52,
};

// A two-colour pattern of 8 x 8 device pixels, anchored at the device origin
// whatever the world transform.
class HatchBrush : public Brush
{
public:
    // A style outside the enumeration leaves InvalidArgument as last status
    // and the brush paints nothing.
    HatchBrush(HatchStyle style, ARGB foreground, ARGB background = 0xFF000000);
    Brush* Clone() const override;
    HatchStyle GetHatchStyle() const { return style_; }
    ARGB GetForegroundColor() const { return fore_; }
    ARGB GetBackgroundColor() const { return back_; }
    // Whether the tile's pixel (x, y), each 0 to 7, is foreground.
    static bool IsForegroundPixel(HatchStyle style, int x, int y);
    Status SetSource(_cairo* cr) const override;

private:
    HatchStyle style_;
    ARGB fore_, back_;
    bool valid_ = true;
};

} // namespace Qel::Gdiplus
