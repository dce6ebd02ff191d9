// CZorSlideImage: the shape of a notes page's slide-image placeholder. It
// keeps every property of the shape it was made from and paints a shared
// picture of the slide as the fill of its geometry.
#pragma once

#include "foundation/memory/shareptr.h"
#include "shape/form/shape.h"

#include <memory>

namespace Qel::Shape::Render {
class Image;
}

class CZorSlideImage final : public Qel::Shape::Shape
{
public:
    // A copy of the shape sharing the picture (which may be empty); locks 2,
    // 5 and 8 (aspect, rotation, grouping) are set.
    CZorSlideImage(const Qel::Shape::Shape& shape,
                   const Qel::Memory::SharePtr<Qel::Shape::Render::Image>& image);
    CZorSlideImage(const CZorSlideImage& other) = default;

    const Qel::Memory::SharePtr<Qel::Shape::Render::Image>& GetSlideImage() const { return m_slideImage; }
    void SetSlideImage(const Qel::Memory::SharePtr<Qel::Shape::Render::Image>& image);

    // The same class, the same picture and equal shape parts.
    bool Equals(const Qel::Shape::Form& other) const override;
    [[nodiscard]] std::unique_ptr<Qel::Shape::Form> Clone() const override;
    // Locks 10 to 13 always set, 14 never; noTextEdit cannot be changed.
    bool IsLocked(unsigned index) const override;
    void SetLocked(unsigned index, bool value) override;
    // Paints the picture into the literal paths of the geometry.
    void EndFillRender(Qel::Shape::Surface& surface, const Qel::Shape::PathList& paths,
                       const Qel::Shape::Transformation& transformation,
                       Qel::Shape::ColorOutputMode colorMode) override;

private:
    Qel::Memory::SharePtr<Qel::Shape::Render::Image> m_slideImage;
};

std::unique_ptr<CZorSlideImage>
CreateSlideImage(const Qel::Shape::Shape& shape,
                 const Qel::Memory::SharePtr<Qel::Shape::Render::Image>& image);
