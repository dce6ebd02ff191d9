/*
 * Keeps two separate lists for a page, the forms copied at construction and the strokes appended
 * later, and draws only the forms.
 */
#include "ruzu/navigation/pageinklayer.h"

#include "ruzu/navigation/ruzupage.h"
#include "shape/form/form.h"
#include "shape/style/shapesurface.h"

namespace Stsa {

CZorRuzuPageInkLayer::CZorRuzuPageInkLayer(const Qel::Shape::Forms& stored)
{
    // Empty entries are dropped here, so DrawStoredDrawings can dereference its forms without a
    // test.
    for (const Qel::Shape::Forms::FormPtr& form : stored)
        if (form.Get()) m_stored.push_back(form);
}

CZorRuzuPageInkLayer::~CZorRuzuPageInkLayer() = default;

IZorDynamicDraw* CZorRuzuPageInkLayer::AppendStroke(std::unique_ptr<IZorDynamicDraw> stroke)
{
    if (!stroke) return nullptr;
    m_strokes.push_back(std::move(stroke));
    return m_strokes.back().get();
}

void CZorRuzuPageInkLayer::DrawStoredDrawings(Qel::Shape::Surface& surface) const
{
    const Qel::Type::Flag flags(0x200, 0);
    for (const Qel::Shape::Forms::FormPtr& form : m_stored)
        form->Draw(surface, flags);
}

} // namespace Stsa
