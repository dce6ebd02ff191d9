// DocTextBody: the document-side text body of a shape kept beside its live
// text (body properties, list style, paragraphs). The pages and placeholders
// use its list style; the body properties and paragraphs are carried by the
// document text records.
#pragma once

#include "foundation/memory/shareptr.h"

#include <memory>

class IZorTextStyles;

class DocTextBody
{
public:
    DocTextBody();
    // A deep copy: the list style is copied.
    DocTextBody(const DocTextBody& other);
    DocTextBody& operator=(const DocTextBody&) = delete;
    virtual ~DocTextBody();

    IZorTextStyles* GetListStyle() const { return m_listStyle.Get(); }
    // Kept unless it is the held style.
    void SetListStyle(std::unique_ptr<IZorTextStyles> style);

private:
    Qel::Memory::SharePtr<IZorTextStyles> m_listStyle;
};

// A deep copy of a text body (null for null).
std::unique_ptr<DocTextBody> CopyDocTextBody(const DocTextBody* body);
