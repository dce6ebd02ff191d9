/*
 * Extends the library's default shape properties with two shared text handles and keeps both
 * halves in step when a property set is compared, swapped, cloned or applied. The overrides call
 * the base version for the shape half and then treat the text handles themselves. Because other
 * default properties can be passed in through the base type, comparing and swapping first find out
 * whether the other object has text parts at all.
 */
#include "document/pages/defaultproperty.h"

#include "document/model/docglobals.h"
#include "document/model/doctextbody.h"
#include "document/model/shareutil.h"
#include "document/model/textservices.h"
#include "document/shapes/shapefactory.h"
#include "shape/form/shape.h"

CZorDefaultProperty::CZorDefaultProperty() = default;

CZorDefaultProperty::CZorDefaultProperty(const CZorDefaultProperty& other) = default;

CZorDefaultProperty::~CZorDefaultProperty()
{
    m_listStyle.Release();
    m_bodyProperties.Release();
}

std::unique_ptr<CZorDefaultProperty> CZorDefaultProperty::Create()
{
    return std::make_unique<CZorDefaultProperty>();
}

bool CZorDefaultProperty::Equals(const Qel::Shape::DefaultProperty& other) const
{
    // A default property of another class is not equal (the library's
    // default theme holds plain ones).
    const auto* that = dynamic_cast<const CZorDefaultProperty*>(&other);
    // The cast result is tested first, as the text comparisons read through it.
    return that && DefaultProperty::Equals(other) &&
           SharePtrEqualsBodyProperties(m_bodyProperties, that->m_bodyProperties.Get()) &&
           SharePtrEqualsListStyle(m_listStyle, that->m_listStyle.Get());
}

void CZorDefaultProperty::Swap(Qel::Shape::DefaultProperty& other)
{
    // With a plain default property only the bases are exchanged: it has no
    // text parts to take or give.
    auto* that = dynamic_cast<CZorDefaultProperty*>(&other);
    // The bases are exchanged before the early return, so this happens for a plain default
    // property too. Swapping with itself stops there.
    DefaultProperty::Swap(other);
    if (!that || that == this) return;
    std::swap(m_bodyProperties, that->m_bodyProperties);
    std::swap(m_listStyle, that->m_listStyle);
}

std::unique_ptr<Qel::Shape::DefaultProperty> CZorDefaultProperty::Clone() const
{
    // Goes through the copy constructor, so the clone holds the same text parts as this object,
    // and a change made inside one of them shows in both.
    return std::make_unique<CZorDefaultProperty>(*this);
}

void CZorDefaultProperty::ApplyTo(Qel::Shape::Form& form, bool skip) const
{
    Qel::Shape::Shape* shape = AsLibraryShape(&form);
    if (!shape) return;
    DefaultProperty::ApplyTo(form, skip);
    // The skip flag reaches the base call alone, and the text is set either way. The text-box flag
    // is read after the base properties have been applied.
    if (IZorShape* slideShape = AsZorShape(&form))
        slideShape->SetTextBody(BuildDefaultText(shape->GetRecord().textBox, m_bodyProperties, m_listStyle),
                                nullptr, true);
}

void CZorDefaultProperty::SetBodyProperties(std::unique_ptr<IZorTextBodyProperties> properties)
{
    AdoptUnlessHeld(m_bodyProperties, std::move(properties));
}

void CZorDefaultProperty::SetListStyle(std::unique_ptr<IZorTextStyles> style)
{
    AdoptUnlessHeld(m_listStyle, std::move(style));
}
