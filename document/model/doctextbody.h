// DocTextBody: the document-side text body of a shape as the loaders, savers,
// slide shapes and default properties exchange it: its body properties, its
// list style and its paragraphs, each held through a shared handle.
#pragma once

#include "foundation/memory/shareptr.h"

#include <memory>
#include <unordered_map>
#include <vector>

class DocTextParagraph;
class IZorTextBodyProperties;
class IZorTextStyles;

class DocTextBody
{
public:
    using ParagraphPtr = Qel::Memory::SharePtr<DocTextParagraph>;

    // New body properties, no list style, no paragraphs.
    DocTextBody();
    // The same, then the paragraph is added.
    explicit DocTextBody(const ParagraphPtr& paragraph);
    // The body properties taken over (none for null), then the paragraph added.
    DocTextBody(std::unique_ptr<IZorTextBodyProperties> properties, const ParagraphPtr& paragraph);
    DocTextBody(const DocTextBody&) = delete;
    DocTextBody& operator=(const DocTextBody&) = delete;
    // Releases the paragraphs, then the list style, then the body properties.
    virtual ~DocTextBody();

    IZorTextBodyProperties* GetBodyProperties() const { return m_bodyProperties.Get(); }
    const Qel::Memory::SharePtr<IZorTextBodyProperties>& GetBodyPropertiesRef() const
    {
        return m_bodyProperties;
    }
    // Kept unless it is the held object.
    void SetBodyProperties(std::unique_ptr<IZorTextBodyProperties> properties);

    IZorTextStyles* GetListStyle() const { return m_listStyle.Get(); }
    const Qel::Memory::SharePtr<IZorTextStyles>& GetListStyleRef() const { return m_listStyle; }
    // Kept unless it is the held style.
    void SetListStyle(std::unique_ptr<IZorTextStyles> style);

    const std::vector<ParagraphPtr>& GetParagraphs() const { return m_paragraphs; }
    // Appends the paragraph unless the body already holds that very object:
    // 1 when appended, 0 when it was there.
    int AddParagraph(const ParagraphPtr& paragraph);
    // Replaces the paragraph at the index; std::out_of_range "SetAt" at or
    // past the count.
    void SetParagraphAt(size_t index, const ParagraphPtr& paragraph);

private:
    friend std::unique_ptr<DocTextBody> CopyDocTextBody(const DocTextBody* body);
    struct NoProperties
    {};
    explicit DocTextBody(NoProperties) {}

    Qel::Memory::SharePtr<IZorTextBodyProperties> m_bodyProperties;
    Qel::Memory::SharePtr<IZorTextStyles> m_listStyle;
    std::vector<ParagraphPtr> m_paragraphs;
    // How often each paragraph object is held: AddParagraph asks without
    // walking the paragraphs.
    std::unordered_map<const DocTextParagraph*, size_t> m_held;
};

// A new body with copies of the source's body properties and list style (none
// where the source has none) sharing the source's paragraphs; null for null.
[[nodiscard]] std::unique_ptr<DocTextBody> CopyDocTextBody(const DocTextBody* body);

// Equality of shared text parts: both empty, the same object, or equal by
// the parts' own comparison; one empty is different.
bool SharePtrEqualsBodyProperties(const Qel::Memory::SharePtr<IZorTextBodyProperties>& handle,
                                  const IZorTextBodyProperties* properties);
bool SharePtrEqualsListStyle(const Qel::Memory::SharePtr<IZorTextStyles>& handle,
                             const IZorTextStyles* style);
