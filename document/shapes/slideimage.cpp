/*
 * A shape that paints a given picture, stretched over the box of its fill, when its fill is
 * rendered. The picture is held by share and can be replaced through SetSlideImage. Some locks are
 * fixed by the class whatever the record says, so ask IsLocked and do not read the record
 * directly.
 */
#include "document/shapes/slideimage.h"

#include "shape/render/pathmodel.h"
#include "shape/render/renderbrush.h"
#include "shape/style/fillgeometry.h"
#include "shape/style/renderpaths.h"
#include "shape/style/shapesurface.h"
#include "shape/style/transformation.h"

#include <typeinfo>

using namespace Qel::Shape;
using Qel::Memory::SharePtr;

CZorSlideImage::CZorSlideImage(const Shape& shape, const SharePtr<Render::Image>& image)
    : Shape(shape), m_slideImage(image)
{
    Qel::Type::Flag& locks = GetRecord().locks;
    locks.Set(LockNoChangeAspect, true);
    locks.Set(LockNoRot, true);
    locks.Set(LockNoGrp, true);
}

std::unique_ptr<CZorSlideImage> CreateSlideImage(const Shape& shape, const SharePtr<Render::Image>& image)
{
    return std::make_unique<CZorSlideImage>(shape, image);
}

void CZorSlideImage::SetSlideImage(const SharePtr<Render::Image>& image)
{
    m_slideImage = image;
    // Reported after the new picture is stored, so whoever reacts to the change already finds it.
    Changed(0, true);
}

bool CZorSlideImage::Equals(const Form& other) const
{
    // The exact type match is what makes the static_cast below valid. Pictures are compared by
    // pointer, so two separately loaded copies of one picture count as different.
    if (typeid(other) != typeid(*this)) return false;
    const auto& image = static_cast<const CZorSlideImage&>(other);
    return m_slideImage.Get() == image.m_slideImage.Get() && Shape::Equals(other);
}

std::unique_ptr<Form> CZorSlideImage::Clone() const
{
    return std::make_unique<CZorSlideImage>(*this);
}

// The range from LockNoTextEdit to LockNoDrilldown is locked and index 14 is unlocked, whatever
// the record holds; other indices come from the record.
bool CZorSlideImage::IsLocked(unsigned index) const
{
    if (index >= LockNoTextEdit && index <= LockNoDrilldown) return true;
    if (index == 14) return false;
    return GetRecord().locks.Get(index);
}

void CZorSlideImage::SetLocked(unsigned index, bool value)
{
    // Ignored because IsLocked reports this lock as set in any case.
    if (index == LockNoTextEdit) return;
    Shape::SetLocked(index, value);
}

void CZorSlideImage::EndFillRender(Surface& surface, const PathList& paths,
                                   const Transformation& transformation, ColorOutputMode)
{
    const Render::Image* image = m_slideImage.Get();
    if (!image || !image->GetImpl() || !paths.IsLiteral() || !surface.GetImpl()) return;
    const Transformation* turn = FillTurnsWithForm(true, &transformation) ? &transformation : nullptr;
    const OptRectF box = FillBox(paths, nullptr, turn);
    if (!box.valid) return;
    Render::BrushOrientation orientation;
    orientation.rotation = transformation.rotation.Value();
    orientation.flipX = transformation.IsFlippedH();
    orientation.flipY = transformation.IsFlippedV();
    // One brush over the common box serves all paths, so each path shows its part of a single
    // picture and the picture does not start anew per path.
    Render::ImageBrush brush(*image, box, Render::OffsetRect{}, Render::OffsetRect{}, orientation);
    if (!brush.GetImpl()) return;
    for (const PathCommandListPtr& p : paths.paths) {
        if (!p.Get()) continue;
        std::unique_ptr<Render::Path> path = BuildRenderPath(*p);
        if (path && path->GetImpl()) surface.GetImpl()->FillPath(path->GetImpl(), brush.GetImpl());
    }
}
