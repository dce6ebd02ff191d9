#include "formats/ooxml/timing/timingpage.h"

#include "document/pages/baseslide.h"
#include "document/pages/document.h"
#include "document/shapes/zorshape.h"
#include "formats/ooxml/base/partbase.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "shape/style/transformation.h"

namespace TimingPageImpl {

Qel::Memory::SharePtr<Qel::Shape::Form> FindShape(CZorBaseSlide* page, LONG shapeId)
{
    if (!page || shapeId <= 0) return {};
    const Qel::Shape::Forms& forms = page->GetContent().GetForms();
    return Qel::Shape::FindFormByIdInRange(forms.begin(), forms.end(), static_cast<uint32_t>(shapeId));
}

} // namespace TimingPageImpl

bool PageHasShape(CZorBaseSlide* page, LONG shapeId)
{
    return TimingPageImpl::FindShape(page, shapeId).Get() != nullptr;
}

CZorTextObject* GetShapeTextObject(CZorBaseSlide* page, LONG shapeId)
{
    const auto form = TimingPageImpl::FindShape(page, shapeId);
    return form.Get() ? GetTextObjectOfForm(form.Get()) : nullptr;
}

bool GetShapeFrameById(CZorBaseSlide* page, LONG shapeId, Qel::Shape::OptRectF& frame)
{
    const auto form = TimingPageImpl::FindShape(page, shapeId);
    if (!form.Get()) return false;
    frame = form->GetTransform().frame;
    return true;
}

void GetPartSlideSize(CPartBase* part, float& width, float& height)
{
    width = height = 0;
    if (CZorDocument* document = part ? part->GetDocument() : nullptr) document->GetSlideSizeF(width, height);
}
