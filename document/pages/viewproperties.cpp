/*
 * Keeps the view settings of a document as a small tree of owned parts. ViewProperties holds one
 * optional part for each view kind, and these hold scale, origin, guides or splitter sizes in
 * turn. The setters pass a part to AdoptUnlessHeld, and the getters hand out plain pointers that
 * are null until a part is set. The end of the code serves paragraph import, with optional text
 * records that are copied, replaced or filled with a number.
 */
#include "document/pages/viewproperties.h"

#include "document/model/shareutil.h"
#include "document/pages/slidepage.h"
#include "shape/core/units.h"
#include "shape/form/shapeengine.h"

using Qel::Memory::SharePtr;

CZorCommonViewProperties::~CZorCommonViewProperties()
{
    m_scale.Release();
    m_origin.Release();
}

void CZorCommonViewProperties::SetOrigin(std::unique_ptr<CZorOrigin> origin)
{
    AdoptUnlessHeld(m_origin, std::move(origin));
}

void CZorCommonViewProperties::SetScale(std::unique_ptr<Scale> scale)
{
    AdoptUnlessHeld(m_scale, std::move(scale));
}

NormalViewProperties::~NormalViewProperties() = default;

void NormalViewProperties::SetRestoredLeft(std::unique_ptr<ViewPortion> portion)
{
    AdoptUnlessHeld(m_restoredLeft, std::move(portion));
}

void NormalViewProperties::SetRestoredTop(std::unique_ptr<ViewPortion> portion)
{
    AdoptUnlessHeld(m_restoredTop, std::move(portion));
}

// The 20 is capacity reserved ahead; the list starts empty and can grow past it.
SlideViewProperties::SlideViewProperties()
{
    m_guides.reserve(20);
}

// Guides are compared by address, so two separate guides with equal orientation and position both
// stay in the list.
void SlideViewProperties::AddGuide(const SharePtr<ViewGuide>& guide)
{
    for (const SharePtr<ViewGuide>& held : m_guides)
        if (held.Get() == guide.Get()) return;
    m_guides.push_back(guide);
}

void OutlineViewProperties::SetCommonView(std::unique_ptr<CZorCommonViewProperties> common)
{
    AdoptUnlessHeld(m_common, std::move(common));
}

void SorterViewProperties::SetCommonView(std::unique_ptr<CZorCommonViewProperties> common)
{
    AdoptUnlessHeld(m_common, std::move(common));
}

// At 576 units per inch, 576 x 0.2 / 2.54 is 45.35, which the cast cuts to 45.
int32_t ViewProperties::DefaultGridSpacing()
{
    const float unitsPerInch = Qel::Shape::ShapeEngine::Instance()->unitsPerInch;
    return static_cast<int32_t>(unitsPerInch * 0.2f / float(Qel::Shape::kCentimetresPerInch));
}

// The vertical spacing copies the horizontal one, which relies on gridSpacingX being declared
// before gridSpacingY.
ViewProperties::ViewProperties() : gridSpacingX(DefaultGridSpacing()), gridSpacingY(gridSpacingX) {}

ViewProperties::~ViewProperties() = default;

void ViewProperties::SetNormalView(std::unique_ptr<NormalViewProperties> view)
{
    AdoptUnlessHeld(m_normal, std::move(view));
}

void ViewProperties::SetSlideView(std::unique_ptr<SlideViewProperties> view)
{
    AdoptUnlessHeld(m_slide, std::move(view));
}

void ViewProperties::SetOutlineView(std::unique_ptr<OutlineViewProperties> view)
{
    AdoptUnlessHeld(m_outline, std::move(view));
}

void ViewProperties::SetNotesView(std::unique_ptr<SlideViewProperties> view)
{
    AdoptUnlessHeld(m_notes, std::move(view));
}

void ViewProperties::SetNotesTextView(std::unique_ptr<CZorCommonViewProperties> view)
{
    AdoptUnlessHeld(m_notesText, std::move(view));
}

void ViewProperties::SetSorterView(std::unique_ptr<SorterViewProperties> view)
{
    AdoptUnlessHeld(m_sorter, std::move(view));
}

OptionalText OptionalText::Copy() const
{
    OptionalText copy;
    if (m_record) copy.m_record = std::make_unique<Record>(*m_record);
    return copy;
}

void OptionalText::SetNumber(int32_t value)
{
    // An existing record keeps its present value, even 0; only a record made here is marked
    // present.
    if (!m_record) {
        m_record = std::make_unique<Record>();
        m_record->present = 1;
    }
    m_record->text.Format(u"%d", value);
}

ParagraphImportParts::ParagraphImportParts() = default;
ParagraphImportParts::~ParagraphImportParts() = default;

void ParagraphImportParts::ReplaceText(std::unique_ptr<OptionalText::Record> record)
{
    text.Assign(std::move(record));
}

void ParagraphImportParts::ReplaceBullet(std::unique_ptr<TextBullet> value)
{
    bullet = std::move(value);
}
