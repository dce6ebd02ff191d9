// Brushes fill shapes. Each brush turns itself into a cairo source in
// SetSource; gradient and hatch brushes derive from Brush the same way.
#pragma once

#include "platform/gdiplus/matrix.h"
#include "platform/gdiplus/types.h"

#include <memory>

struct _cairo; // cairo_t, used only by the layer's sources

namespace Qel::Gdiplus {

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

private:
    struct Tile;
    TextureBrush() : Brush(BrushType::TextureFill) {}
    std::shared_ptr<Tile> tile_; // the picture's pixels, shared by clones
    WrapMode wrap_ = WrapMode::Tile;
    Matrix transform_;
};

} // namespace Qel::Gdiplus
