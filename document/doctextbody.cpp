/*
 * Copies a text body by cloning its list style, so that the copy and its source can be changed
 * separately.
 */
#include "document/doctextbody.h"

#include "document/shareutil.h"
#include "document/textservices.h"

DocTextBody::DocTextBody() = default;

DocTextBody::DocTextBody(const DocTextBody& other)
{
    // A source without a style leaves the copy's handle empty.
    if (other.m_listStyle.Get()) SetListStyle(other.m_listStyle->Clone());
}

DocTextBody::~DocTextBody() = default;

void DocTextBody::SetListStyle(std::unique_ptr<IZorTextStyles> style)
{
    AdoptUnlessHeld(m_listStyle, std::move(style));
}

std::unique_ptr<DocTextBody> CopyDocTextBody(const DocTextBody* body)
{
    return body ? std::make_unique<DocTextBody>(*body) : nullptr;
}
