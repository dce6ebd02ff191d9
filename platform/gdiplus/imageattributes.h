// How a picture's colours are changed while it is drawn: a colour matrix.
#pragma once

#include "platform/gdiplus/types.h"

#include <memory>

namespace Qel::Gdiplus {

class ImageAttributes
{
public:
    ImageAttributes() = default;
    std::unique_ptr<ImageAttributes> Clone() const { return std::make_unique<ImageAttributes>(*this); }
    Status SetColorMatrix(const ColorMatrix* matrix, ColorMatrixFlags flags = ColorMatrixFlags::Default,
                          ColorAdjustType type = ColorAdjustType::Default);
    Status ClearColorMatrix(ColorAdjustType type = ColorAdjustType::Default);
    // Edges of a picture drawn scaled: Clamp samples only the picture
    // (the default), the tiling modes repeat it.
    Status SetWrapMode(WrapMode wrap, ARGB color = 0, bool clamp = false);
    WrapMode GetWrapMode() const { return wrap_; }

    bool HasColorMatrix() const { return hasMatrix_; }
    const ColorMatrix& GetColorMatrix() const { return matrix_; }
    // True when the matrix only scales alpha: factor gets the scale.
    bool IsAlphaOnly(float* factor) const;
    Status GetLastStatus() const;

private:
    ColorMatrix matrix_{};
    bool hasMatrix_ = false;
    WrapMode wrap_ = WrapMode::Clamp;
    mutable Status last_ = Status::Ok;
};

} // namespace Qel::Gdiplus
