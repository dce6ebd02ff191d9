// Qel::Shape::Render::ImageEffect: a picture effect applied to a locked pixel
// buffer (the picture effects of shape/effects/imageeffect.h are its
// subclasses). Lists of owned effects are what fills and pictures render
// their images with.
#pragma once

#include "shape/core/points.h"

#include <memory>
#include <vector>

namespace Qel::Shape::Render {

class Pixels;

class ImageEffect
{
public:
    virtual ~ImageEffect() = default;
    virtual bool Equals(const ImageEffect& other) const = 0;
    virtual bool NotEquals(const ImageEffect& other) const { return !Equals(other); }
    [[nodiscard]] virtual std::unique_ptr<ImageEffect> Clone() const = 0;
    // The rectangle the effect's output covers for an input rectangle.
    virtual OptRectF GetOutputBounds(const OptRectF& rect, const OptRectF& source) const = 0;
    // Applies the effect to the pixels in rect; returns the offset of the
    // result relative to the input.
    virtual Point Apply(Pixels& pixels, const OptRect& rect, const SizeF& scale) = 0;
    // Whether each output pixel comes from its input pixel alone (a change
    // of colours): the effect gives the same picture at any size.
    virtual bool IsPerPixel() const { return false; }
};

using ImageEffectList = std::vector<std::unique_ptr<ImageEffect>>;

} // namespace Qel::Shape::Render
