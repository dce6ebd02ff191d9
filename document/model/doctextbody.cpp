/*
 * Keeps a text body's paragraphs in a vector and, beside it, a count per paragraph object that
 * must change with every edit of the vector. AddParagraph refuses an object already counted, while
 * SetParagraphAt may put one object at several indexes, which is why counts are kept and not a
 * plain set. Copies clone the properties and list style but share the paragraph objects.
 */
#include "document/model/doctextbody.h"

#include "document/model/shareutil.h"
#include "document/model/textservices.h"

#include <stdexcept>

using Qel::Memory::SharePtr;

DocTextBody::DocTextBody()
{
    m_paragraphs.reserve(20);
    SetBodyProperties(NewTextBodyProperties());
}

DocTextBody::DocTextBody(const ParagraphPtr& paragraph) : DocTextBody()
{
    AddParagraph(paragraph);
}

DocTextBody::DocTextBody(std::unique_ptr<IZorTextBodyProperties> properties, const ParagraphPtr& paragraph)
{
    m_paragraphs.reserve(20);
    SetBodyProperties(std::move(properties));
    AddParagraph(paragraph);
}

DocTextBody::~DocTextBody()
{
    m_paragraphs.clear();
    m_held.clear();
    m_listStyle.Release();
    m_bodyProperties.Release();
}

void DocTextBody::SetBodyProperties(std::unique_ptr<IZorTextBodyProperties> properties)
{
    AdoptUnlessHeld(m_bodyProperties, std::move(properties));
}

void DocTextBody::SetListStyle(std::unique_ptr<IZorTextStyles> style)
{
    AdoptUnlessHeld(m_listStyle, std::move(style));
}

int DocTextBody::AddParagraph(const ParagraphPtr& paragraph)
{
    // The test goes by object address, so two separate paragraphs with equal content are both
    // accepted.
    if (m_held.count(paragraph.Get())) return 0;
    m_paragraphs.push_back(paragraph);
    ++m_held[paragraph.Get()];
    return 1;
}

void DocTextBody::SetParagraphAt(size_t index, const ParagraphPtr& paragraph)
{
    if (index >= m_paragraphs.size()) throw std::out_of_range("SetAt");
    const DocTextParagraph* before = m_paragraphs[index].Get();
    // The new object is counted before the old one is discounted, so putting the same paragraph
    // back takes its count from 1 to 2 to 1 and the entry is not erased in between.
    ++m_held[paragraph.Get()];
    if (const auto it = m_held.find(before); it != m_held.end() && --it->second == 0) m_held.erase(it);
    m_paragraphs[index].Assign(paragraph);
}

std::unique_ptr<DocTextBody> CopyDocTextBody(const DocTextBody* body)
{
    if (!body) return nullptr;
    // The tag constructor skips the default properties, so a source without body properties gives
    // a copy without them.
    std::unique_ptr<DocTextBody> copy(new DocTextBody(DocTextBody::NoProperties{}));
    copy->m_paragraphs.reserve(20);
    if (body->m_bodyProperties.Get()) copy->SetBodyProperties(body->m_bodyProperties->Clone());
    if (body->m_listStyle.Get()) copy->SetListStyle(body->m_listStyle->Clone());
    copy->m_paragraphs = body->m_paragraphs;
    copy->m_held = body->m_held;
    return copy;
}

bool SharePtrEqualsBodyProperties(const SharePtr<IZorTextBodyProperties>& handle,
                                  const IZorTextBodyProperties* properties)
{
    if (!handle.Get() || !properties) return !handle.Get() && !properties;
    return handle.Get() == properties || handle->Equals(*properties);
}

bool SharePtrEqualsListStyle(const SharePtr<IZorTextStyles>& handle, const IZorTextStyles* style)
{
    if (!handle.Get() || !style) return !handle.Get() && !style;
    return handle.Get() == style || handle->Equals(*style);
}
