/*
 * Checks and keeps the colour matrix and wrap mode a picture is drawn with. Setters validate
 * before they store, so a refused call leaves the earlier settings in force. Its failure stays in
 * last_, even through later successes, until GetLastStatus reads it.
 */
#include "platform/gdiplus/imageattributes.h"

#include <cmath>

namespace Qel::Gdiplus {

Status ImageAttributes::SetColorMatrix(const ColorMatrix* matrix, ColorMatrixFlags flags,
                                       ColorAdjustType type)
{
    if (!matrix || (type != ColorAdjustType::Default && type != ColorAdjustType::Bitmap) ||
        flags != ColorMatrixFlags::Default) {
        if (!matrix)
            last_ = Status::InvalidArgument;
        else
            last_ = Status::NotImplemented;
        return last_;
    }
    for (const auto& row : matrix->m)
        for (float v : row)
            if (!std::isfinite(v)) return last_ = Status::InvalidArgument;
    matrix_ = *matrix;
    hasMatrix_ = true;
    return Status::Ok;
}

Status ImageAttributes::ClearColorMatrix(ColorAdjustType)
{
    // The old values stay in matrix_; only this flag tells whether they count.
    hasMatrix_ = false;
    return Status::Ok;
}

Status ImageAttributes::SetWrapMode(WrapMode wrap, ARGB, bool)
{
    if (int(wrap) < 0 || int(wrap) > 4) return last_ = Status::InvalidArgument;
    wrap_ = wrap;
    return Status::Ok;
}

bool ImageAttributes::IsAlphaOnly(float* factor) const
{
    if (!hasMatrix_) {
        if (factor) *factor = 1;
        return true;
    }
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            if (r == 3 && c == 3) continue;
            const float want = (r == c) ? 1.0f : 0.0f;
            // The fifth column is not compared. An identity matrix with 0.5 at [3][3] passes and
            // gives factor 0.5.
            if (c < 4 && matrix_.m[r][c] != want) return false;
        }
    if (factor) *factor = matrix_.m[3][3];
    return true;
}

Status ImageAttributes::GetLastStatus() const
{
    const Status s = last_;
    // Reading clears the status, so a second call in a row gives Ok.
    last_ = Status::Ok;
    return s;
}

} // namespace Qel::Gdiplus
